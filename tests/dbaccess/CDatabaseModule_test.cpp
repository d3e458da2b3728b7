// The table-module base on a test table module over the KisoTanka Datas
// table of real databases.
#include "Src/DBModuleV2/CDatabaseModule.h"

#include <gtest/gtest.h>

#include <set>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "foundation/CException.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "dataitems/CStdData.h"
#include "Src/DBModuleV2/DBKinds.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"
#include "tests/support/db_env.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

using namespace VantrelDBModuleV2;

namespace {

// A statement library in the text form that CSQLLibrary loads from Datas.SQL: a Version and a
// DBVersion header, then named statements between BEGINSQL and ENDSQL with :Field parameters and
// CRLF line ends. The Append statement numbers the row itself (an empty table gives RowIndex 1),
// while the Insert statement binds the item's own RowIndex.
const char* const kStatements =
    "Version 0.99\r\n"
    "DBVersion 2.00\r\n"
    "BEGINSQL AppendKisoTankaDBDatas\r\n"
    "INSERT INTO KisoTankaDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku,\r\n"
    "  RowIndex, Script, Notes)\r\n"
    "VALUES (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :Kikaku,\r\n"
    "  (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KisoTankaDatas), :Script, :Notes)\r\n"
    "ENDSQL\r\n"
    "BEGINSQL InsertKisoTankaDBDatas\r\n"
    "INSERT INTO KisoTankaDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku,\r\n"
    "  RowIndex, Script, Notes)\r\n"
    "VALUES (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :Kikaku, :RowIndex,\r\n"
    "  :Script, :Notes)\r\n"
    "ENDSQL\r\n"
    "BEGINSQL ModifyKisoTankaDBDatas\r\n"
    "UPDATE KisoTankaDatas SET Meisyou = :Meisyou, Kikaku = :Kikaku, Script = :Script\r\n"
    " WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM\r\n"
    "   AND GroupCodeS = :GroupCodeS AND DataCode = :DataCode\r\n"
    "ENDSQL\r\n"
    "BEGINSQL DeleteKisoTankaDBDatas\r\n"
    "DELETE FROM KisoTankaDatas WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM\r\n"
    "   AND GroupCodeS = :GroupCodeS AND DataCode = :DataCode\r\n"
    "ENDSQL\r\n"
    "BEGINSQL SelectKisoTankaDBDatasSingle\r\n"
    "SELECT * FROM KisoTankaDatas WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM\r\n"
    "   AND GroupCodeS = :GroupCodeS AND DataCode = :DataCode\r\n"
    "ENDSQL\r\n"
    "BEGINSQL SelectKisoTankaDBDatasMulti\r\n"
    "SELECT * FROM KisoTankaDatas WHERE GroupCodeL = :GroupCodeL ORDER BY RowIndex\r\n"
    "ENDSQL\r\n"
    "BEGINSQL SelectKisoTankaDBDatasAll\r\n"
    "SELECT * FROM KisoTankaDatas ORDER BY RowIndex\r\n"
    "ENDSQL\r\n";

// A table module of the family's full type, for the test.
class TestDatasModule : public CDatabaseModule {
 public:
  // The connecter form is the one the fixture uses; the library-only form is what clone builds,
  // with no connecter and no file list.
  TestDatasModule(std::shared_ptr<CDBConnecter> c, std::shared_ptr<CSQLLibrary> lib)
      : CDatabaseModule(std::move(c), std::move(lib)) {
    setName("Datas");
  }
  explicit TestDatasModule(std::shared_ptr<CSQLLibrary> lib) : CDatabaseModule(std::move(lib)) {
    setName("Datas");
  }

  // Each hook counts one base-class callback, so tests can see when next, transaction start,
  // commit, commit-retaining and rollback ran.
  void afterNext() override { ++hooks["next"]; }
  void afterStartTransaction() override { ++hooks["start"]; }
  void afterCommit() override { ++hooks["commit"]; }
  void afterCommitRetaining() override { ++hooks["retain"]; }
  void afterRollback() override { ++hooks["rollback"]; }

  void getData(CDataItem& item) override { setFields(item); }
  // A RowIndex that is blank after trimming picks `appendName`, which numbers the row itself; any
  // other RowIndex is bound by the insert statement. `appendName` can be switched to a statement
  // the library lacks.
  void appendData(CDataItem& item) override {
    const bool blank = plat::cp932::trim(item.getFieldText(fid::RowIndex)).empty();
    runWrite(blank ? appendName : "InsertKisoTankaDBDatas", [&] { setParams(item); });
  }
  void modifyData(CDataItem& item) override {
    runWrite("ModifyKisoTankaDBDatas", [&] { setParams(item); });
  }
  // Delete binds only the four key fields, through setParamFromItem, which trims them.
  void deleteData(CDataItem& item) override {
    runWrite("DeleteKisoTankaDBDatas", [&] {
      for (int id : {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode}) setParamFromItem(id, item);
    });
  }
  // An existing row is modified only when overwrite is true and is otherwise left untouched; an
  // absent row is always appended.
  void writeData(CDataItem& item, bool overwrite) override {
    if (existData(item)) {
      if (overwrite) modifyData(item);
    } else {
      appendData(item);
    }
  }
  // The keys are bound untrimmed through setParam, and the row is taken to exist when the select
  // returns at least one row.
  bool existData(CDataItem& item) override {
    runRead("SelectKisoTankaDBDatasSingle", [&] {
      for (int id : {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode})
        setParam(id, item.getFieldText(id));
    });
    return !eof();
  }
  // Each select first opens the module's own DB code and then binds the group codes held by the
  // module, not those of an item.
  void selectMulti() override {
    openDB(getDBCode());
    runRead("SelectKisoTankaDBDatasMulti", [&] { setParam(fid::GroupCodeL, getGroupCodeL()); });
  }
  void selectAll() override {
    openDB(getDBCode());
    runRead("SelectKisoTankaDBDatasAll", nullptr);
  }
  bool selectSingle() override {
    openDB(getDBCode());
    runRead("SelectKisoTankaDBDatasSingle", [&] {
      setParam(fid::GroupCodeL, getGroupCodeL());
      setParam(fid::GroupCodeM, getGroupCodeM());
      setParam(fid::GroupCodeS, getGroupCodeS());
      setParam(fid::DataCode, getDataCode());
    });
    return !eof();
  }
  // selectBySQL runs the given text on whatever database is open and never calls openDB.
  void selectBySQL(std::string sql) override {
    runReadSQL(sql, [&] { setParam(fid::GroupCodeL, getGroupCodeL()); });
  }
  void setParams(CDataItem& item) override { setAllParams(item); }
  void setFields(CDataItem& item) override { setAllFields(item); }
  // The new item has data type 1 and is filled from the current row.
  std::unique_ptr<CDataItem> createData() override {
    auto item = std::make_unique<CStdData>(1);
    setFields(*item);
    return item;
  }
  // The clone shares only the library; the connecter and file list must be set again before use.
  std::unique_ptr<CDatabaseModule> clone() const override {
    return std::make_unique<TestDatasModule>(getLibrary());
  }

  std::string appendName = "AppendKisoTankaDBDatas";
  std::map<std::string, int> hooks;
};

// Resolves DB codes to file paths through a CDBFileAndCodeMap that each test fills.
class FakeFileList : public CAbstractDBFileList {
 public:
  std::string getFileOfCode(const std::string& code) const override { return map.getFileOfCode(code); }
  CDBFileAndCodeMap map;
};

// GroupCodeM and GroupCodeS are fixed at "00". An empty RowIndex sends appendData to the
// self-numbering statement.
std::unique_ptr<CStdData> record(const char* l, const char* dataCode, const char* meisyou,
                                 const char* rowIndex = "") {
  auto item = std::make_unique<CStdData>(1);
  item->setFieldText(fid::GroupCodeL, l);
  item->setFieldText(fid::GroupCodeM, "00");
  item->setFieldText(fid::GroupCodeS, "00");
  item->setFieldText(fid::DataCode, dataCode);
  item->setFieldText(fid::Meisyou, meisyou);
  item->setFieldText(fid::RowIndex, rowIndex);
  return item;
}

class ModuleBase : public ::testing::Test {
 protected:
  // Two databases, A and B, carry ProductIDs PA and PB, a third code is listed without its file,
  // and both modules share one connecter.
  void SetUp() override {
    // The library is reset before loading, so the Datas.SQL written here replaces any cached
    // library.
    CSQLLibrary::resetInstanceForTest();
    dbtest::writeLibrary(dir_.file("SQLLib"), {{"Datas.SQL", kStatements}});
    library_ = CSQLLibrary::getInstance(dir_.file("SQLLib"));
    a_ = database("A.NSD", "PA");
    b_ = database("B.NSD", "PB");
    files_.map.add(a_, "PA");
    files_.map.add(b_, "PB");
    // gone.NSD is listed but never created, for the missing-file case.
    files_.map.add(dir_.file("gone.NSD"), "PGONE");
    // Both modules get this same connecter, so a switch made by one moves the other too.
    connecter_ = CDBConnecter::create();
    m1_ = module();
    m2_ = module();
  }
  void TearDown() override { CSQLLibrary::resetInstanceForTest(); }

  std::string database(const std::string& file, const char* productID) {
    const std::string path = dir_.file(file);
    dbtest::createDatabase(path, "KisoTanka");
    dbtest::SysRow row;
    row.productID = productID;
    dbtest::insertSysInformation(path, row);
    return path;
  }

  // Each module shares the fixture's connecter, library and file list.
  std::unique_ptr<TestDatasModule> module() {
    auto m = std::make_unique<TestDatasModule>(connecter_, library_);
    m->setFileList(&files_);
    return m;
  }

  // Row D1 of group 01 named `meisyou`, into the database of the code.
  void appendRow(CDatabaseModule& m, const char* meisyou, const char* productID) {
    // The item's ProductID picks the database: appendItem moves the shared connection to that
    // code's file before writing.
    auto item = record("01", "D1", meisyou);
    item->setFieldText(fid::ProductID, productID);
    m.appendItem(*item);
  }

  // Meisyou of every row of the module's current select.
  std::vector<std::string> names(CDatabaseModule& m) {
    std::vector<std::string> result;
    // Walks from the current row to eof, building each item from the row under the cursor.
    for (; !m.eof(); m.next()) result.push_back(m.createItem()->getFieldText(fid::Meisyou));
    return result;
  }

  vt_test::TempDir dir_;
  plat::ScopedRecordingMessageBox box_;
  std::shared_ptr<CSQLLibrary> library_;
  std::string a_, b_;
  FakeFileList files_;
  std::shared_ptr<CDBConnecter> connecter_;
  std::unique_ptr<TestDatasModule> m1_, m2_;
};

TEST_F(ModuleBase, RecordIsBoundByFieldIdAndReadBack) {
  // GroupCodeL is read back as "01", and Kikaku loses its trailing blanks, because bound
  // parameters are right-trimmed.
  auto item = record("01   ", "D1", "生コンクリート");
  item->setFieldText(fid::ProductID, "PA");
  item->setFieldText(fid::Kikaku, "18-8-25  ");
  // A 30000-character script has to survive the round trip unchanged.
  std::string script(30000, 'S');
  item->setFieldText(fid::Script, script);
  m1_->appendItem(*item);
  auto second = record("01", "D2", "型枠", "5");
  second->setFieldText(fid::ProductID, "PA");
  m1_->appendItem(*second);
  // Write failures are shown in a message box rather than thrown, so an empty box list is what
  // proves both appends went through.
  EXPECT_TRUE(box_->shown().empty());

  EXPECT_EQ(m1_->getDBCode(), "PA");
  m1_->setGroupCodeL("01");
  m1_->runSelectMulti();
  ASSERT_FALSE(m1_->eof());
  auto read = m1_->createItem();
  EXPECT_EQ(read->getFieldText(fid::GroupCodeL), "01");  // right-trimmed when bound
  EXPECT_EQ(read->getFieldText(fid::DataCode), "D1");
  EXPECT_EQ(read->getFieldText(fid::Meisyou), "生コンクリート");
  EXPECT_EQ(read->getFieldText(fid::Kikaku), "18-8-25");
  EXPECT_EQ(read->getFieldText(fid::RowIndex), "1");  // appended at the next free place
  EXPECT_EQ(read->getFieldText(fid::Script), script);
  EXPECT_EQ(read->getText(), script);                  // own text from Script
  EXPECT_EQ(read->getFieldText(fid::ProductID), "PA");  // the module's DB code
  EXPECT_EQ(read->getFieldText(fid::Notes), "");
  m1_->next();
  ASSERT_FALSE(m1_->eof());
  CStdData current(1);
  m1_->getCurrentData(current);
  EXPECT_EQ(current.getFieldText(fid::DataCode), "D2");
  EXPECT_EQ(current.getFieldText(fid::RowIndex), "5");  // inserted with its own place
  // The single next call fires afterNext exactly once.
  EXPECT_EQ(m1_->hooks["next"], 1);
}

// A module keeps its own DB code even after another module has moved the shared connection
// elsewhere.
TEST_F(ModuleBase, ModuleStaysWhereAnotherModuleMovedTheConnection) {
  // m1 then m2 appending leaves the shared connection on B.
  appendRow(*m1_, "in A", "PA");
  appendRow(*m2_, "in B", "PB");
  EXPECT_EQ(connecter_->getFileName(), b_);

  // m1's code is still PA and the connection is up: no switch back.
  const auto before = m1_->hooks["start"];
  // Opening the module's own code while connected does nothing, even though the connection now
  // sits on B.
  m1_->openDB("PA");
  EXPECT_EQ(m1_->hooks["start"], before);  // no new login
  // The select therefore reads B's rows while m1's code still says PA.
  m1_->selectAll();
  EXPECT_EQ(connecter_->getFileName(), b_);
  EXPECT_EQ(names(*m1_), std::vector<std::string>{"in B"});
  EXPECT_EQ(m1_->getDBCode(), "PA");

  // Another code switches.
  m2_->openDB("PA");
  // m2's code was PB, so PA counts as another code and switches the connection to A, reloading its
  // system information.
  EXPECT_EQ(connecter_->getFileName(), a_);
  EXPECT_EQ(connecter_->getSysInformation().getFieldText(fid::ProductID), "PA");
  m2_->selectAll();
  EXPECT_EQ(names(*m2_), std::vector<std::string>{"in A"});
}

// The import moves the connection to a fresh copy itself and then writes
// through modules that opened a listed database before.
TEST_F(ModuleBase, ModulesFollowAConnectionMovedDirectlyToAnotherFile) {
  // The order matters: m1 appends last, so the connection ends on A.
  appendRow(*m2_, "in B", "PB");
  appendRow(*m1_, "in A", "PA");  // m1 opened the first listed database
  ASSERT_EQ(connecter_->getFileName(), a_);

  const std::string copy = database("copy.NSD", "PCOPY");
  dbtest::run(copy, "INSERT INTO KisoTankaDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, RowIndex) "
                    "VALUES ('01', '00', '00', 'D1', 'in copy', 1)");
  // The connecter is moved directly, bypassing every module.
  connecter_->logout();
  connecter_->setFileName(copy);
  connecter_->login();

  // m1's code is unchanged and the connection is up, so m1 stays on the copy instead of switching
  // back to A.
  m1_->selectAll();
  EXPECT_EQ(connecter_->getFileName(), copy);
  EXPECT_EQ(names(*m1_), std::vector<std::string>{"in copy"});
  auto changed = record("01", "D1", "changed");
  changed->setFieldText(fid::ProductID, "PA");
  // The modify lands in the copy as well, and no message box means it went through.
  m1_->modifyItem(*changed);
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_EQ(connecter_->getFileName(), copy);
  connecter_->logout();

  // Only the copy changed; A and B keep the rows that were appended into them.
  EXPECT_EQ(dbtest::scalar(copy, "SELECT Meisyou FROM KisoTankaDatas"), "changed");
  EXPECT_EQ(dbtest::scalar(a_, "SELECT Meisyou FROM KisoTankaDatas"), "in A");
  EXPECT_EQ(dbtest::scalar(b_, "SELECT Meisyou FROM KisoTankaDatas"), "in B");
}

// An unknown code, or a listed code whose file is missing, leaves the module's code and the
// connection exactly as they were.
TEST_F(ModuleBase, UnknownCodeOrMissingFileChangesNothing) {
  m1_->openDB("PA");
  for (const char* code : {"PZ", "PGONE"}) {
    m1_->openDB(code);
    EXPECT_EQ(m1_->getDBCode(), "PA") << code;
    EXPECT_EQ(connecter_->getFileName(), a_) << code;
    EXPECT_TRUE(connecter_->isConnected()) << code;
  }
  // Without a file list no code resolves to a path, so getDBPathOfCode answers an empty string.
  m2_->setFileList(nullptr);
  EXPECT_EQ(m2_->getDBPathOfCode("PA"), "");
  // The unresolved open leaves m2's code empty and the connection on A.
  m2_->openDB("PB");
  EXPECT_EQ(m2_->getDBCode(), "");
  EXPECT_EQ(connecter_->getFileName(), a_);
}

// A module that never opened a database has an empty code, and here an empty code is also listed,
// for blank.NSD.
TEST_F(ModuleBase, ModuleThatNeverOpenedADatabaseWorksOnWhateverIsOpen) {
  // The listed file has an empty ProductID, so its code is the empty string.
  files_.map.add(database("blank.NSD", ""), "");  // a listed database without ProductID
  m1_->changeDBFile(b_);
  // Opening "" equals m2's own empty code, so nothing switches and the connection stays on B.
  m2_->openDB("");
  EXPECT_EQ(connecter_->getFileName(), b_);
  m2_->selectAll();
  EXPECT_EQ(connecter_->getFileName(), b_);
  EXPECT_EQ(m2_->getDBCode(), "");
  EXPECT_TRUE(m2_->eof());  // B has no rows
}

// A failed write is shown in a message box and rolled back, and it never throws to the caller.
TEST_F(ModuleBase, FailedWriteIsShownRolledBackAndDoesNotReachTheCaller) {
  auto first = record("01", "D1", "first", "1");
  first->setFieldText(fid::ProductID, "PA");
  m1_->appendItem(*first);

  // Work pending in the shared transaction goes with the rollback.
  CSQLAccess other;
  other.bindConnecter(connecter_.get());
  other.setSQL("UPDATE KisoTankaDatas SET Meisyou = 'pending'");
  other.prepare();
  other.execSQL();

  // Key D1 already exists, so the insert fails; the error shows once, under the database-exception
  // caption, and the transaction is rolled back.
  auto duplicate = record("01", "D1", "duplicate", "2");
  duplicate->setFieldText(fid::ProductID, "PA");
  EXPECT_NO_THROW(m1_->appendItem(*duplicate));
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "例外：データベースの例外");
  // After the rollback no transaction is left open, and the rollback hook has run once.
  EXPECT_FALSE(m1_->getSQLAccess().inTransaction());
  EXPECT_EQ(m1_->hooks["rollback"], 1);

  // A statement name missing from the library fails the same way, under its own caption.
  m1_->appendName = "AppendMissingStatement";
  auto unnamed = record("01", "D2", "second");
  unnamed->setFieldText(fid::ProductID, "PA");
  EXPECT_NO_THROW(m1_->appendItem(*unnamed));
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[1].caption, "例外：指定されたSQLシーケンスデータがありません");

  // With the name restored the append goes through, so no new box appears.
  m1_->appendName = "AppendKisoTankaDBDatas";
  m1_->appendItem(*unnamed);
  EXPECT_EQ(box_->shown().size(), 2u);
  m1_->selectAll();
  // The pending update went with the rollback, while the first row, written by its own earlier
  // append, stays.
  EXPECT_EQ(names(*m1_), (std::vector<std::string>{"first", "second"}));
}

// writeItem appends an absent row and changes an existing one only when overwrite is true.
TEST_F(ModuleBase, WriteItemModifiesOnlyWhenAllowed) {
  auto item = record("01", "D1", "old", "1");
  item->setFieldText(fid::ProductID, "PA");
  m1_->writeItem(*item, false);  // absent: appended
  item->setFieldText(fid::Meisyou, "new");
  m1_->writeItem(*item, false);  // present: nothing
  m1_->selectAll();
  EXPECT_EQ(names(*m1_), std::vector<std::string>{"old"});
  m1_->writeItem(*item, true);
  m1_->selectAll();
  EXPECT_EQ(names(*m1_), std::vector<std::string>{"new"});

  item->setFieldText(fid::DataCode, "D1   ");  // delete binds its keys trimmed
  m1_->deleteItem(*item);
  m1_->selectAll();
  EXPECT_TRUE(m1_->eof());
}

// Shows which binding calls trim values and which keep them as given.
TEST_F(ModuleBase, BindingOperationsTrimOrKeepAsTold) {
  m1_->openDB("PA");
  // The select is prepared again for each case; it echoes :DataCode in brackets, so any trailing
  // blanks stay visible.
  auto bound = [&](auto bind) {
    m1_->close();
    m1_->setSQL("SELECT '[' || CAST(:DataCode AS VARCHAR(20)) || ']' AS V FROM RDB$DATABASE");
    m1_->prepare();
    bind();
    m1_->execSQL();
    return m1_->getSQLAccess().getFieldByName("V");
  };
  CStdData item;
  item.setFieldText(fid::DataCode, "D1  ");
  // setParam keeps the value as given; the other three calls bind it trimmed.
  EXPECT_EQ(bound([&] { m1_->setParam(fid::DataCode, "D1  "); }), "[D1  ]");
  EXPECT_EQ(bound([&] { m1_->setParamTrimmed(fid::DataCode, "D1  "); }), "[D1]");
  EXPECT_EQ(bound([&] { m1_->setParamFromItem(fid::DataCode, item); }), "[D1]");
  EXPECT_EQ(bound([&] { m1_->setAllParams(item); }), "[D1]");

  // getField: a field without name, or a column the row lacks, reads empty.
  CStdData target;
  // Both fields are set beforehand, so the empty results show that getField overwrote them.
  target.setFieldText(12, "stale");
  target.setFieldText(fid::Meisyou, "stale");
  m1_->getField(12, target);
  m1_->getField(fid::Meisyou, target);
  EXPECT_EQ(target.getFieldText(12), "");
  EXPECT_EQ(target.getFieldText(fid::Meisyou), "");
}

// Changing to the file already open logs in again without a logout, so observers are not told.
TEST_F(ModuleBase, ChangeDBFileToTheOpenFileLogsInAgainWithoutLoggingOut) {
  m1_->changeDBFile(a_);
  dbtest::SysRow row;
  int statementsTold = 0;
  TObserver watch;
  watch.OnUpdate = [&](TObserver*) { ++statementsTold; };
  watch.SetModel(connecter_->getModel().get());
  {
    CSQLAccess q;
    q.bindConnecter(connecter_.get());
    q.setSQL("UPDATE SysInformation SET Name = 'renamed'");
    q.prepare();
    q.execSQL();
  }
  // The second login rereads the row (the renamed Name shows) and leaves the transaction open.
  m1_->changeDBFile(a_);
  EXPECT_EQ(statementsTold, 0);  // no logout
  EXPECT_EQ(connecter_->getSysInformation().getFieldText(fid::Name), "renamed");
  EXPECT_TRUE(m1_->getSQLAccess().inTransaction());

  // Another file in a folder that does not exist yet: the folder is made,
  // the login then fails for the missing file.
  const std::string elsewhere = dir_.file("new/deeper/x.NSD");
  // Another file logs out first, telling the observer once, creates the missing folders, and then
  // fails at the login because the file does not exist.
  EXPECT_THROW(m1_->changeDBFile(elsewhere), CException);
  EXPECT_EQ(statementsTold, 1);
  EXPECT_TRUE(plat::path::directoryExists(dir_.file("new/deeper")));
  // The module reports the new path even though the login failed.
  EXPECT_EQ(m1_->getDBFileName(), elsewhere);
}

// Logout commits pending work, which runs the commit hook once, and leaves the shared connecter
// closed.
TEST_F(ModuleBase, LogoutCommitsAndLeavesTheConnectionClosed) {
  m1_->openDB("PA");
  m1_->setSQL("INSERT INTO KisoTankaDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode) VALUES ('1','2','3','4')");
  m1_->prepare();
  m1_->execSQL();
  const int commits = m1_->hooks["commit"];
  m1_->logout();
  // The inserted row is found afterwards through a separate connection, so the commit really
  // reached the file.
  EXPECT_EQ(m1_->hooks["commit"], commits + 1);
  EXPECT_FALSE(connecter_->isConnected());
  EXPECT_EQ(dbtest::scalar(a_, "SELECT DataCode FROM KisoTankaDatas"), "4");
}

// changeDBFile moves the connection without setting a code, so created items carry an empty
// ProductID.
TEST_F(ModuleBase, CreateItemBeforeAnyOpenHasAnEmptyProductID) {
  m1_->changeDBFile(a_);
  dbtest::run(a_, "INSERT INTO KisoTankaDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Script) "
                  "VALUES ('1','2','3','4','x = 1')");
  // The extra column names no field, which shows where unknown columns go.
  m1_->selectBySQL("SELECT K.*, CAST('odd' AS VARCHAR(5)) AS NotAField FROM KisoTankaDatas K");
  ASSERT_FALSE(m1_->eof());
  auto item = m1_->createItem();
  EXPECT_EQ(item->getFieldText(fid::ProductID), "");
  EXPECT_EQ(item->getText(), "x = 1");
  EXPECT_EQ(item->getFieldText(0), "odd");  // a column that names no field
}

// The clone keeps the library and name but starts with no connecter and no file list.
TEST_F(ModuleBase, CloneIsAPrototypeOnTheSameLibrary) {
  auto copy = m1_->clone();
  EXPECT_EQ(copy->getLibrary(), library_);
  EXPECT_EQ(copy->getConnecter(), nullptr);
  EXPECT_EQ(copy->getFileList(), nullptr);
  EXPECT_EQ(copy->getName(), "Datas");
}

// randomIndex(n) gives 0 for any n of zero or less, and otherwise a value in [0, n).
TEST(RandomIndex, StaysInItsRange) {
  EXPECT_EQ(randomIndex(0), 0);
  EXPECT_EQ(randomIndex(-3), 0);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const int r = randomIndex(4);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 4);
    seen.insert(r);
  }
  // Two hundred draws for n = 4 are expected to hit all four values.
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
