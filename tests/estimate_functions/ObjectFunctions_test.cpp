// parent, edit and rec_edit on the host object and the items below it;
// send into the condition settings of the current row; an estimate sheet's
// calculation reaching its rows through cell and kingaku.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "estimate/DataFunctions.h"
#include "macro/CScriptDataFunctions.h"
#include "tests/estimate/estimate_fixture.h"
#include "tests/estimate_functions/function_fixture.h"

namespace {

using namespace estimate_functions_test;
using namespace fid;

const std::string kForm = "Qty::4::::12::::0::0::::^^%%Width::4::::3::::0::0::::^^%%";

// The form text with Width's value replaced.
std::string formWithWidth(const std::string& width) {
  return "Qty::4::::12::::0::0::::^^%%Width::4::::" + width + "::::0::0::::^^%%";
}

class ObjectFunctions : public estimate_test::EstimateTest {
 protected:
  void SetUp() override {
    EstimateTest::SetUp();
    setDataFunctionConsole([this](const std::string& line) { console_.push_back(line); });
  }
  void TearDown() override {
    setDataFunctionConsole(nullptr);
    EstimateTest::TearDown();
  }

  std::vector<std::string> console_;
};

TEST_F(ObjectFunctions, ParentReadsTheHostObjectTypedByItsLabel) {
  auto sheet = makeTestSheet("S", "SD", "2");
  set(*sheet, Tanka, "120");
  sheet->setQuantityRounding([] {
    CRoundDecorator r(0);
    r.fromText("R32423");
    return r;
  }());
  setScriptParentObject(sheet.get());
  const std::string read = "CScriptFunctionParentObject::exec()";
  expectOutcomes({
      {"parent[\"Tanka\"]", number("120")},
      {"parent[\"E\"]", string("120")},  // a column label reads as a string
      // parent takes its label one step, typed by the label's own text.
      {"parent[\"tanka\"]", string("120")},
      {"parent[\"*Tanka\"]", string("")},
      {"parent[\"TaniSuuryou\"]", number("2")},
      {"parent[\"Meisyou\"]", string("sheet S")},
      {"parent[\"Kingaku\"]", number("")},
      {"parent[\"VR\"]", string("R32423")},
      {"parent[\"NoSuchField\"]", string("")},
      {"parent[\"A\":\"B\"]", runtimeError(read, 1, kNotValue)},
      {"\nparent[1]", runtimeError(read, 2, kNotValue)},
      {"parent[\"A\":\"B\":\"C\"]", runtimeError(read, 1, kCount)},
  });

  setScriptParentObject(nullptr);
  expectOutcomes({
      {"parent[\"A\"]", runtimeError(read, 1, kFatal)},
      {"parent[\"A\"] = 1", runtimeError("CScriptFunctionParentObject::execWrite()", 1, kFatal)},
      {"edit[\"A\"]", runtimeError("CScriptFunctionEditObject::exec()", 1, kFatal)},
      {"edit[\"A\"] = 1", runtimeError("CScriptFunctionEditObject::execWrite()", 1, kFatal)},
      {"rec_edit[\"A\"]", runtimeError("CScriptFunctionRecEditObject::exec()", 1, kFatal)},
      {"rec_edit[\"GUI\":\"Qty\"] = 1", runtimeError("CScriptFunctionRecEditObject::execWrite()", 1, kFatal)},
  });
}

TEST_F(ObjectFunctions, ParentAndEditWriteFieldsAndFormEntries) {
  for (const char* function : {"parent", "edit"}) {
    SCOPED_TRACE(function);
    const std::string f = function;
    const std::string write = f == "parent" ? "CScriptFunctionParentObject::execWrite()"
                                            : "CScriptFunctionEditObject::execWrite()";
    auto sheet = makeTestSheet("S", "SD", "2");
    auto bare = makeTestSheet("B", "SD", "2");
    set(*sheet, GUIInitData, kForm);
    setScriptParentObject(sheet.get());
    Script::CScriptFunctionEditObject::setEditObject(sheet.get());

    for (const char* done : {"[\"A\"] = \"renamed\"", "[\"GUI\":\"Width\"] = 10", "[\"GUI\":\"Depth\"] = 10"})
      EXPECT_FALSE(raised(outcomeOf(f + done))) << done;
    expectOutcomes({
        {(f + "[\"Gui\":\"Width\"] = 11").c_str(), runtimeError(write, 1, kNotValue)},
        {(f + "[\"GUI\":2] = 11").c_str(), runtimeError(write, 1, kNotValue)},
        {(f + "[1] = 11").c_str(), runtimeError(write, 1, kNotValue)},
        {(f + "[\"A\":\"B\":\"C\"] = 11").c_str(), runtimeError(write, 1, kCount)},
    });
    EXPECT_EQ(sheet->getFieldText(Meisyou), "renamed");
    EXPECT_EQ(sheet->getFieldText(GUIInitData), formWithWidth("10"));

    // No input form: nothing written.
    setScriptParentObject(bare.get());
    Script::CScriptFunctionEditObject::setEditObject(bare.get());
    EXPECT_FALSE(raised(outcomeOf(f + "[\"GUI\":\"Width\"] = 10")));
    EXPECT_EQ(bare->getFieldText(GUIInitData), "");

    // A read-only sheet refuses the write silently.
    setScriptParentObject(sheet.get());
    Script::CScriptFunctionEditObject::setEditObject(sheet.get());
    sheet->setReadOnly(true);
    EXPECT_FALSE(raised(outcomeOf(f + "[\"A\"] = \"refused\"")));
    EXPECT_EQ(sheet->getFieldText(Meisyou), "renamed");
    sheet->setReadOnly(false);
  }
}

// A unit-price sheet whose first line refers to an item, and an estimate
// sheet whose node links a sub-sheet holding that unit-price sheet's
// sibling node: the entry write reaches every one of them.
TEST_F(ObjectFunctions, RecEditWritesTheEntryIntoEveryItemBelow) {
  CTankahyouData unitSheet;
  set(unitSheet, GUIInitData, kForm);
  auto referenced = std::make_unique<CTankahyouData>();  // the line keeps a sheet
  auto line = std::make_shared<CLineData>();
  EXPECT_EQ(line->setReference(std::move(referenced)), nullptr);
  CDataItem* referencedItem = line->getReference();
  ASSERT_NE(referencedItem, nullptr);
  set(*referencedItem, GUIInitData, kForm);
  auto plain = std::make_shared<CStdData>();
  set(*plain, GUIInitData, kForm);
  unitSheet.getRows().add(line);
  unitSheet.getRows().add(plain);

  auto top = makeTestSheet("T", "SD", "1");
  auto sub = makeTestSheet("U", "SD", "1");
  auto subSub = makeTestSheet("V", "SD", "1");
  for (CDataItem* item : std::initializer_list<CDataItem*>{top.get(), sub.get(), subSub.get()})
    set(*item, GUIInitData, kForm);
  auto n1 = linkedNode(*top, "SD", *sub);
  auto n2 = linkedNode(*sub, "SD", *subSub);
  auto twice = linkedNode(*top, "SD", *subSub);  // reached twice, written once

  Script::CScriptFunctionRecEditObject::setEditObject(&unitSheet);
  EXPECT_FALSE(raised(outcomeOf("rec_edit[\"GUI\":\"Width\"] = 7")));
  EXPECT_EQ(unitSheet.getFieldText(GUIInitData), formWithWidth("7"));
  EXPECT_EQ(referencedItem->getFieldText(GUIInitData), formWithWidth("7"));
  EXPECT_EQ(plain->getFieldText(GUIInitData), kForm);  // a row that is not a line

  Script::CScriptFunctionRecEditObject::setEditObject(top.get());
  EXPECT_EQ(outcomeOf("rec_edit[\"Meisyou\"]"), string("sheet T"));
  EXPECT_FALSE(raised(outcomeOf("rec_edit[\"GUI\":\"Width\"] = 9")));
  for (CDataItem* item : std::initializer_list<CDataItem*>{top.get(), sub.get(), subSub.get()})
    EXPECT_EQ(item->getFieldText(GUIInitData), formWithWidth("9")) << item->getFieldText(Meisyou);
  // edit writes its own object only; a plain field write is rec_edit's too.
  Script::CScriptFunctionEditObject::setEditObject(top.get());
  EXPECT_FALSE(raised(outcomeOf("edit[\"GUI\":\"Width\"] = 4")));
  EXPECT_EQ(top->getFieldText(GUIInitData), formWithWidth("4"));
  EXPECT_EQ(sub->getFieldText(GUIInitData), formWithWidth("9"));
  EXPECT_FALSE(raised(outcomeOf("rec_edit[\"A\"] = \"x\"")));
  EXPECT_EQ(top->getFieldText(Meisyou), "x");
  EXPECT_EQ(sub->getFieldText(Meisyou), "sheet U");
}

// A node's cell macro reads the sheet that holds the node, also after the
// sheet's calculation went down into the node's sub-sheet.
TEST_F(ObjectFunctions, ParentInANodesCellIsTheSheetHoldingTheNode) {
  auto sheet = makeTestSheet("S", "LL", "1");
  auto sub = makeTestSheet("U", "ST", "1");  // a list kind: calculated in the node's row
  auto node = linkedNode(*sheet, "ST", *sub);
  auto inner = placeNode(*sub, "SD", 1);
  inner->setText("$inner = parent[\"Meisyou\"]");
  node->setText("$before = parent[\"Meisyou\"]");
  node->setFieldSource(Kikaku, "parent[\"Meisyou\"]");
  sheet->evaluate();
  EXPECT_EQ(systemVariable("$before"), "sheet S");
  EXPECT_EQ(systemVariable("$inner"), "sheet U");
  EXPECT_EQ(node->getFieldText(Kikaku), "sheet S");
}

// send on an estimate sheet's rows: the node's linked sheet holds the form.
TEST_F(ObjectFunctions, SendWritesTheCurrentRowsConditionSettings) {
  // Controls in key order: Kind (a choice of two), Qty, Width.
  const auto form = [](const std::string& qty, const std::string& width) {
    return "Kind::6::::1::a,b::0::0::::^^%%Qty::4::::" + qty + "::::0::0::::^^%%Width::4::::" + width +
           "::::0::0::::^^%%";
  };
  auto sheet = makeTestSheet("S", "LL", "1");
  auto sub = makeTestSheet("U", "SD", "1");
  auto node = linkedNode(*sheet, "SD", *sub);
  auto unlinked = placeNode(*sheet, "SD", 2);
  set(*sub, GUIInitData, form("12", "3"));
  CDataListDecorator& decorator = sheet->getDecorator();
  setScriptDataListDecorator(&decorator);
  decorator.setRow(0);
  const std::string where = "CScriptFunctionSendObject::execWrite()";
  const std::string noName = "指定変数が条件設定の中にありません";
  const std::string noIndex = "指定インデックスに該当する条件項目が条件設定の中にありません";
  const std::string outOfRange = "インデックスが条件設定リストの範囲を超えています";

  const char* quiet[] = {"send[\"Width\":5]", "send[1:\"13\"]", "send[\"Depth\":5]",
                         "send[9:5]",          "send[$none:5]",  "send[\"Kind\":5]"};
  for (const char* macro : quiet) EXPECT_EQ(outcomeOf(macro), (Outcome{"NULL", ""})) << macro;
  expectOutcomes({
      {"send[\"Width\"] = 5", runtimeError(where, 1, kCount)},
      {"send[\"Width\":5:6]", runtimeError(where, 1, kCount)},
      {"\nsend[true:5]", runtimeError(where, 2, kNotValue)},
  });
  EXPECT_EQ(sub->getFieldText(GUIInitData), form("13", "5"));
  ASSERT_EQ(console_.size(), std::size(quiet));
  for (std::size_t i = 0; i < console_.size(); ++i)
    EXPECT_EQ(console_[i], std::string("send[].exec() は実行されました:") + quiet[i]);
  EXPECT_EQ(decorator.currentItem(), node.get());

  // An assignment writes the second argument's value.
  EXPECT_FALSE(raised(outcomeOf("send[\"Width\":6] = 8")));
  EXPECT_EQ(sub->getFieldText(GUIInitData), form("13", "6"));

  setSystemVariable("$DebugLevel", "\"x __SEND_CHECK __NULL_CHECK\"");
  expectOutcomes({
      {"send[\"Depth\":5]", runtimeError(where, 1, noName)},
      {"send[9:5]", runtimeError(where, 1, noIndex)},
      {"send[\"Kind\":5]", runtimeError(where, 1, outOfRange)},
      {"send[$none:5]", runtimeError(where, 1, kNotValue)},
      {"send[\"Width\":$none]", runtimeError(where, 1, kNotValue)},
  });
  decorator.setRow(1);  // a node that links nothing
  EXPECT_EQ(outcomeOf("send[\"Width\":5]"), runtimeError(where, 1, noName));
  EXPECT_EQ(decorator.currentItem(), unlinked.get());
  EXPECT_EQ(sub->getFieldText(GUIInitData), form("13", "6"));

  Script::setDataFunctionDecorators(nullptr);
  EXPECT_EQ(outcomeOf("send[\"Width\":5]"),
            runtimeError(where, 1, std::string(kFatal) + "\n\nDataListDecorator is not found."));
}

TEST_F(ObjectFunctions, AnEstimateSheetsCalculationReachesItsRowsThroughTheFunctions) {
  auto sheet = makeTestSheet("S", "LL", "1");
  // The sheet's own macro writes the second row's price before the rows run.
  sheet->setText("cell[2:\"E\"] = 500");
  const char* quantities[] = {"2", "3", "1"};
  const char* prices[] = {"100", "0", "0"};
  std::vector<std::shared_ptr<CNormalSekisanNodeData>> nodes;
  for (int i = 0; i < 3; ++i) {
    nodes.push_back(placeNode(*sheet, "SD", i + 1));
    set(*nodes.back(), Suuryou, quantities[i]);
    set(*nodes.back(), Tanka, prices[i]);
  }
  // The last row's price is what the rows above it amount to.
  nodes[2]->setFieldSource(Tanka, "kingaku[\"!\"]");
  sheet->evaluate();
  EXPECT_EQ(nodes[1]->getFieldText(Kingaku), "1500");
  EXPECT_EQ(nodes[2]->getFieldText(Tanka), "1700");
  EXPECT_EQ(sheet->getFieldText(Total), "3400");
  EXPECT_TRUE(box_->shown().empty());
}

}  // namespace
