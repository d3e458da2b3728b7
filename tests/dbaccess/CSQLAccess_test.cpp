// Statement access: parameter rules, columns, transactions and error
// translation on a real database.
#include "Src/DBModuleV2/CSQLAccess.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "foundation/CException.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "dataitems/FieldIDs.h"
#include "tests/support/db_env.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"

using VantrelDBModuleV2::CDBConnecter;
using VantrelDBModuleV2::CSQLAccess;
using VantrelDBModuleV2::fitTextParam;

namespace {

// Each test gets a fresh database file in its own temporary folder, logged in through a new
// connecter that q_ is bound to. Members are destroyed in reverse order, so q_ goes before the
// connecter it points at, and dir_ goes last with the files.
class SQLAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("kiso.NSD");
    // A table of the types the rule tells apart, beside the reference schema.
    dbtest::createDatabase(path_, "KisoTanka",
                           {"CREATE TABLE Kinds (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(5), "
                            "C CHAR(4), I INTEGER, D DATE, N NUMERIC(15,2), F DOUBLE PRECISION, "
                            "B BLOB SUB_TYPE TEXT)"});
    // The system information rows are read at login, so they have to be in the file before login()
    // runs.
    dbtest::insertSysInformation(path_, {});
    connecter_ = CDBConnecter::create();
    connecter_->setFileName(path_);
    connecter_->login();
    q_.bindConnecter(connecter_.get());
  }

  // Inserts row K with one parameter bound by the rule.
  void bindInsert(const char* column, const std::string& text, int k = 1) {
    // Closing first lets q_ follow a SELECT or an earlier insert. commitRetaining then commits the
    // row, so read() can see it: read() queries the file through dbtest, not through q_.
    q_.close();
    q_.setSQL(std::string("INSERT INTO Kinds (K, ") + column + ") VALUES (:K, :" + column + ")");
    q_.prepare();
    q_.setParamByName("K", std::to_string(k));
    q_.setParamByName(column, text);
    q_.execSQL();
    q_.commitRetaining();
  }

  std::string read(const char* column, int k = 1) {
    return dbtest::scalar(path_, std::string("SELECT ") + column + " FROM Kinds WHERE K = " + std::to_string(k));
  }

  vt_test::TempDir dir_;
  std::string path_;
  std::shared_ptr<CDBConnecter> connecter_;
  CSQLAccess q_;
};

// fitTextParam takes a size in bytes. A text longer than that is cut at the last whole character
// that fits, and only then are trailing blanks trimmed, so a text that fits keeps its blanks. The
// cases count each kanji as two bytes: for size 5, three kanji need 6 bytes and two need 4, so two
// remain.
TEST(FitTextParam, CutsAtCharacterBoundaryThenTrims) {
  struct Case {
    std::string text;
    std::size_t size;
    std::string bound;
  } cases[] = {
      {"abcdefgh  xy", 10, "abcdefgh"},        // cut, then the blanks go
      {"abcdefgh  ", 10, "abcdefgh  "},        // fits: bound as is
      {"abcdefghi漢字", 10, "abcdefghi"},      // the cut would split 漢
      {"漢字漢字漢字", 5, "漢字"},
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fitTextParam(c.text, c.size), c.bound) << c.text;
}

// The same rule is checked through real columns. At two bytes a character, "表示表示表示" needs 12 bytes
// against CHAR(4)'s 8, so four characters are kept.
TEST_F(SQLAccess, TextParametersAreCutToTheirDeclaredSize) {
  // VARCHAR(5) and CHAR(4) in SJIS_0208 take 10 and 8 bytes.
  bindInsert("V", "abcdefgh  xy", 1);
  EXPECT_EQ(read("V", 1), "abcdefgh");
  bindInsert("V", "abcdefgh  ", 2);
  EXPECT_EQ(read("V", 2), "abcdefgh  ");
  bindInsert("V", "abcdefghi表示", 3);  // a byte cut would leave a lone lead byte
  EXPECT_EQ(read("V", 3), "abcdefghi");
  bindInsert("C", "表示表示表示", 4);
  EXPECT_EQ(read("C", 4), "表示表示");
  bindInsert("V", "", 5);
  EXPECT_EQ(read("V", 5), "");
}

// For number and date columns an empty text binds NULL instead of failing conversion. A non-empty
// text is converted by the column type, and a date given as yyyy/mm/dd reads back in the same
// form.
TEST_F(SQLAccess, EmptyTextIsNullForNumbersAndDatesAndOtherTextsConvert) {
  struct Case {
    const char* column;
    const char* text;
    const char* stored;
  } cases[] = {
      {"I", "", "<null>"},          {"D", "", "<null>"},           {"N", "", "<null>"},
      {"F", "", "<null>"},          {"I", "42", "42"},             {"D", "2009/04/01", "2009/04/01"},
      {"N", "12.5", "12.5"},        {"F", "0.25", "0.25"},
  };
  int k = 0;
  for (const auto& c : cases) {
    bindInsert(c.column, c.text, ++k);
    EXPECT_EQ(read(c.column, k), c.stored) << c.column << " '" << c.text << "'";
  }
}

// Twenty thousand pieces make a text far longer than any declared size. A BLOB column is not cut,
// so the text comes back unchanged.
TEST_F(SQLAccess, LargeObjectIsBoundWhole) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "表示-" + std::to_string(i) + " ";
  bindInsert("B", big);
  EXPECT_EQ(read("B"), big);
}

// Lookup ignores trailing blanks and case but needs the whole name: "Val" is only a prefix of
// Value and is not found.
TEST_F(SQLAccess, ParameterNamesAreTrimmedAndCaseBlind) {
  q_.setSQL("INSERT INTO Kinds (K, V) VALUES (:K, :Value)");
  q_.prepare();
  EXPECT_TRUE(q_.hasParam("value   "));
  EXPECT_TRUE(q_.hasParam("VALUE"));
  EXPECT_FALSE(q_.hasParam("Val"));
  q_.setParamByName("k ", "1");
  q_.setParamByName("value  ", "x");
  q_.setParamByName("NoSuchParam", "ignored");  // skipped without error
  q_.execSQL();
  q_.commitRetaining();
  EXPECT_EQ(read("V"), "x");
}

// setParamById binds through the name registered for each field id, and the column names here
// match those names. Id 12 has no registered name, so binding it does nothing and reading it gives
// an empty text.
TEST_F(SQLAccess, FieldIdsBindAndReadByTheirRegisteredNames) {
  q_.setSQL(
      "INSERT INTO KisoTankaDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, RowIndex) "
      "VALUES (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :RowIndex)");
  q_.prepare();
  q_.setParamById(fid::GroupCodeL, "01");
  q_.setParamById(fid::GroupCodeM, "02");
  q_.setParamById(fid::GroupCodeS, "03");
  q_.setParamById(fid::DataCode, "D1");
  q_.setParamById(fid::Meisyou, "コンクリート");
  q_.setParamById(fid::RowIndex, "4");
  q_.setParamById(12, "no name, binds nothing");
  q_.execSQL();
  q_.commitRetaining();

  q_.close();
  q_.setSQL("SELECT DataCode, Meisyou, RowIndex, Kikaku FROM KisoTankaDatas");
  q_.prepare();
  q_.execSQL();
  ASSERT_FALSE(q_.eof());
  EXPECT_EQ(q_.getFieldById(fid::Meisyou), "コンクリート");
  EXPECT_EQ(q_.getFieldByName("rowindex"), "4");
  EXPECT_EQ(q_.getFieldByName("Kikaku"), "");     // NULL column
  EXPECT_EQ(q_.getFieldByName("Tanka"), "");      // not in the result
  EXPECT_EQ(q_.getFieldById(12), "");             // no registered name
  EXPECT_TRUE(q_.hasField("DATACODE"));
  EXPECT_FALSE(q_.hasField("Tanka"));

  std::vector<std::pair<std::string, std::string>> walked;
  // The field walk follows the select list and reports names in upper case, with a NULL given as
  // an empty text.
  for (q_.firstField(); !q_.isFieldEnd(); q_.nextField()) walked.emplace_back(q_.getFieldName(), q_.getFieldValue());
  EXPECT_EQ(walked, (std::vector<std::pair<std::string, std::string>>{
                        {"DATACODE", "D1"}, {"MEISYOU", "コンクリート"}, {"ROWINDEX", "4"}, {"KIKAKU", ""}}));
  // The table holds one row, so a single step reaches the end.
  q_.next();
  EXPECT_TRUE(q_.eof());
}

// The same text prepared on another database may give its columns in
// another order: what was learnt of the last preparation does not carry over.
TEST_F(SQLAccess, ColumnPlacesAreLearntAnewOnEveryPreparation) {
  // The two files define T differently. The first has A, B, X; the second has only B and A, in the
  // other order. A column place learnt on one file would therefore read the wrong column on the
  // other.
  const std::string first = dir_.file("first.FDB"), second = dir_.file("second.FDB");
  dbtest::createDatabase(first, "KisoTanka", {"CREATE TABLE T (A VARCHAR(5), B VARCHAR(5), X VARCHAR(5))"});
  dbtest::run(first, "INSERT INTO T VALUES ('a1', 'b1', 'x1')");
  dbtest::createDatabase(second, "KisoTanka", {"CREATE TABLE T (B VARCHAR(5), A VARCHAR(5))"});
  dbtest::run(second, "INSERT INTO T VALUES ('b2', 'a2')");
  for (const auto& path : {first, second}) dbtest::insertSysInformation(path, {});  // read at login
  const auto moveTo = [&](const std::string& path) {
    connecter_->logout();  // unprepares the statement
    connecter_->setFileName(path);
    connecter_->login();
  };

  q_.setSQL("SELECT * FROM T");
  moveTo(first);
  q_.prepare();
  q_.execSQL();
  EXPECT_EQ(q_.getFieldByName("A"), "a1");
  EXPECT_TRUE(q_.hasField("X"));

  moveTo(second);
  // Unprepared: nothing of the last preparation is left to read.
  EXPECT_EQ(q_.getFieldByName("A"), "");
  EXPECT_FALSE(q_.hasField("X"));
  q_.prepare();
  q_.execSQL();
  EXPECT_EQ(q_.getFieldByName("A"), "a2");
  EXPECT_EQ(q_.getFieldByName("B"), "b2");
  EXPECT_FALSE(q_.hasField("X"));
  EXPECT_EQ(q_.getFieldByName("X"), "");

  moveTo(first);
  q_.execSQL();  // prepared anew by the execution itself
  EXPECT_EQ(q_.getFieldByName("A"), "a1");
  EXPECT_EQ(q_.getFieldByName("B"), "b1");
  EXPECT_TRUE(q_.hasField("X"));
}

// Starting twice still gives one transaction. bindInsert's commitRetaining commits row 1 and keeps
// the transaction running, so the rollback removes only row 2. After that nothing is active, and
// commit, rollback and commitRetaining each return without throwing.
TEST_F(SQLAccess, TransactionStepsActOnTheSharedDefaultTransaction) {
  q_.startTransaction();
  q_.startTransaction();  // one transaction
  EXPECT_TRUE(q_.inTransaction());
  bindInsert("V", "kept", 1);
  q_.setSQL("INSERT INTO Kinds (K, V) VALUES (2, 'dropped')");
  q_.prepare();
  q_.execSQL();
  q_.rollback();
  EXPECT_FALSE(q_.inTransaction());
  EXPECT_EQ(read("V", 1), "kept");
  EXPECT_EQ(read("V", 2), "<none>");
  q_.commit();  // not active: nothing
  q_.rollback();
  q_.commitRetaining();
}

TEST_F(SQLAccess, NoTransactionFlagTurnsTheStepsIntoNothingAlsoAtLogout) {
  q_.commit();  // the login's read left the transaction running
  ASSERT_FALSE(q_.inTransaction());
  // With the flag set, start, commitRetaining and rollback do nothing on this statement. prepare
  // still opens the transaction it needs, so that transaction stays open through both later steps.
  q_.setNoTransaction(true);
  q_.startTransaction();
  EXPECT_FALSE(q_.inTransaction());
  q_.setSQL("INSERT INTO Kinds (K, V) VALUES (1, 'x')");
  q_.prepare();  // the layer starts the transaction it needs
  q_.execSQL();
  ASSERT_TRUE(q_.inTransaction());
  q_.commitRetaining();
  q_.rollback();
  EXPECT_TRUE(q_.inTransaction());
  // At logout this statement does not commit; the close commits the
  // still open default transaction.
  connecter_->logout();
  EXPECT_EQ(read("V", 1), "x");
}

// reader and q_ share one connecter. logout commits q_'s pending insert and closes reader, whose
// eof turns true although its row was never stepped past.
TEST_F(SQLAccess, LogoutCommitsRetainingAndClosesEveryBoundStatement) {
  CSQLAccess reader;
  reader.bindConnecter(connecter_.get());
  bindInsert("V", "a", 1);
  reader.setSQL("SELECT V FROM Kinds");
  reader.prepare();
  reader.execSQL();
  ASSERT_FALSE(reader.eof());
  q_.setSQL("INSERT INTO Kinds (K, V) VALUES (2, 'pending')");
  q_.prepare();
  q_.execSQL();
  connecter_->logout();
  EXPECT_TRUE(reader.eof());  // closed
  EXPECT_EQ(read("V", 2), "pending");
}

// A prepare failure carries the prepare location and no SQL section in its message. An execution
// failure also carries its location and adds the executed SQL after the SQL marker.
TEST_F(SQLAccess, ErrorsAreTranslatedWithTheirLocation) {
  try {
    q_.setSQL("SELECT * FROM NoSuchTable");
    q_.prepare();
    ADD_FAILURE() << "prepared";
  } catch (const CException& e) {
    EXPECT_EQ(e.getLocation(), "CSQLAccess::prepare");
    EXPECT_EQ(e.getMessage().find("<実行されたSQL>"), std::string::npos);
  }

  // A text the engine cannot read as a number fails at execution.
  q_.close();
  q_.setSQL("INSERT INTO Kinds (K, I) VALUES (9, :I)");
  q_.prepare();
  q_.setParamByName("I", "abc");
  EXPECT_THROW(q_.execSQL(), CException);
  q_.rollback();

  bindInsert("V", "a", 1);
  const std::string dup = "INSERT INTO Kinds (K, V) VALUES (1, 'again')";
  q_.close();
  q_.setSQL(dup);
  q_.prepare();
  try {
    q_.execSQL();
    ADD_FAILURE() << "duplicate key accepted";
  } catch (const CException& e) {
    EXPECT_EQ(e.getLocation(), "CSQLAccess::execSQL");
    EXPECT_NE(e.getMessage().find("<実行されたSQL>\n" + dup), std::string::npos) << e.getMessage();
  }
}

// Without a connection, prepare leaves the statement unprepared without raising anything.
// Executing it then raises the layer's own EInvalidOperation rather than a CException.
TEST_F(SQLAccess, UnconnectedStatementPreparesNothingAndItsExecutionIsTheLayersError) {
  connecter_->logout();
  q_.setSQL("SELECT * FROM Kinds");
  q_.prepare();
  EXPECT_FALSE(q_.isPrepared());
  EXPECT_THROW(q_.execSQL(), plat::EInvalidOperation);
  q_.startTransaction();  // not connected: nothing
  EXPECT_FALSE(q_.inTransaction());
}

// The statement was bound through connecter_.get(). Once the shared pointer is released, the
// statement reports no connecter and is not connected, and the transaction and logout calls return
// without throwing.
TEST_F(SQLAccess, StatementOutlivingItsConnecterCountsAsUnbound) {
  connecter_.reset();
  EXPECT_EQ(q_.getConnecter(), nullptr);
  EXPECT_FALSE(q_.isConnected());
  q_.startTransaction();
  q_.logout();
}

// The library singleton is reset before and after each test so that this test's folder is the one
// loaded. Both files define PickV, one for database version 2.00 and one for 2.01, and each
// selects a different constant.
class SQLAccessLibrary : public SQLAccess {
 protected:
  void SetUp() override {
    SQLAccess::SetUp();
    CSQLLibrary::resetInstanceForTest();
    libDir_ = dir_.file("SQLLib");
    dbtest::writeLibrary(libDir_, {
        {"a200.SQL", "Version 0.99\r\nDBVersion 2.00\r\nBEGINSQL PickV\r\nSELECT CAST('v200' AS VARCHAR(4)) FROM RDB$DATABASE\r\nENDSQL\r\n"},
        {"a201.SQL", "Version 0.99\r\nDBVersion 2.01\r\nBEGINSQL PickV\r\nSELECT CAST('v201' AS VARCHAR(4)) FROM RDB$DATABASE\r\nENDSQL\r\n"},
    });
  }
  void TearDown() override { CSQLLibrary::resetInstanceForTest(); }
  std::string libDir_;
  plat::ScopedRecordingMessageBox box_;
};

// A statement built on the library takes the text for a name by the version of the database its
// connecter is on. The reference file gives the 2.00 text and the patched file the 2.01 text, and
// names are matched without regard to case.
TEST_F(SQLAccessLibrary, NamedStatementFollowsTheConnectedDatabasesVersion) {
  CSQLAccess named(CSQLLibrary::getInstance(libDir_));
  named.bindConnecter(connecter_.get());
  EXPECT_NE(named.getSQLByName("pickv").find("v200"), std::string::npos);

  const std::string patched = dir_.file("patched.NSD");
  dbtest::createDatabase(patched, "KisoTanka", dbtest::readSchema("KisoTanka_2.01_patch"));
  dbtest::insertSysInformation(patched, {});
  connecter_->logout();
  connecter_->setFileName(patched);
  connecter_->login();
  named.setSQLByName("PickV");
  named.prepare();
  named.execSQL();
  named.firstField();
  EXPECT_EQ(named.getFieldValue(), "v201");

  // An unknown name throws SQLSequenceNotFoundException, while a statement made without a library
  // throws std::logic_error for any name.
  EXPECT_THROW(named.getSQLByName("Missing"), SQLSequenceNotFoundException);
  EXPECT_THROW(q_.getSQLByName("PickV"), std::logic_error);  // built without a library
}

}  // namespace

// Row after row, each column read into the buffer it reused for the row
// before: longer, shorter, NULL and numbers of every sign and scale come back
// whole, whatever order the names are asked in.
TEST_F(SQLAccess, RowsReadThroughReusedColumnBuffers) {
  struct Row {
    const char* v;  // nullptr: NULL
    const char* n;
    const char* i;
  } rows[] = {
      {"abcdefghij", "-1234567.89", "-2147483648"},
      {"a", "0", "0"},
      {nullptr, "-0.05", "7"},
      {"表示表示表", "100", nullptr},
      {"", "12.5", "2147483647"},
      {"xy", nullptr, "-1"},
  };
  // The statement is prepared once and executed six times, with all four parameters bound anew
  // before each execution.
  q_.setSQL("INSERT INTO Kinds (K, V, N, I) VALUES (:K, :V, :N, :I)");
  q_.prepare();
  int k = 0;
  for (const Row& r : rows) {
    q_.setParamByName("K", std::to_string(++k));
    // An empty text binds NULL to a number; a NULL text needs the engine's NULL.
    q_.setParamByName("N", r.n ? r.n : "");
    q_.setParamByName("I", r.i ? r.i : "");
    q_.setParamByName("V", r.v ? r.v : "");
    q_.execSQL();
  }
  q_.commitRetaining();
  // An empty text binds an empty string to a text column, not NULL, so row 3's NULL in V has to be
  // set afterward by a direct update.
  dbtest::run(path_, "UPDATE Kinds SET V = NULL WHERE K = 3");

  q_.close();
  q_.setSQL("SELECT K, I, N, V FROM Kinds ORDER BY K");
  q_.prepare();
  q_.execSQL();
  k = 0;
  // k indexes rows and grows together with next(), so after the six rows it equals 6.
  for (; !q_.eof(); q_.next(), ++k) {
    const Row& r = rows[k];
    // Alternate rows ask in another order, and one name twice.
    if (k % 2 == 0) {
      EXPECT_EQ(q_.getFieldByName("V"), r.v ? r.v : "") << k;
      EXPECT_EQ(q_.getFieldByName("N"), r.n ? r.n : "") << k;
      EXPECT_EQ(q_.getFieldByName("I"), r.i ? r.i : "") << k;
    } else {
      EXPECT_EQ(q_.getFieldByName("i"), r.i ? r.i : "") << k;
      EXPECT_EQ(q_.getFieldByName("V"), r.v ? r.v : "") << k;
      EXPECT_EQ(q_.getFieldByName("N"), r.n ? r.n : "") << k;
      EXPECT_EQ(q_.getFieldByName("V"), r.v ? r.v : "") << k;
    }
    EXPECT_EQ(q_.getFieldByName("K"), std::to_string(k + 1));
  }
  EXPECT_EQ(k, 6);
}
