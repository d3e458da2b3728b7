// The family's pattern on the system tables, the Tankahyou sheet lines and
// the field database, on real databases.
#include <gtest/gtest.h>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/CSekisanDBFieldModule.h"
#include "dbtables/CTankahyouDBSheetsModule.h"
#include "dbtables/SystemTableModules.h"
#include "platform/datetime.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/dbtables/tables_fixture.h"
#include "tests/support/test_env.h"

using namespace VantrelDBModuleV2;
using namespace tables_test;

namespace {

// One database of a kind, open on a connecter of its own.
class OpenDatabase : public ::testing::Test {
 protected:
  // Builds "db.<extension of the kind>" in the temporary folder with product "P-1" and row index
  // "1", then logs a new connecter in to that file, so each test works on its own file and
  // connection.
  void open(const Kind& kind) {
    path_ = makeKindDatabase(dir_.path(), kind, "db", "P-1", "1");
    connecter_ = CDBConnecter::create();
    connecter_->setFileName(path_);
    connecter_->login();
  }
  // Tests that never call open, such as the field-database test before it assigns one, can leave
  // connecter_ null, so logout is guarded.
  void TearDown() override {
    if (connecter_) connecter_->logout();
  }
  // Falls back to the field-database kind when no kit kind carries the name.
  const Kind& kindNamed(const std::string& name) {
    for (const Kind& k : kitKinds())
      if (name == k.name) return k;
    return fieldDBKind();
  }

  // Declared first, so it is destroyed last, after the connecter and the message-box recorder.
  vt_test::TempDir dir_;
  std::string path_;
  std::shared_ptr<CDBConnecter> connecter_;
  // Every test ends by checking box_->shown(), which counts the messages the modules raised.
  plat::ScopedRecordingMessageBox box_;
};

TEST_F(OpenDatabase, SystemInformationRewriteLeavesExactlyTheItem) {
  open(kindNamed("Report"));
  // A second SysInformation row, next to the P-1 row the kind database already holds, so the test
  // can show that modifyData leaves one row, not two or three.
  dbtest::run(path_, "INSERT INTO SysInformation (ProductID, Name, RowIndex) VALUES ('P-2', 'second', 2)");
  CSysInformationDBModule sys(connecter_, shippedLibrary());
  CStdData item;
  item.setFieldText(fid::ProductID, "P-5");
  item.setFieldText(fid::Name, "only");
  item.setFieldText(fid::RowIndex, " ");  // blank: the next free place
  sys.modifyData(item);
  EXPECT_FALSE(sys.lastWriteFailed());
  EXPECT_TRUE(sys.existData(item));
  // Only one row is read back, and its RowIndex is 1, so the blank index was filled in even though
  // rows 1 and 2 were there before.
  sys.runSelectMulti();
  ASSERT_FALSE(sys.eof());
  auto read = sys.createData();
  EXPECT_EQ(read->getFieldText(fid::Name), "only");
  EXPECT_EQ(read->getFieldText(fid::RowIndex), "1");
  sys.next();
  EXPECT_TRUE(sys.eof());
  sys.selectBySQL("SELECT nothing FROM nowhere");  // the text is not used
  // A row is still found after the bogus statement, which shows the module ran its own select and
  // ignored the text.
  EXPECT_FALSE(sys.eof());
  EXPECT_TRUE(box_->shown().empty());
}

// The patch row is keyed by its UpdateDate: existData, writeData and deleteData all find it
// through the same item.
TEST_F(OpenDatabase, PatchHistoryRowsByDate) {
  open(kindNamed("KisoTanka"));
  CPatchHistoryDBModule patches(connecter_, shippedLibrary());
  CStdData item;
  item.setFieldText(fid::UpdateDate, "2009/05/01");
  item.setFieldText(fid::Messages, "first");
  EXPECT_FALSE(patches.existData(item));
  patches.writeData(item, false);
  EXPECT_TRUE(patches.existData(item));
  item.setFieldText(fid::Messages, "changed");
  patches.writeData(item, false);  // no overwrite: nothing changes
  EXPECT_EQ(dbtest::scalar(path_, "SELECT Messages FROM PatchHistory"), "first");
  // Only an overwrite of true replaces the Messages of the row that already exists.
  patches.writeData(item, true);
  EXPECT_EQ(dbtest::scalar(path_, "SELECT Messages FROM PatchHistory"), "changed");
  patches.deleteData(item);
  EXPECT_FALSE(patches.existData(item));
  EXPECT_TRUE(box_->shown().empty());
}

// Data type 16 is read back by createItem below. The hash "h"+dataCode keeps each line distinct,
// and the group codes 01/02/03 match the selectors set before runSelectMulti.
CStdData sheetLine(const std::string& dataCode, const std::string& rowIndex) {
  CStdData item(16);
  item.setFieldText(fid::GroupCodeL, "01");
  item.setFieldText(fid::GroupCodeM, "02");
  item.setFieldText(fid::GroupCodeS, "03");
  item.setFieldText(fid::DataCode, dataCode);
  item.setFieldText(fid::Hash, "h" + dataCode);
  item.setFieldText(fid::Meisyou, "名称");
  item.setFieldText(fid::RowIndex, rowIndex);
  return item;
}

TEST_F(OpenDatabase, SheetLinesCarryTheirCellMacrosPackedAndReadWithRateOne) {
  open(kindNamed("Tankahyou"));
  CTankahyouDBSheetsModule sheets(connecter_, shippedLibrary());
  EXPECT_EQ(sheets.getName(), "Sheets");

  CStdData first = sheetLine("D1", " ");  // blank RowIndex: appended after the others
  // Field sources are packed into CellScript when the line is written, and they come back as
  // sources on read, while Meisyou (text only) reads back with an empty source.
  first.setFieldSource(fid::Tanka, "@tanka * 2");
  first.setFieldSource(fid::RefScript, "&This");
  // The line's own text is stored in the Script field, as the check two lines down shows.
  first.setText("own text");
  sheets.appendData(first);
  EXPECT_FALSE(first.getFieldText(fid::CellScript).empty());
  EXPECT_EQ(first.getFieldText(fid::Script), "own text");
  CStdData second = sheetLine("D2", "5");
  sheets.appendData(second);
  sheets.writeData(second, false);  // exists: no second row, no error
  EXPECT_EQ(dbtest::scalar(path_, "SELECT COUNT(*) FROM TankahyouSheets"), "2");
  // D1 was written into an empty table (two appends leave two rows), so its blank RowIndex became
  // 1.
  EXPECT_EQ(dbtest::scalar(path_, "SELECT RowIndex FROM TankahyouSheets WHERE DataCode = 'D1'"), "1");

  // Total is changed directly in the file; the reads below still give Rate "1.0" for every row.
  dbtest::run(path_, "UPDATE TankahyouSheets SET Total = '9'");
  sheets.setGroupCodeL("01");
  sheets.setGroupCodeM("02");
  sheets.setGroupCodeS("03");
  sheets.setDataCode("D1");
  sheets.runSelectMulti();
  ASSERT_FALSE(sheets.eof());
  auto read = sheets.createItem();
  EXPECT_EQ(read->getDataType(), 16);
  EXPECT_EQ(read->getFieldSource(fid::Tanka), "@tanka * 2");
  EXPECT_EQ(read->getFieldSource(fid::RefScript), "&This");
  EXPECT_EQ(read->getFieldSource(fid::Meisyou), "");
  EXPECT_EQ(read->getFieldText(fid::Meisyou), "名称");
  EXPECT_EQ(read->getText(), "own text");
  EXPECT_EQ(read->getFieldText(fid::Rate), "1.0");

  CStdData plain = sheetLine("D2", "5");
  // Rewriting D2 from a line without sources leaves its CellScript empty when it is read back.
  sheets.modifyData(plain);
  sheets.selectAll();
  int rows = 0;
  for (; !sheets.eof(); sheets.next()) {
    auto row = sheets.createData();
    EXPECT_EQ(row->getFieldText(fid::Rate), "1.0");
    if (row->getFieldText(fid::DataCode) == "D2") {
      EXPECT_EQ(row->getFieldText(fid::CellScript), "");
    }
    ++rows;
  }
  EXPECT_EQ(rows, 2);

  CStdData gone = sheetLine("D1  ", "");  // keys bound trimmed
  sheets.deleteData(gone);
  EXPECT_EQ(dbtest::scalar(path_, "SELECT COUNT(*) FROM TankahyouSheets"), "1");
  EXPECT_TRUE(box_->shown().empty());
}

TEST_F(OpenDatabase, AFailedSheetWriteIsShownRolledBackAndNoted) {
  open(kindNamed("Tankahyou"));
  CTankahyouDBSheetsModule sheets(connecter_, shippedLibrary());
  CStdData line = sheetLine("D1", "1");
  line.setFieldSource(fid::Tanka, "a{#}b");  // cannot be packed
  sheets.appendData(line);
  // One failed write sets the flag and shows exactly one message. The next successful append
  // clears the flag, and only D2 remains in the table, so the failed line left no row.
  EXPECT_TRUE(sheets.lastWriteFailed());
  EXPECT_EQ(box_->shown().size(), 1u);
  CStdData good = sheetLine("D2", "1");
  sheets.appendData(good);
  EXPECT_FALSE(sheets.lastWriteFailed());
  EXPECT_EQ(dbtest::scalar(path_, "SELECT COUNT(*) FROM TankahyouSheets"), "1");
}

// ---- field database --------------------------------------------------------------

TEST(FieldDBPaths, ShelfCodesAndNamesBuildPathsBelowTheRoot) {
  // Built without a connecter: makePath and makeFolder only compute strings.
  CSekisanDBFieldModule module(shippedLibrary());
  // A null code leaves that field unset on the item.
  auto path = [&](const char* l, const char* s, const char* name) {
    CStdData item;
    if (l) item.setFieldText(fid::TanaLCode, l);
    if (s) item.setFieldText(fid::TanaSCode, s);
    item.setFieldText(fid::Name, name);
    return module.makePath(item);
  };
  EXPECT_EQ(path("0000", "0001", "A"), "") << "no root configured";
  module.setRootFolder("/root/fields");
  // A code of "0000", like a blank one, adds no folder. For example, L "0000", S "0001", name "A"
  // gives root + "/0001/A.NJB".
  EXPECT_EQ(path("0000", "0001", "A"), "/root/fields/0001/A.NJB");
  EXPECT_EQ(path("  ", "12", "A"), "/root/fields/12/A.NJB");
  // With neither code set, the folder from the previous call ("12") is reused.
  EXPECT_EQ(path(nullptr, nullptr, "B"), "/root/fields/12/B.NJB") << "the folder of the last call";
  CStdData byTanaCode;
  // TanaCode is split into 4-character halves: "00010002" gives "0001" and "0002", and both become
  // folders.
  byTanaCode.setFieldText(fid::TanaCode, "00010002");
  byTanaCode.setFieldText(fid::Name, "C");
  EXPECT_EQ(module.makePath(byTanaCode), "/root/fields/0001/0002/C.NJB");
  EXPECT_EQ(path("0001", "0000", "ソース"), "/root/fields/0001/ソース.NJB") << "a trail byte 0x5C is no delimiter";
  // Parent references and path separators in either a name or a code produce an empty path, as
  // does an empty name.
  for (const char* bad : {"../x", "a/b", "a\\b", ".."}) {
    EXPECT_EQ(path("0001", "0002", bad), "") << bad;
    EXPECT_EQ(path(bad, "0002", "A"), "") << bad;
  }
  EXPECT_EQ(path("0001", "0002", ""), "");
  // Two "0000" codes give the root itself, with a trailing separator.
  EXPECT_EQ(module.makeFolder("0000", "0000"), "/root/fields/");
}

TEST_F(OpenDatabase, FieldRecordIsWrittenInItsOwnFileAndReadWithItsPath) {
  const std::string root = dir_.file("fields");
  const std::string file = makeKindDatabase(root + "/0001", fieldDBKind(), "F", "", "1");
  // Removes the row makeKindDatabase inserted, so the record starts out absent.
  dbtest::run(file, "DELETE FROM FieldDB");
  connecter_ = CDBConnecter::create();
  CSekisanDBFieldModule module(connecter_, shippedLibrary());
  module.setRootFolder(root);

  CStdData item;
  item.setFieldText(fid::TanaLCode, "0001");
  item.setFieldText(fid::TanaSCode, "0000");
  item.setFieldText(fid::Name, "F");
  item.setFieldText(fid::Caption, "河川");
  item.setFieldText(fid::LastEditDate, "1999/01/01");
  EXPECT_FALSE(module.existData(item));
  // The connecter was never logged in; existData pointed it at the record's own file, derived from
  // the root and the codes.
  EXPECT_EQ(connecter_->getFileName(), file);
  module.writeData(item, true);
  item.setFieldText(fid::Caption, "道路");
  module.writeData(item, true);  // exists: rewritten
  EXPECT_FALSE(module.lastWriteFailed());
  EXPECT_EQ(dbtest::scalar(file, "SELECT COUNT(*) FROM FieldDB"), "1");

  module.runSelectMulti();
  ASSERT_FALSE(module.eof());
  auto read = module.createData();
  // On read, ProductID carries the file path, TanaLCode comes back empty, and LastEditDate is
  // today's date rather than the 1999 date that was written.
  EXPECT_EQ(read->getFieldText(fid::ProductID), file);
  EXPECT_EQ(read->getFieldText(fid::Caption), "道路");
  EXPECT_EQ(read->getFieldText(fid::TanaLCode), "");
  EXPECT_EQ(read->getFieldText(fid::LastEditDate), plat::DateTime::today().toDateText());

  CStdData elsewhere;
  elsewhere.setFieldText(fid::TanaLCode, "0009");
  elsewhere.setFieldText(fid::TanaSCode, "0000");
  elsewhere.setFieldText(fid::Name, "none");
  // No file exists under "0009", so nothing is written and no folder is made.
  module.appendData(elsewhere);  // no such file: nothing
  EXPECT_FALSE(module.existData(elsewhere));
  EXPECT_FALSE(plat::path::directoryExists(root + "/0009"));

  CStdData outside = item;
  outside.setFieldText(fid::Name, "../../escape");
  // An escaping name on a read returns false quietly. The same name on appendData counts as a
  // failed write and shows one message.
  EXPECT_FALSE(module.existData(outside));  // a read: no box, no failed write
  EXPECT_FALSE(module.lastWriteFailed());
  EXPECT_TRUE(box_->shown().empty());
  module.appendData(outside);
  EXPECT_TRUE(module.lastWriteFailed());
  EXPECT_EQ(box_->shown().size(), 1u);
}

}  // namespace
