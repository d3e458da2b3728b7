#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "macro/CScriptOperators.h"
#include "macro/CScriptPrototype.h"
#include "macro/ScriptValues.h"
#include "tests/macro/macro_fixture.h"

using namespace Script;

namespace {

std::unique_ptr<CScriptObject> number(const char* text) {
  auto n = std::make_unique<CScriptNumberObject>();
  n->setValue(text);
  return n;
}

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

TEST_F(MacroTest, DumpOperandsOfABareOperatorIsExact) {
  auto plus = op("+");
  EXPECT_EQ(plus->dumpOperands(),
            "演算子:+\n自身の値：0.0\n左辺値[ null_p ]: null_p\n右辺値[ null_p ]: null_p\n");
  EXPECT_EQ(dumpOperands(plus.get()), plus->dumpOperands());
  EXPECT_EQ(dumpOperands(nullptr), "");
}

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
  CScriptObject::resetCounters();
  {
    CScriptNumberObject n;  // and its NULL result
    EXPECT_EQ(CScriptObject::getLiveCount(), 2);
    auto copy = n.clone();
    EXPECT_EQ(CScriptObject::getLiveCount(), 4);
  }
  EXPECT_EQ(CScriptObject::getLiveCount(), 0);
  EXPECT_EQ(CScriptObject::getCreatedCount(), 4);
}

// A node that shows how its result is held (a group's kind: not a
// function's).
class Holder : public CScriptObject {
 public:
  Holder() {
    setKind(kindParenthesis);
    setNullResult();
  }
  std::unique_ptr<CScriptObject> clone() const override { return std::make_unique<Holder>(); }
  using CScriptObject::heldResultIfMade;
  using CScriptObject::heldResultKind;
  using CScriptObject::setNullResult;
  using CScriptObject::setResult;
};

// Gives `node`, holding `value`, what `never` (never run) holds, through
// `fresh`.
void makeFresh(Holder& never, CScriptHeldResult& fresh, Holder& node, const CScriptObject& value) {
  never.keepFreshResult(fresh);
  node.setResult(value.clone());
  node.takeFreshResult(fresh);
}

// A result made what a node never run holds (a pending NULL) reads and
// counts as that NULL whatever it held, and whatever comes next: read,
// filled in place as a group fills its result, replaced, made NULL again,
// or nothing before the node goes.
TEST_F(MacroTest, AResultMadeFreshAgainCountsAsTheNullItReadsAs) {
  struct Next {
    const char* what;
    std::function<void(Holder&)> step;
    const char* text;  // what the result reads as after it
    int live;          // the node's count after it: itself and its result
  };
  const Next nexts[] = {
      {"read", [](Holder&) {}, "", 2},
      {"filled",
       [](Holder& h) {
         const std::unique_ptr<CScriptObject> seven = number("7");
         CScriptObject* held = h.heldResultIfMade();
         if (!held || !takeValueInPlace(*held, *seven)) h.setResult(seven->clone());
       },
       "7", 3},
      {"replaced", [](Holder& h) { h.setResult(std::make_unique<CScriptStringObject>()); }, "", 3},
      {"made NULL again", [](Holder& h) { h.setNullResult(); }, "", 2},
  };
  for (const Next& next : nexts) {
    for (auto& value : oneValueOfEachClass()) {
      const std::int32_t base = CScriptObject::getLiveCount();
      {
        Holder never;
        CScriptHeldResult fresh{};
        Holder node;
        makeFresh(never, fresh, node, *value);
        EXPECT_EQ(node.heldResultKind(), kindNull) << value->getName();
        EXPECT_NE(node.dumpOperands().find("自身の値：\n"), std::string::npos) << value->getName();
        EXPECT_EQ(CScriptObject::getLiveCount(), base + 4) << value->getName();
        next.step(node);
        EXPECT_EQ(CScriptObject::getLiveCount(), base + 2 + next.live) << next.what << " " << value->getName();
        EXPECT_EQ(node.getResult()->getValue(), next.text) << next.what << " " << value->getName();
        fresh.clear();
      }
      EXPECT_EQ(CScriptObject::getLiveCount(), base) << next.what << " " << value->getName();
    }
  }
  // Nothing comes before the node goes.
  for (auto& value : oneValueOfEachClass()) {
    const std::int32_t base = CScriptObject::getLiveCount();
    {
      Holder never;
      CScriptHeldResult fresh{};
      Holder node;
      makeFresh(never, fresh, node, *value);
    }
    EXPECT_EQ(CScriptObject::getLiveCount(), base) << value->getName();
  }
}

// A call site's kept result, put back into a node whose result has been
// made fresh since (another site's first call on the same node), reads as
// kept and counts as one object.
TEST_F(MacroTest, AKeptResultPutBackAfterAFreshOneReadsAsKept) {
  std::vector<std::unique_ptr<CScriptObject>> values = oneValueOfEachClass();
  values[1]->setLine(3);
  values[3]->setValue("ab");
  for (auto& value : values) {
    const std::int32_t base = CScriptObject::getLiveCount();
    const std::string text = value->getValue();
    {
      Holder node;
      node.setResult(value->clone());
      const std::int32_t kept = CScriptObject::getLiveCount();
      CScriptHeldResult held{};
      node.keepHeldResult(held);
      Holder never;
      CScriptHeldResult fresh{};
      never.keepFreshResult(fresh);
      node.takeFreshResult(fresh);
      node.readyHeldResultFor(held);
      node.putBackHeldResult(held);
      const CScriptObject* result = node.getResult();
      EXPECT_EQ(result->getKind(), value->getKind()) << value->getName();
      EXPECT_EQ(result->getLine(), value->getLine()) << value->getName();
      EXPECT_EQ(node.getResult()->getValue(), text) << value->getName();
      EXPECT_EQ(CScriptObject::getLiveCount(), kept + 2) << value->getName();  // and the node never run
      held.clear();
      fresh.clear();
    }
    EXPECT_EQ(CScriptObject::getLiveCount(), base) << value->getName();
  }
}

// A node never run that holds a NULL gives a copy's node what a new NULL
// holds, whatever the NULL it holds itself or the one the copy's node has.
TEST_F(MacroTest, AFreshNullResultReadsAsANewNull) {
  for (auto& value : oneValueOfEachClass()) {
    Holder never;
    auto null = std::make_unique<CScriptNullObject>();
    null->setLine(9);
    null->setNote("n");
    never.setResult(std::move(null));
    CScriptHeldResult fresh{};
    never.keepFreshResult(fresh);
    Holder node;
    value->setLine(5);
    value->setName("x");
    node.setResult(std::move(value));
    node.takeFreshResult(fresh);
    const CScriptObject* result = node.getResult();
    EXPECT_EQ(result->getKind(), kindNull);
    EXPECT_EQ(result->getCategory(), categoryNull);
    EXPECT_EQ(result->getName(), "NULL");
    EXPECT_EQ(result->getLine(), 0);
    EXPECT_EQ(result->getNote(), "");
    EXPECT_EQ(node.getResult()->getValue(), "");
    fresh.clear();
  }
}

TEST_F(MacroTest, DeepOperatorChainsAreDestroyedWithoutRecursion) {
  std::unique_ptr<CScriptObject> chain = number("1");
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
    std::unique_ptr<CScriptObject> target = value->getKind() == kindBool ? truth(!c.truth) : number("7.25");
    std::unique_ptr<CScriptObject> pending = c.make();
    ASSERT_TRUE(takeValueInPlace(*target, *pending));
    EXPECT_EQ(target->getBool(), c.truth) << c.text;
    EXPECT_EQ(target->getNumber(), std::stod(c.text));
    EXPECT_EQ(target->getValue(), c.text);
  }
  // A text set over a pending one is read as it is.
  auto b = truth(true);
  b->setValue("1.0");
  EXPECT_FALSE(b->getBool());
  EXPECT_EQ(b->clone()->getValue(), "1.0");
}

struct NumberCase {
  const char* text;
  double number;
};

class NumberText : public MacroTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberText, IsReadOnEveryUse) {
  CScriptNumberObject n;
  n.setValue(GetParam().text);
  EXPECT_EQ(n.getValue(), GetParam().text);
  EXPECT_DOUBLE_EQ(n.getNumber(), GetParam().number);
  CScriptBoolObject b;
  b.setValue(GetParam().text);
  EXPECT_DOUBLE_EQ(b.getNumber(), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Table, NumberText,
                         ::testing::Values(NumberCase{"1.50", 1.5}, NumberCase{"abc", 0}, NumberCase{"", 0},
                                           NumberCase{" -2.5e1 ", -25}, NumberCase{"1,000", 0},
                                           NumberCase{"+3", 3}, NumberCase{"NAN", 0}, NumberCase{"INF", 0},
                                           NumberCase{"0x10", 0}, NumberCase{".5", 0.5}));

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
  s.setValue("12");
  EXPECT_EQ(s.getNumber(), 0.0);
}

TEST_F(MacroTest, PiIsFixedAtFifteenDigits) {
  CScriptPiNumberObject pi;
  EXPECT_EQ(pi.getValue(), "3.14159265358979");
  pi.setValue("2");
  EXPECT_EQ(pi.getValue(), "3.14159265358979");
  EXPECT_EQ(pi.getNumber(), 3.14159265358979);
  EXPECT_EQ(pi.getResult()->getKind(), kindNumber);
}

TEST_F(MacroTest, ValuesAreTheirOwnResultAndCloneFreshOrWhole) {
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
