// Every operation of every data table module of the kit database kinds, on
// real databases made from the reference schemas, and one round trip per
// table through every field it binds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kindtables/kind_fixture.h"

using namespace VantrelDBModuleV2;
using namespace vt_kind_fixture;
using vt_kind_tables::Src;

namespace {

// One parameterized case: a table operation run against one library version.
struct Case {
  vt_kind_tables::Op op;
  std::string version;
};

// Joins kind, table, operation text and version, and turns every non-alphanumeric character into
// '_' (e.g. "2.00" becomes "2_00"). The index is appended because different operation texts can
// map to the same name.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.op.kind) + "_" + info.param.op.table + "_" + info.param.op.op + "_" +
                     info.param.version;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + std::to_string(info.index);
}

// Every operation runs at 2.00; the other versions add cases only for Tanka tables, where the
// statements differ.
std::vector<Case> allCases() {
  std::vector<Case> cases;
  // Version 2.01 differs from 2.00 in the Tanka statements alone.
  for (const auto& op : vt_kind_tables::operations()) {
    for (const std::string& v : vt_kind_tables::versionsOf(op.kind)) {
      if (v == "2.00" || std::string(op.table) == "Tanka") cases.push_back({op, v});
    }
  }
  return cases;
}

// The tree level an operation case stands for: the level the seeded row
// has, and the level the item or property asks with.
struct Level {
  const char* seeded;
  const char* asked;
};

// Picks the level from the operation text. "TreeLevel other" seeds level 3 but asks with 0; text
// that names no level uses 3 for both.
Level levelOf(const std::string& op) {
  if (op.find("TreeLevel 1") != std::string::npos) return {"1", "1"};
  if (op.find("TreeLevel 2") != std::string::npos) return {"2", "2"};
  if (op.find("TreeLevel 3") != std::string::npos) return {"3", "3"};
  if (op.find("TreeLevel other") != std::string::npos) return {"3", "0"};
  return {"3", "3"};
}

// Key properties of the module := the record's key fields (those with a
// setter; the others stay empty).
void setProperties(CDatabaseModule& m, const CDataItem& r, const char* level) {
  m.setGroupCodeL(r.getFieldText(fid::GroupCodeL));
  m.setGroupCodeM(r.getFieldText(fid::GroupCodeM));
  m.setGroupCodeS(r.getFieldText(fid::GroupCodeS));
  m.setDataCode(r.getFieldText(fid::DataCode));
  m.setLocateCode(r.getFieldText(fid::LocateCode));
  m.setTreeLevel(std::stoi(level));
}

// The six properties listed have no module setter, so setProperties cannot steer a read keyed on
// them, and that read may find no row.
bool hasSetter(const std::string& property) {
  for (const char* p : {"Hash", "CategoryL", "CategoryM", "JokenCode", "ItemCode", "Combination"}) {
    if (property == p) return false;
  }
  return true;
}

class Operations : public KindDatabases, public ::testing::WithParamInterface<Case> {
 protected:
  // The full record written into the database at `path` (Insert form).
  void seed(const std::string& path, const vt_kind_tables::Binding& b, const char* level) {
    // Switches the module to the given database, so the append lands there and not in the current
    // home database.
    module_->changeDBFile(path);
    auto r = fullRecord(b);
    r->setFieldText(fid::TreeLevel, level);
    module_->appendData(*r);
    // The environment rows carry no DataCode of their own.
    if (std::string(b.table) == "Environment") {
      // Commits first, so the direct UPDATE through dbtest::run finds the appended row.
      module_->commitRetaining();
      dbtest::run(path, "UPDATE Environment SET DataCode = 'D1'");
    }
  }
};

TEST_P(Operations, RunItsStatementOnItsDatabase) {
  const vt_kind_tables::Op& op = GetParam().op;
  const std::string what = op.op;
  const auto& b = bindingOf(op.kind, op.table);
  const TableFacts& facts = factsOf(op.kind, op.table);
  const Level level = levelOf(what);
  CDatabaseModule& m = open(op.kind, op.table, GetParam().version);
  auto item = fullRecord(b);
  // Names prefixed "S_" or "D_" are skipped; every other listed field gets its valueOf value.
  for (const std::string& f : words(op.fields)) {
    if (!startsWith(f, "S_") && !startsWith(f, "D_")) item->setFieldText(idOf(f), valueOf(f));
  }
  item->setFieldText(fid::TreeLevel, level.asked);
  // An operation with no statement name skips the final SQL comparison.
  std::string expectedText = std::string(op.statement).empty() ? "" : statementText(op.statement);
  const std::string bySQLText = std::string("SELECT * FROM ") + facts.physical;

  // A read; true when a row came back.
  const auto read = [&]() -> bool {
    // Properties are set to "ZZ" so that a hit can come only from the item's own keys.
    if (startsWith(what, "exist")) {
      m.setGroupCodeL("ZZ");  // the item's keys count, not the properties
      m.setDataCode("ZZ");
      return m.existData(*item);
    }
    setProperties(m, *item, level.asked);
    if (startsWith(what, "single")) return m.selectSingle();
    if (startsWith(what, "multi")) {
      m.selectMulti();
    } else if (startsWith(what, "all")) {
      m.selectAll();
    } else {
      m.selectBySQL(bySQLText);
    }
    return !m.eof();
  };

  if (startsWith(what, "append")) {
    // RowIndex is blanked unless the case keeps it. For "RowIndex := 1" the module must assign 1
    // into the record.
    if (what.find("RowIndex set") == std::string::npos) item->setFieldText(fid::RowIndex, "");
    m.appendData(*item);
    EXPECT_EQ(count(home_, facts.physical), "1");
    if (what.find("RowIndex := 1") != std::string::npos) {
      EXPECT_EQ(item->getFieldText(fid::RowIndex), "1");
    }
  } else if (startsWith(what, "modify")) {
    seed(home_, b, level.seeded);
    if (what.find("RowIndex blank") != std::string::npos) item->setFieldText(fid::RowIndex, "");
    item->setFieldText(fid::TreeLevel, level.seeded);
    // Changes the table's chosen column to "変更後" and expects that value stored after modifyData.
    item->setFieldText(idOf(facts.changed), "変更後");
    m.modifyData(*item);
    EXPECT_EQ(dbtest::scalar(home_, std::string("SELECT ") + facts.changed + " FROM " + facts.physical), "変更後");
  } else if (startsWith(what, "delete")) {
    seed(home_, b, level.seeded);
    m.deleteData(*item);
    EXPECT_EQ(count(home_, facts.physical), "0");
  } else if (startsWith(what, "copy")) {
    seed(home_, b, level.seeded);
    auto destination = fullRecord(b);
    // The destination gets "Z9" as GroupCodeL and CategoryL. Only ByName operations insert a copy
    // (two rows); the others only run a SELECT and leave one row.
    for (int id : {fid::GroupCodeL, fid::CategoryL}) destination->setFieldText(id, "Z9");
    m.copyGroup(*item, *destination);
    const bool writes = op.src == Src::ByName;
    EXPECT_EQ(count(home_, facts.physical), writes ? "2" : "1");
    if (!writes) {
      EXPECT_TRUE(startsWith(plat::cp932::trim(m.getSQLAccess().getSQL()), "SELECT"));
    }
  } else {
    // Both databases are seeded, and the checks that follow require the read to run on home.
    seed(own(), b, level.seeded);
    seed(home_, b, level.seeded);
    if (what == "bySQL") expectedText = bySQLText;
    bool settable = true;
    for (const std::string& f : words(op.fields)) settable &= hasSetter(f);
    // A read keyed on a property without a setter may come back empty without failing.
    EXPECT_TRUE(read() || !settable);
    EXPECT_EQ(m.getSQLAccess().getSQL(), expectedText);
    EXPECT_EQ(connecter_->getFileName(), home_);

    // Opening: only an operation that opens its database finds it again.
    closeOnOwnDatabase();
    if (op.opensDB) {
      EXPECT_TRUE(read() || !settable);
      EXPECT_TRUE(connecter_->isConnected());
    } else {
      EXPECT_ANY_THROW(read());
      EXPECT_FALSE(connecter_->isConnected());
    }
  }
  if (!expectedText.empty()) {
    EXPECT_EQ(m.getSQLAccess().getSQL(), expectedText);
  }
  for (const auto& shown : box_->shown()) ADD_FAILURE() << shown.text;
}

INSTANTIATE_TEST_SUITE_P(EveryModule, Operations, ::testing::ValuesIn(allCases()), caseName);

// ---- round trip

struct TableCase {
  vt_kind_tables::Binding binding;
  std::string version;
};

std::vector<TableCase> allTables() {
  std::vector<TableCase> cases;
  for (const auto& b : vt_kind_tables::bindings()) {
    for (const std::string& v : vt_kind_tables::versionsOf(b.kind)) cases.push_back({b, v});
  }
  return cases;
}

class RoundTrip : public KindDatabases, public ::testing::WithParamInterface<TableCase> {};

TEST_P(RoundTrip, EveryBoundFieldReadsBackAsWritten) {
  const auto& b = GetParam().binding;
  const std::string version = GetParam().version;
  CDatabaseModule& m = open(b.kind, b.table, version);
  auto written = fullRecord(b);
  m.appendData(*written);
  for (const auto& shown : box_->shown()) ADD_FAILURE() << shown.text;

  // Level "3" matches the level that fullRecord gives through valueOf("TreeLevel").
  setProperties(m, *written, "3");
  m.selectAll();
  ASSERT_FALSE(m.eof());
  auto read = m.createData();
  m.next();
  EXPECT_TRUE(m.eof());
  EXPECT_EQ(read->getDataType(), b.dataType);
  for (const std::string& f : words(b.params)) {
    // As the record gives it back (VRound and MRound follow its rounding).
    std::string expected = plat::cp932::trimRight(written->getFieldText(idOf(f)));
    if (f == "Script") expected = "本文スクリプト";
    // CellScript is compared with what appendData wrote back into the record, not with the valueOf
    // text.
    if (f == "CellScript") expected = written->getFieldText(fid::CellScript);
    // At 2.00, Tanka's RefMemo is expected to read back empty.
    if (std::string(b.table) == "Tanka" && f == "RefMemo" && version == "2.00") expected = "";
    EXPECT_EQ(read->getFieldText(idOf(f)), expected) << f;
  }
  if (std::string(b.params).find("Script") != std::string::npos) {
    EXPECT_EQ(read->getText(), "本文スクリプト");
  }
}

std::string tableName(const ::testing::TestParamInfo<TableCase>& info) {
  std::string name = std::string(info.param.binding.kind) + "_" + info.param.binding.table + "_" + info.param.version;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryTable, RoundTrip, ::testing::ValuesIn(allTables()), tableName);

}  // namespace
