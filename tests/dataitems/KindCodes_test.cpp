/*
 * Checks the mapping of two-letter kind codes to kind numbers, list flags and categories, plus the
 * helpers that parse flag texts, test bits and format flags. Codes match exactly, so lower-case,
 * padded or unknown codes all give kind 0, which has category 0.
 */
#include "dataitems/KindCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KindCodes, CodesKindsAndCategories) {
  struct Row {
    const char* code;
    int kind;
    bool list;
    int category;
  };
  const Row rows[] = {
      {"SD", 1, false, 1}, {"ST", 2, true, 3},  {"SU", 3, false, 5}, {"SZ", 4, false, 5},
      {"LL", 5, false, 8}, {"UT", 6, true, 3},  {"MS", 7, true, 3},  {"ZZ", 8, false, 5},
      {"TP", 9, true, 6},  {"DB", 10, true, 6}, {"RS", 12, false, 0}, {"TR", 13, false, 5},
      {"SP", 14, false, 4}, {"", 0, false, 0},  {"sd", 0, false, 0}, {"SD ", 0, false, 0},
      {" SD", 0, false, 0}, {"XX", 0, false, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(kindOfCode(r.code), r.kind) << r.code;
    EXPECT_EQ(isListCode(r.code), r.list) << r.code;
    EXPECT_EQ(kindCategory(kindOfCode(r.code)), r.category) << r.code;
  }
  // Kind 11 has no code in the table and, like 200, falls to category 0.
  EXPECT_EQ(kindCategory(11), 0);
  EXPECT_EQ(kindCategory(200), 0);
  EXPECT_FALSE(isListKind(11));
}

// Any text that is not a plain integer fitting 32 bits gives 0; this includes a leading blank, a
// decimal point and an overflowing value.
TEST(KindCodes, FlagValues) {
  EXPECT_EQ(fixedFlagValue("258"), 258);
  EXPECT_EQ(fixedFlagValue("abc"), 0);
  EXPECT_EQ(fixedFlagValue(""), 0);
  EXPECT_EQ(extFlagValue("-3"), -3);
  EXPECT_EQ(markupFlagValue("99999999999"), 0);  // beyond 32 bits
  EXPECT_EQ(worksFlagValue("2.5"), 0);
  EXPECT_EQ(flagValue(" 4"), 0);
}

TEST(KindCodes, BitTestsUseTheLowEightBits) {
  // The lambda cuts values to their low eight bits, so 256 becomes 0 and matches no mask, while
  // 258 becomes 2.
  auto low = [](int v) { return static_cast<std::uint8_t>(v); };
  for (int mask = 1; mask < 256; mask <<= 1)
    EXPECT_FALSE(hasFixedFlagBit(low(256), low(mask))) << mask;
  EXPECT_TRUE(hasFixedFlagBit(low(258), 2));
  EXPECT_TRUE(hasExtFlagBit(3, 2));
  EXPECT_FALSE(hasMarkupFlagBit(3, 4));
  EXPECT_FALSE(hasWorksFlagBit(3, 0));
  EXPECT_TRUE(testOptionBit(0x80, 0xFF));
  // hasBit is not limited to eight bits: 0x10000 matches itself but shares no bit with 0xFFFF.
  EXPECT_TRUE(hasBit(0x10000, 0x10000));
  EXPECT_FALSE(hasBit(0x10000, 0xFFFF));
}

TEST(KindCodes, FlagText) {
  EXPECT_EQ(flagText(0), "0");
  EXPECT_EQ(flagText(38), "38");
  EXPECT_EQ(flagText(-1), "-1");
}

}  // namespace
