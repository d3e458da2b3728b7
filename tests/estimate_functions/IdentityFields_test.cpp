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

}  // namespace
