/*
 * Pins down scrambleText, unscrambleText and transTable. Every input byte becomes two characters
 * of kScramblerAlphabet, the key only shapes output from the fifth byte on, and decoding skips
 * characters outside the alphabet. A non-hex key character raises plat::EConvertError. Fixed
 * outputs keep files from earlier builds readable.
 */
#include "foundation/Scrambler.h"

#include <gtest/gtest.h>

#include "foundation/ProjectConstants.h"
#include "platform/errors.h"

namespace {

using ProjectConstants::kScramblerAlphabet;

// Keys of several lengths, including mixed-case hex, reused by the round-trip test.
const char* const kKeys[] = {"", "7", "40817", "302516", "0123456789abcdefABCDEF01"};

std::string allBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s + s;  // longer than any working key, so the key wraps
}

TEST(Scrambler, TransTableMapsEveryHexDigit) {
  // The hex digits in order must give the project's stored table, and hex letters map the same in
  // either case.
  EXPECT_EQ(transTable("0123456789ABCDEF"), ProjectConstants::kScramblerTransTable);
  EXPECT_EQ(transTable("abcdef"), transTable("ABCDEF"));
  EXPECT_EQ(transTable(""), "");
}

TEST(Scrambler, KnownResultsStayStable) {
  // Files written by earlier builds must stay readable.
  EXPECT_EQ(scrambleText("Kit-2024", "302516"), "hhRa7cmaR227hRmK");
  EXPECT_EQ(scrambleText("表A", "40817"), "a47tR2");
  EXPECT_EQ(unscrambleText("hhRa7cmaR227hRmK", "302516"), "Kit-2024");
}

TEST(Scrambler, RoundTripOverKeysAndTexts) {
  const std::string texts[] = {"", "x", allBytes(), "単価表\\ソ,\"数量\"\r\nＡＢＣ ｱｲｳ"};
  for (const char* key : kKeys) {
    for (const auto& t : texts) {
      const std::string s = scrambleText(t, key);
      // Each input byte becomes exactly two output characters, so the length doubles.
      ASSERT_EQ(s.size(), 2 * t.size());
      EXPECT_EQ(s.find_first_not_of(kScramblerAlphabet), std::string::npos) << key;
      EXPECT_EQ(unscrambleText(s, key), t) << "key " << key;
      EXPECT_EQ(scrambleText(t, key), s);  // deterministic
    }
  }
}

TEST(Scrambler, KeyActsFromTheFifthByte) {
  const std::string t = "ABCDEFGH";
  const std::string a = scrambleText(t, "1");
  const std::string b = scrambleText(t, "2");
  // Output characters 0 to 7 cover the first four input bytes at two characters each. They match
  // for keys "1", "2" and the empty key, while the pair for the fifth byte differs.
  EXPECT_EQ(a.substr(0, 8), b.substr(0, 8));
  EXPECT_EQ(a.substr(0, 8), scrambleText(t, "").substr(0, 8));
  EXPECT_NE(a.substr(8, 2), b.substr(8, 2));
  EXPECT_EQ(scrambleText(t, "abcdef"), scrambleText(t, "ABCDEF"));
  EXPECT_NE(unscrambleText(a, "2"), t);
}

TEST(Scrambler, ForeignCharactersAreSkipped) {
  const std::string plain = "NSD,2024/04/01,単価";
  const std::string s = scrambleText(plain, "302516");
  // Line ends (a manifest's CR LF), a line broken at an odd place, blanks.
  EXPECT_EQ(unscrambleText(s + "\r\n", "302516"), plain);
  EXPECT_EQ(unscrambleText(s.substr(0, 7) + "\r\n" + s.substr(7) + "\r\n", "302516"), plain);
  EXPECT_EQ(unscrambleText(" " + s + std::string("\0\xFF", 2), "302516"), plain);
  // Nothing but foreign characters reads as nothing.
  EXPECT_EQ(unscrambleText("\r\n\x81\x40 -+", "302516"), "");
  // Into a used buffer: only the text is left in it.
  std::string out = "left over from a longer line, far longer than the text";
  // The overload that writes into out replaces its previous contents instead of appending, and
  // still skips the CR LF in the middle.
  unscrambleText(s.substr(0, 3) + "\r\n" + s.substr(3), "302516", out);
  EXPECT_EQ(out, plain);
}

TEST(Scrambler, OddLengthDropsTheLastCharacter) {
  const std::string s = scrambleText("abc", "40817");
  EXPECT_EQ(unscrambleText(s + kScramblerAlphabet[5], "40817"), "abc");
  // Five characters make two full pairs and a stray fifth, which is dropped, leaving two bytes.
  EXPECT_EQ(unscrambleText(s.substr(0, 5), "40817"), "ab");
}

TEST(Scrambler, BadKeyCharacterIsAConversionError) {
  // The '-' in "-1" is rejected too. Each bad key fails in all three functions, and the message
  // quotes the whole key.
  for (const std::string key : {"12G4", "1 2", "表", "-1"}) {
    try {
      scrambleText("text", key);
      ADD_FAILURE() << "no error for a bad key";
    } catch (const plat::EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "transTable：ベーステーブルに非対応の文字があります\r\ncode = " + key);
    }
    EXPECT_THROW(unscrambleText("hRhR", key), plat::EConvertError);
    EXPECT_THROW(transTable(key), plat::EConvertError);
  }
}

}  // namespace
