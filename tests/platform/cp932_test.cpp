#include "platform/cp932.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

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

TEST(Cp932, FirstAndLastCharactersCountDoubleByteCharactersOnce) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string first, last;
  } cases[] = {
      {"ab表ソc", 3, "ab表", "表ソc"},
      {"表ソ", 1, "表", "ソ"},
      {"表ソ", 5, "表ソ", "表ソ"},
      {"abc", 0, "", ""},
      {"", 2, "", ""},
      {std::string("a") + "\x95", 1, "a", "\x95"},  // a lone lead byte is one character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstChars(c.text, c.count), c.first) << c.text << " " << c.count;
    EXPECT_EQ(lastChars(c.text, c.count), c.last) << c.text << " " << c.count;
  }
}

TEST(Cp932, Utf8RoundTripAndFailure) {
  EXPECT_EQ(toUtf8("表"), std::string("\xe8\xa1\xa8"));
  EXPECT_EQ(fromUtf8("\xe8\xa1\xa8"), "表");
  EXPECT_THROW(toUtf8(std::string("\x81")), plat::EConvertError);
  EXPECT_THROW(fromUtf8("\xff"), plat::EConvertError);
  EXPECT_EQ(toUtf8Lossy(std::string("a\x81")), "a?");
}

TEST(Cp932, SearchesStartOnCharacterBoundaries) {
  const std::string s = "a表b表";  // 61 95 5C 62 95 5C
  EXPECT_EQ(find(s, "b"), 3u);
  EXPECT_EQ(find(s, "b", 2), 3u);  // a start inside "表" goes on at the next character
  EXPECT_EQ(find(s, "表", 2), 4u);
  EXPECT_EQ(find(s, "\\"), std::string::npos);
  EXPECT_EQ(find(s, "", 6), 6u);
  EXPECT_EQ(find(s, "", 7), std::string::npos);
  EXPECT_EQ(find(s, "表b表x"), std::string::npos);  // longer than the rest
  EXPECT_EQ(findChar(std::string("\x95") + "\\", '\\'), std::string::npos);
  EXPECT_EQ(rfindChar(s, 'b'), 3u);
  EXPECT_TRUE(contains(s, "b表"));
  EXPECT_FALSE(contains(s, "\\b"));
}

TEST(Cp932, LoneLeadByteAtTheEndIsOneCharacter) {
  const std::string s = std::string("a") + "\x95";
  EXPECT_EQ(charCount(s), 2u);
  EXPECT_EQ(byteType(s, 1), ByteType::Single);
  EXPECT_EQ(charLen(s, 1), 1u);
  EXPECT_EQ(cutAtCharBoundary(s, 1), "a");
  std::string seen;
  forEachChar("表a" + s, [&](std::string_view ch, std::size_t pos) { seen += std::to_string(ch.size()) + "@" + std::to_string(pos) + " "; });
  EXPECT_EQ(seen, "2@0 1@2 1@3 1@4 ");
  // A pattern that ends in a lone lead byte never takes half a character.
  EXPECT_EQ(replaceAll("表" + s, "\x95", "x"), "表ax");
  EXPECT_EQ(find("表", "\x95"), std::string::npos);
  EXPECT_EQ(rfindChar("表", '\x95'), std::string::npos);
  EXPECT_EQ(rfindChar(s, '\x95'), 1u);
  EXPECT_EQ(find("a表" + s, s), 3u);
  EXPECT_EQ(toLowerAscii("ABC表Z"), "abc表z");
  EXPECT_EQ(trimLeft(" \x01表 "), "表 ");
  EXPECT_EQ(trimRight(" 表\x7f"), " 表\x7f");  // DEL is no blank
}

TEST(Cp932, LeadByteTakesOnlyAValidTrailByte) {
  // Trail bytes are 0x40-0x7E and 0x80-0xFC; anything else after a lead byte
  // stands on its own.
  for (const char* s : {"\x81\x40", "\x9F\x7E", "\xE0\x80", "\xFC\xFC"}) EXPECT_EQ(charLen(s, 0), 2u) << s;
  for (const char* s : {"\x81\"", "\x81,", "\x81\n", "\x81\x3F", "\x81\x7F", "\x81\xFD"})
    EXPECT_EQ(charLen(s, 0), 1u) << s;
  const std::string broken = "a\x81\"b";
  EXPECT_EQ(byteType(broken, 2), ByteType::Single);
  EXPECT_EQ(charCount(broken), 4u);
  EXPECT_EQ(findChar(broken, '"'), 2u);
}
