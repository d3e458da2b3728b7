/*
 * Tests the script object tree and the value classes. Operators are cloned from the prototype
 * registry, and operand trees are built by hand to check formulas, dumps, clear, assignment and
 * deep copies. Further tests check name and note sharing between copies, live and created object
 * counts, per-tree result records, and shared parses run under separate CScriptState records. The
 * value tests fix how numbers, truth values, strings and PI read and write their text, and how
 * values clone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "macro/CScriptOperators.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptState.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "tests/macro/macro_fixture.h"

using namespace Script;

namespace {

// The number keeps the text as given; its numeric reading comes from that text.
std::unique_ptr<CScriptObject> number(const char* text) {
  auto n = std::make_unique<CScriptNumberObject>();
  n->setValue(text);
  return n;
}

// find's result is used without a check, so the symbol must be registered.
std::unique_ptr<CScriptObject> op(const char* symbol) {
  return CScriptPrototype::getInstance()->find(symbol)->clone();
}

// NULL, NUMBER, BOOL, STRING and PI.
std::vector<std::unique_ptr<CScriptObject>> oneValueOfEachClass() {
  std::vector<std::unique_ptr<CScriptObject>> values;
  values.push_back(std::make_unique<CScriptNullObject>());
  values.push_back(number("4"));
  values.push_back(std::make_unique<CScriptBoolObject>(true));
  values.push_back(std::make_unique<CScriptStringObject>());
  values.push_back(std::make_unique<CScriptPiNumberObject>());
  return values;
}

// Formulas print * and / as × and ÷. Word operands print their variable's current value, so a = 2
// and b = 3 from the earlier run give "2-3". NULL and terminal objects give empty text.
TEST_F(MacroTest, HandBuiltTreesHaveTheirFormula) {
  auto times = op("*");
  times->setOperands(number("2"), number("3"));
  EXPECT_EQ(times->getFormula(), "2×3");
  auto divide = op("/");
  divide->setOperands(number("6"), number("3"));
  EXPECT_EQ(divide->getFormula(), "6÷3");

  CScript runner;
  runner.exec("a = 2 : b = 3");  // the locals stay until the next run
  auto minus = op("-");
  auto a = CScriptPrototype::getInstance()->create(ctWord, "a", 1);
  auto b = CScriptPrototype::getInstance()->create(ctWord, "b", 1);
  minus->setOperands(std::move(a), std::move(b));
  EXPECT_EQ(minus->getFormula(), "2-3");
  EXPECT_EQ(CScriptNullObject().getFormula(), "");
  EXPECT_EQ(CScriptTerminalObject().getFormula(), "");
}

// A bare operator's dump shows its own value 0.0 and null_p for each missing operand; the free
// dumpOperands gives the same text, and "" for nullptr.
TEST_F(MacroTest, DumpOperandsOfABareOperatorIsExact) {
  auto plus = op("+");
  EXPECT_EQ(plus->dumpOperands(),
            "演算子:+\n自身の値：0.0\n左辺値[ null_p ]: null_p\n右辺値[ null_p ]: null_p\n");
  EXPECT_EQ(dumpOperands(plus.get()), plus->dumpOperands());
  EXPECT_EQ(dumpOperands(nullptr), "");
}

// The run is expected to throw a syntax error yet leave a at 2, which the dump then shows. A
// number operand is labelled NUMBER, and unlike the bare dump this one has no final line feed.
TEST_F(MacroTest, DumpOperandsNamesBothOperands) {
  CScript runner;
  try {
    runner.exec("a = 2 : a + NULL");
    FAIL();
  } catch (const ScriptSyntaxErrorException&) {
  }
  auto plus = op("+");
  plus->setOperands(CScriptPrototype::getInstance()->create(ctWord, "a", 1), number("1"));
  EXPECT_EQ(plus->dumpOperands(), "演算子:+\n自身の値：0.0\n左辺値[ a ]: 2\n右辺値[ NUMBER ]: 1");
}

// clear drops operands, name and line but keeps kind, category and the same result object.
TEST_F(MacroTest, ClearKeepsKindCategoryAndResult) {
  auto plus = op("+");
  plus->setOperands(number("1"), number("2"));
  plus->setLine(3);
  CScriptObject* result = plus->getResult();
  plus->clear();
  EXPECT_EQ(plus->getKind(), kindPlus);
  EXPECT_EQ(plus->getCategory(), categoryOperator);
  EXPECT_EQ(plus->getResult(), result);
  EXPECT_EQ(plus->getLeft(), nullptr);
  EXPECT_EQ(plus->getRight(), nullptr);
  EXPECT_EQ(plus->getName(), "");
  EXPECT_EQ(plus->getLine(), 0);
}

// Assignment takes the source's name and kind. The target's left operand is emptied because the
// source has none. The right operand is cloned, not shared, and re-parented to the target.
TEST_F(MacroTest, AssignCopiesOperandsOrEmptiesThem) {
  auto target = op("+");
  target->setOperands(number("1"), number("2"));
  auto source = op("-");
  source->setRight(number("5"));
  *target = *source;
  EXPECT_EQ(target->getName(), "-");
  EXPECT_EQ(target->getKind(), kindMinus);
  EXPECT_EQ(target->getLeft(), nullptr);
  ASSERT_NE(target->getRight(), nullptr);
  EXPECT_NE(target->getRight(), source->getRight());
  EXPECT_EQ(target->getRight()->getParent(), target.get());
  EXPECT_EQ(target->getRight()->getValue(), "5");
  *target = *target;  // self-assignment keeps everything
  EXPECT_EQ(target->getRight()->getValue(), "5");
}

// Changing the copy's inner 2 to 7 leaves the original intact, and every copied child points to
// its copy's parent.
TEST_F(MacroTest, CopyOfATreeIsDeep) {
  auto plus = op("+");
  auto inner = op("*");
  inner->setOperands(number("2"), number("3"));
  plus->setOperands(number("1"), std::move(inner));
  std::unique_ptr<CScriptObject> copy = plus->clone();
  copy->getRight()->getLeft()->setValue("7");
  EXPECT_EQ(plus->getFormula(), "1+2×3");
  EXPECT_EQ(copy->getFormula(), "1+7×3");
  EXPECT_EQ(copy->getLeft()->getParent(), copy.get());
  EXPECT_EQ(copy->getRight()->getLeft()->getParent(), copy->getRight());
}

// Copies share their name and note until one of them is given another.
TEST_F(MacroTest, NamesAndNotesOfCopiesStayTheirOwn) {
  struct Case {
    const char* what;
    void (*change)(CScriptObject& changed);
    const char* name;
    const char* note;
  };
  // The otherName reference, taken before the change, must still read "+", so a change to one
  // object never rewrites a name the other still reads. Renaming to the same name is checked too,
  // and clear drops both name and note.
  const Case cases[] = {
      {"renamed", [](CScriptObject& o) { o.setName("renamed"); }, "renamed", "kept note"},
      {"named the same", [](CScriptObject& o) { o.setName("+"); }, "+", "kept note"},
      {"unnamed", [](CScriptObject& o) { o.setName(""); }, "", "kept note"},
      {"noted", [](CScriptObject& o) { o.setNote("other note"); }, "+", "other note"},
      {"note dropped", [](CScriptObject& o) { o.setNote(""); }, "+", ""},
      {"cleared", [](CScriptObject& o) { o.clear(); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool changeCopy : {false, true}) {
      auto original = op("+");
      original->setNote("kept note");
      std::unique_ptr<CScriptObject> copy = original->clone();
      CScriptObject& changed = changeCopy ? *copy : *original;
      const CScriptObject& other = changeCopy ? *original : *copy;
      const std::string& otherName = other.getName();
      c.change(changed);
      EXPECT_EQ(changed.getName(), c.name);
      EXPECT_EQ(changed.getNote(), c.note);
      EXPECT_EQ(other.getName(), "+");
      EXPECT_EQ(otherName, "+");
      EXPECT_EQ(other.getNote(), "kept note");
    }
  }
  // A name given twice is changed in place when nothing shares it.
  auto alone = op("+");
  alone->setName("first");
  alone->setName("second");
  EXPECT_EQ(alone->getName(), "second");
  auto copy = alone->clone();
  alone->setName("third");
  EXPECT_EQ(copy->getName(), "second");
  // A value keeps its class's name through copies and in-place takes.
  CScriptNumberObject a;
  CScriptNumberObject b;
  b.setName("x");
  b.takeValueOf(a);
  EXPECT_EQ(b.getName(), "NUMBER");
  EXPECT_EQ(a.clone()->getName(), "NUMBER");
}

TEST_F(MacroTest, LiveCountFollowsConstructionAndDestruction) {
  // The registry is built before the counters reset, so its prototypes are left out of the counts.
  CScriptPrototype::getInstance();
  CScriptObject::resetCounters();
  {
    CScriptNumberObject n;  // a value holds no result object of its own
    EXPECT_EQ(CScriptObject::getLiveCount(), 1);
    auto copy = n.clone();
    EXPECT_EQ(CScriptObject::getLiveCount(), 2);
    auto plus = CScriptPrototype::getInstance()->find("+")->clone();
    plus->getResult();  // an operator's result is made when first asked for
    // Count: the number 1, its clone 2, then the cloned plus and its lazily made result bring it
    // to 4.
    EXPECT_EQ(CScriptObject::getLiveCount(), 4);
  }
  EXPECT_EQ(CScriptObject::getLiveCount(), 0);
  EXPECT_EQ(CScriptObject::getCreatedCount(), 4);
}

// A tree of its own keeps what it holds between runs in a record of its
// own: each operator's fresh result before its first run, its outcome
// after; a copy starts fresh, and so does the tree once it is changed.
TEST_F(MacroTest, ATreeOfItsOwnKeepsItsOutcomesInItsRecord) {
  struct Case {
    const char* symbol;
    std::uint8_t freshKind;
    const char* freshText;
  };
  // Arithmetic operators start with a NUMBER "0.0" result, comparison and logic with a BOOL "0",
  // and "@" with a NULL.
  for (const Case& c : {Case{"+", kindNumber, "0.0"}, Case{"-", kindNumber, "0.0"}, Case{"==", kindBool, "0"},
                        Case{"and", kindBool, "0"}, Case{"@", kindNull, ""}, Case{"do", kindNumber, "0.0"}}) {
    auto node = op(c.symbol);
    EXPECT_EQ(node->getResult()->getKind(), c.freshKind) << c.symbol;
    EXPECT_EQ(node->getResult()->getValue(), c.freshText) << c.symbol;
  }
  auto plus = op("+");
  plus->setOperands(number("2"), number("3"));
  EXPECT_EQ(plus->exec()->getValue(), "5");
  EXPECT_EQ(plus->getResult()->getValue(), "5");
  // The clone starts fresh at "0.0", and setRight resets the original's result too. The copy still
  // holds 2 and 3, so it gives 5 while the original gives 2 + 4 = 6.
  std::unique_ptr<CScriptObject> copy = plus->clone();
  EXPECT_EQ(copy->getResult()->getValue(), "0.0");
  plus->setRight(number("4"));
  EXPECT_EQ(plus->getResult()->getValue(), "0.0");
  EXPECT_EQ(plus->exec()->getValue(), "6");
  EXPECT_EQ(copy->exec()->getValue(), "5");
}

// The parse of a text is code: while a run is open every copy of the text
// (same first line, same registry) shares one, which nothing changes. What
// parsing does to the scopes is done by each copy's first run (replay), and
// each record over the parse keeps its own outcomes.
TEST_F(MacroTest, ParsesAreSharedCodeAndRecordsKeepTheirOwnOutcomes) {
  CScriptParse::openRun();
  CScriptParseRef parse = CScriptParse::of("x = 1 : y + 2", 3);
  EXPECT_EQ(CScriptParse::of("x = 1 : y + 2", 3).get(), parse.get());
  EXPECT_NE(CScriptParse::of("x = 1 : y + 2", 4).get(), parse.get());
  ASSERT_EQ(parse->size(), 2u);
  EXPECT_EQ(parse->element(1)->getLine(), 3);
  EXPECT_THROW(parse->element(0)->setValue("2"), std::logic_error);
  EXPECT_THROW(parse->element(1)->getLeft()->setName("z"), std::logic_error);
  EXPECT_FALSE(localVariables()->exists("x"));
  parse->replay();
  EXPECT_TRUE(localVariables()->exists("x"));
  EXPECT_TRUE(localVariables()->exists("y"));
  CScriptState first(parse), second(parse);
  CScriptObject* sum = parse->element(1);
  localVariables()->setNumber("y", 1);
  EXPECT_EQ(sum->run(first)->getValue(), "3");
  localVariables()->setNumber("y", 5);
  EXPECT_EQ(sum->run(second)->getValue(), "7");
  EXPECT_EQ(sum->resultIn(first)->getValue(), "3");
  // Outside its copy's record a parsed operator has no outcome to give.
  EXPECT_THROW(sum->getResult(), std::logic_error);
  // Another registry, another parse.
  CScriptPrototype::getInstance()->registerPrototype("yy", std::make_unique<CScriptNullObject>());
  EXPECT_NE(CScriptParse::of("x = 1 : y + 2", 3).get(), parse.get());
  CScriptParse::closeRun();
  // A text that does not parse names what it read before failing, and
  // fails the same way every time.
  CScriptParseRef broken = CScriptParse::of("q = 1 : (", 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(scriptErrorOf([&] { broken->replay(); }).cls, "terminal");
    EXPECT_TRUE(localVariables()->exists("q"));
    localVariables()->clearCurrent();
  }
}

TEST_F(MacroTest, DeepOperatorChainsAreDestroyedWithoutRecursion) {
  std::unique_ptr<CScriptObject> chain = number("1");
  // Each + takes the chain so far as its left operand, giving a left spine 100000 deep; a
  // recursive destruction of that depth could overflow the stack, so the test passes by not
  // crashing.
  for (int i = 0; i < 100000; ++i) {
    auto plus = op("+");
    plus->setOperands(std::move(chain), number("1"));
    chain = std::move(plus);
  }
  chain.reset();
  SUCCEED();
}

// ---- values

TEST_F(MacroTest, BoolReadsTrueOnlyForOne) {
  CScriptBoolObject b(true);
  EXPECT_TRUE(b.getBool());
  b.setBool(false);
  EXPECT_FALSE(b.getBool());
  // Only the text "1" reads true; "true", "2", "" and "1.0" all read false.
  for (const char* text : {"true", "2", "", "1.0"}) {
    b.setValue(text);
    EXPECT_FALSE(b.getBool()) << text;
  }
}

TEST_F(MacroTest, CopiesOfValuesReadTheTextTheirNumberWrites) {
  // A truth value, a whole number and a new number keep their number and
  // write their text only when asked for: a copy taken before the text is
  // written, one taken after, and a value taking it in place all read the
  // same.
  auto truth = [](bool flag) -> std::unique_ptr<CScriptObject> {
    auto b = std::make_unique<CScriptBoolObject>(!flag);
    b->setBool(flag);
    return b;
  };
  auto whole = [](double value) -> std::unique_ptr<CScriptObject> {
    auto n = std::make_unique<CScriptNumberObject>();
    n->setValue(value);
    return n;
  };
  struct Case {
    std::function<std::unique_ptr<CScriptObject>()> make;
    const char* text;
    bool truth;
  };
  // whole(-0.0) writes "0", and -12 reads false because only 1 reads true; a fresh number writes
  // "0.0".
  const Case cases[] = {
      {[&] { return truth(true); }, "1", true},
      {[&] { return truth(false); }, "0", false},
      {[&] { return whole(1.0); }, "1", true},
      {[&] { return whole(-0.0); }, "0", false},
      {[&] { return whole(-12.0); }, "-12", false},
      {[] { return std::make_unique<CScriptNumberObject>(); }, "0.0", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CScriptObject> value = c.make();
    std::unique_ptr<CScriptObject> early = value->clone();
    EXPECT_EQ(early->getValue(), c.text);
    EXPECT_EQ(value->getValue(), c.text);
    std::unique_ptr<CScriptObject> late = value->clone();
    EXPECT_EQ(late->getValue(), c.text);
    EXPECT_EQ(early->getBool(), c.truth) << c.text;
    EXPECT_EQ(late->getBool(), c.truth) << c.text;
    // Each target is of the pending value's kind (a BOOL of the opposite truth, or the number
    // 7.25) so that copiesInPlace holds.
    std::unique_ptr<CScriptObject> target = value->getKind() == kindBool ? truth(!c.truth) : number("7.25");
    std::unique_ptr<CScriptObject> pending = c.make();
    ASSERT_TRUE(copiesInPlace(*target, *pending));
    target->takeValueOf(*pending);
    EXPECT_EQ(target->getBool(), c.truth) << c.text;
    EXPECT_EQ(target->getNumber(), std::stod(c.text));
    EXPECT_EQ(target->getValue(), c.text);
  }
  // A text set over a pending one is read as it is.
  auto b = truth(true);
  // The text "1.0" replaces the pending truth and is read as it stands, so it is false, and a
  // clone keeps "1.0".
  b->setValue("1.0");
  EXPECT_FALSE(b->getBool());
  EXPECT_EQ(b->clone()->getValue(), "1.0");
}

struct NumberCase {
  const char* text;
  double number;
};

class NumberText : public MacroTest, public ::testing::WithParamInterface<NumberCase> {};

// The text is kept verbatim and its number is read from it; a BOOL given the same text reads the
// same number.
TEST_P(NumberText, IsReadOnEveryUse) {
  CScriptNumberObject n;
  n.setValue(GetParam().text);
  EXPECT_EQ(n.getValue(), GetParam().text);
  EXPECT_DOUBLE_EQ(n.getNumber(), GetParam().number);
  CScriptBoolObject b;
  b.setValue(GetParam().text);
  EXPECT_DOUBLE_EQ(b.getNumber(), GetParam().number);
}

// Surrounding blanks, an exponent, a + sign and a leading dot are accepted. "1,000", NAN, INF and
// 0x10 read as 0, not as some leading part.
INSTANTIATE_TEST_SUITE_P(Table, NumberText,
                         ::testing::Values(NumberCase{"1.50", 1.5}, NumberCase{"abc", 0}, NumberCase{"", 0},
                                           NumberCase{" -2.5e1 ", -25}, NumberCase{"1,000", 0},
                                           NumberCase{"+3", 3}, NumberCase{"NAN", 0}, NumberCase{"INF", 0},
                                           NumberCase{"0x10", 0}, NumberCase{".5", 0.5}));

// 0.3 + 1e-12 writes "0.3" since at most ten decimals are kept; whole doubles, ints and longs drop
// the decimal part.
TEST_F(MacroTest, NumbersAreWrittenWithTenDecimalsAtMost) {
  CScriptNumberObject n;
  EXPECT_EQ(n.getValue(), "0.0");
  n.setValue(2.5);
  EXPECT_EQ(n.getValue(), "2.5");
  n.setValue(3.0);
  EXPECT_EQ(n.getValue(), "3");
  n.setValue(0.3 + 1e-12);
  EXPECT_EQ(n.getValue(), "0.3");
  n.setValue(7);
  EXPECT_EQ(n.getValue(), "7");
  n.setValue(-12L);
  EXPECT_EQ(n.getValue(), "-12");
}

// Only PI ignores a text; a number sets the value text of every kind.
TEST_F(MacroTest, NumbersSetTheTextOfEveryKind) {
  // The kind's name is streamed so that a failure names the value class.
  for (auto& v : oneValueOfEachClass()) {
    v->setValue(-2.5);
    EXPECT_EQ(v->getValue(), "-2.5") << v->getName();
    v->setValue(7);
    EXPECT_EQ(v->getValue(), "7") << v->getName();
    v->setValue(-12L);
    EXPECT_EQ(v->getValue(), "-12") << v->getName();
  }
}

TEST_F(MacroTest, StringNeverReadsAsANumber) {
  CScriptStringObject s;
  // The text "12" still gives 0 from a STRING.
  s.setValue("12");
  EXPECT_EQ(s.getNumber(), 0.0);
}

// The text keeps 15 significant digits, a text value is ignored, and the result is a NUMBER.
TEST_F(MacroTest, PiIsFixedAtFifteenDigits) {
  CScriptPiNumberObject pi;
  EXPECT_EQ(pi.getValue(), "3.14159265358979");
  pi.setValue("2");
  EXPECT_EQ(pi.getValue(), "3.14159265358979");
  EXPECT_EQ(pi.getNumber(), 3.14159265358979);
  EXPECT_EQ(pi.getResult()->getKind(), kindNumber);
}

TEST_F(MacroTest, ValuesAreTheirOwnResultAndCloneFreshOrWhole) {
  // Each value is its own result, and exec returns it too.
  for (auto& v : oneValueOfEachClass()) {
    v->setLine(5);
    EXPECT_EQ(v->getResult(), v.get());
    EXPECT_EQ(v->exec(), v.get());
    std::unique_ptr<CScriptObject> copy = v->clone();
    const bool fresh = v->getKind() == kindNull || (v->getName() == "NUMBER" && v->getValue() == "3.14159265358979");
    EXPECT_EQ(copy->getLine(), fresh ? 0 : 5) << v->getName();
    EXPECT_EQ(copy->getValue(), v->getValue());
    EXPECT_EQ(copy->getKind(), v->getKind());
  }
}

}  // namespace
