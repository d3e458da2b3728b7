#include "foundation/CEnigma.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/ProjectConstants.h"

namespace {

const std::string kAlpha = ProjectConstants::kCipherAlphabet;

std::string enc(const std::string& s) { return CEnigma(s).encode(); }
std::string dec(const std::string& s) { return CEnigma(s).decode(); }

}  // namespace

TEST(CEnigma, AlphabetHoldsEveryDigitAndLetterOnce) {
  ASSERT_EQ(kAlpha.size(), 36u);
  for (char c : std::string("0123456789abcdefghijklmnopqrstuvwxyz"))
    EXPECT_EQ(kAlpha.find(c), kAlpha.rfind(c)) << c;
  for (char c : std::string("0123456789abcdefghijklmnopqrstuvwxyz"))
    EXPECT_NE(kAlpha.find(c), std::string::npos) << c;
}

// Stored PassWord values depend on these exact outputs.
TEST(CEnigma, FixedVectors) {
  EXPECT_EQ(enc(""), "q");
  EXPECT_EQ(enc("abc"), "cw1o");
  EXPECT_EQ(enc("zz9"), "zv5x");
  EXPECT_EQ(dec("cw1o"), "abc");
}

TEST(CEnigma, EmptyAndShortTexts) {
  EXPECT_EQ(enc(""), std::string(1, kAlpha[0]));
  EXPECT_EQ(dec(std::string(1, kAlpha[0])), "");
  EXPECT_EQ(dec(""), "");
  EXPECT_EQ(dec("x"), "");
}

TEST(CEnigma, RoundTripAndLengths) {
  for (std::string s : {"a", "0", "masterkey", "abcdefghijklmnopqrstuvwxyz0123456789", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
                        "9a8b7c6d5e", "l"}) {
    std::string e = enc(s);
    EXPECT_EQ(e.size(), s.size() + 1) << s;
    EXPECT_EQ(dec(e), s) << s;
    EXPECT_EQ(enc(s), e) << "encoding must be deterministic";
  }
}

TEST(CEnigma, UpperCaseIsEncipheredAsLowerCase) {
  EXPECT_EQ(enc("MasterKEY"), enc("masterkey"));
  EXPECT_EQ(dec(enc("ABC")), "abc");
  EXPECT_EQ(dec("CW1O"), "abc");
}

TEST(CEnigma, StartLetterIsMostFrequentTiesToEarlierInAlphabet) {
  // Two alphabet characters with equal counts: the one earlier in the
  // alphabet wins whichever order they appear in.
  std::string first(1, kAlpha[3]), second(1, kAlpha[20]);
  EXPECT_EQ(CEnigma(second + first).mostFrequentLetter(), kAlpha[3]);
  EXPECT_EQ(CEnigma(first + second).mostFrequentLetter(), kAlpha[3]);
  EXPECT_EQ(CEnigma(first + second + second).mostFrequentLetter(), kAlpha[20]);
  EXPECT_EQ(CEnigma("").mostFrequentLetter(), kAlpha[0]);
  EXPECT_EQ(CEnigma("!? -").mostFrequentLetter(), kAlpha[0]);
  EXPECT_EQ(enc(second + first)[0], kAlpha[3]);
}

TEST(CEnigma, ShiftStepsOncePerCharacterAndWraps) {
  // A long run of the last alphabet character: the start letter is that
  // character, the shift passes the end of the alphabet and comes round.
  const int last = 35;
  std::string plain(40, kAlpha[last]);
  std::string e = enc(plain);
  ASSERT_EQ(e.size(), 41u);
  EXPECT_EQ(e[0], kAlpha[last]);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(e[i + 1], kAlpha[(last + last + i) % 36]) << i;
  EXPECT_EQ(dec(e), plain);
}

TEST(CEnigma, DecodeIgnoresCharactersOutsideTheAlphabet) {
  const std::string e = enc("masterkey");
  struct Case { std::string sealed; const char* why; } cases[] = {
      {e + "\r\n", "line end of a stored line"},
      {"\r\n" + e, "junk before the start letter"},
      {"  " + e + "  ", "blanks"},
      {e.substr(0, 3) + "-_.!" + e.substr(3), "punctuation inside"},
      // Double-byte characters whose trail bytes look like letters ("ヂ" ends
      // in 'a', "ゾ" in ']') must not count as cipher characters.
      {e.substr(0, 2) + "ヂゾ表" + e.substr(2), "double-byte characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(dec(c.sealed), "masterkey") << c.why;
  EXPECT_EQ(dec("\r\n"), "");
  EXPECT_EQ(dec("日本語"), "");
}

TEST(CEnigma, EncodeDropsCharactersOutsideTheAlphabet) {
  EXPECT_EQ(enc("ab-c"), enc("abc"));
  EXPECT_EQ(enc("ヂ"), enc(""));
}
