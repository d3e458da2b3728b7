// The fields the estimate container's books are keyed by (a sheet's
// DataCode in the code registry, a node's ChdDataCode naming the sheet it
// links, a line's Hash among its sheet's lines, and the DataCode a node
// carries of its sheet) are never written by a macro on an estimate sheet
// or line node: every data function that writes leaves them, as the write
// rule's refusal does, and raises nothing. The host's own writes and the
// macro writes of other fields and of other items are as before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataitems/CStdData.h"
#include "estimate/DataFunctions.h"
#include "macro/CScriptDataFunctions.h"
#include "platform/numtext.h"
#include "tests/estimate/estimate_fixture.h"
#include "tests/estimate_functions/function_fixture.h"

namespace {

using namespace fid;
using estimate_functions_test::outcomeOf;
using estimate_functions_test::raised;

class IdentityFields : public estimate_test::EstimateTest {
 protected:
  void SetUp() override {
    EstimateTest::SetUp();
    setDataFunctionConsole([](const std::string&) {});
    // The write rule lets every field through: only the identity rule
    // refuses.
    setSystemVariable("$JobMode", "\"N\"");
  }
  void TearDown() override {
    Script::resetDataFunctionHosts();
    setDataFunctionConsole(nullptr);
    EstimateTest::TearDown();
  }
};

TEST_F(IdentityFields, MacrosLeaveTheKeysOfEstimateSheetsAndNodes) {
  auto sheet = makeTestSheet("S", "ST", "1");
  auto sub = makeTestSheet("B", "SD", "1");
  auto linking = linkedNode(*sheet, "SD", *sub);
  auto plain = placeNode(*sheet, "SD", 2);
  {
    // The cell functions write only cells there are.
    CForceEdit force;
    plain->setFieldText(Meisyou, "plain");
  }
  sheet->installMacroHost();
  Script::CScriptFunctionEditObject::setEditObject(sheet.get());
  Script::CScriptFunctionRecEditObject::setEditObject(linking.get());

  struct Case {
    const char* macro;
    CDataItem* item;
    int id;
  };
  const std::vector<Case> cases = {
      {"parent[\"DataCode\"] = \"X\"", sheet.get(), DataCode},
      {"parent[\"0C\"] = \"X\"", sheet.get(), DataCode},
      {"parent[\"Hash\"] = \"X\"", sheet.get(), Hash},
      {"edit[\"DataCode\"] = \"X\"", sheet.get(), DataCode},
      {"rec_edit[\"ChdDataCode\"] = \"X\"", linking.get(), ChdDataCode},
      {"rec_edit[\"Hash\"] = \"X\"", linking.get(), Hash},
      {"cell[1 : \"ChdDataCode\"] = \"X\"", linking.get(), ChdDataCode},
      {"cell[1 : \"DataCode\"] = \"X\"", linking.get(), DataCode},
      {"cell[2 : \"Hash\"] = \"X\"", plain.get(), Hash},
      {"cell[2 : \"hash\"] = \"X\"", plain.get(), Hash},
      {"vcell[2 : \"Hash\"] = 7", plain.get(), Hash},
      {"cellm[1 : \"ChdDataCode\"] = \"X\"", linking.get(), ChdDataCode},
      {"cellm[2 : \"Hash\"] = \"X\"", plain.get(), Hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.macro);
    const std::string value = c.item->getFieldText(c.id);
    const std::string source = c.item->getFieldSource(c.id);
    EXPECT_FALSE(raised(outcomeOf(c.macro)));
    EXPECT_EQ(c.item->getFieldText(c.id), value);
    EXPECT_EQ(c.item->getFieldSource(c.id), source);
  }
  // The current row is the decorator's row, wherever its list's cursor
  // stands.
  sheet->getDecorator().setRow(0);
  sheet->getLines().seek(sheet->getLines().count());
  EXPECT_FALSE(raised(outcomeOf("cell[\"ChdDataCode\"] = \"X\" : cell[\"Hash\"] = \"X\"")));
  EXPECT_EQ(sheet->getFieldText(DataCode), "S");
  EXPECT_EQ(linking->getFieldText(ChdDataCode), "B");
  EXPECT_NE(plain->getFieldText(Hash), linking->getFieldText(Hash));

  // Other fields of the same items are written as before.
  EXPECT_FALSE(raised(outcomeOf("parent[\"Meisyou\"] = \"renamed\"")));
  EXPECT_FALSE(raised(outcomeOf("cell[2 : \"Meisyou\"] = \"line\"")));
  EXPECT_FALSE(raised(outcomeOf("rec_edit[\"Kikaku\"] = \"size\"")));
  EXPECT_EQ(sheet->getFieldText(Meisyou), "renamed");
  EXPECT_EQ(plain->getFieldText(Meisyou), "line");
  EXPECT_EQ(linking->getFieldText(Kikaku), "size");

  // The host writes them.
  {
    CForceEdit force;
    plain->setFieldText(Hash, "H-new");
  }
  EXPECT_EQ(plain->getFieldText(Hash), "H-new");

  // An item of another kind takes the macro's write.
  CStdData record(1);
  setScriptParentObject(&record);
  EXPECT_FALSE(raised(outcomeOf("parent[\"DataCode\"] = \"0042\"")));
  EXPECT_EQ(record.getFieldText(DataCode), "0042");
}

// A label reaches its field through a second reading ("*DataCode" is "0C",
// which is DataCode; "*0C" is "0C"): the refusal follows the field the
// write reaches under every label and every writing form.
TEST_F(IdentityFields, EveryLabelOfAKeyAndEveryWritingFormIsRefused) {
  auto sheet = makeTestSheet("S", "ST", "1");
  auto sub = makeTestSheet("B", "SD", "1");
  auto node = linkedNode(*sheet, "SD", *sub);
  {
    CForceEdit force;
    node->setFieldText(DataType, "T1");
  }
  sheet->installMacroHost();
  Script::CScriptFunctionEditObject::setEditObject(sheet.get());
  Script::CScriptFunctionRecEditObject::setEditObject(node.get());

  const std::vector<std::string> labels = {
      "DataCode", "datacode", "0C",  "*DataCode", "*0C",   "*datacode", "*DATACODE",
      "ChdDataCode", "*ChdDataCode", "*chddatacode", "Hash", "*Hash", "*hash", "**DataCode"};
  // "@" stands for the label, "#" for a number no case writes twice.
  const std::vector<std::string> forms = {
      "cell[\"@\"] = #",   "cell[1 : \"@\"] = #",  "cell[\"T1\" : \"@\"] = #",
      "vcell[\"@\"] = #",  "vcell[1 : \"@\"] = #", "vcell[\"T1\" : \"@\"] = #",
      "cellm[\"@\"] = #",  "cellm[1 : \"@\"] = #", "cellm[\"T1\" : \"@\"] = #",
      "parent[\"@\"] = #", "edit[\"@\"] = #",      "rec_edit[\"@\"] = #"};
  struct Kept {
    CDataItem* item;
    int id;
    std::string value;
    std::string source;
  };
  int written = 0;
  for (const std::string& form : forms) {
    for (const std::string& label : labels) {
      std::string macro = form;
      macro.replace(macro.find('@'), 1, label);
      macro.replace(macro.find('#'), 1, plat::intToStr(++written));
      SCOPED_TRACE(macro);
      std::vector<Kept> kept;
      for (CDataItem* item : {static_cast<CDataItem*>(sheet.get()), static_cast<CDataItem*>(node.get())})
        for (int id : {DataCode, ChdDataCode, Hash})
          kept.push_back({item, id, item->getFieldText(id), item->getFieldSource(id)});
      sheet->getDecorator().setRow(0);
      EXPECT_FALSE(raised(outcomeOf(macro)));
      for (const Kept& k : kept) {
        EXPECT_EQ(k.item->getFieldText(k.id), k.value) << "field " << k.id;
        EXPECT_EQ(k.item->getFieldSource(k.id), k.source) << "field " << k.id;
      }
    }
  }
  EXPECT_EQ(node->getFieldText(ChdDataCode), "B");
  EXPECT_EQ(sheet->getFieldText(DataCode), "S");
}

// The job mode's rule on Tanka of "SD" rows asks the field the write
// reaches: every label of Tanka is refused in modes "M" and "J" under every
// row form, and written in mode "N".
TEST_F(IdentityFields, JobModeRuleFollowsTheFieldTheWriteReaches) {
  auto sheet = makeTestSheet("S", "ST", "1");
  auto node = placeNode(*sheet, "SD", 1);
  {
    // Cell writes never create a cell.
    CForceEdit force;
    node->setFieldText(DataType, "T1");
    node->setFieldText(Tanka, "5");
  }
  sheet->installMacroHost();
  const std::vector<std::string> labels = {"E", "Tanka", "tanka", "*Tanka", "*E", "*tanka"};
  const std::vector<std::string> forms = {"cell[\"@\"] = ", "cell[1 : \"@\"] = ", "cell[\"T1\" : \"@\"] = ",
                                          "vcell[1 : \"@\"] = ", "cellm[1 : \"@\"] = "};
  int written = 0;
  for (const char* mode : {"M", "J", "N"}) {
    setSystemVariable("$JobMode", std::string("\"") + mode + "\"");
    for (const std::string& form : forms) {
      for (const std::string& label : labels) {
        std::string macro = form;
        macro.replace(macro.find('@'), 1, label);
        const std::string value = plat::intToStr(1000 + ++written);
        macro += value;
        SCOPED_TRACE(std::string(mode) + ": " + macro);
        sheet->getDecorator().setRow(0);
        const std::string before = node->getFieldText(Tanka);
        const std::string sourceBefore = node->getFieldSource(Tanka);
        EXPECT_FALSE(raised(outcomeOf(macro)));
        if (std::string(mode) != "N") {
          EXPECT_EQ(node->getFieldText(Tanka), before);
          EXPECT_EQ(node->getFieldSource(Tanka), sourceBefore);
        } else if (form.rfind("cellm", 0) == 0) {
          EXPECT_EQ(node->getFieldSource(Tanka), value);
        } else {
          EXPECT_EQ(node->getFieldText(Tanka), value);
        }
      }
    }
  }
}

}  // namespace
