/*
 * Tests the CScriptPrototype registry, which maps token text to the macro object created for it.
 * create takes a token type, text and line and returns a new object stamped with name, value and
 * line, or null for a symbol run that is no key; unknown words become variables whose scope the
 * prefix picks. The registry is one process-wide instance: registerPrototype replaces a key, reset
 * rebuilds the built-in keys, and extra tables added from outside stay over rebuilds until
 * removed, with generation() moving on each such change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macro/CScriptFunctions.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptBuiltins.h"
#include "macro/ScriptValues.h"
#include "tests/macro/macro_fixture.h"

using namespace Script;

namespace {

// One registry key with the kind and category of the object it creates.
struct KeyCase {
  const char* key;
  int kind;
  int category;
};

// Every key of the registry with the object it makes.
const KeyCase kKeys[] = {
    {"$$$", 37, 12}, {"NULL", 0, 0}, {"BOOL", 2, 1}, {"NUMBER", 1, 1}, {"STRING", 3, 1},
    {"VARIABLE", 5, 1}, {"GLOBALVAR", 5, 1}, {"SYSTEMVAR", 5, 1}, {"MODULEVAR", 5, 1}, {"JOBVAR", 5, 1},
    {"{LIST}", 4, 1}, {"[CLOSURE]", 9, 1}, {"(PARENTHESIS)", 10, 1}, {"true", 2, 1}, {"false", 2, 1},
    {"PI", 1, 1},
    {"=", 12, 9}, {"<-", 13, 9}, {"+", 21, 9}, {"-", 22, 9}, {"*", 23, 9}, {"/", 24, 9}, {"\\", 25, 9},
    {"^", 27, 9}, {"%", 26, 9}, {"==", 15, 9}, {"!=", 16, 9}, {"<", 17, 9}, {"<=", 18, 9}, {">", 19, 9},
    {">=", 20, 9}, {"and", 29, 9}, {"or", 28, 9}, {"@", 30, 9}, {"select", 31, 9}, {"ifTrue", 32, 9},
    {"ifFalse", 33, 9}, {"do", 35, 9}, {"catch", 36, 9},
    {"sqr", 6, 4}, {"abs", 6, 4}, {"sin", 6, 4}, {"cos", 6, 4}, {"tan", 6, 4}, {"atan", 6, 4}, {"log", 6, 4},
    {"ln", 6, 4}, {"max", 6, 4}, {"min", 6, 4}, {"avr", 6, 4}, {"int", 6, 4}, {"pos", 6, 4}, {"sum", 6, 4},
    {"val", 6, 4}, {"round", 6, 4}, {"round45", 6, 4}, {"roundu", 6, 4}, {"roundd", 6, 4}, {"rounde", 6, 4},
    {"procedure", 6, 4}, {"if", 6, 4}, {"merge", 6, 4}, {"rsum", 6, 4}, {"datediff", 6, 4},
    {"dateovlp", 6, 4}, {"isdate", 6, 4}, {"isnull", 6, 4}, {"strings", 6, 4}, {"substring", 6, 4},
    {"strpos", 6, 4}, {"upper", 6, 4}, {"cell", 6, 4}, {"vcell", 6, 4}, {"parent", 6, 4}, {"kingaku", 6, 4},
    {"update", 6, 4}, {"send", 6, 4}, {"cellm", 6, 4}, {"edit", 6, 4}, {"rec_edit", 6, 4}, {"regist", 6, 4},
    {"reconnect", 6, 4}, {"message", 6, 4}, {"messagebox", 6, 4}, {"replacestr", 6, 4}, {"visualize", 6, 4},
};

TEST_F(MacroTest, RegistryHoldsEveryKeyWithItsKindAndCategory) {
  auto registry = CScriptPrototype::getInstance();
  EXPECT_EQ(registry->size(), std::size(kKeys));
  for (const KeyCase& k : kKeys) {
    SCOPED_TRACE(k.key);
    // Each key is created from a word token, operators and $$$ too, so the lookup here goes by
    // text alone.
    std::unique_ptr<CScriptObject> object = registry->create(ctWord, k.key, 4);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getKind(), k.kind);
    EXPECT_EQ(object->getCategory(), k.category);
    EXPECT_EQ(object->getName(), k.key);
    EXPECT_EQ(object->getLine(), 4);
  }
}

struct CreateCase {
  int tokenType;
  const char* text;
  int kind;
  const char* name;
  const char* value;
};

class RegistryCreate : public MacroTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(RegistryCreate, StampsNameValueAndLine) {
  const CreateCase& c = GetParam();
  std::unique_ptr<CScriptObject> object = CScriptPrototype::getInstance()->create(c.tokenType, c.text, 9);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->getKind(), c.kind);
  EXPECT_EQ(object->getName(), c.name);
  EXPECT_EQ(object->getValue(), c.value);
  EXPECT_EQ(object->getLine(), 9);
}

// Literal tokens get a class name and keep their text, with lists, closures and parentheses
// rewrapped: 1:2 becomes { 1:2 } and 2+3 becomes (2+3); 1.50 keeps its trailing zero. Keys match
// case by case, so Max and TRUE become variables with an empty value, while NUMBER written as a
// word keeps its own name as value.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistryCreate,
    ::testing::Values(CreateCase{ctNumber, "3.5", 1, "NUMBER", "3.5"},
                      CreateCase{ctNumber, "1.50", 1, "NUMBER", "1.50"},
                      CreateCase{ctString, "a\"b", 3, "STRING", "a\"b"},
                      CreateCase{ctList, "1:2", 4, "{LIST}", "{ 1:2 }"},
                      CreateCase{ctClosure, "x", 9, "[CLOSURE]", "[x]"},
                      CreateCase{ctParenthesis, "2+3", 10, "(PARENTHESIS)", "(2+3)"},
                      CreateCase{ctWord, "true", 2, "true", "1"},
                      CreateCase{ctWord, "false", 2, "false", "0"},
                      CreateCase{ctWord, "PI", 1, "PI", "3.14159265358979"},
                      CreateCase{ctWord, "NUMBER", 1, "NUMBER", "NUMBER"},
                      CreateCase{ctWord, "max", 6, "max", "max"},
                      CreateCase{ctSentenceEnd, "$$$", 37, "$$$", "$$$"},
                      CreateCase{ctWord, "Max", 5, "Max", ""},
                      CreateCase{ctWord, "TRUE", 5, "TRUE", ""}));

struct VariableKeyCase {
  const char* word;
  const char* key;
};

class VariablePrefix : public MacroTest, public ::testing::WithParamInterface<VariableKeyCase> {};

// The prefix rule decides the class of a word's variable and the scope that
// holds it (the one isVariableDefined asks).
TEST_P(VariablePrefix, ChoosesTheScope) {
  const VariableKeyCase& c = GetParam();
  EXPECT_STREQ(variableKeyFor(c.word), c.key);
  std::unique_ptr<CScriptObject> object = CScriptPrototype::getInstance()->create(ctWord, c.word, 1);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->getKind(), kindVariable);
  EXPECT_EQ(object->getName(), c.word);
  // Only job variables are not made when the object is created.
  const bool job = std::string(c.key) == "JOBVAR";
  EXPECT_EQ(CScript::isVariableDefined(c.word), !job);  // naming a variable creates it, except in the job scope
  // The scope the key names must be the one scopeForName returns; plain words fall to the local
  // scope.
  CScriptVariableScope* expected = std::string(c.key) == "SYSTEMVAR"   ? systemVariables()
                                   : std::string(c.key) == "MODULEVAR" ? moduleVariables()
                                   : std::string(c.key) == "GLOBALVAR" ? globalVariables()
                                   : job                               ? static_cast<CScriptVariableScope*>(jobVariables())
                                                                       : localVariables();
  EXPECT_EQ(scopeForName(c.word), expected);
  EXPECT_EQ(expected->exists(c.word), !job);
}

// && and ## need a name after them; alone they, like & or # followed by anything else, give the
// global class. $ marks a system variable even alone, but only in first place.
INSTANTIATE_TEST_SUITE_P(Table, VariablePrefix,
                         ::testing::Values(VariableKeyCase{"$rate", "SYSTEMVAR"}, VariableKeyCase{"$", "SYSTEMVAR"},
                                           VariableKeyCase{"&&unit", "MODULEVAR"}, VariableKeyCase{"##job", "JOBVAR"},
                                           VariableKeyCase{"#a", "GLOBALVAR"}, VariableKeyCase{"&a", "GLOBALVAR"},
                                           VariableKeyCase{"&&", "GLOBALVAR"}, VariableKeyCase{"##", "GLOBALVAR"},
                                           VariableKeyCase{"&#x", "GLOBALVAR"}, VariableKeyCase{"rate", "VARIABLE"},
                                           VariableKeyCase{"a$", "VARIABLE"}));

TEST_F(MacroTest, SymbolRunThatIsNoKeyMakesNothing) {
  // Unlike unknown words, symbol runs with no matching key give no object at all.
  EXPECT_FALSE(CScriptPrototype::getInstance()->create(ctSymbol, "=<", 1));
  EXPECT_FALSE(CScriptPrototype::getInstance()->create(ctSymbol, "=>", 1));
}

TEST_F(MacroTest, RegisteringAKeyAgainReplacesThePrototype) {
  auto registry = CScriptPrototype::getInstance();
  const std::int32_t live = CScriptObject::getLiveCount();
  EXPECT_EQ(registry->find("area"), nullptr);  // asked before: the answers given earlier do not stand
  registry->registerPrototype("area", std::make_unique<CScriptFunctionAbsObject>());
  CScriptObject* first = registry->find("area");
  EXPECT_NE(first, nullptr);
  // Replacing frees the earlier prototype, so two registrations leave one more live object, not
  // two.
  registry->registerPrototype("area", std::make_unique<CScriptFunctionAbsObject>());
  EXPECT_EQ(CScriptObject::getLiveCount(), live + 1);  // one function: its result is made when asked for
  EXPECT_NE(registry->find("area"), first);
  std::unique_ptr<CScriptObject> call = registry->create(ctWord, "area", 1);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->getKind(), kindFunction);
}

TEST_F(MacroTest, UserFunctionsMayTakeOnlyPlainWordsAndFunctionKeys) {
  auto registry = CScriptPrototype::getInstance();
  // Plain words such as area or f_2 and built-in function names are allowed; literal, class,
  // operator and terminal keys, prefixed variable names, and words that are empty, contain a dash
  // or start with an underscore or digit are refused.
  for (const char* allowed : {"area", "max", "cell", "procedure", "f_2"}) EXPECT_TRUE(registry->canDefineFunction(allowed)) << allowed;
  for (const char* refused : {"true", "false", "PI", "NULL", "NUMBER", "VARIABLE", "$$$", "and", "select", "do",
                              "{LIST}", "#g", "&&m", "$s", "_x", "", "a-b", "2x"})
    EXPECT_FALSE(registry->canDefineFunction(refused)) << refused;
}

TEST_F(MacroTest, RegistryResetDropsUserKeys) {
  CScriptPrototype::getInstance()->registerPrototype("area", std::make_unique<CScriptFunctionAbsObject>());
  // After reset only the built-in keys remain, so the size matches the key table again.
  CScriptPrototype::reset();
  EXPECT_EQ(CScriptPrototype::getInstance()->find("area"), nullptr);
  EXPECT_EQ(CScriptPrototype::getInstance()->size(), std::size(kKeys));
}

// A table a higher layer adds: a rebuild keeps it, and removing it puts
// the built-in prototypes back; the generation follows every change of
// what a text parses into.
TEST_F(MacroTest, ExtraTablesStayOverRebuildsAndLeaveCleanly) {
  // max overrides a built-in key and area adds one, so the table grows the registry by one key.
  static const PrototypeEntry table[] = {{"max", makePrototype<CScriptFunctionAbsObject>},
                                         {"area", makePrototype<CScriptFunctionAbsObject>}};
  // Removal runs at scope end even when an assertion returns early, so the table cannot carry over
  // into later tests.
  struct Remove {
    ~Remove() { CScriptPrototype::removeExtraTable(table); }
  } removeAtEnd;
  auto registry = CScriptPrototype::getInstance();
  auto isAbs = [](const char* key) {
    return dynamic_cast<CScriptFunctionAbsObject*>(CScriptPrototype::getInstance()->find(key)) != nullptr;
  };
  // changed() reports whether the generation moved since its last call and records the new value,
  // so each check covers only the steps since the previous one.
  std::uint64_t generation = CScriptPrototype::generation();
  auto changed = [&generation] {
    const bool differs = CScriptPrototype::generation() != generation;
    generation = CScriptPrototype::generation();
    return differs;
  };

  registry->find("max");
  registry->create(ctWord, "max", 1);
  CScript::instance().execToText("max[1:2]");
  EXPECT_FALSE(changed());  // finding, creating and running change nothing

  CScriptPrototype::addExtraTable(table);  // applies to the registry built
  EXPECT_TRUE(changed());
  EXPECT_TRUE(CScriptPrototype::hasExtraTable(table));
  EXPECT_TRUE(isAbs("max"));
  EXPECT_TRUE(isAbs("area"));
  EXPECT_EQ(registry->size(), std::size(kKeys) + 1);
  // A second add must not stack a copy; both keys now act as abs: 3 + 4 gives 7.
  CScriptPrototype::addExtraTable(table);  // once only
  EXPECT_EQ(CScript::instance().execToText("max[-3] + area[-4]"), "7");

  CScriptPrototype::reset();
  EXPECT_TRUE(changed());
  EXPECT_TRUE(isAbs("max"));  // the rebuild applies it after the built-in tables
  EXPECT_EQ(CScriptPrototype::getInstance()->size(), std::size(kKeys) + 1);
  // max still acts as abs after the rebuild: max[-3] gives 3, not -3.
  EXPECT_EQ(CScript::instance().execToText("max[-3]"), "3");
  // Defining a user function registers a new key, which also moves the generation.
  CScript::instance().exec("procedure[\"twice\":\"r\":{x}:[r = x * 2]]");
  EXPECT_TRUE(changed());

  CScriptPrototype::removeExtraTable(table);
  EXPECT_TRUE(changed());
  EXPECT_FALSE(CScriptPrototype::hasExtraTable(table));
  // The built-in max prototype returns, and area is gone since only the table had it.
  EXPECT_TRUE(dynamic_cast<CScriptFunctionMaxObject*>(CScriptPrototype::getInstance()->find("max")));
  EXPECT_EQ(CScriptPrototype::getInstance()->find("area"), nullptr);
  EXPECT_NE(CScriptPrototype::getInstance()->find("twice"), nullptr);  // user functions stay
  EXPECT_EQ(CScript::instance().execToText("max[-3]"), "-3");
  // A second removal finds nothing to remove, so the generation stays.
  CScriptPrototype::removeExtraTable(table);
  EXPECT_FALSE(changed());

  // Added while no registry is built: the next build has it.
  CScriptPrototype::reset();
  CScriptPrototype::addExtraTable(table);
  EXPECT_TRUE(isAbs("max"));
}

TEST_F(MacroTest, EqualTextsInternToOneSymbol) {
  // A symbol built from joined text equals one from a single string and shares its stored text, so
  // the two str() addresses match; case still makes symbols differ.
  stx::ansistring_symbol a(std::string("rate"));
  stx::ansistring_symbol b(std::string("ra") + "te");
  EXPECT_EQ(a, b);
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_NE(a, stx::ansistring_symbol("Rate"));
}

}  // namespace
