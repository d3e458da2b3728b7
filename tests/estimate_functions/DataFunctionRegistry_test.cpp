// The working data functions in the keyword registry: what they replace,
// what a text parses into, and what an assignment does to each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "estimate/DataFunctionObjects.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptParser.h"
#include "macro/CScriptPrototype.h"
#include "platform/cp932.h"
#include "tests/estimate_functions/function_fixture.h"

namespace {

using namespace estimate_functions_test;
using namespace EstimateDataFunctions;
using Script::CScriptObject;
using Script::CScriptPrototype;

// Pairs a registry key with the class its prototype must have while the estimate data functions
// are installed (working) and the class it has otherwise (plain); std::type_index makes the typeid
// results comparable with ==.
struct KeyClass {
  const char* key;
  std::type_index working;
  std::type_index plain;
};

// Eleven keys, the eleven prototypes the test below expects to be swapped; each is checked both
// through find and through create.
const KeyClass kKeys[] = {
    {"cell", typeid(CCellFunction), typeid(Script::CScriptFunctionCellObject)},
    {"vcell", typeid(CVCellFunction), typeid(Script::CScriptFunctionVCellObject)},
    {"cellm", typeid(CCellMFunction), typeid(Script::CScriptFunctionCellMObject)},
    {"kingaku", typeid(CKingakuFunction), typeid(Script::CScriptFunctionKingakuObject)},
    {"parent", typeid(CParentFunction), typeid(Script::CScriptFunctionParentObject)},
    {"edit", typeid(CEditFunction), typeid(Script::CScriptFunctionEditObject)},
    {"rec_edit", typeid(CRecEditFunction), typeid(Script::CScriptFunctionRecEditObject)},
    {"update", typeid(CUpdateFunction), typeid(Script::CScriptFunctionUpdateObject)},
    {"send", typeid(CSendFunction), typeid(Script::CScriptFunctionSendObject)},
    {"reconnect", typeid(CReconnectFunction), typeid(Script::CScriptFunctionReconnectObject)},
    {"rsum", typeid(CRSumFunction), typeid(Script::CScriptFunctionRSumObject)},
};

// The class of the prototype under each key and of the object made for it.
void expectClasses(bool working) {
  // Both the stored prototype and a newly created object are checked, so a registry that held the
  // right prototype but built an object of another class would fail here.
  auto registry = CScriptPrototype::getInstance();
  for (const KeyClass& k : kKeys) {
    const std::type_index expected = working ? k.working : k.plain;
    CScriptObject* prototype = registry->find(k.key);
    // ASSERT_TRUE leaves only this helper on a missing key, so the keys after it go unchecked in
    // that call while the calling test continues.
    ASSERT_TRUE(prototype) << k.key;
    EXPECT_EQ(std::type_index(typeid(*prototype)), expected) << k.key;
    // Besides its class, the made object must carry the key as its name and the function kind and
    // category, so a working object differs from a plain one only in class.
    std::unique_ptr<CScriptObject> made = registry->create(Script::ctWord, k.key, 1);
    EXPECT_EQ(std::type_index(typeid(*made)), expected) << k.key;
    EXPECT_EQ(made->getName(), k.key);
    EXPECT_EQ(made->getKind(), Script::kindFunction);
    EXPECT_EQ(made->getCategory(), Script::categoryFunction);
  }
}

// reset() between checks shows that a rebuilt registry keeps whichever classes were installed, and
// the unchanged size shows that install and uninstall replace entries rather than add or drop
// them.
TEST_F(DataFunctionTest, InstallingReplacesTheElevenPrototypesAlsoOverRebuilds) {
  EXPECT_TRUE(areEstimateDataFunctionsInstalled());
  // Taken once while installed; every later size check compares against it, including after a
  // second install.
  const std::size_t size = CScriptPrototype::getInstance()->size();
  expectClasses(true);
  CScriptPrototype::reset();
  expectClasses(true);
  EXPECT_EQ(CScriptPrototype::getInstance()->size(), size);
  installEstimateDataFunctions();  // again: nothing changes
  EXPECT_EQ(CScriptPrototype::getInstance()->size(), size);

  uninstallEstimateDataFunctions();
  EXPECT_FALSE(areEstimateDataFunctionsInstalled());
  expectClasses(false);
  CScriptPrototype::reset();
  expectClasses(false);
  EXPECT_EQ(CScriptPrototype::getInstance()->size(), size);
  installEstimateDataFunctions();
  expectClasses(true);
}

// Every object of a parsed text, with its name, kind, category, value and
// formula, down into bracket groups and arguments, and how many of them
// are working data functions.
struct Tree {
  // One text line for all sentences of a parse, compared between the installed and plain runs.
  std::string dump;
  // Counts objects whose class lies in the EstimateDataFunctions namespace.
  int working = 0;
};

// Pre-order dump: each object writes "name/kind/category/value/formula(", then any bracket
// elements in [ ], then left, ",", right, ")"; a null child writes "-" so the string keeps the
// tree's shape.
void walk(CScriptObject* object, Tree& tree) {
  if (object == nullptr) {
    tree.dump += "-";
    return;
  }
  tree.dump += object->getName() + "/" + std::to_string(object->getKind()) + "/" +
               std::to_string(object->getCategory()) + "/" + object->getValue() + "/" + object->getFormula() + "(";
  // Relies on typeid(...).name() containing the namespace text; the exact string is
  // implementation-defined.
  if (std::string(typeid(*object).name()).find("EstimateDataFunctions") != std::string::npos) ++tree.working;
    // Bracket groups and argument lists keep their elements in a parse, walked before the object's
    // own left and right children.
    if (auto* group = dynamic_cast<Script::CScriptListInterface*>(object)) {
    tree.dump += "[";
    // The parse is shared code: read it, whatever record a copy would run it in.
    Script::CScriptParseRef elements = group->parseOfText();
    for (std::size_t i = 0; i < elements->size(); ++i) walk(elements->element(i), tree);
    tree.dump += "]";
  }
  walk(object->getLeft(), tree);
  tree.dump += ",";
  walk(object->getRight(), tree);
  tree.dump += ")";
}

// Each sentence the lexer yields is parsed and dumped, then ";", until no tokens remain, so a text
// with two sentences gives two ";"-ended parts.
Tree parse(const std::string& text) {
  Script::CScriptLex lexer;
  Script::CScriptSentenceNode sentence;
  lexer.setSource(text + ":", 1);
  Tree tree;
  while (lexer.hasMoreTokens()) {
    std::unique_ptr<CScriptObject> root = sentence.parse(lexer);
    walk(root.get(), tree);
    tree.dump += ";";
  }
  return tree;
}

// Equal dumps show that installing changes only the classes of objects, not their names, values,
// formulas or tree shape; the counts show the working run really used working objects.
TEST_F(DataFunctionTest, MacrosParseToTheSameTreeWithAndWithoutTheWorkingFunctions) {
  const char* texts[] = {
      "cell[\"E\"] = kingaku[\"*\"] + 1",
      "x <- parent[\"A\"] : vcell[2 : \"D\"] * 3",
      "cellm[\"Y\" : \"&\"] = \"1\" : rsum[\"=E1\" : 5 : \"AllRound\"]",
      "{ send[1 : 2] : update[1 : \"SD\" : \"001\" : \"x\"] } @ 1",
      "[edit[\"A\"] + rec_edit[\"GUI\" : \"w\"]] : reconnect[1 : \"parent\"] == 0",
      "max[cell[1 : \"F\"] : kingaku[\"!\" ]] - 2",
  };
  for (const char* text : texts) {
    const Tree working = parse(text);
    // The plain parse runs between uninstall and reinstall, so each text starts, and the test
    // ends, with the functions installed as the fixture left them.
    uninstallEstimateDataFunctions();
    const Tree plain = parse(text);
    installEstimateDataFunctions();
    EXPECT_EQ(working.dump, plain.dump) << text;
    EXPECT_GT(working.working, 0) << text;
    EXPECT_EQ(plain.working, 0) << text;
  }
}

// Assignment: the functions that write keep a copy of the value as their
// result and write it; rsum keeps it and writes nothing; kingaku, update
// and reconnect ignore it. "<-" changes no function.
TEST_F(DataFunctionTest, AssignmentRulesPerFunction) {
  // One row carrying Meisyou is the current row, the parent object and both edit objects, so every
  // function's label "A" reaches the same field.
  CTankahyouData sheet;
  auto row = std::make_shared<CStdData>();
  row->setFieldText(fid::Meisyou, "before");
  sheet.getRows().add(row);
  setScriptDataListDecorator(&sheet.getDecorator());
  sheet.getDecorator().setRow(0);
  setScriptParentObject(row.get());
  Script::CScriptFunctionEditObject::setEditObject(row.get());
  Script::CScriptFunctionRecEditObject::setEditObject(row.get());

  // keeps tells whether the result becomes a copy of the stored value; e.g. cellm writes "7" into
  // the source and leaves the text "before".
  struct Case {
    const char* key;
    bool keeps;
    const char* meisyou;  // the row's Meisyou value afterwards
    const char* source;   // and its expression
  } cases[] = {
      {"cell", true, "7", ""},      {"vcell", true, "7", ""},      {"cellm", true, "before", "7"},
      {"kingaku", false, "before", ""}, {"parent", true, "7", ""},     {"edit", true, "7", ""},
      {"rec_edit", true, "7", ""},      {"send", true, "before", ""},   {"rsum", true, "before", ""},
      {"update", false, "before", ""},  {"reconnect", false, "before", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Both text and source are restored so one case's write cannot show up in the next case's
    // expectations.
    row->setFieldText(fid::Meisyou, "before");
    row->setFieldSource(fid::Meisyou, "");
    std::unique_ptr<CScriptObject> function = CScriptPrototype::getInstance()->create(Script::ctWord, c.key, 1);
    function->setValue("[\"A\"]");
    auto* call = dynamic_cast<Script::CScriptFunctionObject*>(function.get());
    ASSERT_TRUE(call);

    Script::CScriptNumberObject value;
    value.setValue("7");
    // store alone must leave the very same null result, so any copy is made by write.
    CScriptObject* before = function->getResult();
    function->store(&value);
    EXPECT_EQ(function->getResult(), before);
    EXPECT_EQ(function->getResult()->getKind(), Script::kindNull);

    // send wants a control and a value: its write raises the count error
    // after the copy was kept.
    if (std::string(c.key) == "send")
      EXPECT_THROW(function->write(&value), ScriptRuntimeErrorException);
    else
      function->write(&value);
    // After write the result is never the stored object itself; for keeping functions, setting the
    // value to "8" afterwards leaves the result at "7".
    CScriptObject* after = function->getResult();
    ASSERT_TRUE(after);
    EXPECT_NE(after, &value);
    if (c.keeps) {
      EXPECT_EQ(after->getKind(), Script::kindNumber);
      EXPECT_EQ(after->getValue(), "7");
      value.setValue("8");
      EXPECT_EQ(after->getValue(), "7");  // a copy, not the value itself
    } else {
      // Functions that ignore the value keep the identical null result object they had before the
      // write.
      EXPECT_EQ(after, before);
      EXPECT_EQ(after->getKind(), Script::kindNull);
    }
    EXPECT_EQ(row->getFieldText(fid::Meisyou), c.meisyou);
    EXPECT_EQ(row->getFieldSource(fid::Meisyou), c.source);
  }
}

// With the fixture's sink set, the line arrives in console_ unchanged; with no sink it goes to
// stdout through plat::cp932::toUtf8 plus "\n", and console_ stays at one entry.
TEST_F(DataFunctionTest, ConsoleLineGoesToTheSinkOrToStandardOutputAsUtf8) {
  writeDataFunctionConsole("update[].exec() は実行されました:update[1]");
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_EQ(console_[0], "update[].exec() は実行されました:update[1]");

  setDataFunctionConsole(nullptr);
  testing::internal::CaptureStdout();
  writeDataFunctionConsole("send[].exec() は実行されました:send[\"㎡\"]");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            plat::cp932::toUtf8("send[].exec() は実行されました:send[\"㎡\"]") + "\n");
  EXPECT_EQ(console_.size(), 1u);
}

}  // namespace
