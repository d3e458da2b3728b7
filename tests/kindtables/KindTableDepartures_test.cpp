// Where a data table module departs from its family's pattern: defaults
// filled on writing and reading, packed macro texts, KoujiKousyu's DataCode,
// the selects that run another statement, the SekouPackage write failure
// rule and active split, and the group copies.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dataitems/ItemState.h"
#include "tests/kindtables/kind_fixture.h"

using namespace VantrelDBModuleV2;
using namespace vt_kind_fixture;

namespace {

// Fixture helpers over KindDatabases; every test opens its module through open(), which makes a
// fresh home database each time, so a table starts empty in each loop pass.
class Departures : public KindDatabases {
 protected:
  // Builds the record from the table's binding, so every bound field holds the distinct value that
  // valueOf gives it.
  std::unique_ptr<CStdData> record(const char* kind, const char* table) {
    return fullRecord(bindingOf(kind, table));
  }
  // The one row of the table, read by the module.
  std::unique_ptr<CDataItem> onlyRow(CDatabaseModule& m) {
    // Reads with selectAll and expects exactly one row. On an empty result it returns an empty
    // CStdData rather than null, so the caller's field checks fail instead of crashing.
    m.selectAll();
    EXPECT_FALSE(m.eof());
    if (m.eof()) return std::make_unique<CStdData>();
    // createData takes the current row; next() followed by eof() then proves that no second row
    // exists.
    auto row = m.createData();
    m.next();
    EXPECT_TRUE(m.eof());
    return row;
  }
};

// Checks the defaults applied on writing and reading. A blank Attribute (" ") is filled on append
// for some Datas tables, an empty column is filled on read, and Rate reads back as "1.0" whatever
// was written, except for SekouPackage Sheets.
TEST_F(Departures, AttributeRateAndLayerDefaults) {
  struct Case {
    const char* kind;
    const char* table;
    const char* writtenAttribute;  // "" : none filled in
    const char* readAttribute;
    const char* rate;              // "" : the column's value is kept
  };
  // For example, SekouPackage Datas writes "SP" but reads an empty column back as "ST".
  // KoujiKousyu and the Sheets tables leave the blank alone.
  const Case cases[] = {
      {"KisoTanka", "Datas", "SD", "SD", "1.0"},   {"Tankahyou", "Datas", "ST", "ST", "1.0"},
      {"SekouPackage", "Datas", "SP", "ST", "1.0"}, {"KoujiKousyu", "Datas", "", "", "1.0"},
      {"Syokeihi", "Sheets", "", "", "1.0"},       {"SekouPackage", "Sheets", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.table);
    CDatabaseModule& m = open(c.kind, c.table);
    auto r = record(c.kind, c.table);
    r->setFieldText(fid::Attribute, " ");
    r->setFieldText(fid::Rate, "2.5");
    m.appendData(*r);
    // The written default is also expected in the caller's own record after appendData.
    EXPECT_EQ(r->getFieldText(fid::Attribute), *c.writtenAttribute ? c.writtenAttribute : " ");
    const std::string physical = factsOf(c.kind, c.table).physical;
    // COALESCE turns NULL into "<null>", so an expected "" means an empty, non-NULL column.
    EXPECT_EQ(dbtest::scalar(home_, "SELECT COALESCE(Attribute, '<null>') FROM " + physical),
              *c.writtenAttribute ? c.writtenAttribute : "");
    // Empties the column directly, so the read default is checked apart from the write default.
    dbtest::run(home_, "UPDATE " + physical + " SET Attribute = ''");
    auto row = onlyRow(m);
    EXPECT_EQ(row->getFieldText(fid::Attribute), c.readAttribute);
    EXPECT_EQ(row->getFieldText(fid::Rate), *c.rate ? c.rate : "2.5");
  }
  // Layer written as "", " " or "2" on Syokeihi Sheets reads back as "2" only for "2"; both blank
  // forms read back as "1".
  for (const char* layer : {"", " ", "2"}) {
    CDatabaseModule& m = open("Syokeihi", "Sheets");
    auto r = record("Syokeihi", "Sheets");
    r->setFieldText(fid::Layer, layer);
    m.appendData(*r);
    EXPECT_EQ(onlyRow(m)->getFieldText(fid::Layer), std::string(layer) == "2" ? "2" : "1") << "[" << layer << "]";
  }
  // Any message box shown during the test counts as a failure.
  for (const auto& shown : box_->shown()) ADD_FAILURE() << shown.text;
}

// A KisoTanka Datas multi select brings in the unit price whose locate code matches the module's
// LocateCode property. The seeded price row carries "LC1" and the same L1/M1/S1 group codes that
// are set below.
TEST_F(Departures, KisoTankaDatasReadTheUnitPriceOfTheLocateCodeAsked) {
  CDatabaseModule& datas = open("KisoTanka", "Datas");
  auto d = record("KisoTanka", "Datas");
  datas.appendData(*d);
  auto tankaModule = vt_kind_modules::make("KisoTanka", "Tanka", connecter_, library_);
  auto price = record("KisoTanka", "Tanka");
  price->setFieldText(fid::Tanka, "1,250");
  tankaModule->appendData(*price);

  datas.setGroupCodeL("L1");
  datas.setGroupCodeM("M1");
  datas.setGroupCodeS("S1");
  // "LC1" matches the seeded price. "LC2" and "" match none, yet the data row still comes back,
  // with Tanka and RetLocateCode empty.
  for (const char* locate : {"LC1", "LC2", ""}) {
    SCOPED_TRACE(locate);
    datas.setLocateCode(locate);
    datas.selectMulti();
    ASSERT_FALSE(datas.eof());
    auto row = datas.createData();
    const bool priced = std::string(locate) == "LC1";
    EXPECT_EQ(row->getFieldText(fid::Tanka), priced ? "1,250" : "");
    EXPECT_EQ(row->getFieldText(fid::RetLocateCode), priced ? "LC1" : "");
    EXPECT_EQ(row->getFieldText(fid::RefLocateCode), locate);  // the property, not the row
    EXPECT_EQ(row->getFieldText(fid::LocateCode), locate);
    EXPECT_EQ(row->getFieldText(fid::Rate), "1.0");
  }
  // No companion is ever linked: the hooks pass through.
  EXPECT_TRUE(datas.isSubModuleEof());
  for (const auto& shown : box_->shown()) ADD_FAILURE() << shown.text;
}

// Field sources (formulas) are written packed into the CellScript column and come back per field
// on reading. Fields given no source read back as "", and the record text travels through Script.
TEST_F(Departures, PackedMacroTextsTravelInCellScript) {
  const std::pair<const char*, const char*> tables[] = {
      {"Tankahyou", "Datas"}, {"Syokeihi", "Sheets"}, {"SekouPackage", "Datas"}, {"SekouPackage", "Sheets"}};
  for (const auto& [kind, table] : tables) {
    SCOPED_TRACE(std::string(kind) + " " + table);
    CDatabaseModule& m = open(kind, table);
    auto r = record(kind, table);
    r->setFieldSource(fid::Tanka, "=単価(1)+2");
    r->setFieldSource(fid::Kikaku, "=\"規格\"");
    m.appendData(*r);
    // appendData is expected to write the packed CellScript back into the caller's record.
    EXPECT_FALSE(r->getFieldText(fid::CellScript).empty());
    EXPECT_EQ(r->getFieldText(fid::Script), "本文スクリプト");
    auto row = onlyRow(m);
    EXPECT_EQ(row->getFieldSource(fid::Tanka), "=単価(1)+2");
    EXPECT_EQ(row->getFieldSource(fid::Kikaku), "=\"規格\"");
    for (int id : {fid::Meisyou, fid::Tani, fid::Suuryou, fid::RefMemo}) EXPECT_EQ(row->getFieldSource(id), "") << id;
    EXPECT_EQ(row->getText(), "本文スクリプト");
  }
  for (const auto& shown : box_->shown()) ADD_FAILURE() << shown.text;
}

// DataCode is read as the concatenation of the three group codes: "01" + "02" + "" gives "0102".
TEST_F(Departures, KoujiKousyuDataCodeJoinsTheGroupCodes) {
  CDatabaseModule& m = open("KoujiKousyu", "Datas");
  auto r = record("KoujiKousyu", "Datas");
  r->setFieldText(fid::GroupCodeL, "01");
  r->setFieldText(fid::GroupCodeM, "02");
  r->setFieldText(fid::GroupCodeS, "");
  m.appendData(*r);
  auto row = onlyRow(m);
  EXPECT_EQ(row->getFieldText(fid::DataCode), "0102");
  EXPECT_EQ(row->getFieldText(fid::Rate), "1.0");
}

// selectSingle on these two tables returns true even for a DataCode that matches nothing, and the
// statement it leaves behind is the multi one, e.g. "SelectReportDBDatasMulti".
TEST_F(Departures, ReportAndSyokeihiSingleSelectsRunTheMultiSelect) {
  for (const auto& [kind, table] : {std::pair<const char*, const char*>{"Report", "Datas"}, {"Syokeihi", "Sheets"}}) {
    SCOPED_TRACE(kind);
    CDatabaseModule& m = open(kind, table);
    auto r = record(kind, table);
    m.appendData(*r);
    m.setDataCode("no such code");
    EXPECT_TRUE(m.selectSingle());
    const std::string multi = std::string("Select") + kind + "DB" + table + "Multi";
    EXPECT_EQ(m.getSQLAccess().getSQL(), statementText(multi));
  }
}

// A duplicate key on append throws an exception whose text contains "PRIMARY", shows no message,
// and leaves the one row. A later append with another JokenCode must still succeed.
TEST_F(Departures, SekouPackageAppendRaisesAfterItsRollbackAndOtherWritesShow) {
  CDatabaseModule& m = open("SekouPackage", "JokenName");
  auto r = record("SekouPackage", "JokenName");
  m.appendData(*r);
  try {
    m.appendData(*r);  // the same key again
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_TRUE(plat::cp932::contains(e.what(), "PRIMARY")) << e.what();
  }
  EXPECT_TRUE(box_->shown().empty());  // nothing shown
  EXPECT_EQ(count(home_, "JokenName"), "1");
  // The module and the connection stay usable.
  auto other = record("SekouPackage", "JokenName");
  other->setFieldText(fid::JokenCode, "J2");
  m.appendData(*other);
  EXPECT_EQ(count(home_, "JokenName"), "2");

  // Modify and delete show their failure, roll back and return.
  CDatabaseModule& broken = open("SekouPackage", "JokenName", "2.00", {"DROP TABLE JokenName"});
  EXPECT_NO_THROW(broken.modifyData(*r));
  EXPECT_NO_THROW(broken.deleteData(*r));
  EXPECT_EQ(box_->shown().size(), 2u);
  EXPECT_ANY_THROW(broken.appendData(*r));
  EXPECT_EQ(box_->shown().size(), 2u);
}

TEST_F(Departures, SekouPackageDatasGiveTheActiveSplitBack) {
  // Binding and reading run on split 0; the caller's split 1 comes back,
  // also from a write that fails.
  CDatabaseModule& m = open("SekouPackage", "Datas");
  // The fixture is expected to leave split 1 active. Each write, including the failing one, and
  // each read must give it back.
  ASSERT_EQ(getActiveSplit(), 1);
  auto r = record("SekouPackage", "Datas");
  m.appendData(*r);
  EXPECT_EQ(getActiveSplit(), 1);
  EXPECT_ANY_THROW(m.appendData(*r));  // the key is taken
  EXPECT_EQ(getActiveSplit(), 1);
  m.selectAll();
  ASSERT_FALSE(m.eof());
  m.createData();
  EXPECT_EQ(getActiveSplit(), 1);
}

// Seeds three rows under L1 (levels 1 to 3), one under L2 and one at L4 M1 S1. Copying L1 to L3
// adds three rows, keeps RowIndex 5 on the M1 row and leaves L1 intact.
TEST_F(Departures, GroupCopiesCopyTheWholeGroupOrNothing) {
  const std::pair<const char*, const char*> groupTables[] = {
      {"KisoTanka", "Groups"}, {"Tankahyou", "Groups"}, {"KoujiKousyu", "Datas"}};
  for (const auto& [kind, table] : groupTables) {
    SCOPED_TRACE(kind);
    CDatabaseModule& m = open(kind, table);
    const std::string physical = factsOf(kind, table).physical;
    struct Row {
      const char *l, *m, *s, *level, *rowIndex;
    };
    for (const Row& row : {Row{"L1", "", "", "1", "1"}, Row{"L1", "M1", "", "2", "4"}, Row{"L1", "M1", "S1", "3", "5"},
                           Row{"L2", "", "", "1", "2"}, Row{"L4", "M1", "S1", "3", "1"}}) {
      auto r = record(kind, table);
      r->setFieldText(fid::GroupCodeL, row.l);
      r->setFieldText(fid::GroupCodeM, row.m);
      r->setFieldText(fid::GroupCodeS, row.s);
      r->setFieldText(fid::TreeLevel, row.level);
      r->setFieldText(fid::RowIndex, row.rowIndex);
      m.appendData(*r);
    }
    CStdData source, destination;
    source.setFieldText(fid::GroupCodeL, "L1");
    destination.setFieldText(fid::GroupCodeL, "L3");
    m.copyGroup(source, destination);
    EXPECT_EQ(count(home_, physical, "GroupCodeL = 'L3'"), "3");
    EXPECT_EQ(count(home_, physical, "GroupCodeL = 'L3' AND GroupCodeM = 'M1' AND RowIndex = 5"), "1");
    EXPECT_EQ(count(home_, physical, "GroupCodeL = 'L1'"), "3");

    // L4 M1 S1 exists: the third copy fails and the first two go back.
    destination.setFieldText(fid::GroupCodeL, "L4");
    EXPECT_ANY_THROW(m.copyGroup(source, destination));
    EXPECT_EQ(count(home_, physical, "GroupCodeL = 'L4'"), "1");
  }
}

// For these SekouPackage tables, copyGroup is expected to add no row: the table still holds just
// the seeded record.
TEST_F(Departures, SekouPackageGroupCopiesReadAndWriteNothing) {
  for (const char* table : {"GroupsL", "GroupsM", "DataCapter"}) {
    SCOPED_TRACE(table);
    CDatabaseModule& m = open("SekouPackage", table);
    auto r = record("SekouPackage", table);
    m.appendData(*r);
    auto destination = record("SekouPackage", table);
    destination->setFieldText(fid::CategoryL, "CL9");
    m.copyGroup(*r, *destination);
    EXPECT_EQ(count(home_, factsOf("SekouPackage", table).physical), "1");
  }
}

}  // namespace
