/*
 * Checks the script lexer token by token. lexAll pulls tokens as the parser does and records each
 * token's type, text and line, and table-driven tests compare whole token lists or the error that
 * a text raises. Further tests cover unread, the starting line passed to setSource, and how
 * CScriptContext steps through CP932 double-byte characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/CScriptLex.h"
#include "tests/macro/macro_fixture.h"

using namespace Script;

namespace {

// Defaulted equality lets whole token vectors be compared, and operator<< lets gtest print a
// mismatching token.
struct Token {
  int type;
  std::string text;
  int line;
  bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t) {
  return os << "(" << t.type << ", \"" << t.text << "\", " << t.line << ")";
}

// Every token of a text, read the way the parser reads it.
std::vector<Token> lexAll(const std::string& text) {
  CScriptLex lexer;
  lexer.setSource(text);
  std::vector<Token> tokens;
  // The do-while takes at least one token, so an empty source still yields one; the table expects
  // type 14 with text "$$$" for it.
  do {
    std::string token = lexer.nextToken();
    tokens.push_back({lexer.getTokenType(), token, lexer.getLine()});
  } while (lexer.hasMoreTokens());
  return tokens;
}

struct LexCase {
  const char* text;
  std::vector<Token> tokens;
};

class LexTokens : public MacroTest, public ::testing::WithParamInterface<LexCase> {};

TEST_P(LexTokens, YieldsTypesTextsAndLines) { EXPECT_EQ(lexAll(GetParam().text), GetParam().tokens); }

// The table shows that the lexer returns "$$$" both at the end of input and for a colon run. A
// parenthesis, brace or bracket group comes back as one token holding its inner text, with nested
// pairs kept. Quoted strings lose their quotes and resolve \" and \n, while single-quoted text is
// skipped whole. A group spanning lines takes the line it opens on (3), and the token after it
// counts the group's line feeds (5).
INSTANTIATE_TEST_SUITE_P(
    Table, LexTokens,
    ::testing::Values(
        LexCase{"", {{14, "$$$", 1}}}, LexCase{"  \n \n", {{14, "$$$", 2}}},
        LexCase{"a :: b", {{1, "a", 1}, {14, "$$$", 1}, {1, "b", 1}}},
        LexCase{"x<-1", {{1, "x", 1}, {3, "<-", 1}, {2, "1", 1}}},
        LexCase{"a =< b => c", {{1, "a", 1}, {3, "=<", 1}, {1, "b", 1}, {3, "=>", 1}, {1, "c", 1}}},
        LexCase{"$rate &&u ##j #g_1", {{1, "$rate", 1}, {1, "&&u", 1}, {1, "##j", 1}, {1, "#g_1", 1}}},
        LexCase{"3. 1.50", {{2, "3.", 1}, {2, "1.50", 1}}},
        LexCase{"\"ソ\"", {{11, "ソ", 1}}},
        LexCase{"\"表n\"", {{11, "表n", 1}}},
        LexCase{"\"a\\\"b\" \"a\\nb\" \"\\\\n\"", {{11, "a\"b", 1}, {11, "a\nb", 1}, {11, "\\\n", 1}}},
        LexCase{"\"\":", {{11, "", 1}, {14, "$$$", 1}}},
        LexCase{"(1 + (2))", {{8, "1 + (2)", 1}}},
        LexCase{"{a [b}", {{6, "a [b", 1}}},
        LexCase{"[x = \")\" ] y", {{7, "x = \")\" ", 1}, {1, "y", 1}}},
        LexCase{"f[{\"ソ}\"}]", {{1, "f", 1}, {7, "{\"ソ}\"}", 1}}},
        LexCase{"a 'note' b", {{1, "a", 1}, {1, "b", 1}}},
        LexCase{"a 'x\\'y' b", {{1, "a", 1}, {1, "b", 1}}},
        LexCase{"a 'last'", {{1, "a", 1}, {14, "$$$", 1}}},
        LexCase{"a\n\n(b\nc)\nd", {{1, "a", 1}, {8, "b\nc", 3}, {1, "d", 5}}},
        LexCase{"a\r\nb", {{1, "a", 1}, {1, "b", 2}}},
        // A lead byte pairs only with a byte that can follow it; the quote
        // or bracket after a lone one is itself.
        LexCase{"\"a\x81\" b", {{11, "a\x81", 1}, {1, "b", 1}}},
        LexCase{"'\x81' b", {{1, "b", 1}}},
        LexCase{"(a \x81) b", {{8, "a \x81", 1}, {1, "b", 1}}}));

struct LexErrorCase {
  const char* text;
  ScriptErrorInfo error;
};

class LexErrors : public MacroTest, public ::testing::WithParamInterface<LexErrorCase> {};

// The lexer's exception is compared by class, message, line and location.
TEST_P(LexErrors, RaiseTheirClassTextAndPlace) {
  EXPECT_EQ(scriptErrorOf([&] { lexAll(GetParam().text); }), GetParam().error);
}

const char* const kSyntax = "以下の箇所に文法ミスがあります";

// Unclosed groups and quotes are terminal errors raised by the state classes, and an unclosed
// brace reports the last line read (3). Stray closers, a second decimal point, unrecognised
// characters, a comma, "=-", an empty brace group and a leading underscore are syntax errors from
// CScriptLex::nextToken.
INSTANTIATE_TEST_SUITE_P(
    Table, LexErrors,
    ::testing::Values(
        LexErrorCase{"(a", {"terminal", "() の括りが閉じていません", 1, "CScriptSeparatorState::nextToken()"}},
        LexErrorCase{"a\n{b\nc", {"terminal", "{} の括りが閉じていません", 3, "CScriptSeparatorState::nextToken()"}},
        LexErrorCase{"x = \"abc",
                     {"terminal", "文字列の括り字 \"\" が閉じていません", 1, "CScriptQuoteState::nextToken()"}},
        LexErrorCase{"a 'note", {"terminal", "文字列の括り字 \"\" が閉じていません", 1, "CScriptQuoteState::nextToken()"}},
        LexErrorCase{"a )", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}},
        LexErrorCase{"} a", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}},
        LexErrorCase{"1.5.2", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}},
        LexErrorCase{"a\nb あ", {"syntax", kSyntax, 2, "CScriptLex::nextToken()"}},
        LexErrorCase{"ｱ", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}},
        LexErrorCase{"a, b", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}},
        LexErrorCase{"a=-1", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}},
        LexErrorCase{"x = {}:", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}},
        LexErrorCase{"_a", {"syntax", kSyntax, 1, "CScriptLex::nextToken()"}}));

TEST_F(MacroTest, UnreadGivesTheSameTokenAndLineAgain) {
  CScriptLex lexer;
  lexer.setSource("a\n(b\n\nc) d");
  lexer.nextToken();
  EXPECT_EQ(lexer.nextToken(), "b\n\nc");
  EXPECT_EQ(lexer.getLine(), 2);
  lexer.unread();
  EXPECT_EQ(lexer.nextToken(), "b\n\nc");
  EXPECT_EQ(lexer.getLine(), 2);
  EXPECT_EQ(lexer.nextToken(), "d");
  EXPECT_EQ(lexer.getLine(), 4);
}

// The second argument of setSource is the line the text starts on, so "b" on the text's second
// line reports 7 + 1 = 8.
TEST_F(MacroTest, FirstLineOfAnArgumentTextIsTheEnclosingLine) {
  CScriptLex lexer;
  lexer.setSource("a\nb", 7);
  lexer.nextToken();
  lexer.nextToken();
  EXPECT_EQ(lexer.getLine(), 8);
}

// The context moves one byte at a time: isMultiByte is true on both the lead and the trail byte,
// so the trail byte is not read as a backslash, and the real backslash after it is not part of the
// character.
TEST_F(MacroTest, SecondByteOfADoubleByteCharacterIsNoSymbol) {
  CScriptContext context;
  context.setSource("a表\\");  // 表 is 95 5C
  EXPECT_FALSE(context.isMultiByte());
  context.advance();
  EXPECT_TRUE(context.isMultiByte());
  context.advance();
  EXPECT_TRUE(context.isMultiByte());
  context.advance();
  EXPECT_FALSE(context.isMultiByte());
  EXPECT_EQ(context.getChar(), '\\');
}

}  // namespace
