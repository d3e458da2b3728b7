#pragma once
// Item kinds (the two-letter code of a record's Attribute field) and the
// bit tests on flag fields (FixedFlag, ExtFlag, MarkupFlag, WorksFlag ...).
#include <cstdint>
#include <string>

// The kind numbers of the Attribute codes.
namespace kinds {
inline constexpr std::uint8_t SD = 1, ST = 2, SU = 3, SZ = 4, LL = 5, UT = 6, MS = 7, ZZ = 8, TP = 9, DB = 10,
                              RS = 12, TR = 13, SP = 14;
}  // namespace kinds

// Kind number of an Attribute code; compared exactly (two upper-case
// letters, no blanks). 0 for any other text.
std::uint8_t kindOfCode(const std::string& code);
// Kinds whose items hold rows: ST, UT, MS, TP, DB.
bool isListKind(std::uint8_t kind);
bool isListCode(const std::string& code);
// Category of a kind number; 0 for a number without one.
std::uint8_t kindCategory(std::uint8_t kind);

// A flag field's text as a 32-bit whole number; 0 when it is not one. The
// five differ only in the field their callers read.
std::int32_t flagValue(const std::string& text);
std::int32_t fixedFlagValue(const std::string& text);
std::int32_t extFlagValue(const std::string& text);
std::int32_t markupFlagValue(const std::string& text);
std::int32_t worksFlagValue(const std::string& text);

// Whether value and mask share a set bit; only the low eight bits count.
bool hasFixedFlagBit(std::uint8_t value, std::uint8_t mask);
bool hasExtFlagBit(std::uint8_t value, std::uint8_t mask);
bool hasMarkupFlagBit(std::uint8_t value, std::uint8_t mask);
bool hasWorksFlagBit(std::uint8_t value, std::uint8_t mask);
bool testOptionBit(std::uint8_t value, std::uint8_t mask);
bool hasBit(std::uint32_t value, std::uint32_t mask);

// Decimal text of a flag value, as written back into a flag field.
std::string flagText(std::int32_t value);
