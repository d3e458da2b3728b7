/*
 * Maps the two-letter Attribute codes to kind numbers and categories through one table, kKinds,
 * searched from the front, and reads flag fields as 32-bit numbers. The per-field flag readers and
 * bit tests all forward to flagValue and hasBit.
 */
#include "dataitems/KindCodes.h"

#include <cstdint>

#include "platform/numtext.h"

namespace {

struct KindRow {
  const char* code;
  std::uint8_t kind;
  std::uint8_t category;
};

using namespace kinds;

// A code or kind missing from this table gets 0 from both lookups, and kind numbers start at 1, so
// 0 means no kind. RS is listed with category 0, so kindCategory gives it the same answer as an
// unknown kind.
const KindRow kKinds[] = {
    {"SD", SD, 1}, {"ST", ST, 3}, {"SU", SU, 5}, {"SZ", SZ, 5}, {"LL", LL, 8},
    {"UT", UT, 3}, {"MS", MS, 3}, {"ZZ", ZZ, 5}, {"TP", TP, 6}, {"DB", DB, 6},
    {"RS", RS, 0}, {"TR", TR, 5}, {"SP", SP, 4},
};

}  // namespace

std::uint8_t kindOfCode(const std::string& code) {
  for (const KindRow& k : kKinds)
    if (code == k.code) return k.kind;
  return 0;
}

bool isListKind(std::uint8_t kind) {
  return kind == kinds::ST || kind == kinds::UT || kind == kinds::MS || kind == kinds::TP || kind == kinds::DB;
}

bool isListCode(const std::string& code) { return isListKind(kindOfCode(code)); }

std::uint8_t kindCategory(std::uint8_t kind) {
  for (const KindRow& k : kKinds)
    if (k.kind == kind) return k.category;
  return 0;
}

std::int32_t flagValue(const std::string& text) {
  auto v = plat::tryStrToInt(text);
  // Text that parses but lies outside int32, for example "3000000000", gives 0 just as text that
  // is not a number does.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return 0;
  return static_cast<std::int32_t>(*v);
}

std::int32_t fixedFlagValue(const std::string& text) { return flagValue(text); }
std::int32_t extFlagValue(const std::string& text) { return flagValue(text); }
std::int32_t markupFlagValue(const std::string& text) { return flagValue(text); }
std::int32_t worksFlagValue(const std::string& text) { return flagValue(text); }

bool hasBit(std::uint32_t value, std::uint32_t mask) { return (value & mask) != 0; }

bool hasFixedFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool hasExtFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool hasMarkupFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool hasWorksFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool testOptionBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }

std::string flagText(std::int32_t value) { return plat::intToStr(value); }
