#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "macro/CScriptDataFunctions.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptBuiltins.h"
#include "macro/ScriptNumericPlan.h"
#include "macro/ScriptValues.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "tests/macro/macro_fixture.h"
#include "tests/support/thread_stack.h"

using namespace Script;

namespace {

TEST_F(MacroTest, EmptyAndBlankTextsGiveNothing) {
  CScript runner;
  EXPECT_EQ(runner.exec(""), nullptr);
  EXPECT_EQ(runner.exec(" \r\n\t"), nullptr);
  EXPECT_EQ(runner.execToText(""), "NULL");
  EXPECT_EQ(runner.execToText("  \n"), "NULL");
  EXPECT_EQ(runner.exec("NULL"), nullptr);
  EXPECT_EQ(runner.exec("a = 1 : 'note'"), nullptr);
}

struct TextCase {
  const char* macro;
  const char* text;
};

class RunToText : public MacroTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RunToText, GivesTheLastSentencesValue) {
  EXPECT_EQ(CScript::instance().execToText(GetParam().macro), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunToText,
    ::testing::Values(TextCase{"(7)", "7"}, TextCase{"[7]", "[7]"}, TextCase{"{7}", "{ 7 }"},
                      TextCase{"1 + 2", "3"}, TextCase{"1.50", "1.50"}, TextCase{"1.50 + 0", "1.5"},
                      TextCase{"\"a\" + 1", "a1"}, TextCase{"\"1\" + 2", "12"}, TextCase{"\"\" + 2", "2"},
                      TextCase{"true + 1", "2"}, TextCase{"PI", "3.14159265358979"},
                      TextCase{"a = 1 : a + 1", "2"}, TextCase{"a = 1 :: a + 1 ::", "2"},
                      TextCase{"x = y = 3 : x + y", "6"}, TextCase{"x = 2 : x", "2"},
                      TextCase{"x = [1 + 2]", "[1 + 2]"}, TextCase{"x <- (1 + 2) : x + 0", "3"},
                      TextCase{"a = 1 : x <- (a + 1) : a = 5 : x + 0", "6"},
                      TextCase{"l = {1 : b = 2}", "{ 1 : b = 2 }"}, TextCase{"x", "NULL"},
                      TextCase{"-5 + 2", "-3"}, TextCase{"(-5) + 2", "-3"}, TextCase{"\"1,000\" + 1", "1,0001"},
                      TextCase{"c <- [d = 4 : d + 1] : c", "[d = 4 : d + 1]"},
                      TextCase{"n = 1 : regist[\"$r\" : (n + 1)] : n = 5 : $r + 0", "6"},
                      // A negative literal is written as a number whatever its
                      // prototype, PI's fixed text included.
                      TextCase{"-PI", "-3.1415926536"}, TextCase{"max[-PI : 0]", "0"},
                      TextCase{"(-PI) < 0", "1"}, TextCase{"(-PI) == 0 - PI", "1"},
                      // Truth values as texts, held by a group and by a variable.
                      TextCase{"\"b\" + (2 < 1)", "b0"}, TextCase{"x = (1 < 2) : y = x : \"b\" + y", "b1"},
                      // A lone lead byte pairs with nothing: the quote after it
                      // closes the string.
                      TextCase{"x = \"a\x81\" : x + \"b\"", "a\x81" "b"}));

TEST_F(MacroTest, LocalVariablesLastOneRun) {
  CScript runner;
  runner.exec("a = 1 : #g = 2 : &&m = 3 : $s = 4");
  EXPECT_TRUE(CScript::isVariableDefined("a"));
  EXPECT_EQ(runner.execToText("a"), "NULL");
  EXPECT_EQ(runner.execToText("#g + &&m + $s"), "9");
  EXPECT_FALSE(CScript::isVariableDefined("b"));
  EXPECT_FALSE(CScript::isVariableDefined(""));
}

TEST_F(MacroTest, JobVariablesHoldNothing) {
  CScript runner;
  EXPECT_EQ(runner.execToText("##j = 5 : ##j"), "NULL");
  EXPECT_FALSE(CScript::isVariableDefined("##j"));
}

TEST_F(MacroTest, ScopesPushAndPop) {
  CScript runner;
  runner.exec("#g = 1");
  pushScriptGlobalScope();
  EXPECT_FALSE(CScript::isVariableDefined("#g"));
  runner.exec("#g = 2");
  popScriptGlobalScope();
  EXPECT_EQ(runner.execToText("#g"), "1");
  popScriptGlobalScope();  // nothing saved: nothing happens
  EXPECT_EQ(runner.execToText("#g"), "1");
  clearScriptGlobalVariables();
  EXPECT_FALSE(CScript::isVariableDefined("#g"));
}

TEST_F(MacroTest, VariableStoresCopies) {
  CScriptVariableMap map;
  auto value = makeNumber(2);
  map.set("v", value.get());
  EXPECT_NE(map.get("v"), value.get());
  map.set("v", map.get("v"));  // self-assignment copies before the old value goes
  EXPECT_EQ(map.get("v")->getValue(), "2");
  map.set("", value.get());
  EXPECT_FALSE(map.exists(""));
  map.setText("t", "x");
  map.setNumber("n", 0.5);
  EXPECT_EQ(map.get("t")->getKind(), kindString);
  EXPECT_EQ(map.get("n")->getValue(), "0.5");
}

// Past a short scan the table is hashed; emptied, it is used again.
TEST_F(MacroTest, VariableMapFindsEveryNameAsItGrows) {
  CScriptVariableMap map;
  for (int round = 0; round < 2; ++round) {
    const int count = round == 0 ? 100 : 20;
    for (int i = 0; i < count; ++i) {
      map.setNumber("v" + std::to_string(i), i);
      for (int j = 0; j <= i; ++j) {
        CScriptObject* value = map.get("v" + std::to_string(j));
        ASSERT_NE(value, nullptr) << i << " " << j;
        EXPECT_EQ(value->getValue(), std::to_string(j));
      }
      EXPECT_FALSE(map.exists("v" + std::to_string(i + 1)));
    }
    map.setText("v3", "x");  // another value under a name it holds
    EXPECT_EQ(map.get("v3")->getValue(), "x");
    EXPECT_EQ(map.size(), static_cast<std::size_t>(count));
    map.clearAll();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_FALSE(map.exists("v0"));
  }
}

// A popped scope leaves nothing behind, whatever it came to hold: the next
// scope opened starts empty (a call pushes one each) and every value of the
// popped one is gone, but for at most one plain value per name, kept
// unseen for the next value of its class stored there.
TEST_F(MacroTest, PoppedScopesLeaveNothingBehind) {
  struct Case {
    const char* what;
    void (*fill)(CScriptVariableManager& scope);
  };
  const Case cases[] = {
      {"number", [](auto& m) { m.setNumber("v", 1); }},
      {"truth value", [](auto& m) { m.setOwned("v", makeBool(true)); }},
      {"text", [](auto& m) { m.setText("v", "x"); }},
      {"a named variable", [](auto& m) { m.declare(stx::ansistring_symbol("v")); }},
      {"number replaced by a text", [](auto& m) { m.setNumber("v", 1); m.setText("v", "x"); }},
      {"block and number", [](auto& m) {
         CScriptClosureObject block;
         block.setValue("w = 1");
         m.set("v", &block);
         m.setNumber("w", 2);
       }},
  };
  for (const Case& c : cases) {
    CScriptVariableManager manager;
    const std::int32_t before = CScriptObject::getLiveCount();
    for (int round = 0; round < 2; ++round) {  // the second in the map the first used
      manager.pushScope();
      c.fill(manager);
      EXPECT_TRUE(manager.exists("v")) << c.what;
      manager.popScope();
      // Nothing piles up past the reserves: one per name at most (v, w).
      const std::int32_t after = CScriptObject::getLiveCount();
      EXPECT_LE(after, before + 2) << c.what;
      manager.pushScope();
      EXPECT_FALSE(manager.exists("v")) << c.what;
      EXPECT_FALSE(manager.exists("w")) << c.what;
      manager.popScope();
    }
  }
}

// A variable given a value of the class it holds takes the value's contents
// in place of a new copy; what it then holds is what a copy would be (name,
// line, text, number), and a value of another class is copied anew.
TEST_F(MacroTest, WritesTakeAValueOfTheHeldClassInPlace) {
  CScriptVariableManager& locals = *localVariables();
  CScriptVariableObject variable;
  variable.setName("v");
  auto first = makeNumber(7);
  variable.write(first.get());
  CScriptObject* held = locals.get("v");
  auto decimal = makeNumber(1.05);
  decimal->setLine(4);
  const std::int64_t created = CScriptObject::getCreatedCount();
  variable.write(decimal.get());
  EXPECT_EQ(locals.get("v"), held);
  EXPECT_EQ(CScriptObject::getCreatedCount(), created);
  const std::unique_ptr<CScriptObject> copy = decimal->clone();
  EXPECT_EQ(held->getName(), copy->getName());
  EXPECT_EQ(held->getLine(), 4);
  EXPECT_EQ(held->getValue(), copy->getValue());
  EXPECT_EQ(held->getNumber(), copy->getNumber());
  auto text = makeString("x");
  variable.write(text.get());
  EXPECT_NE(locals.get("v"), text.get());
  EXPECT_EQ(locals.get("v")->getKind(), kindString);
  EXPECT_EQ(locals.get("v")->getValue(), "x");
}

// A variable keeps finding its value while its scope grows around it.
TEST_F(MacroTest, VariableFollowsItsValueAsTheScopeGrows) {
  CScriptGlobalVariableObject variable;
  variable.setName("#kept");
  auto seven = makeNumber(7);
  variable.write(seven.get());
  EXPECT_EQ(variable.getValue(), "7");
  for (int i = 0; i < 100; ++i) {
    globalVariables()->setNumber("#other" + std::to_string(i), i);
    ASSERT_EQ(variable.getValue(), "7") << i;
  }
  auto eight = makeNumber(8);
  variable.write(eight.get());
  EXPECT_EQ(globalVariables()->get("#kept")->getValue(), "8");
  EXPECT_EQ(globalVariables()->get("#other99")->getValue(), "99");
}

// A stored value whose run empties or replaces its own variable; it counts
// the copies of itself still alive.
class SelfDropping : public CScriptObject {
 public:
  enum class Does { clearScope, replace };
  SelfDropping(Does does, int& alive) : does_(does), alive_(alive) { ++alive_; }
  SelfDropping(const SelfDropping& other) : CScriptObject(other), does_(other.does_), alive_(other.alive_) {
    ++alive_;
  }
  ~SelfDropping() override { --alive_; }
  std::unique_ptr<CScriptObject> clone() const override { return std::make_unique<SelfDropping>(*this); }
  CScriptObject* run(CScriptState&) override {
    if (does_ == Does::clearScope)
      localVariables()->clearCurrent();
    else
      localVariables()->setNumber("v", 1);
    setValueText("ran");
    return this;
  }

 private:
  Does does_;
  int& alive_;
};

TEST_F(MacroTest, StoredValueOutlivesItsOwnRun) {
  for (SelfDropping::Does does : {SelfDropping::Does::clearScope, SelfDropping::Does::replace}) {
    int alive = 0;
    localVariables()->setOwned("v", std::make_unique<SelfDropping>(does, alive));
    CScriptVariableObject variable;
    variable.setName("v");
    CScriptObject* outcome = variable.exec();
    EXPECT_EQ(outcome->getValue(), "ran");
    EXPECT_EQ(alive, 1);  // retired, not destroyed
    releaseRetiredScriptValues();
    EXPECT_EQ(alive, 0);
    localVariables()->clearCurrent();
  }
}

// Each level of a recursion holds more locals than a short scan covers.
TEST_F(MacroTest, ManyLocalsPerCall) {
  std::string body = "a1 = n";
  for (int i = 2; i <= 20; ++i) body += " : a" + std::to_string(i) + " = a" + std::to_string(i - 1) + " + 1";
  const std::string macro = "procedure[\"f\":\"r\":{n}:[" + body +
                            " : r = a20 : (n > 0) ifTrue [r = r + f[n - 1] + a1]]] : f[3] + f[1]";
  // f[n] = 2n + 19 + f[n - 1], f[0] = 19
  EXPECT_EQ(CScript::instance().execToText(macro), "128");
}

TEST_F(MacroTest, GlobalVariableFromScript) {
  plat::ScopedRecordingMessageBox box;
  setGlobalVariableFromScript("#a", "1 + 2");
  setGlobalVariableFromScript("#b", "1 +");
  setGlobalVariableFromScript("#c", "");
  setGlobalVariableText("#d", "t");
  setGlobalVariableNumber("#e", 1.25);
  CScriptVariableManager* globals = globalVariables();
  EXPECT_EQ(globals->get("#a")->getValue(), "3");
  EXPECT_EQ(globals->get("#b")->getKind(), kindString);
  EXPECT_EQ(globals->get("#b")->getValue(), "1 +");
  EXPECT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(globals->get("#c")->getKind(), kindString);
  EXPECT_EQ(globals->get("#d")->getValue(), "t");
  EXPECT_EQ(globals->get("#e")->getValue(), "1.25");
}

struct StoredOutcomeCase {
  const char* macro;
  std::uint8_t kind;
  const char* text;  // what a later run reads
};

class GlobalFromScriptKeepsTheValue : public MacroTest, public ::testing::WithParamInterface<StoredOutcomeCase> {};

// An assignment's outcome is its variable; the global takes the value, which
// outlives the locals that the next run clears.
TEST_P(GlobalFromScriptKeepsTheValue, NotTheVariableOfTheRun) {
  plat::ScopedRecordingMessageBox box;
  setGlobalVariableFromScript("#g", GetParam().macro);
  CScript runner;
  EXPECT_EQ(runner.execToText("#g"), GetParam().text);
  EXPECT_EQ(globalVariables()->get("#g")->getKind(), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlobalFromScriptKeepsTheValue,
    ::testing::Values(StoredOutcomeCase{"y = 5", kindNumber, "5"}, StoredOutcomeCase{"y = \"t\"", kindString, "t"},
                      StoredOutcomeCase{"y = 1 : z = y", kindNumber, "1"},
                      StoredOutcomeCase{"#b = 2 : y = #b", kindNumber, "2"},
                      StoredOutcomeCase{"y <- (1 + 2)", kindParenthesis, "(1 + 2)"},
                      StoredOutcomeCase{"y <- z : z = 4 : y", kindNumber, "4"},
                      // Variables that name each other in a ring have no
                      // value: the run counts as failed and its text is kept.
                      StoredOutcomeCase{"a <- b : b <- a", kindString, "a <- b : b <- a"}));

TEST_F(MacroTest, SystemVariables) {
  CScript runner;
  runner.exec("$a = \" x \"");
  EXPECT_EQ(getSystemVariableText("$a"), " x ");
  EXPECT_EQ(getTrimmedSystemVariable("$a"), "x");
  EXPECT_EQ(getSystemVariableText("$none"), "");
  EXPECT_EQ(getSystemVariable("$none"), nullptr);
}

TEST_F(MacroTest, RegistChecksItsArguments) {
  CScript runner;
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("regist[1 : 2]"); }),
            (ScriptErrorInfo{"runtime", "数値又は文字列以外での演算を行おうとしました", 1,
                             "CScriptFunctionRegistObject::exec()"}));
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("\n regist[\"$a\"]"); }),
            (ScriptErrorInfo{"runtime", "関数への引数の数が合いません", 2, "CScriptFunctionRegistObject::exec()"}));
}

TEST_F(MacroTest, ErrorsQuoteTheLineOfTheTextRun) {
  CScript runner;
  const std::string text = "a = 1 :\r\nb = 2  \r\n:\n a +\n: d = 4";
  try {
    runner.exec(text);
    FAIL() << "no error";
  } catch (const ScriptSyntaxErrorException& e) {
    EXPECT_EQ(e.getLine(), 4);
    EXPECT_EQ(e.getLocation(), "CScriptPlusObject::exec()");
    EXPECT_EQ(CScriptException::getSourceLine(2), "b = 2");
    EXPECT_EQ(CScriptException::getSourceLine(4), " a +");
    EXPECT_EQ(CScriptException::getSourceLine(9), ": d = 4");
    // The bottom marker of the parser's stack stands in for the missing
    // left operand; it has no name and no value.
    EXPECT_EQ(e.getMessage(),
              "以下の箇所に文法ミスがあります\n\n演算子:+\n自身の値：0.0\n左辺値[  ]: \n右辺値[ a ]: 1");
    EXPECT_EQ(e.getFullText(), e.getMessage() + "\n\nソースコード：  a +\n\n行番号　　　： 4");
  }
}

TEST_F(MacroTest, AssignmentErrors) {
  CScript runner;
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("5 = 3"); }).cls, "syntax");
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("5 = 3"); }).location, "CScriptAssignObject::exec()");
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("x = NULL"); }).cls, "syntax");
  const ScriptErrorInfo refused = scriptErrorOf([&] { runner.exec("x <- a + b"); });
  EXPECT_EQ(refused.cls, "runtime");
  EXPECT_EQ(refused.location, "CScriptAssign2Object::exec()");
  EXPECT_EQ(refused.message.rfind("演算子 <- : 不正な値が代入されました\n\n演算子:<-\n", 0), 0u);
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("x = "); }).cls, "syntax");
}

TEST_F(MacroTest, MissingOperandIsNeverReadAsZero) {
  CScript runner;
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("+ 1"); }).cls, "syntax");
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("1 +"); }).cls, "syntax");
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("NULL + 1"); }).cls, "syntax");
  EXPECT_EQ(scriptErrorOf([&] { runner.exec("{1} + 1"); }).cls, "syntax");
}

// A function that fails with a class-library error, registered the way the
// built-ins are.
class ThrowingFunction : public CScriptFunctionObject {
 public:
  ThrowingFunction() { CScriptObject::setName("boom"); }
  std::unique_ptr<CScriptObject> clone() const override { return std::make_unique<ThrowingFunction>(*this); }
  CScriptObject* call(CScriptCall&) override { throw plat::EConvertError("'x' is not a valid floating point value"); }
  void hook() override {}
};

TEST_F(MacroTest, ForeignExceptionArrivesAsARuntimeError) {
  CScriptPrototype::getInstance()->registerPrototype("boom", std::make_unique<ThrowingFunction>());
  const std::int32_t live = CScriptObject::getLiveCount();
  EXPECT_EQ(scriptErrorOf([] { CScript::instance().exec("a = 1 :\n a + boom[1]"); }),
            (ScriptErrorInfo{"runtime",
                             "C++例外が発生しました。\n\n例外メッセージ：'x' is not a valid floating point value\n\n",
                             2, "CScript::exec()"}));
  localVariables()->clearCurrent();
  // The tree being run is gone; the local scope keeps a's number as a
  // reserve.
  EXPECT_EQ(CScriptObject::getLiveCount(), live + static_cast<std::int32_t>(localVariables()->current().reserves()));
  EXPECT_EQ(CScript::instance().execToText("1 + 1"), "2");  // the runner stays usable
}

// Arguments are all read before any parameter is written: a parameter of a
// shared scope written first never changes a later argument's value, of
// the same class or of another.
TEST_F(MacroTest, ArgumentsAreReadBeforeParametersOfSharedScopesAreWritten) {
  const TextCase cases[] = {
      {"&&m = 7 : procedure[\"g\":\"n\":{v : &&m : $s}:[n = merge[v : \"/\" : &&m : \"/\" : $s]]] : g[1 : 2 : &&m]",
       "1/2/7"},
      {"&&m = \"s\" : procedure[\"g\":\"n\":{v : &&m : $s}:[n = merge[v : \"/\" : &&m : \"/\" : $s]]] : "
       "g[1 : 0.5 : &&m]",
       "1/0.5/s"},
      {"#g = 3 : procedure[\"h\":\"n\":{#g : k}:[n = #g * 10 + k]] : h[4 : #g]", "43"},
  };
  CScript runner;
  for (const TextCase& c : cases) EXPECT_EQ(runner.execToText(c.macro), c.text) << c.macro;
}

// A call site's first call makes its copy's results fresh again; a group's
// plain result waits beside its NULL for the next result of its class. It
// never shows, and no object is left behind whichever way it goes: filled
// by the group, replaced by a value of another class, dropped with its
// copy, or taken back from a site's kept state. The first run of a macro
// fills caches; the count is compared after the second.
TEST_F(MacroTest, ResultsMadeFreshAgainLeaveNoObjectBehind) {
  const TextCase cases[] = {
      {"procedure[\"f\":\"r\":{n}:[r = n : (n > 1) ifTrue [r = f[n - 1] + f[n - 2]]]] : f[10]", "55"},
      {"procedure[\"h\":\"r\":{c}:[r = (if[c : 1 : \"x\"])]] : merge[h[true] : h[false] : h[true]]", "1x1"},
      {"procedure[\"k\":\"r\":{c}:[r = 0 : (c) ifTrue [r = (c)]]] : merge[k[true] : k[false]]", "10"},
      {"procedure[\"p\":\"r\":{c}:[r = 0 : (c) ifTrue [r = (c)]]] : i = 0 : s = \"\" : "
       "(i < 4) do [ s = merge[s : p[i % 2 == 0] : p[i % 2 == 1]] : i = i + 1 ] : s",
       "10011001"},
      // Calls that keep nothing, one copy taking turns: a read of a
      // missing variable, a result of another class than the fresh one,
      // a call failing part-way.
      {"procedure[\"m\":\"r\":{n}:[(n > 0) ifTrue [q = n] : r = q]] : merge[m[1] : m[0] : m[2] : m[0]]", "12"},
      {"procedure[\"t\":\"r\":{x}:[r = x + 1]] : merge[t[\"s\"] : t[1] : t[\"t\"] : t[2]]", "s12t13"},
      {"procedure[\"e\":\"r\":{x}:[r = x * 2]] : a = (e[\"s\"]) catch (0) : "
       "merge[a : e[3] : (e[\"t\"]) catch (1) : e[4]]",
       "0618"},
  };
  CScript runner;
  for (const TextCase& c : cases) {
    EXPECT_EQ(runner.execToText(c.macro), c.text) << c.macro;
    localVariables()->clearCurrent();
    const std::int32_t live = CScriptObject::getLiveCount();
    EXPECT_EQ(runner.execToText(c.macro), c.text) << c.macro;
    localVariables()->clearCurrent();
    EXPECT_EQ(CScriptObject::getLiveCount(), live) << c.macro;
  }
}

// A call that keeps nothing gives its record back to the frame of its
// depth without a value of the call: a list its body held (a group's
// result, one inside a block the call ran, the result and the body of a
// site that calls in a loop) goes with the call, as it would with a
// record of the call's own. Whatever list the calls read, as many objects
// stay alive after them.
TEST_F(MacroTest, CallFramesKeepNoValueOfTheirLastCall) {
  const char* const definitions[] = {
      "procedure[\"f\":\"r\":{n}:[L = if[true : #L] : r = if[n > 0 : f[n - 1] : 0]]]",
      "procedure[\"f\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [L = if[true : #L] : r = f[n - 1]]]]",
      "procedure[\"g\":\"r\":{k}:[r = if[k : #L]]] : "
      "procedure[\"f\":\"r\":{n}:[i = 0 : (i < 1) do [L = g[true] : i = i + 1] : r = if[n > 0 : f[n - 1] : 0]]]",
  };
  for (const char* definition : definitions) {
    resetScriptEngineForTest();
    initializeScriptEngine();
    CScript runner;
    runner.execToText(definition);
    auto liveAfterCalls = [&](const char* list) {
      runner.execToText(list);
      EXPECT_EQ(runner.execToText("x = f[3]"), "0") << definition;
      runner.execToText("#L = {0}");
      return CScriptObject::getLiveCount();
    };
    const std::int32_t afterLong = liveAfterCalls("#L = {1 : 2 : 3 : 4 : 5 : 6 : 7 : 8 : 9 : 10 : 11 : 12}");
    EXPECT_EQ(liveAfterCalls("#L = {1}"), afterLong) << definition;
  }
}

// Bytes the allocator has handed out and not had back: the sanitizers'
// allocator where the program runs under it, else the C library's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
std::size_t bytesInUse() {
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
  return mallinfo2().uordblks;
}

// The texts a recursion's levels built (100 levels, 6 MB in all) go when
// the calls end: neither the call frames nor the local scopes popped keep
// them for the next call at their depth. What stays is the call site's
// result (128 KB) and the variable holding it.
TEST_F(MacroTest, CallsLeaveNoTextsOfTheirLevelsBehind) {
  CScript runner;
  runner.execToText("#s = \"" + std::string(1280, 'q') + "\"");
  runner.execToText("procedure[\"f\":\"r\":{n}:[r = if[n > 0 : merge[f[n - 1] : #s] : \"\"]]] : x = f[1]");
  const std::size_t before = bytesInUse();
  EXPECT_EQ(runner.execToText("x = f[100] : strpos[x : \"#\"]"), "0");
  EXPECT_LT(bytesInUse(), before + 1024 * 1024);
}

// Calls that keep nothing take turns with one copy of the body; the end
// of each gives back the fresh state of what the groups it ran hold, also
// past the sets of run groups a copy remembers, and in bodies of more groups
// than such a set names. A "-" that ran in one call shows its fresh result
// when it fails in the next.
TEST_F(MacroTest, CallsThatKeepNothingStartFreshWhateverGroupsRan) {
  // Group b runs when bit b of n is set; the first one's "-" fails on a text.
  const auto body = [](int bits) {
    std::string text = "procedure[\"v\":\"r\":{n:k}:[r = 0 : ((n \\ 1) % 2 == 1) ifTrue [r = r + (k - 1)]";
    for (int b = 1; b < bits; ++b) {
      const std::string weight = std::to_string(1 << b);
      text += " : ((n \\ " + weight + ") % 2 == 1) ifTrue [r = r + " + weight + "]";
    }
    return text + "]] : ";
  };
  struct Case {
    int bits;
    const char* calls;
    const char* sum;
  };
  const Case cases[] = {
      // Nine sets of groups run, one copy: the last ones past those it keeps.
      {4, "v[0 : 0] + v[2 : 0] + v[4 : 0] + v[6 : 0] + v[8 : 0] + v[10 : 0] + v[12 : 0] + v[14 : 0] + v[1 : 5]",
       "60"},
      // 67 groups.
      {22, "v[2097152 : 0] + v[1 : 5]", "2097156"},
  };
  const std::string failure =
      "数値以外での演算を行おうとしました\n\n演算子:-\n自身の値：0.0\n左辺値[ k ]: s\n右辺値[ NUMBER ]: 1";
  for (const Case& c : cases) {
    const std::string macro = body(c.bits) + "s = " + c.calls;
    CScript runner;
    EXPECT_EQ(runner.execToText(macro), c.sum) << macro;
    EXPECT_EQ(scriptErrorOf([&] { runner.exec(macro + " : v[1 : \"s\"]"); }),
              (ScriptErrorInfo{"runtime", failure, 1, "CScriptMinusObject::exec()"}))
        << macro;
  }
}

// A call site inside a copy keeps what it found of its callee's body while
// no definition changes; each change is seen by its next call, whether the
// body before or after it is one that copies are shared of (merge is not).
TEST_F(MacroTest, SitesInCopiesSeeTheirCalleeRedefined) {
  const TextCase cases[] = {
      {"procedure[\"g\":\"r\":{n}:[r = merge[n : \"x\"]]] : procedure[\"f\":\"r\":{n}:[r = \"\" + g[n]]] : "
       "a = f[1] : procedure[\"g\":\"r\":{n}:[r = n * 2]] : b = f[2] : c = f[3] : "
       "procedure[\"g\":\"r\":{n}:[r = merge[n : \"y\"]]] : d = f[4] : e = f[5] : "
       "merge[a : \",\" : b : \",\" : c : \",\" : d : \",\" : e]",
       "1x,4,6,4y,5y"},
      // Redefined by a call inside the recursion, at two depths.
      {"procedure[\"g\":\"r\":{n}:[r = n * 2]] : "
       "procedure[\"h\":\"r\":{n}:[procedure[\"g\":\"r\":{n}:[r = merge[n : \"x\"]]] : r = 0]] : "
       "procedure[\"k\":\"r\":{n}:[procedure[\"g\":\"r\":{n}:[r = n * 3]] : r = 0]] : "
       "procedure[\"f\":\"r\":{n}:[r = \"\" + g[n] + \",\" : (n == 3) ifTrue [x = h[n]] : "
       "(n == 1) ifTrue [x = k[n]] : (n > 0) ifTrue [r = r + f[n - 1]]]] : f[4]",
       "8,6,2x,1x,0,"},
  };
  CScript runner;
  for (const TextCase& c : cases) {
    EXPECT_EQ(runner.execToText(c.macro), c.text) << c.macro;
    // Again, with every cache made.
    EXPECT_EQ(runner.execToText(c.macro), c.text) << c.macro;
  }
}

const char* const kTooDeep = "マクロの評価の入れ子が深すぎます（自分自身を参照していませんか）";

class DepthGuard : public MacroTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DepthGuard, SelfReferenceEndsInAMacroError) {
  CScript runner;
  const ScriptErrorInfo error = scriptErrorOf([&] { runner.exec(GetParam()); });
  EXPECT_EQ(error.cls, "runtime");
  EXPECT_EQ(error.message, kTooDeep);
  EXPECT_EQ(error.line, 1);
  EXPECT_EQ(CScriptDepthGuard::depth(), 0);
  EXPECT_EQ(runner.execToText("1 + 1"), "2");
}

INSTANTIATE_TEST_SUITE_P(Table, DepthGuard,
                         ::testing::Values("x <- x : x", "x <- (x + 1) : x", "x <- (x) : x + 1",
                                           "x <- [x] : x", "x <- x : \"a\" + x",
                                           "$s <- ($s + 1) : $s", "a <- b : b <- a : a",
                                           "$r = 0 : regist[\"$r\" : ($r + 1)] : $r",
                                           // The guard stops the whole run: no "catch" takes
                                           // it, so a retry inside "catch" cannot multiply the
                                           // work, and a runaway never becomes a value.
                                           "procedure[\"f\":\"r\":{n}:[r = (f[n + 1]) catch (f[n + 1])]] : f[1]",
                                           "procedure[\"f\":\"r\":{n}:[r = (f[n + 1]) catch (0)]] : f[1]",
                                           "procedure[\"f\":\"r\":{n}:[r = f[n + 1]]] : (f[1]) catch (0)",
                                           "x <- ((x) catch (1)) : x", "x <- x : (x) catch (5)",
                                           "procedure[\"f\":\"r\":{n}:[r = if[n < 1001 : [f[n + 1]] : [n]]]] : f[1]"));

// A host's worker thread of 1, 2 or 3 MB runs what fits on it, and a
// runaway still ends in the macro error there.
TEST_F(MacroTest, AShortThreadRunsWhatFitsAndEndsARunawayInAMacroError) {
  for (std::size_t bytes : vt_test::kShortStacks) {
    SCOPED_TRACE(bytes);
    vt_test::onThreadStack(bytes, [] {
      CScript runner;
      EXPECT_EQ(runner.execToText("1 + 1"), "2");
      EXPECT_EQ(runner.execToText("procedure[\"f\":\"r\":{n}:[r = if[n < 20 : [f[n + 1]] : [n]]]] : f[1]"), "20");
      for (const char* runaway : {"x <- x : x", "procedure[\"f\":\"r\":{n}:[r = f[n + 1]]] : f[1]"}) {
        const ScriptErrorInfo error = scriptErrorOf([&] { runner.exec(runaway); });
        EXPECT_EQ(error.message, kTooDeep) << runaway;
        EXPECT_EQ(CScriptDepthGuard::depth(), 0);
      }
    });
  }
}

struct RecursionCase {
  const char* macro;
  const char* text;
};

class UserRecursion : public MacroTest, public ::testing::WithParamInterface<RecursionCase> {};

// The limit counts calls, not what a level nests, and a level's stack fits
// that many calls with room to spare (the sanitizers' frames included).
TEST_P(UserRecursion, ReachesAThousandLevelsHoweverALevelNests) {
  EXPECT_EQ(CScript::instance().execToText(GetParam().macro), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserRecursion,
    ::testing::Values(
        RecursionCase{"procedure[\"f\":\"r\":{n}:[r = if[n < 1000 : [f[n + 1]] : [n]]]] : f[1]", "1000"},
        RecursionCase{"procedure[\"f\":\"r\":{n}:[r = if[n < 1000 : [((f[n + 1]))] : [n]]]] : f[1]", "1000"},
        RecursionCase{"procedure[\"f\":\"r\":{n}:[(n < 1000) ifTrue [r = f[n + 1]] : (n >= 1000) ifTrue [r = n]]] : "
                      "f[1]",
                      "1000"},
        RecursionCase{"procedure[\"f\":\"r\":{n}:[r = 1 + if[n < 1000 : [{0 : (f[n + 1])} @ 2] : [0]]]] : f[1]",
                      "1000"}));

TEST_F(MacroTest, DepthErrorCarriesTheLineOfTheRecursiveCall) {
  const std::string text = "procedure[\"f\":\"r\":{n}:\n [r = if[n < 5000 :\n  [f[n + 1]] : [n]]]] :\nf[1]";
  const ScriptErrorInfo error = scriptErrorOf([&] { CScript::instance().exec(text); });
  EXPECT_EQ(error, (ScriptErrorInfo{"runtime", kTooDeep, 3, "CScriptFunctionUserFuncObject::exec()"}));
  EXPECT_EQ(CScriptException::getSourceLine(3), "  [f[n + 1]] : [n]]]] :");
}

// Opens `calls` call levels on line 3, then a guard on line 7 and, inside
// it, a call level of an object without a line.
void nestCalls(int calls) {
  if (calls > 0) {
    CScriptDepthGuard call(3, "outer", CScriptDepthGuard::Level::call);
    nestCalls(calls - 1);
    return;
  }
  CScriptDepthGuard inner(7, "inner");
  CScriptDepthGuard lineless(0, "lineless", CScriptDepthGuard::Level::call);
}

TEST_F(MacroTest, GuardOfAnObjectWithoutALineReportsTheInnermostLine) {
  EXPECT_EQ(scriptErrorOf([] { nestCalls(CScriptDepthGuard::maxCalls); }),
            (ScriptErrorInfo{"runtime", kTooDeep, 7, "lineless"}));
  EXPECT_EQ(CScriptDepthGuard::depth(), 0);
}

// `sentence` after `setup`, nested in the deepest group allowed, reads a
// variable one level too deep: it trips the guard there, and not one group
// further out.
void expectVariableReadTripsInTheDeepestGroup(const std::string& setup, const std::string& sentence) {
  auto nested = [&](int groups) {
    std::string text = setup;
    text.append(groups, '(');
    text += sentence;
    text.append(groups, ')');
    return text;
  };
  EXPECT_EQ(scriptErrorOf([&] { CScript::instance().exec(nested(CScriptDepthGuard::maxGroups - 1)); }).cls, "none")
      << setup << sentence;
  EXPECT_EQ(scriptErrorOf([&] { CScript::instance().exec(nested(CScriptDepthGuard::maxGroups)); }),
            (ScriptErrorInfo{"runtime", kTooDeep, 1, "CScriptVariableObject::exec()"}))
      << setup << sentence;
}

// A variable read is a group level of its own, whatever it holds: inside
// the deepest group allowed it trips the guard.
TEST_F(MacroTest, VariableReadInTheDeepestGroupTripsTheGuard) {
  for (const char* setup : {"x = 1 : ", "x = \"ab\" : ", ""}) expectVariableReadTripsInTheDeepestGroup(setup, "x");
}

// The same for a variable read as an operator's operand or an assignment's
// value, on either side, holding a number or a text.
TEST_F(MacroTest, VariableOperandInTheDeepestGroupTripsTheGuard) {
  for (const char* setup : {"x = 1 : ", "x = \"ab\" : "})
    for (const char* sentence : {"x + 1", "1 + x", "x + x", "y = x", "1 < x"})
      expectVariableReadTripsInTheDeepestGroup(setup, sentence);
}

// The same for a variable read as the condition of ifTrue and ifFalse.
TEST_F(MacroTest, ConditionVariableInTheDeepestGroupTripsTheGuard) {
  for (const char* sentence : {"x ifTrue [1]", "x ifFalse [1]"})
    expectVariableReadTripsInTheDeepestGroup("x = 1 < 2 : ", sentence);
}

// The same for a variable read as an operand of a comparison or a product
// (two variables: numbers already read).
TEST_F(MacroTest, NumberOperandInTheDeepestGroupTripsTheGuard) {
  for (const char* sentence : {"x > 0", "2 * x", "x == x", "x < x", "x * x"})
    expectVariableReadTripsInTheDeepestGroup("x = 1 : ", sentence);
}

TEST_F(MacroTest, DeepParenthesesEndInAMacroError) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "(";
  text += "1";
  for (int i = 0; i < 5000; ++i) text += ")";
  EXPECT_EQ(scriptErrorOf([&] { CScript::instance().exec(text); }).cls, "runtime");
}

TEST_F(MacroTest, LongOperatorChainsEndInAMacroErrorOrAValue) {
  std::string text = "1";
  for (int i = 0; i < 100000; ++i) text += "+1";
  const ScriptErrorInfo error = scriptErrorOf([&] { CScript::instance().exec(text); });
  EXPECT_EQ(error.cls, "runtime");
  std::string shorter = "1";
  for (int i = 0; i < 999; ++i) shorter += "+1";
  EXPECT_EQ(CScript::instance().execToText(shorter), "1000");
}

TEST_F(MacroTest, HostObjectsReachTheDataFunctions) {
  auto* decorator = reinterpret_cast<CDataListDecorator*>(0x10);
  setScriptDataListDecorator(decorator);
  EXPECT_EQ(CScriptFunctionCellObject::getDataListDecorator(), decorator);
  EXPECT_EQ(CScriptFunctionRSumObject::getDataListDecorator(), decorator);
  EXPECT_EQ(CScriptFunctionReconnectObject::getDataListDecorator(), decorator);
  setScriptDataListDecorator(nullptr);  // none leaves them as they are
  EXPECT_EQ(CScriptFunctionKingakuObject::getDataListDecorator(), decorator);
  auto* parent = reinterpret_cast<CDataObject*>(0x20);
  setScriptParentObject(parent);
  EXPECT_EQ(CScriptFunctionParentObject::getParentObject(), parent);
  EXPECT_EQ(CScriptFunctionParentObject::setParentObject(nullptr), nullptr);
  // edit and rec_edit hold an object each; update an accessor; update's and
  // reconnect's debug boxes are due once each.
  auto* edited = reinterpret_cast<CDataObject*>(0x30);
  auto* recEdited = reinterpret_cast<CDataObject*>(0x40);
  auto* access = reinterpret_cast<VantrelDBModuleV2::CDBAccess*>(0x50);
  EXPECT_EQ(CScriptFunctionEditObject::setEditObject(edited), edited);
  EXPECT_EQ(CScriptFunctionRecEditObject::setEditObject(recEdited), recEdited);
  EXPECT_EQ(CScriptFunctionEditObject::getEditObject(), edited);
  EXPECT_EQ(CScriptFunctionRecEditObject::getEditObject(), recEdited);
  CScriptFunctionUpdateObject::setDBAccess(access);
  EXPECT_EQ(CScriptFunctionUpdateObject::getDBAccess(), access);
  EXPECT_TRUE(CScriptFunctionUpdateObject::claimDebugBox());
  EXPECT_FALSE(CScriptFunctionUpdateObject::claimDebugBox());
  EXPECT_TRUE(CScriptFunctionReconnectObject::claimDebugBox());
  EXPECT_FALSE(CScriptFunctionReconnectObject::claimDebugBox());
  setScriptParentObject(parent);
  resetScriptEngineForTest();
  EXPECT_EQ(CScriptFunctionCellObject::getDataListDecorator(), nullptr);
  EXPECT_EQ(CScriptFunctionParentObject::getParentObject(), nullptr);
  EXPECT_EQ(CScriptFunctionEditObject::getEditObject(), nullptr);
  EXPECT_EQ(CScriptFunctionRecEditObject::getEditObject(), nullptr);
  EXPECT_EQ(CScriptFunctionUpdateObject::getDBAccess(), nullptr);
  EXPECT_TRUE(CScriptFunctionUpdateObject::claimDebugBox());
  EXPECT_TRUE(CScriptFunctionReconnectObject::claimDebugBox());
  initializeScriptEngine();
}

TEST_F(MacroTest, DataFunctionPrototypesCarryTheirNames) {
  auto registry = CScriptPrototype::getInstance();
  for (const char* key : {"cell", "vcell", "cellm", "kingaku", "parent", "update", "send", "edit", "rec_edit", "rsum",
                          "reconnect"}) {
    CScriptObject* prototype = registry->find(key);
    ASSERT_TRUE(prototype) << key;
    EXPECT_EQ(prototype->getName(), key);
    EXPECT_EQ(prototype->getResult()->getKind(), kindNull);
  }
  auto* rsum = static_cast<CScriptFunctionRSumObject*>(registry->find("rsum"));
  EXPECT_EQ(rsum->getOption1(), "");
  EXPECT_EQ(rsum->getOption2(), "");
}

}  // namespace

namespace {

// A function that runs a macro of its own through the process-wide runner,
// as a data function evaluating a cell does.
class NestedRunFunction : public CScriptFunctionObject {
 public:
  NestedRunFunction() { CScriptObject::setName("nested"); }
  std::unique_ptr<CScriptObject> clone() const override { return std::make_unique<NestedRunFunction>(*this); }
  CScriptObject* call(CScriptCall& c) override {
    std::unique_ptr<CScriptObject> outcome = CScript::instance().exec("1 + 1 : 'inner'\n 40 + 2");
    return c.replaceResult(std::move(outcome));
  }
  void hook() override {}
};

TEST_F(MacroTest, NestedRunOnTheSameRunnerLeavesTheOuterTextIntact) {
  CScriptPrototype::getInstance()->registerPrototype("nested", std::make_unique<NestedRunFunction>());
  EXPECT_EQ(CScript::instance().execToText("#x = 5 : y = nested[1] + 0 : #x + y"), "47");
  // The nested run starts without locals, the outer ones included.
  EXPECT_EQ(scriptErrorOf([] { CScript::instance().exec("y = 1 : z = nested[1] : y + 1"); }).cls, "syntax");
}

// The objects alive, for a macro to read.
class LiveFunction : public CScriptFunctionObject {
 public:
  LiveFunction() { CScriptObject::setName("live"); }
  std::unique_ptr<CScriptObject> clone() const override { return std::make_unique<LiveFunction>(*this); }
  CScriptObject* call(CScriptCall& c) override { return c.integerResult(CScriptObject::getLiveCount()); }
  void hook() override {}
};

// A block that stores a new value in its own variable while it runs stays
// alive for that run and goes with the loop round that ran it: round 40
// finds as many objects alive as round 20 did (the reading at round 10
// makes what the readings keep).
TEST_F(MacroTest, BlocksReplacedWhileTheyRunGoWithTheirRound) {
  CScriptPrototype::getInstance()->registerPrototype("live", std::make_unique<LiveFunction>());
  EXPECT_EQ(CScript::instance().execToText("a = 0 : c = 0 : i = 0 : (i < 40) do [ b <- [b <- [0] : i = i + 1] : b : "
                                           "(i == 10 or i == 20 or i == 40) ifTrue [c = a : a = live[0]] ] : a - c"),
            "0");
}

// A message "RUN" runs a nested text that redefines f while a recursion is
// under way (the recursion counts its depth in #d: a nested run leaves no
// locals). Each level is a copy of the body whose groups parse at their own
// first run: a group that ran before the change calls the f it was parsed
// with, one that first runs after it (at a level entered before the change
// too) calls the new one.
TEST_F(MacroTest, LevelsCallTheDefinitionTheirParseWasMadeWith) {
  struct Runner : plat::IMessageBox {
    plat::MsgResult show(const plat::MessageRequest& request) override {
      if (request.text == "RUN") CScript::instance().exec("procedure[\"f\":\"r\":{x}:[r = \"n\"]]");
      return plat::MsgResult::Ok;
    }
  };
  plat::setMessageBox(std::make_shared<Runner>());
  const TextCase cases[] = {
      {"(#d == 2) ifTrue [message[\"RUN\" : \"t\"]] : r = merge[if[true : f[0]] : if[#d < 4 : g[0] : \"\"]]",
       "onnn"},
      // The argument is first parsed after the change, by the deepest level.
      {"(#d == 4) ifTrue [message[\"RUN\" : \"t\"]] : r = merge[if[#d < 4 : g[0] : \"\"] : if[true : f[0]]]",
       "nnnn"},
  };
  for (const TextCase& c : cases) {
    const std::string macro = std::string("procedure[\"f\":\"r\":{x}:[r = \"o\"]] : #d = 0 : ") +
                              "procedure[\"g\":\"r\":{n}:[#d = #d + 1 : " + c.macro + "]] : g[0]";
    EXPECT_EQ(CScript::instance().execToText(macro), c.text) << macro;
  }
  plat::resetMessageBox();
}

TEST_F(MacroTest, OutcomeOfAValueReplacedByItsOwnRunStaysValid) {
  CScript::instance().exec("#x <- [#x = 1 : 2]");
  std::unique_ptr<CScriptObject> variable = CScriptPrototype::getInstance()->create(ctWord, "#x", 1);
  CScriptObject* outcome = variable->exec();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->getValue(), "2");
  EXPECT_EQ(variable->getResult()->getValue(), "1");
}

// Inside a loop "@" reads the list the variable holds at that moment: one
// stored in place of the list read before, by a copy, a literal or a
// branch, is read from then on. Each macro runs with the plans and without.
TEST_F(MacroTest, ListReadsInLoopsFollowTheListStoredNow) {
  const TextCase cases[] = {
      {"l = {1 : 2 : 3} : m = {5 : 6} : x = l @ 1 : i = 0 : s = 0 : "
       "(i < 3) do [ s = s + l @ 1 : l = m : x = l @ 1 : i = i + 1 ] : s",
       "11"},
      {"l = {1 : 2 : 3} : x = l @ 1 : i = 0 : s = 0 : "
       "(i < 3) do [ s = s + l @ 1 : l = {7 : 8} : x = l @ 1 : i = i + 1 ] : s",
       "15"},
      {"l = {1 : 2 : 3} : i = 0 : s = 0 : "
       "(i < 3) do [ s = s + l @ 1 * 10 + l @ 2 : (i == 0) ifTrue [l = {4 : 5}] : i = i + 1 ] : s",
       "102"},
      // Elements run when read: the list read names itself and the counter.
      {"l = {1 : 2} : i = 0 : s = 0 : (i < 4) do [ s = s + l @ 2 : l = {l @ 2 : i} : i = i + 1 ] : s", "8"},
  };
  CScript runner;
  for (bool off : {false, true}) {
    CScriptNumericPlan::switchOffForTest(off);
    for (const TextCase& c : cases) EXPECT_EQ(runner.execToText(c.macro), c.text) << c.macro << (off ? " (tree)" : "");
  }
  CScriptNumericPlan::switchOffForTest(false);
}

}  // namespace
