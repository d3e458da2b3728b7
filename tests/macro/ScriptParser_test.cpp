/*
 * Checks how CScriptSentenceNode turns lexed macro text into operator trees. parseAll parses
 * sentence after sentence until the lexer is empty, and sexpr flattens each tree into a prefix
 * string that the tables compare against. The error cases run the same path inside scriptErrorOf
 * and compare the exception's class, message, line and location.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macro/CScriptParser.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "tests/macro/macro_fixture.h"

using namespace Script;

namespace {

// A tree as an S-expression: (op left right); leaves by value or name.
std::string sexpr(CScriptObject* o) {
  // A missing child prints as none, so a half-built operator shows up in the expected string
  // instead of breaking the walk.
  if (!o) return "none";
  switch (o->getCategory()) {
    case categoryOperator:
      return "(" + o->getName() + " " + sexpr(o->getLeft()) + " " + sexpr(o->getRight()) + ")";
    case categoryTerminal:
      // Every terminal prints the same marker whatever its name, as where a sentence end filled an
      // operand slot in (= $$$ 5).
      return "$$$";
    case categoryFunction:
    case categoryUserFunction:
      // Calls show their kept argument text, as in max[1 : 2], not a subtree.
      return o->getName() + "[" + o->getValue() + "]";
    default:
      break;
  }
  // Strings are quoted so "s" differs from a variable s; other leaves print their value, which is
  // why true prints as 1.
  if (o->getKind() == kindVariable) return o->getName();
  if (o->getKind() == kindString) return "\"" + o->getValue() + "\"";
  return o->getValue();
}

// Every sentence of a text, as the runner parses them.
std::string parseAll(const std::string& text) {
  CScriptLex lexer;
  // The appended colon closes the last sentence; a further separator can yield a sentence with no
  // tree, printed as empty, as in a : : b.
  lexer.setSource(text + ":");
  CScriptSentenceNode sentence;
  std::string out;
  // One parser object serves every sentence, and the parts are joined with " | ", so a dropped or
  // extra sentence changes the output.
  while (lexer.hasMoreTokens()) {
    std::unique_ptr<CScriptObject> root = sentence.parse(lexer);
    if (!out.empty()) out += " | ";
    out += root ? sexpr(root.get()) : "empty";
  }
  return out;
}

struct ParseCase {
  const char* text;
  const char* tree;
};

class ParseTrees : public MacroTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTrees, FollowThePrecedenceTable) { EXPECT_EQ(parseAll(GetParam().text), GetParam().tree); }

// Arithmetic, comparison, logic and message operators all fold to the left, so 2 ^ 3 ^ 2 gives (^
// (^ 2 3) 2); only = and <- nest to the right.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTrees,
    ::testing::Values(
        ParseCase{"a + b * c - d", "(- (+ a (* b c)) d)"},
        ParseCase{"a - b - c", "(- (- a b) c)"},
        ParseCase{"x = y = 3", "(= x (= y 3))"},
        ParseCase{"x <- y = 3", "(<- x (= y 3))"},
        ParseCase{"-5 + 2", "(+ -5 2)"},
        ParseCase{"-2.5", "-2.5"},
        ParseCase{"3 - 5", "(- 3 5)"},
        ParseCase{"x = -5", "(= $$$ (- x 5))"},
        ParseCase{"a < b and c > d", "(and (< a b) (> c d))"},
        ParseCase{"a or b and c", "(and (or a b) c)"},
        ParseCase{"2 ^ 3 ^ 2", "(^ (^ 2 3) 2)"},
        ParseCase{"a % b \\ c / d", "(/ (\\ (% a b) c) d)"},
        ParseCase{"c ifTrue [x] ifFalse [y]", "(ifFalse (ifTrue c [x]) [y])"},
        ParseCase{"l @ 2 + 1", "(+ (@ l 2) 1)"},
        ParseCase{"n do [x] catch [y]", "(do n (catch [x] [y]))"},
        ParseCase{"a == b != c", "(!= (== a b) c)"},
        ParseCase{"max[1 : 2] + 1", "(+ max[1 : 2] 1)"},
        ParseCase{"(a + b) * {1:2}", "(* (a + b) { 1:2 })"},
        ParseCase{"\"s\" + 1", "(+ \"s\" 1)"},
        ParseCase{"= 5", "(= $$$ 5)"},
        ParseCase{"a +", "(+ $$$ a)"},
        ParseCase{"a b", "b"},
        ParseCase{"NULL", "$$$ | empty"},
        ParseCase{"x = NULL", "(= $$$ x) | empty"},
        ParseCase{"a :: b", "a | b"}, ParseCase{"a : : b", "a | empty | b"},
        ParseCase{"[1 + ] + 1", "(+ [1 + ] 1)"},
        ParseCase{"true", "1"},
        ParseCase{"a\n=\n1", "(= a 1)"}));

struct ParseErrorCase {
  const char* text;
  ScriptErrorInfo error;
};

class ParseErrors : public MacroTest, public ::testing::WithParamInterface<ParseErrorCase> {};

TEST_P(ParseErrors, RaiseTheirClassTextAndPlace) {
  // A case that raises nothing compares as {"none", "", 0, ""} and so fails against its expected
  // entry.
  EXPECT_EQ(scriptErrorOf([&] { parseAll(GetParam().text); }), GetParam().error);
}

const char* const kSyntax = "以下の箇所に文法ミスがあります";
const char* const kUndefined = "未定義の演算子があります";

INSTANTIATE_TEST_SUITE_P(
    Table, ParseErrors,
    ::testing::Values(
        ParseErrorCase{"=<", {"syntax", kSyntax, 1, "CScriptSentenceNode::parse()"}},
        ParseErrorCase{"a\n=< b", {"syntax", kUndefined, 2, "CScriptExpressionNode::parse()"}},
        ParseErrorCase{"-x", {"syntax", kSyntax, 1, "CScriptExpressionNode::parse()"}},
        ParseErrorCase{"*", {"terminal", "スタックのサイズ以上に読み出そうとしました", 1,
                             "CScriptExpressionNode::parse()"}},
        ParseErrorCase{"max(1)", {"syntax", kSyntax, 1, "CScriptFunctionNode::parse()"}},
        ParseErrorCase{"max", {"syntax", kSyntax, 1, "CScriptFunctionNode::parse()"}},
        ParseErrorCase{"max =< [1]", {"syntax", kUndefined, 1, "CScriptFunctionNode::parse()"}}));

TEST_F(MacroTest, FunctionCallKeepsItsArgumentText) {
  CScriptLex lexer;
  lexer.setSource("max[1 : 2]:");
  CScriptSentenceNode sentence;
  std::unique_ptr<CScriptObject> root = sentence.parse(lexer);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getName(), "max");
  EXPECT_EQ(root->getKind(), kindFunction);
  EXPECT_EQ(root->getCategory(), categoryFunction);
  // The value keeps the bracket contents as written, spaces included.
  EXPECT_EQ(root->getValue(), "1 : 2");
}

TEST_F(MacroTest, OperatorsHangTheirOperandsWithParents) {
  CScriptLex lexer;
  lexer.setSource("a + 1:");
  CScriptSentenceNode sentence;
  std::unique_ptr<CScriptObject> root = sentence.parse(lexer);
  ASSERT_TRUE(root && root->getLeft() && root->getRight());
  EXPECT_EQ(root->getLeft()->getParent(), root.get());
  EXPECT_EQ(root->getRight()->getParent(), root.get());
}

TEST_F(MacroTest, FailedParseLeavesNoObjectBehind) {
  // Building the registry first keeps its prototypes out of the count taken next.
  CScriptPrototype::getInstance();
  const std::int32_t live = CScriptObject::getLiveCount();
  EXPECT_EQ(scriptErrorOf([] { parseAll("a + (b) * {c} =< d"); }).cls, "syntax");
  // The parse named a before failing, which made a local variable; clearing the scope drops it, so
  // only leaked parse nodes could keep the count above the start.
  ASSERT_TRUE(localVariables()->exists("a"));  // naming a variable creates it
  localVariables()->clearCurrent();
  EXPECT_EQ(CScriptObject::getLiveCount(), live);
}

}  // namespace
