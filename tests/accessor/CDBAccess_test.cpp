// The item accessor on stand-in table modules: its settings and their save,
// module lookup, and reading one item.
#include "Src/DBModuleV2/CDBAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "tests/accessor/accessor_support.h"
#include "tests/support/stand_in_module.h"

using namespace VantrelDBModuleV2;
using namespace accessor_test;
using vt_test::StandInModule;

namespace {

// The cases pin how the attribute picks one of the three database codes. "SD" and "ST" take their
// own, while "UT", "SU", "ZZ" and "SZ" all take the UT code U1. "LL", "MS", lowercase "sd", "SD "
// with a trailing space and the empty string give an empty code, so the test expects exact,
// case-sensitive matching with no trimming.
TEST(DBAccess, DatabaseCodeFollowsTheAttribute) {
  CDBAccess a;
  a.setDBCodeSD("K1");
  a.setDBCodeST("T1");
  a.setDBCodeUT("U1");
  const struct {
    const char* attribute;
    const char* code;
  } cases[] = {{"SD", "K1"}, {"ST", "T1"}, {"UT", "U1"}, {"SU", "U1"}, {"ZZ", "U1"}, {"SZ", "U1"},
               {"LL", ""},   {"MS", ""},   {"sd", ""},   {"SD ", ""},  {"", ""}};
  for (const auto& c : cases) {
    a.setAttribute(c.attribute);
    // The attribute is streamed in brackets so that a trailing space or an empty attribute shows
    // up in a failure message.
    EXPECT_EQ(a.getDBCodeOfAttribute(), c.code) << "[" << c.attribute << "]";
  }
}

// Every saved setting, by its getter and setter.
struct Setting {
  // Serves both as the label and as the suffix of the value written, which keeps every setting's
  // value distinct. The member pointers let one table drive both setAll and expectAll.
  const char* name;
  void (CDBAccess::*set)(const std::string&);
  const std::string& (CDBAccess::*get)() const;
};
// The DB code override is not listed here; the push and pop test below expects it to survive a pop
// unchanged.
const Setting kSettings[] = {
    {"SD code", &CDBAccess::setDBCodeSD, &CDBAccess::getDBCodeSD},
    {"UT code", &CDBAccess::setDBCodeUT, &CDBAccess::getDBCodeUT},
    {"ST code", &CDBAccess::setDBCodeST, &CDBAccess::getDBCodeST},
    {"GroupCodeL", &CDBAccess::setGroupCodeL, &CDBAccess::getGroupCodeL},
    {"GroupCodeM", &CDBAccess::setGroupCodeM, &CDBAccess::getGroupCodeM},
    {"GroupCodeS", &CDBAccess::setGroupCodeS, &CDBAccess::getGroupCodeS},
    {"DataCode", &CDBAccess::setDataCode, &CDBAccess::getDataCode},
    {"LocateCode", &CDBAccess::setLocateCode, &CDBAccess::getLocateCode},
    {"Attribute", &CDBAccess::setAttribute, &CDBAccess::getAttribute},
    {"table", &CDBAccess::setTableName, &CDBAccess::getTableName},
    {"second DB code", &CDBAccess::setDBCode2, &CDBAccess::getDBCode2},
    {"second locate code", &CDBAccess::setLocateCode2, &CDBAccess::getLocateCode2},
};

// Each setting gets the prefix plus its label, e.g. "outer SD code". A restore that swapped two
// settings or took them from the wrong round would therefore fail expectAll. The override is set
// outside the table so that it can be checked on its own.
void setAll(CDBAccess& a, const std::string& prefix) {
  for (const Setting& s : kSettings) (a.*s.set)(prefix + s.name);
  a.setDBCodeOverride(prefix + "override");
}

// Checks only the table's settings, never the override.
void expectAll(const CDBAccess& a, const std::string& prefix) {
  for (const Setting& s : kSettings) EXPECT_EQ((a.*s.get)(), prefix + s.name);
}

// Traces one save slot. The first push saves the "outer " values; the second push finds a set
// already held and saves nothing. So the pop brings back "outer " rather than "inner ". That pop
// also empties the slot, so the last pop finds nothing and leaves the "later " values in place.
TEST(DBAccess, OneSavedSetANestedPushChangesNothingAndTheFirstPopRestoresTheOuterSet) {
  CDBAccess a;
  a.popSettings();  // nothing saved: nothing happens
  setAll(a, "outer ");
  a.pushSettings();
  setAll(a, "inner ");
  a.pushSettings();  // a set is held already
  setAll(a, "third ");
  a.popSettings();
  expectAll(a, "outer ");
  EXPECT_EQ(a.getDBCodeOverride(), "third override");  // not part of the set
  EXPECT_FALSE(a.hasSavedSettings());
  setAll(a, "later ");
  a.popSettings();
  expectAll(a, "later ");
}

// Three modules are added under ST, two of them named "Datas"; findModule gives the first one
// added, not the later duplicate. Lookup matches attribute and table name exactly and
// case-sensitively. "SU" finds nothing even though it shares the UT database code, because no
// module was added under SU.
TEST(DBAccess, FindModuleTakesTheFirstExactPairAndCommitAllGoesInOrder) {
  StandInModule sheets("Sheets"), first("Datas"), second("Datas"), records("Datas");
  std::vector<std::string> log;
  // Each module logs its own name when committed, so the log records the commit order.
  sheets.onCommitRetaining = [&] { log.push_back("sheets"); };
  first.onCommitRetaining = [&] { log.push_back("first"); };
  second.onCommitRetaining = [&] { log.push_back("second"); };
  records.onCommitRetaining = [&] { log.push_back("records"); };
  CDBAccess a;
  a.addModule("ST", &sheets);
  a.addModule("ST", &first);
  a.addModule("ST", &second);
  a.addModule("SD", &records);

  EXPECT_EQ(a.findModule("ST", "Datas"), &first);
  EXPECT_EQ(a.findModule("ST", "Sheets"), &sheets);
  EXPECT_EQ(a.findModule("SD", "Datas"), &records);
  EXPECT_EQ(a.findModule("SD", "Sheets"), nullptr);
  EXPECT_EQ(a.findModule("st", "Datas"), nullptr);
  EXPECT_EQ(a.findModule("ST", "datas"), nullptr);
  EXPECT_EQ(a.findModule("SU", "Datas"), nullptr);

  a.commitAll();
  // The expected order is that of the addModule calls, across attributes and duplicates alike.
  EXPECT_EQ(log, (std::vector<std::string>{"sheets", "first", "second", "records"}));
}

// Keys shared by the fixture's row and the accessor's aim, so an unchanged fixture finds exactly
// that row.
const Keys kRecordKeys{"010", "01", "010", "0001"};

// SetUp fills the member pair. prepare is static so that a test can also build fresh accessor and
// module pairs of the same shape.
class GetItem : public ::testing::Test {
 protected:
  void SetUp() override { prepare(a, datas); }

  // An SD record in K1 (another in K2), the accessor aimed at it.
  static void prepare(CDBAccess& x, StandInModule& m) {
    // Data type 1 with attribute SD; the Script field comes back as the item's text.
    auto row = record(1, "SD", kRecordKeys, "基礎資材");
    row->setFieldText(fid::Script, "&Tanka = 100");
    m.addRow("K1", std::move(row));
    // Same keys in K2 under another name, so a test can tell from Meisyou which database a read
    // used.
    m.addRow("K2", record(1, "SD", kRecordKeys, "別の基礎資材"));
    x.addModule("SD", &m);
    x.setDBCodeSD("K1");
    aimAt(x, "SD", kRecordKeys);
  }

  // Records message boxes rather than showing them. It is declared first, so it is destroyed last,
  // after the module and the accessor.
  plat::ScopedRecordingMessageBox box;
  // Declared before a, so a, which holds this module's address, is destroyed first.
  StandInModule datas{"Datas"};
  CDBAccess a;
};

// Each case breaks one link in the lookup. The table name "Sheets" and the attribute "SU" find no
// module, and the code K9 names no database, so no select is made. The data code "0009" gets as
// far as one select that finds no row. None of these counts as a failure: getItem gives null and
// no box appears.
TEST_F(GetItem, NoneWithoutModuleDatabaseOrRow) {
  const struct {
    const char* name;
    std::function<void(CDBAccess&)> change;
    std::size_t selects;
  } cases[] = {
      {"no module of the table", [](CDBAccess& x) { x.setTableName("Sheets"); }, 0},
      {"no module of the attribute", [](CDBAccess& x) { x.setAttribute("SU"); }, 0},
      {"no database ever found", [](CDBAccess& x) { x.setDBCodeSD("K9"); }, 0},
      {"no row", [](CDBAccess& x) { x.setDataCode("0009"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh module and accessor per case, so select counts start at zero and no change carries
    // into the next case.
    StandInModule fresh("Datas");
    CDBAccess x;
    prepare(x, fresh);
    c.change(x);
    EXPECT_EQ(x.getItem(), nullptr);
    EXPECT_EQ(fresh.selects().size(), c.selects);
  }
  EXPECT_TRUE(box->shown().empty());
}

// Every setting reaches the select unchanged, and the item's ProductID names the database it was
// read from. With all three group codes set, the tree level is 3. Setting the override then makes
// the same keys read from K2 instead of the attribute's K1.
TEST_F(GetItem, ReadsTheRowOfTheSettingsFromTheAttributesDatabase) {
  a.setLocateCode("LC");
  a.setDBCode2("K2");
  a.setLocateCode2("LC2");
  auto item = a.getItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getFieldText(fid::Meisyou), "基礎資材");
  EXPECT_EQ(item->getFieldText(fid::ProductID), "K1");
  EXPECT_EQ(item->getText(), "&Tanka = 100");
  ASSERT_EQ(datas.selects().size(), 1u);
  const StandInModule::Select& s = datas.selects()[0];
  EXPECT_EQ(s.dbCode, "K1");
  EXPECT_EQ(s.groupCodeL + "/" + s.groupCodeM + "/" + s.groupCodeS + "/" + s.dataCode, "010/01/010/0001");
  EXPECT_EQ(s.locateCode, "LC");
  EXPECT_EQ(s.dbCode2, "K2");
  EXPECT_EQ(s.locateCode2, "LC2");
  EXPECT_EQ(s.treeLevel, 3);
  EXPECT_EQ(datas.commitRetainings(), 3);  // before the select, after the item, at the end

  a.setDBCodeOverride("K2");
  item = a.getItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getFieldText(fid::Meisyou), "別の基礎資材");
  EXPECT_EQ(item->getFieldText(fid::ProductID), "K2");
}

// The level counts the group codes set before the first empty one, taken in the order L, M, S. An
// empty L gives 0 even when M and S are set, and "010", "", "010" gives 1 although S is set.
TEST_F(GetItem, TreeLevelFollowsTheFirstEmptyGroupCode) {
  const struct {
    const char* l;
    const char* m;
    const char* s;
    int level;
  } cases[] = {{"", "", "", 0}, {"", "01", "010", 0}, {"010", "", "010", 1}, {"010", "01", "", 2}, {"010", "01", "010", 3}};
  for (const auto& c : cases) {
    a.setGroupCodeL(c.l);
    a.setGroupCodeM(c.m);
    a.setGroupCodeS(c.s);
    // The item itself is not needed. back() takes this iteration's select, since the fixture's
    // module keeps every select of the test.
    a.getItem();
    EXPECT_EQ(datas.selects().back().treeLevel, c.level) << c.l << "/" << c.m << "/" << c.s;
  }
}

// The module added under RS has K2 open. openCalls ending with an empty code shows the accessor
// passed no database code, so the row comes from the database already open.
TEST_F(GetItem, AnAttributeWithoutCodeReadsFromTheDatabaseTheModuleHasOpen) {
  StandInModule other("Datas");
  other.addRow("K2", record(1, "RS", kRecordKeys, "開いていた方"));
  other.useDB("K2");
  a.addModule("RS", &other);
  a.setAttribute("RS");
  auto item = a.getItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getFieldText(fid::Meisyou), "開いていた方");
  EXPECT_EQ(other.openCalls().back(), "");
}

// Both an IBDBDynamicSQLError and a plain std::runtime_error from the select reach the caller,
// with no box shown. Each failing call commits twice, against three times for a successful read. A
// third getItem still succeeds afterwards.
TEST_F(GetItem, ASelectErrorReachesTheCallerAfterACommitRetaining) {
  datas.failNextSelect([] { throw IBDBDynamicSQLError("列がありません", "CSQLAccess::execSQL"); });
  EXPECT_THROW(a.getItem(), IBDBDynamicSQLError);
  EXPECT_EQ(datas.commitRetainings(), 2);
  datas.failNextSelect([] { throw std::runtime_error("engine"); });
  EXPECT_THROW(a.getItem(), std::runtime_error);
  EXPECT_EQ(datas.commitRetainings(), 4);
  EXPECT_TRUE(box->shown().empty());
  EXPECT_NE(a.getItem(), nullptr);  // the module goes on working
}

// Errors raised while the item is built are caught by getItem instead. Each shows exactly one box
// and getItem gives null. The caption depends on the exception kind: RunTimeException has its own
// caption, and EConvertError is captioned by its class name.
TEST_F(GetItem, AFailureWhileMakingTheItemIsShownAndGivesNone) {
  const struct {
    const char* name;
    std::function<void()> raise;
    const char* caption;
  } cases[] = {
      {"program", [] { throw RunTimeException("作れません", "Test::create"); }, "例外：実行時エラー"},
      {"platform", [] { throw plat::EConvertError("'x' is not a number"); }, "EConvertError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so that the single-box check counts only this case's box.
    box->clear();
    datas.failCreate(c.raise);
    EXPECT_EQ(a.getItem(), nullptr);
    ASSERT_EQ(box->shown().size(), 1u);
    EXPECT_EQ(box->shown()[0].caption, c.caption);
  }
}

// A row of CTankahyouData::kDataType with attribute ST comes back as a CTankahyouData. It carries
// Meisyou, Tanka, TaniSuuryou and the script text, with ProductID set to its database T1.
TEST_F(GetItem, ASheetRecordComesBackAsAUnitPriceSheetWithItsCellsAndText) {
  StandInModule sheets("Datas");
  auto row = record(CTankahyouData::kDataType, "ST", kRecordKeys, "単価表");
  row->setFieldText(fid::Script, "&Kingaku = 5");
  row->setFieldText(fid::Tanka, "1,200");
  row->setFieldText(fid::TaniSuuryou, "2");
  sheets.addRow("T1", std::move(row));
  sheets.addRow("T1", record(1, "ST", {"010", "01", "010", "0002"}, "種別1の記録"));
  sheets.addRow("T1", record(CTankahyouData::kDataType, "UT", {"010", "01", "010", "0003"}, "UTの記録"));
  a.addModule("ST", &sheets);
  // One module serves both ST and UT, so the UT read below sees the same three rows in T1.
  a.addModule("UT", &sheets);
  a.setDBCodeST("T1");
  a.setDBCodeUT("T1");
  a.setAttribute("ST");

  auto item = a.getItem();
  auto* sheet = dynamic_cast<CTankahyouData*>(item.get());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getFieldText(fid::Meisyou), "単価表");
  EXPECT_EQ(sheet->getFieldText(fid::Tanka), "1,200");
  EXPECT_EQ(sheet->getFieldText(fid::TaniSuuryou), "2");
  EXPECT_EQ(sheet->getFieldText(fid::ProductID), "T1");
  EXPECT_EQ(sheet->getText(), "&Kingaku = 5");
  EXPECT_EQ(sheet->getRows().count(), 0u);  // no "Sheets" module: no lines

  // Only a standard record of the sheet type and of kind ST is taken so.
  a.setDataCode("0002");
  item = a.getItem();
  EXPECT_NE(dynamic_cast<CStdData*>(item.get()), nullptr);
  a.setAttribute("UT");
  a.setDataCode("0003");
  item = a.getItem();
  EXPECT_NE(dynamic_cast<CStdData*>(item.get()), nullptr);
}

}  // namespace
