/*
 * Tests the grouping objects built on CScriptListInterface (lists, closures, parenthesis groups
 * and function words), whose inner text is parsed into elements when they run. group() builds one
 * from its inner text and line, in the form the parser hands over. The tests cover when parsing
 * happens and when it is repeated, what exec returns for each kind, formulas and value text,
 * errors from empty groups and from elements, copying, selecting an element by number or name, and
 * writing through elements.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macro/CScriptListInterface.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "tests/macro/macro_fixture.h"

using namespace Script;

namespace {

// The line defaults to 1; error lines inside the group's text are counted from it.
template <class T>
std::unique_ptr<T> group(const char* inner, int line = 1) {
  auto g = std::make_unique<T>();
  g->setValue(inner);
  g->setLine(line);
  return g;
}

// A list's exec returns the list itself. Elements are parsed on the first run only, but setValue
// replaces the text, so the next run parses "x" into one element.
TEST_F(MacroTest, ListRunsToItselfAndParsesOnce) {
  auto list = group<CScriptListObject>("a:b:c");
  EXPECT_EQ(list->exec(), list.get());
  ASSERT_EQ(list->getCount(), 3u);
  CScriptObject* first = list->getElement(0);
  EXPECT_EQ(first->getKind(), kindVariable);
  list->exec();
  EXPECT_EQ(list->getElement(0), first);  // not parsed again
  list->setValue("x");
  list->exec();
  EXPECT_EQ(list->getCount(), 1u);
  EXPECT_EQ(list->getValue(), "{ x }");
}

// exec gives the last sentence's outcome (2), while getResult is the closure itself. x stays 1
// because "x + 1" assigns nothing.
TEST_F(MacroTest, ClosureRunsEverySentenceAndIsItsOwnResult) {
  auto closure = group<CScriptClosureObject>("x = 1 : x + 1");
  CScriptObject* outcome = closure->exec();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->getValue(), "2");
  EXPECT_EQ(closure->getResult(), closure.get());
  EXPECT_EQ(localVariables()->get("x")->getValue(), "1");
  EXPECT_EQ(closure->getValue(), "[x = 1 : x + 1]");
}

// Unlike a closure, a parenthesis group's result is the outcome of its last value.
TEST_F(MacroTest, ParenthesisResultIsItsLastValue) {
  auto paren = group<CScriptParenthesisObject>("2 + 3");
  CScriptObject* outcome = paren->exec();
  EXPECT_EQ(outcome->getValue(), "5");
  EXPECT_EQ(paren->getResult(), outcome);
}

// A closure's formula is wrapped in parentheses and a list's in braces, and string quotes are
// dropped. A function word given "[1:2]" keeps only the inner text.
TEST_F(MacroTest, GroupFormulas) {
  EXPECT_EQ(group<CScriptClosureObject>("1:2")->getFormula(), "(1:2)");
  EXPECT_EQ(group<CScriptListObject>("1:2")->getFormula(), "{1:2}");
  EXPECT_EQ(group<CScriptParenthesisObject>("1:\"a\"")->getFormula(), "(1:a)");
  auto max = CScriptPrototype::getInstance()->create(ctWord, "max", 1);
  max->setValue("[1:2]");
  EXPECT_EQ(max->getValue(), "1:2");
  EXPECT_EQ(max->getFormula(), "max(1:2)");
}

TEST_F(MacroTest, EmptyGroupFailsWhenItsElementsAreMade) {
  for (auto* make : {+[] { return std::unique_ptr<CScriptListInterface>(group<CScriptListObject>(" ", 4)); },
                     +[] { return std::unique_ptr<CScriptListInterface>(group<CScriptClosureObject>("", 4)); }}) {
    auto g = make();
    const ScriptErrorInfo expected{"syntax", "以下の箇所に文法ミスがあります", 4,
                                   "CScriptListInterface::createList()"};
    EXPECT_EQ(scriptErrorOf([&] { g->exec(); }), expected);
    EXPECT_EQ(scriptErrorOf([&] { g->prepare(); }), expected);
  }
}

// The operator error on the text's second line reports 5 + 1 = 6.
TEST_F(MacroTest, ElementErrorsReportTheMacroLine) {
  auto closure = group<CScriptClosureObject>("1 :\n 2 =< 3", 5);
  EXPECT_EQ(scriptErrorOf([&] { closure->exec(); }),
            (ScriptErrorInfo{"syntax", "未定義の演算子があります", 6, "CScriptExpressionNode::parse()"}));
}

// A clone keeps the raw text but not the parsed elements, so its own exec parses "1:2" again;
// assign copies the text the same way.
TEST_F(MacroTest, CopyParsesTheRawTextAgain) {
  auto list = group<CScriptListObject>("1:2");
  list->exec();
  auto copy = list->clone();
  EXPECT_EQ(copy->getValue(), "{ 1:2 }");
  copy->exec();
  EXPECT_EQ(static_cast<CScriptListObject*>(copy.get())->getCount(), 2u);
  CScriptListObject assigned;
  assigned.assign(*list);
  EXPECT_EQ(assigned.getValue(), "{ 1:2 }");
}

struct KeyCase {
  const char* list;
  // The key is made by a function so that each run of the table builds its own key object.
  std::unique_ptr<CScriptObject> (*key)();
  int element;  // 1-based; 0 for the list's NULL
};

std::unique_ptr<CScriptObject> num(const char* t) {
  auto n = std::make_unique<CScriptNumberObject>();
  n->setValue(t);
  return n;
}

class ValueObject : public MacroTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ValueObject, SelectsByPositionOrName) {
  auto list = group<CScriptListObject>(GetParam().list);
  list->exec();
  std::unique_ptr<CScriptObject> key = GetParam().key();
  CScriptObject* found = list->getValueObject(key.get());
  // Element 0 stands for a NULL the list returns that is none of its elements.
  if (GetParam().element == 0) {
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getKind(), kindNull);
    EXPECT_NE(found, list->getElement(0));
  } else {
    EXPECT_EQ(found, list->getElement(GetParam().element - 1));
  }
}

// Number keys are 1-based and truncated, so 2.9 picks the second element, while 0, 4 and -0.5 give
// the NULL; true picks the first. A string key matches a variable element ("y") or the left side
// of an assignment ("b = 2"). An unknown name or a NULL key gives the NULL.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueObject,
    ::testing::Values(KeyCase{"a:b:c", [] { return num("2.9"); }, 2}, KeyCase{"a:b:c", [] { return num("0"); }, 0},
                      KeyCase{"a:b:c", [] { return num("4"); }, 0}, KeyCase{"a:b:c", [] { return num("-0.5"); }, 0},
                      KeyCase{"a:b:c", [] { return makeBool(true); }, 1},
                      KeyCase{"x:y", [] { return makeString("y"); }, 2},
                      KeyCase{"1:b = 2", [] { return makeString("b"); }, 2},
                      KeyCase{"1:2", [] { return makeString("x"); }, 0},
                      KeyCase{"1:2", [] { return std::unique_ptr<CScriptObject>(new CScriptNullObject()); }, 0}));

TEST_F(MacroTest, ValueObjectRefusesOtherKeys) {
  auto list = group<CScriptListObject>("1:2", 3);
  list->exec();
  const ScriptErrorInfo expected{"runtime", "不正な値が代入されました", 3,
                                 "CScriptListObject::getValueObject(CScriptObject*)"};
  auto closure = group<CScriptClosureObject>("1");
  EXPECT_EQ(scriptErrorOf([&] { list->getValueObject(closure.get()); }), expected);
  EXPECT_EQ(scriptErrorOf([&] { list->getValueObject(nullptr); }), expected);
}

// Positions are 1-based: 1 binds p to 7, 2 is a number and is left alone, and 4 and 0 fall outside
// the list, so q at position 3 is never written and stays NULL.
TEST_F(MacroTest, WriteElementBindsVariablesOnly) {
  auto list = group<CScriptListObject>("p : 2 : q");
  list->exec();
  auto value = num("7");
  list->writeElement(1, value.get());
  list->writeElement(2, value.get());
  list->writeElement(4, value.get());
  list->writeElement(0, value.get());
  EXPECT_EQ(localVariables()->get("p")->getValue(), "7");
  EXPECT_EQ(localVariables()->get("q")->getKind(), kindNull);
}

// The copy keeps the argument text without brackets but gets its own NULL result object.
TEST_F(MacroTest, FunctionCopyKeepsArgumentTextWithAFreshResult) {
  auto regist = CScriptPrototype::getInstance()->create(ctWord, "regist", 2);
  regist->setValue("[\"$a\" : 1]");
  auto copy = regist->clone();
  EXPECT_EQ(copy->getValue(), "\"$a\" : 1");
  EXPECT_EQ(copy->getKind(), kindFunction);
  EXPECT_EQ(copy->getCategory(), categoryFunction);
  EXPECT_NE(copy->getResult(), regist->getResult());
  EXPECT_EQ(copy->getResult()->getKind(), kindNull);
}

// Number arguments are written as value text; text that does not lex is kept as given.
TEST_F(MacroTest, FunctionValueTextFromNumbers) {
  auto f = CScriptPrototype::getInstance()->create(ctWord, "max", 1);
  f->setValue(0.1);
  EXPECT_EQ(f->getValue(), "0.1");
  f->setValue(12);
  EXPECT_EQ(f->getValue(), "12");
  f->setValue("あ a");  // does not lex: kept whole
  EXPECT_EQ(f->getValue(), "あ a");
}

// A number given to a group that has run becomes its text, and the group runs
// that text next, not the parse of its old one.
TEST_F(MacroTest, GroupsGivenANumberRunIt) {
  // Both a parenthesis group and a closure are checked with int, double and long values.
  auto paren = group<CScriptParenthesisObject>("1 + 1");
  auto closure = group<CScriptClosureObject>("1 + 1");
  for (CScriptListInterface* g : {static_cast<CScriptListInterface*>(paren.get()),
                                  static_cast<CScriptListInterface*>(closure.get())}) {
    EXPECT_EQ(g->exec()->getValue(), "2");
    g->setValue(7);
    EXPECT_EQ(g->exec()->getValue(), "7");
    g->setValue(2.5);
    EXPECT_EQ(g->exec()->getValue(), "2.5");
    g->setValue(9L);
    EXPECT_EQ(g->exec()->getValue(), "9");
  }
  // A list given 4 reparses to the single element shown as "{ 4 }".
  auto list = group<CScriptListObject>("1 : 2");
  list->exec();
  list->setValue(4);
  list->exec();
  EXPECT_EQ(list->getValue(), "{ 4 }");
}

// A group that has run and is cleared has no text left: its next run parses
// that (and fails as an empty group does), not the text it had.
TEST_F(MacroTest, GroupsClearedRunTheirEmptyText) {
  // After clear, the syntax error expected from an empty group shows that the old text and its
  // parse are both gone.
  auto list = group<CScriptListObject>("1 : 2");
  auto closure = group<CScriptClosureObject>("x = 1");
  for (CScriptListInterface* g :
       {static_cast<CScriptListInterface*>(list.get()), static_cast<CScriptListInterface*>(closure.get())}) {
    g->exec();
    g->clear();
    EXPECT_EQ(scriptErrorOf([&] { g->exec(); }).message, "以下の箇所に文法ミスがあります");
  }
}

}  // namespace
