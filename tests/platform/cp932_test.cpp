#include "cp932.h"

#include <gtest/gtest.h>

#include "errors.h"

using namespace plat::cp932;

TEST(Cp932, TrailByteIsNotAnAsciiMatch) {
  const std::string s = "表\\ソ";  // both kanji end in 0x5C
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(findChar(s, '\\'), 2u);
  EXPECT_EQ(rfindChar(s, '\\'), 2u);
  EXPECT_EQ(replaceAll(s, "\\", "/"), "表/ソ");
  EXPECT_EQ(byteType(s, 0), ByteType::Lead);
  EXPECT_EQ(byteType(s, 1), ByteType::Trail);
  EXPECT_EQ(byteType(s, 2), ByteType::Single);
  EXPECT_EQ(charCount(s), 3u);
}

TEST(Cp932, CaseFoldingLeavesTrailBytes) {
  const std::string s = "aＡbソ";  // "Ａ" is 0x82 0x60, "ソ" 0x83 0x5C
  EXPECT_EQ(toUpperAscii(s), "AＡBソ");
  EXPECT_TRUE(equalsIgnoreCase("KisoTanka表", "KISOTANKA表"));
  // 0x83 0x61 ("ア") vs 0x83 0x41 ("ゃ" is not that, but the trail byte 0x41 is 'A')
  EXPECT_FALSE(equalsIgnoreCase(std::string("\x83\x61"), std::string("\x83\x41")));
}

TEST(Cp932, TrimAndCut) {
  EXPECT_EQ(trim(" \t表 \r\n"), "表");
  EXPECT_EQ(cutAtCharBoundary("ab表", 3), "ab");
  EXPECT_EQ(cutAtCharBoundary("ab表", 4), "ab表");
}

TEST(Cp932, Utf8RoundTripAndFailure) {
  EXPECT_EQ(toUtf8("表"), std::string("\xe8\xa1\xa8"));
  EXPECT_EQ(fromUtf8("\xe8\xa1\xa8"), "表");
  EXPECT_THROW(toUtf8(std::string("\x81")), plat::EConvertError);
  EXPECT_THROW(fromUtf8("\xff"), plat::EConvertError);
  EXPECT_EQ(toUtf8Lossy(std::string("a\x81")), "a?");
}
