#include "foundation/TextUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/test_env.h"

namespace {

struct WidthCase {
  std::string full;
  std::string half;
  bool alphanumeric;  // also converted by toHalfWidthAlphanumeric
};

TEST(TextUtils, EveryTableCharacterConverts) {
  const WidthCase cases[] = {
      {"　．－＋", " .-+", true},
      {"０１２３４５６７８９", "0123456789", true},
      {"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
      {"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ", "abcdefghijklmnopqrstuvwxyz", true},
      {"！”＃＄％＆’（）＝￥＠；：＜＞？／＿［］｛｝＊", "!\"#$%&'()=\\@;:<>?/_[]{}*", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toHalfWidth(c.full), c.half);
    EXPECT_EQ(toHalfWidthAlphanumeric(c.full), c.alphanumeric ? c.half : c.full);
  }
  EXPECT_EQ(toHalfWidth("Ｔａｎｋａ＝１２．５（円）"), "Tanka=12.5(円)");
  EXPECT_EQ(toHalfWidthAlphanumeric("Ｔａｎｋａ＝１２．５"), "Tanka＝12.5");
}

TEST(TextUtils, OtherCharactersStayWhole) {
  const std::string kept[] = {
      "，＾｀｜～",                // full-width symbols outside the tables
      "アイウ表ソ漢字",            // katakana and kanji; "ア" ends in 0x41 ('A')
      "≠",                         // 0x81 0x82: bytes of "ａ" and "ｂ" meeting
      std::string("\x9A\x81"),     // bytes of "ｚ" and "！" meeting
      std::string("\xB1\xB2\xB3"), // half-width katakana
      std::string("\x82"),         // one byte, a lone lead byte
      "",
  };
  for (const auto& s : kept) {
    EXPECT_EQ(toHalfWidth(s), s);
    EXPECT_EQ(toHalfWidthAlphanumeric(s), s);
  }
  // A half-width katakana is one character: the pair after it still converts.
  EXPECT_EQ(toHalfWidth(std::string("\xB1") + "Ａ"), std::string("\xB1") + "A");
  // A lone lead byte at the end stays after a converted character.
  EXPECT_EQ(toHalfWidth("Ａ" + std::string("\x82")), "A" + std::string("\x82"));
  // The trail byte 0x5C of "表"/"ソ" is no yen sign.
  EXPECT_EQ(toHalfWidth("表￥ソ"), "表\\ソ");
}

TEST(TextUtils, ReplaceAllWalksByCharacter) {
  EXPECT_EQ(replaceAll("C:\\表\\ソ\\x", "\\", "/"), "C:/表/ソ/x");
  EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");  // replaced text is not searched again
  EXPECT_EQ(replaceAll("abcABCabc", "abc", "-"), "-ABC-");
  EXPECT_EQ(replaceAll("ソ\\", "\\\\", "x"), "ソ\\");  // "ソ" + "\" is no "\\"
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(replaceAll("", "a", "x"), "");
}

TEST(TextUtils, RemoveCommas) {
  EXPECT_EQ(removeCommas("1,234,567,890"), "1234567890");
  EXPECT_EQ(removeCommas("-12,345.678"), "-12345.678");
  EXPECT_EQ(removeCommas(",,,"), "");
  EXPECT_EQ(removeCommas("表,ソ"), "表ソ");
  EXPECT_EQ(removeCommas("12345"), "12345");
}

TEST(TextUtils, FloatToText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.5, "2.5"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {0.00000000001, "0"},
      {-0.00000000001, "0"},
      {0.00000000005, "0.0000000001"},  // rounded, not cut
      {1.0 / 3.0, "0.3333333333"},
      {-2.0 / 3.0, "-0.6666666667"},
      {-0.5, "-0.5"},
      {12.0000000001, "12.0000000001"},
      {12.00000000001, "12"},
      {0.1, "0.1"},
      {1234567.25, "1234567.25"},
      {-1e20, "-100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(floatToText(c.value), c.text) << c.value;
}

class ReadLineTest : public ::testing::Test {
 protected:
  // Opens a file holding `bytes`; closed by TearDown.
  std::FILE* open(const std::string& bytes) {
    const std::string path = dir_.file("lines.txt");
    vt_test::writeFile(path, bytes);
    file_ = std::fopen(path.c_str(), "rb");
    return file_;
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
  }

  // Every result of readLine until -1, lines after their lengths.
  std::vector<std::string> readAll(const std::string& bytes) {
    std::FILE* f = open(bytes);
    std::vector<std::string> got;
    std::string line = "stale";
    for (;;) {
      std::ptrdiff_t n = readLine(f, line);
      got.push_back(std::to_string(n));
      if (n < 0) break;
      EXPECT_EQ(static_cast<std::size_t>(n), line.size());
      got.push_back(line);
    }
    EXPECT_EQ(line, "");
    return got;
  }

  vt_test::TempDir dir_;
  std::FILE* file_ = nullptr;
};

TEST_F(ReadLineTest, LinesEndsAndSpecialBytes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(readAll("abc\r\ndef"), (V{"3", "abc", "3", "def", "-1"}));
  EXPECT_EQ(readAll("abc\n"), (V{"3", "abc", "-1"}));
  EXPECT_EQ(readAll(""), (V{"-1"}));
  EXPECT_EQ(readAll("a\rb\n"), (V{"2", "ab", "-1"}));
  EXPECT_EQ(readAll(std::string("a\0b", 3)), (V{"1", "a", "1", "b", "-1"}));
  EXPECT_EQ(readAll("\n\r\n"), (V{"0", "", "0", "", "-1"}));
  EXPECT_EQ(readAll("表\\ソ\n"), (V{"5", "表\\ソ", "-1"}));
  EXPECT_EQ(readAll("\r"), (V{"0", "", "-1"}));
}

TEST_F(ReadLineTest, StreamStandsBehindTheLineEnd) {
  std::FILE* f = open("ab\r\ncd\n");
  std::string line;
  ASSERT_EQ(readLine(f, line), 2);
  EXPECT_EQ(std::ftell(f), 4);
  EXPECT_EQ(std::fgetc(f), 'c');
}

TEST(ReadLine, NullStreamGivesEnd) {
  std::string line = "x";
  EXPECT_EQ(readLine(nullptr, line), -1);
  EXPECT_EQ(line, "");
}

}  // namespace
