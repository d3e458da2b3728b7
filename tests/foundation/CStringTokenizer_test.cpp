/*
 * Checks CStringTokenizer, which splits text at any byte of a delimiter set while keeping
 * delimiters between an open and a close quote byte inside one token. The whole text is trimmed of
 * outer blanks once, and the tokens themselves are not trimmed. A trailing delimiter adds no
 * token. Two-byte characters are stepped over whole, so their second bytes never count as
 * delimiters or quotes. getLine reports the line reached so far, counting line feeds passed.
 */
#include "foundation/CStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drains the tokenizer, so the caller can check the state after the end.
std::vector<std::string> readAll(CStringTokenizer& t) {
  std::vector<std::string> tokens;
  while (t.hasMoreTokens()) tokens.push_back(t.nextToken());
  return tokens;
}

}  // namespace

// Each case is counted, drained, then read once more, which shows that nextToken past the end
// returns an empty string. Adjacent delimiters and a leading one produce empty tokens, and an
// unclosed quote runs to the end of the text.
TEST(CStringTokenizer, SplitsAsTable) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text, delimiters;
    // Zero for both means no quoting.
    char open, close;
    V expected;
  } cases[] = {
      {"a,b,c", ",", 0, 0, V{"a", "b", "c"}},
      {"a,,b", ",", 0, 0, V{"a", "", "b"}},
      {"a,b,", ",", 0, 0, V{"a", "b"}},
      {",a", ",", 0, 0, V{"", "a"}},
      {"  \t a b ,c d \r\n", ",", 0, 0, V{"a b ", "c d"}},
      {"SELECT\t*  FROM", " \t", 0, 0, V{"SELECT", "*", "", "FROM"}},
      {"\"a,b\",c", ",", '"', '"', V{"\"a,b\"", "c"}},
      {"x\"a,b\"y,c", ",", '"', '"', V{"x\"a,b\"y", "c"}},
      {"<a,b>,c", ",", '<', '>', V{"<a,b>", "c"}},
      {"\"a,b,c", ",", '"', '"', V{"\"a,b,c"}},  // never closed: the rest is one token
      {"a\nb", "\n", 0, 0, V{"a", "b"}},
      {"\"a\nb\"\nc", "\n", '"', '"', V{"\"a\nb\"", "c"}},
      {"日本,語", ",", 0, 0, V{"日本", "語"}},
      // Trail bytes are no delimiters or quotes: "表" ends in 0x5C, "ポ" in 0x7C.
      {"表\\ソ\\x", "\\", 0, 0, V{"表", "ソ", "x"}},
      {"ポ,a|b,c|", ",", '|', '|', V{"ポ", "a|b,c|"}},
      {"|ポ,|,a", ",", '|', '|', V{"|ポ,|", "a"}},
      // A quote byte of 0 means none, also when the text holds a NUL byte.
      {std::string("a\0,b", 4), ",", 0, 0, V{std::string("a\0", 2), "b"}},
  };
  for (const auto& c : cases) {
    CStringTokenizer t(c.text, c.delimiters, c.open, c.close);
    EXPECT_EQ(t.countTokens(), static_cast<int>(c.expected.size())) << c.text;
    EXPECT_EQ(readAll(t), c.expected) << c.text;
    EXPECT_EQ(t.nextToken(), "") << c.text;
  }
}

TEST(CStringTokenizer, EmptyOrBlankTextHasNoTokens) {
  for (const char* text : {"", "   ", " \t\r\n "}) {
    CStringTokenizer t(text, ",");
    EXPECT_FALSE(t.hasMoreTokens());
    EXPECT_EQ(t.countTokens(), 0);
    EXPECT_EQ(t.nextToken(), "");
  }
}

// countTokens gives the number of tokens in the whole text, here 3 before and after the quoted
// token, whatever has been read. It leaves the position, the quote state and the line alone. The
// line moves from 2 to 3 only when the quoted token with its inner line feed is read.
TEST(CStringTokenizer, CountInTheMiddleKeepsPositionQuoteAndLine) {
  CStringTokenizer t("a\n,\"b,\nc\",d", ",", '"', '"');
  EXPECT_EQ(t.nextToken(), "a\n");
  EXPECT_EQ(t.getLine(), 2);
  EXPECT_EQ(t.countTokens(), 3);
  EXPECT_EQ(t.getLine(), 2);
  EXPECT_EQ(t.nextToken(), "\"b,\nc\"");
  EXPECT_EQ(t.getLine(), 3);
  EXPECT_EQ(t.countTokens(), 3);
  EXPECT_EQ(t.nextToken(), "d");
  EXPECT_FALSE(t.hasMoreTokens());
}

TEST(CStringTokenizer, QuoteStateCarriesOverBetweenTokens) {
  // Different open and close bytes: a close byte outside a quote is plain.
  CStringTokenizer t(">a,<b,c>,d", ",", '<', '>');
  EXPECT_EQ(t.nextToken(), ">a");
  EXPECT_EQ(t.nextToken(), "<b,c>");
  EXPECT_EQ(t.nextToken(), "d");
}

TEST(CStringTokenizer, BrokenCharacterDoesNotSwallowDelimiterOrLineFeed) {
  CStringTokenizer lines("a\x81\nb\nc", "\n");
  EXPECT_EQ(lines.countTokens(), 3);
  EXPECT_EQ(readAll(lines), (std::vector<std::string>{"a\x81", "b", "c"}));
  EXPECT_EQ(lines.getLine(), 3);

  CStringTokenizer quoted("\"x\x81\",y\xE0\t", ",\t", '"', '"');
  EXPECT_EQ(readAll(quoted), (std::vector<std::string>{"\"x\x81\"", "y\xE0"}));
}
