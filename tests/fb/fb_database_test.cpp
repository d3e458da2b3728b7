/*
 * Exercises the database layer against a fresh file per test, made by FbTest. It covers commit,
 * commit retaining and rollback, a second attachment to the same file, close and reopen with
 * statements still bound, the order in which statements and databases are destroyed, errors
 * carrying engine codes, folders with Japanese names, client-side checks for misuse, parameter
 * lists and stop signals. Tests build their data through createDb, run and scalar on the fixture's
 * db_. A Statement made with a Database pointer keeps using that database until it is closed or
 * destroyed.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/cp932.h"
#include "platform/fb/fb_errors.h"
#include "tests/fb/fb_fixture.h"
#include "platform/paths.h"
#include "platform/stopsignals.h"
#include "tests/support/test_env.h"

namespace {

using fb_test::FbTest;

// The second insert is rolled back, so LIST(ID) yields only the first key. inTransaction turns
// false after either ending.
TEST_F(FbTest, CommitKeepsAndRollbackDiscards) {
  createDb();
  fb::Transaction& tr = db_.defaultTransaction();
  tr.start();
  run("INSERT INTO T (ID) VALUES (1)");
  tr.commit();
  EXPECT_FALSE(tr.inTransaction());
  tr.start();
  run("INSERT INTO T (ID) VALUES (2)");
  tr.rollback();
  EXPECT_FALSE(tr.inTransaction());
  EXPECT_EQ(scalar("SELECT LIST(ID) FROM T"), "1");
}

TEST_F(FbTest, CommitRetainingKeepsTheCursorOpenCommitClosesIt) {
  createDb();
  run("INSERT INTO T (ID) VALUES (1)");
  run("INSERT INTO T (ID) VALUES (2)");
  run("INSERT INTO T (ID) VALUES (3)");
  fb::Statement sel(&db_);
  sel.setSql("SELECT ID FROM T ORDER BY ID");
  sel.execute();
  ASSERT_EQ(sel.column(0).asText(), "1");
  run("UPDATE T SET NAME = 'x' WHERE ID = 3");
  // commitRetaining makes the update durable but keeps both the transaction and sel's cursor
  // alive, so next continues to the second row instead of starting over.
  db_.defaultTransaction().commitRetaining();
  EXPECT_TRUE(db_.defaultTransaction().inTransaction());
  sel.next();
  ASSERT_FALSE(sel.eof());
  EXPECT_EQ(sel.column(0).asText(), "2");
  // A plain commit ends the transaction and closes the cursor. sel reports closed and at eof but
  // stays prepared, so the execute below reruns it from the first row.
  db_.defaultTransaction().commit();
  EXPECT_FALSE(sel.isOpen());
  EXPECT_TRUE(sel.eof());
  EXPECT_TRUE(sel.prepared());
  // The statement runs again in a new transaction.
  sel.execute();
  EXPECT_EQ(sel.column(0).asText(), "1");
  // The update committed by commitRetaining is still there after the later commit.
  EXPECT_EQ(scalar("SELECT NAME FROM T WHERE ID = 3"), "x");
}

// Two connections to one file in this process: "read_committed" lets the
// reader see the writer's commit inside its own transaction, "nowait" turns
// a lock conflict into an immediate error.
TEST_F(FbTest, TransactionParametersReachTheEngine) {
  createDb();
  run("INSERT INTO T (ID, NAME) VALUES (1, 'a')");
  db_.defaultTransaction().commit();

  // other attaches to the same file as db_. Its first execute starts its default transaction,
  // which is still open at the end of the test.
  fb::Database other;
  other.setName(path_);
  dbtest::setConnectionParams(other);
  other.open();
  fb::Statement read(&other);
  read.setSql("SELECT NAME FROM T WHERE ID = 1");
  read.execute();
  EXPECT_EQ(read.column(0).asText(), "a");

  // db_ now holds an uncommitted update of row 1. other's update of the same row therefore meets
  // the lock and, under nowait, fails at once with -913 instead of waiting.
  run("UPDATE T SET NAME = 'b' WHERE ID = 1");
  fb::Statement write(&other);
  write.setSql("UPDATE T SET NAME = 'c' WHERE ID = 1");
  try {
    write.execute();
    FAIL() << "no lock conflict";
  } catch (const fb::EDatabaseError& e) {
    EXPECT_EQ(e.sqlCode(), -913) << e.message();
  }
  db_.defaultTransaction().commit();
  // read runs again inside other's still-open transaction and sees 'b' only because that
  // transaction reads committed data.
  read.execute();
  EXPECT_EQ(read.column(0).asText(), "b");
  EXPECT_TRUE(other.defaultTransaction().inTransaction());
}

TEST_F(FbTest, CloseCommitsTheOpenTransactionAndUnpreparesStatements) {
  createDb();
  fb::Statement sel(&db_);
  sel.setSql("SELECT ID FROM T");
  sel.execute();
  run("INSERT INTO T (ID) VALUES (5)");
  ASSERT_TRUE(db_.defaultTransaction().inTransaction());
  // close commits db_'s pending insert (the reopen below finds row 5) and unprepares sel. After
  // that, prepare throws a client error because there is no connection.
  db_.close();
  EXPECT_FALSE(db_.connected());
  EXPECT_FALSE(db_.defaultTransaction().inTransaction());
  EXPECT_FALSE(sel.prepared());
  EXPECT_FALSE(sel.isOpen());
  EXPECT_THROW(sel.prepare(), fb::EClientError);
  db_.close();  // closed already: nothing

  db_.open();
  // After the reopen, execute prepares sel again by itself, and the row committed by close is the
  // first result.
  sel.execute();  // prepares again
  ASSERT_FALSE(sel.eof());
  EXPECT_EQ(sel.column(0).asText(), "5");
}

// Neither order may leave a dangling reference. A Statement destroyed with an open cursor must be
// fine. A Statement whose Database is destroyed first must report no database, be unprepared and
// refuse execute.
TEST_F(FbTest, StatementsAndDatabaseDieInEitherOrder) {
  createDb();
  {
    auto s = std::make_unique<fb::Statement>(&db_);
    s->setSql("SELECT ID FROM T");
    s->execute();
  }  // statement first, cursor open
  auto db = std::make_unique<fb::Database>();
  db->setName(path_);
  dbtest::setConnectionParams(*db);
  db_.close();
  db->open();
  fb::Statement s(db.get());
  s.setSql("SELECT ID FROM T");
  s.execute();
  db.reset();  // database first, cursor open
  EXPECT_EQ(s.database(), nullptr);
  EXPECT_FALSE(s.prepared());
  EXPECT_THROW(s.execute(), fb::EClientError);
}

TEST_F(FbTest, RenameWhileConnectedIsRefused) {
  createDb();
  // A rename while connected throws and leaves the name as it was. After close, the same setName
  // succeeds.
  EXPECT_THROW(db_.setName(dir_.file("other.fdb")), plat::EInvalidOperation);
  EXPECT_EQ(db_.name(), path_);
  db_.close();
  db_.setName(dir_.file("other.fdb"));
  EXPECT_EQ(db_.name(), dir_.file("other.fdb"));
}

TEST_F(FbTest, ServerErrorsKeepTheirCodesAndMessage) {
  createDb();
  try {
    fb::Statement s(&db_);
    s.setSql("SELECT * FROM NO_SUCH_TABLE");
    s.prepare();
    FAIL() << "no error";
  } catch (const fb::EDatabaseError& e) {
    // message joins the engine's text lines with newlines, at least three of them, and what()
    // returns that same text.
    EXPECT_EQ(e.sqlCode(), -204);
    EXPECT_EQ(e.errorCode(), 335544569);  // dynamic SQL error
    EXPECT_NE(e.message().find("Table unknown\nNO_SUCH_TABLE"), std::string::npos)
        << e.message();
    EXPECT_GE(e.messageLines().size(), 3u);
    EXPECT_EQ(std::string(e.what()), e.message());
  }
  // The failed prepare leaves the transaction usable.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM T"), "0");
  // T already exists, so this fails on the server with EDatabaseError rather than as a client
  // error.
  EXPECT_THROW(db_.executeImmediate("CREATE TABLE T (X INTEGER)"), fb::EDatabaseError);
}

// The codes the error translation above this layer looks at.
TEST_F(FbTest, AttachFailuresCarryTheEngineCodes) {
  // The folder name's characters end in the 0x5C trail byte, so path conversion has to keep those
  // bytes intact.
  const std::string folder = plat::path::join(dir_.path(), "表ソ");
  ASSERT_TRUE(plat::path::forceDirectories(folder));
  const std::string notADatabase = plat::path::join(folder, "plain.fdb");
  // A 4096-byte file of 'x' exists but is no database. It fails with codes different from those of
  // the missing file.
  vt_test::writeFile(notADatabase, std::string(4096, 'x'));
  const struct {
    std::string path;
    long sqlCode;
    long errorCode;
  } cases[] = {
      {plat::path::join(folder, "missing.fdb"), -902, 335544344},  // I/O error
      {notADatabase, -922, 335544323},                             // bad format
  };
  for (const auto& c : cases) {
    fb::Database db;
    db.setName(c.path);
    dbtest::setConnectionParams(db);
    try {
      db.open();
      ADD_FAILURE() << "opened " << c.path;
    } catch (const fb::EDatabaseError& e) {
      EXPECT_EQ(e.sqlCode(), c.sqlCode) << e.message();
      EXPECT_EQ(e.errorCode(), c.errorCode) << e.message();
      // The file name comes back in CP932.
      EXPECT_TRUE(plat::cp932::contains(e.message(), c.path)) << e.message();
    }
    EXPECT_FALSE(db.connected());
  }
}

TEST_F(FbTest, DatabaseInAFolderWithAJapaneseName) {
  const std::string folder = plat::path::join(dir_.path(), "予定表");
  ASSERT_TRUE(plat::path::forceDirectories(folder));
  // createDb takes a path relative to dir_, so the folder has to exist first. The file is then
  // reopened after close to show it was made there.
  createDb("予定表/データ.fdb");
  run("INSERT INTO T (ID) VALUES (1)");
  db_.close();
  EXPECT_TRUE(plat::path::fileExists(path_));
  db_.open();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM T"), "1");
}

TEST_F(FbTest, MisuseIsAClientError) {
  fb::Database db;
  // Each misuse here is refused on the client side with EClientError: open with no name, creation
  // with role=X in the params (leaving no file), a transaction or immediate SQL without a
  // connection, and a statement with no database.
  EXPECT_THROW(db.open(), fb::EClientError);  // no name
  db.setName(dir_.file("x.fdb"));
  db.params().add("role=X");
  EXPECT_THROW(db.createDatabase(), fb::EClientError);
  EXPECT_FALSE(plat::path::fileExists(dir_.file("x.fdb")));
  EXPECT_THROW(db.defaultTransaction().start(), fb::EClientError);  // not connected
  EXPECT_THROW(db.executeImmediate("SELECT 1 FROM RDB$DATABASE"), fb::EClientError);
  fb::Statement orphan;
  orphan.setSql("SELECT 1 FROM RDB$DATABASE");
  EXPECT_THROW(orphan.execute(), fb::EClientError);

  createDb();
  fb::Transaction& tr = db_.defaultTransaction();
  tr.start();
  // Starting a running transaction, or ending one that is not running, throws.
  EXPECT_THROW(tr.start(), fb::EClientError);
  tr.commit();
  EXPECT_THROW(tr.commit(), fb::EClientError);
  EXPECT_THROW(tr.commitRetaining(), fb::EClientError);
  EXPECT_THROW(tr.rollback(), fb::EClientError);
  tr.params().add("serializable");
  // After serializable is added to the params, start throws and leaves no transaction running.
  EXPECT_THROW(tr.start(), fb::EClientError);
  EXPECT_FALSE(tr.inTransaction());
  // The SQL dialect cannot be changed while connected.
  EXPECT_THROW(db_.setSqlDialect(1), fb::EClientError);  // connected
}

// The cache size given at creation is kept by the file: a later attachment
// without it gets the same number of pages.
TEST_F(FbTest, PageBuffersAreKeptByTheDatabaseFile) {
  path_ = dir_.file("buffers.fdb");
  db_.setName(path_);
  dbtest::setConnectionParams(db_);
  db_.params().add("page_buffers=300");
  db_.createDatabase(8192, "SJIS_0208");
  db_.close();
  // The reopen carries no page_buffers, so the 300 read below comes from the file itself.
  dbtest::setConnectionParams(db_);
  db_.open();
  EXPECT_EQ(scalar("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE"), "300");
  db_.close();

  fb::Database bad;
  bad.setName(dir_.file("bad.fdb"));
  // Empty, non-numeric, partly numeric and zero values are each refused before any file is
  // created.
  for (const char* value : {"page_buffers=", "page_buffers=x", "page_buffers=12x", "page_buffers=0"}) {
    dbtest::setConnectionParams(bad);
    bad.params().add(value);
    EXPECT_THROW(bad.createDatabase(), fb::EClientError) << value;
  }
  EXPECT_FALSE(plat::path::fileExists(dir_.file("bad.fdb")));
}

TEST(FbParamList, ValuesByNameIgnoringCase) {
  fb::ParamList p;
  p.add("user_name=SYSDBA");
  p.add("lc_ctype=SJIS_0208");
  p.add("nowait");
  // Lookup ignores case, and a bare flag such as nowait reads as an empty value.
  EXPECT_EQ(p.value("USER_NAME"), "SYSDBA");
  EXPECT_EQ(p.value("nowait"), "");
  // setValue replaces the existing user_name entry instead of adding one, so there are still three
  // lines.
  p.setValue("User_Name", "OTHER");
  EXPECT_EQ(p.value("user_name"), "OTHER");
  EXPECT_EQ(p.lines().size(), 3u);
}

// The engine takes SIGTERM and SIGINT at its first attach and would shut
// every connection on one. Held by the program (plat::holdStopSignals) they
// never reach its handler; should one reach it all the same (a thread that
// lets them through), the engine refuses the shutdown it starts and its
// connections go on.
TEST_F(FbTest, ASignalTheProgramHoldsNeverShutsTheEngine) {
  // The signals are held before createDb, so they are already held when the engine first attaches.
  ASSERT_TRUE(plat::holdStopSignals());
  createDb();
  run("INSERT INTO T (ID) VALUES (1)");
  std::atomic<bool> ready{false}, done{false};
  // through unblocks SIGTERM only for itself, so that thread is the one place the signal can be
  // delivered. ready ensures the mask is set before kill is called.
  std::thread through([&] {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    ready = true;
    while (!done) ::usleep(1000);
  });
  while (!ready) ::usleep(1000);
  // The process signals itself. After the wait, the table must still answer and accept a write,
  // which shows the engine's shutdown did not take hold.
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  ::usleep(500'000);  // the engine's own thread acts on it at once
  done = true;
  through.join();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM T"), "1");
  run("INSERT INTO T (ID) VALUES (2)");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM T"), "2");
}

}  // namespace
