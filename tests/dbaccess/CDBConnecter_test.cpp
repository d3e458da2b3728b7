// Connection and login on real database files.
#include "Src/DBModuleV2/CDBConnecter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/CException.h"
#include "Src/DBModuleV2/CSQLAccess.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "platform/fb/fb_database.h"
#include "foundation/CSysConfig.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"
#include "foundation/TModel.h"
#include "tests/support/db_env.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

using VantrelDBModuleV2::CDBConnecter;
using VantrelDBModuleV2::CSQLAccess;

namespace {

// Each test gets its own temporary directory, and `kisoTanka` builds databases inside it, so files
// never carry over between tests.
class Connecter : public ::testing::Test {
 protected:
  // A KisoTanka database with one system-information row.
  std::string kisoTanka(const std::string& file, const dbtest::SysRow& row = {}, bool patched = false) {
    // Builds a database with the KisoTanka schema under the temporary directory, inserts one
    // SysInformation row from `row` and returns the full path that the connecter is then given.
    const std::string path = dir_.file(file);
    std::vector<std::string> extra;
    // The 2.01 patch schema is added on top of the base schema only when asked; the version table
    // below tells a patched SD file from an unpatched one by this alone.
    if (patched) extra = dbtest::readSchema("KisoTanka_2.01_patch");
    dbtest::createDatabase(path, "KisoTanka", extra);
    dbtest::insertSysInformation(path, row);
    return path;
  }

  vt_test::TempDir dir_;
};

// The prefix is joined to the path with exactly one colon: "srv:" with "relative.NSD" gives
// "srv:relative.NSD", a prefix without a trailing colon gets one added, and an empty prefix
// returns the path unchanged.
TEST(ConnecterName, PrefixGetsItsColonAndAnEmptyPrefixLeavesThePath) {
  struct Case {
    const char* prefix;
    const char* path;
    const char* name;
  } cases[] = {
      {"localhost:", "/data/k.NSD", "localhost:/data/k.NSD"},
      {"localhost", "/data/k.NSD", "localhost:/data/k.NSD"},
      {"", "/data/k.NSD", "/data/k.NSD"},
      {"srv:", "relative.NSD", "srv:relative.NSD"},
  };
  // Streaming the prefix names the failing case, since several cases share a path.
  for (const auto& c : cases)
    EXPECT_EQ(CDBConnecter::makeDatabaseName(c.prefix, c.path), c.name) << c.prefix;
}

// Login copies every column of the single SysInformation row into the matching field of
// getSysInformation, and getDBVersion answers that row's DBVersion.
TEST_F(Connecter, LoginReadsTheSystemInformationRow) {
  dbtest::SysRow row;
  row.dbVersion = "2.00";
  row.productID = "KT-100";
  row.rowIndex = "7";
  auto c = CDBConnecter::create();
  c->setFileName(kisoTanka("kiso.NSD", row));
  // The user name is not set beforehand, yet login still ends up under the administrator account.
  c->login();
  ASSERT_TRUE(c->isConnected());
  const CStdData& info = c->getSysInformation();
  EXPECT_EQ(info.getFieldText(fid::DBVersion), "2.00");
  EXPECT_EQ(info.getFieldText(fid::ExeVersion), "2.0.0.0");
  EXPECT_EQ(info.getFieldText(fid::Attribute), "SD");
  EXPECT_EQ(info.getFieldText(fid::BuildDate), "2009/04/01");
  EXPECT_EQ(info.getFieldText(fid::ProductID), "KT-100");
  EXPECT_EQ(info.getFieldText(fid::RowIndex), "7");
  EXPECT_EQ(info.getFieldText(fid::Name), "基礎単価");
  EXPECT_EQ(info.getFieldText(fid::SysInformation), "info");
  EXPECT_EQ(info.getFieldText(fid::SysData), "data");
  EXPECT_EQ(c->getDBVersion(), "2.00");
  // The account is the administrator's whatever was set before.
  EXPECT_EQ(c->getUserName(), "SYSDBA");
  // Logout drops the connection, so isConnected turns false on the same object.
  c->logout();
  EXPECT_FALSE(c->isConnected());
}

// The configuration's UserName is read blank-trimmed and replaces any account that was set on the
// connecter.
TEST_F(Connecter, AccountOfTheOpenConfigurationIsUsed) {
  vt_test::writeFile(dir_.file("SEKISAN.CFG"), "[Database]\r\nUserName= KITUSER \r\n");
  // The configuration is a process-wide instance, so it is released first; otherwise getInstance
  // below would hand back one cached by an earlier test instead of reading this directory.
  CSysConfig::releaseInstance();
  // Releasing again at scope exit keeps this configuration from reaching later tests, even when an
  // expectation fails.
  struct Release {
    ~Release() { CSysConfig::releaseInstance(); }
  } release;
  CSysConfig::getInstance(dir_.path(), true);
  const std::string path = kisoTanka("kiso.NSD");
  // The grants give the configured account read rights on SysInformation and Tanka, so a session
  // under that account can read them.
  dbtest::run(path, "GRANT SELECT ON SysInformation TO KITUSER");
  dbtest::run(path, "GRANT SELECT ON Tanka TO KITUSER");
  auto c = CDBConnecter::create();
  // This account is overridden: the configuration's account wins over the one set here.
  c->setUserName("someone");
  c->setFileName(path);
  c->login();
  EXPECT_EQ(c->getUserName(), "KITUSER");  // trimmed by the configuration
  // An account named there is what the engine sees.
  CSQLAccess q;
  q.bindConnecter(c.get());
  q.setSQL("SELECT CURRENT_USER AS U FROM RDB$DATABASE");
  q.prepare();
  q.execSQL();
  // The value is compared trimmed, so padding of the returned column does not matter.
  EXPECT_EQ(plat::cp932::trim(q.getFieldByName("U")), "KITUSER");
}

// getDBVersion reports 2.01 only for an SD-attribute file with an .NSD extension, in any letter
// case, whose schema carries the patch. A patched file reads 2.01 even when its row's DBVersion is
// empty. Every other case answers the row's DBVersion as it stands.
TEST_F(Connecter, StatementVersionFollowsTheRefMemoPatchOfKisoTankaSD) {
  struct Case {
    const char* file;
    const char* attribute;
    const char* dbVersion;
    bool patched;
    const char* version;
  } cases[] = {
      {"a.NSD", "SD", "2.00", true, "2.01"},
      {"b.NSD", "SD", "", true, "2.01"},
      {"c.NSD", "SD", "2.00", false, "2.00"},
      {"d.NSD", "ST", "2.00", true, "2.00"},
      {"e.nsd", "SD", "2.00", true, "2.01"},  // extension in any case
      {"f.NST", "SD", "2.00", true, "2.00"},  // not a KisoTanka file
      {"g.NSD", "SD", "", false, ""},
  };
  // Each case gets its own file name, so the databases built by the loop never collide.
  for (const auto& k : cases) {
    dbtest::SysRow row;
    row.attribute = k.attribute;
    row.dbVersion = k.dbVersion;
    auto c = CDBConnecter::create();
    c->setFileName(kisoTanka(k.file, row, k.patched));
    c->login();
    EXPECT_EQ(c->getDBVersion(), k.version) << k.file;
    // First asked after the logout.
    auto later = CDBConnecter::create();
    later->setFileName(c->getFileName());
    c->logout();
    later->login();
    later->logout();
    // The file name in the message names the failing case.
    EXPECT_EQ(later->getDBVersion(), k.version) << k.file;
  }
}

// The Tanka table is looked at only for a statement the two versions it
// decides between spell differently: without the table, the login and a
// system statement go through, a Tanka statement fails.
TEST_F(Connecter, TankaTableIsLookedAtOnlyForAStatementOfTwoSpellings) {
  // CSQLLibrary is a shared instance, so it is reset before loading the resource library and again
  // at the end, so no cached library leaks into other tests.
  CSQLLibrary::resetInstanceForTest();
  dbtest::SysRow row;
  row.attribute = "SD";
  const std::string path = kisoTanka("noTanka.NSD", row);
  // With Tanka dropped, any look at that table fails, which shows which calls consult it.
  dbtest::run(path, "DROP TABLE Tanka");
  auto library = CSQLLibrary::getInstance(dbtest::resourcesDir() + "/Resources/SQLLib");
  auto c = CDBConnecter::create();
  c->setFileName(path);
  ASSERT_NO_THROW(c->login());
  // InsertSysInformation resolves to its 2.00 text without touching Tanka, because both versions
  // spell that statement the same way.
  EXPECT_EQ(c->getSQL(*library, "InsertSysInformation"), library->getSQL("InsertSysInformation", "2.00"));
  // SelectKisoTankaDBTankaMulti differs between the versions, so resolving it needs the missing
  // table and throws.
  EXPECT_ANY_THROW(c->getSQL(*library, "SelectKisoTankaDBTankaMulti"));
  CSQLLibrary::resetInstanceForTest();
}

// The embedded engine checks no password, so none is handed to it; the
// server form gets the account's.
TEST_F(Connecter, OnlyTheServerFormIsHandedThePassword) {
  // The password parameter is decided by the server prefix, which is a static setting shared by
  // every connecter.
  auto c = CDBConnecter::create();
  c->setFileName(kisoTanka("pw.NSD"));
  c->login();
  // In embedded form the parameters carry a user name but an empty password.
  EXPECT_EQ(c->getDatabase()->params().value("password"), "");
  EXPECT_NE(c->getDatabase()->params().value("user_name"), "");
  c->logout();
  // The empty prefix is restored at scope exit, because later tests would otherwise try to reach a
  // server.
  struct Embedded {
    ~Embedded() { CDBConnecter::setServerPrefix(""); }
  } restore;
  CDBConnecter::setServerPrefix("localhost:");
  // With a prefix and no server listening the login may throw; only the parameters matter here.
  try {
    c->login();  // whether a server answers does not matter here
    c->logout();
  } catch (const CException&) {
  }
  // The password is already filled in even if the attach failed, so the parameters are built
  // before the connection is attempted.
  EXPECT_NE(c->getDatabase()->params().value("password"), "");
}

// A database with the schema but no SysInformation row still logs in, and the version and row
// fields all read empty.
TEST_F(Connecter, DatabaseWithoutSystemInformationRowLogsInWithTheDefaultVersion) {
  const std::string path = dir_.file("empty.NSD");
  dbtest::createDatabase(path, "KisoTanka");
  auto c = CDBConnecter::create();
  c->setFileName(path);
  c->login();
  EXPECT_TRUE(c->isConnected());
  EXPECT_EQ(c->getDBVersion(), "");
  EXPECT_EQ(c->getSysInformation().getFieldText(fid::ProductID), "");
}

TEST_F(Connecter, ExeVersionIsComparedAsTextAgainstTheAcceptedOne) {
  struct Case {
    const char* exeVersion;
    bool accepted;
  } cases[] = {
      {"2.0.0.0", true}, {"10.0.0.0", true}, {"1.9", true},   {"", true},
      {"2.0.0.1", false}, {"2.1", false},     {"3", false},
  };
  int n = 0;
  for (const auto& k : cases) {
    dbtest::SysRow row;
    row.exeVersion = k.exeVersion;
    auto c = CDBConnecter::create();
    // The file names run v0.NSD, v1.NSD and so on, one per case in the shared directory.
    std::string file = "v";
    file += std::to_string(n++);
    file += ".NSD";
    c->setFileName(kisoTanka(file, row));
    if (k.accepted) {
      EXPECT_NO_THROW(c->login()) << k.exeVersion;
      EXPECT_TRUE(c->isConnected()) << k.exeVersion;
      continue;
    }
    // A refused version throws IBExeInfoMissmatch with a fixed message, location and title, and
    // the connection is left closed.
    try {
      c->login();
      ADD_FAILURE() << "accepted " << k.exeVersion;
    } catch (const IBExeInfoMissmatch& e) {
      EXPECT_EQ(e.getMessage(), "データベースファイルと実行環境の情報が一致しません。");
      EXPECT_EQ(e.getLocation(), "CDBConnecter::login");
      EXPECT_EQ(e.getTitle(), "例外：実行環境情報の不一致");
    }
    // Checked for both outcomes of the catch, so a refused login never leaves a session behind.
    EXPECT_FALSE(c->isConnected()) << k.exeVersion;
  }
}

// An empty path is refused as plat::EInOutError before any attach is tried.
TEST_F(Connecter, OpenFailuresAreTranslated) {
  auto c = CDBConnecter::create();
  try {
    c->login();
    ADD_FAILURE() << "empty path accepted";
  } catch (const plat::EInOutError& e) {
    EXPECT_STREQ(e.what(), "ファイル名が空です。");
  }

  // A missing file fails at attach and surfaces as IBCriticalError. Its message embeds the
  // engine's SQL code in a "<SQL CODE>" section.
  c->setFileName(dir_.file("missing.NSD"));
  try {
    c->login();
    ADD_FAILURE() << "missing file opened";
  } catch (const CException& e) {
    // Attach failures carry SQL code -902.
    EXPECT_NE(dynamic_cast<const IBCriticalError*>(&e), nullptr) << e.getMessage();
    EXPECT_EQ(e.getLocation(), "CDBConnecter::login");
    EXPECT_NE(e.getMessage().find("<SQL CODE>\n-902\n"), std::string::npos) << e.getMessage();
  }
  EXPECT_FALSE(c->isConnected());

  // 16 KiB of 'x' is no database file; any CException is accepted, and the connection must stay
  // closed.
  const std::string garbage = dir_.file("garbage.NSD");
  vt_test::writeFile(garbage, std::string(16384, 'x'));
  c->setFileName(garbage);
  EXPECT_THROW(c->login(), CException);
  EXPECT_FALSE(c->isConnected());
}

// A database with no tables attaches, but reading SysInformation fails in CSQLAccess::prepare as a
// dynamic-SQL error naming the table in upper case; the attached connection is not closed by that
// failure.
TEST_F(Connecter, FailedSystemInformationReadLeavesTheConnectionOpen) {
  const std::string path = dir_.file("notables.NSD");
  dbtest::createDatabase(path, "");
  auto c = CDBConnecter::create();
  c->setFileName(path);
  try {
    c->login();
    ADD_FAILURE() << "no SysInformation table, but no error";
  } catch (const CException& e) {
    EXPECT_EQ(e.getLocation(), "CSQLAccess::prepare");
    EXPECT_NE(dynamic_cast<const IBDBDynamicSQLError*>(&e), nullptr) << e.getMessage();
    EXPECT_NE(e.getMessage().find("SYSINFORMATION"), std::string::npos) << e.getMessage();
  }
  // The connection stays up after the failed read, so a caller that catches the error must log out
  // itself.
  EXPECT_TRUE(c->isConnected());
}

// Blanks around the file name are trimmed by renaming the file before it opens, so " kiso .NSD"
// becomes "kiso.NSD" on disk and in getFileName.
TEST_F(Connecter, BlankPaddedFileNameIsRenamedBeforeItOpens) {
  const std::string padded = kisoTanka(" kiso .NSD");
  auto c = CDBConnecter::create();
  c->setFileName(padded);
  c->login();
  EXPECT_EQ(c->getFileName(), dir_.file("kiso.NSD"));
  EXPECT_TRUE(plat::path::fileExists(dir_.file("kiso.NSD")));
  EXPECT_FALSE(plat::path::fileExists(padded));
}

// When the trimmed name already exists, that file is opened instead and the padded one is left
// untouched, as the TRIMMED ProductID read back shows.
TEST_F(Connecter, BlankPaddedNameOpensTheTrimmedFileWhenThatExists) {
  dbtest::SysRow padRow, trimRow;
  padRow.productID = "PADDED";
  trimRow.productID = "TRIMMED";
  const std::string padded = kisoTanka("kiso .NSD", padRow);
  kisoTanka("kiso.NSD", trimRow);
  auto c = CDBConnecter::create();
  c->setFileName(padded);
  c->login();
  EXPECT_EQ(c->getFileName(), dir_.file("kiso.NSD"));
  EXPECT_EQ(c->getSysInformation().getFieldText(fid::ProductID), "TRIMMED");
  EXPECT_TRUE(plat::path::fileExists(padded));
}

// A login on an open connection keeps the session and reads the SysInformation row again instead
// of reusing what the first login read.
TEST_F(Connecter, SecondLoginKeepsTheConnectionAndReadsTheRowAgain) {
  auto c = CDBConnecter::create();
  c->setFileName(kisoTanka("kiso.NSD"));
  c->login();
  {
    CSQLAccess q;
    q.bindConnecter(c.get());
    // ExeVersion is rewritten to the accepted value along with Name, so the second login's version
    // check still passes.
    q.setSQL("UPDATE SysInformation SET Name = 'changed', ExeVersion = '2.0.0.0'");
    q.prepare();
    q.execSQL();
  }
  c->login();
  EXPECT_TRUE(c->isConnected());
  EXPECT_EQ(c->getSysInformation().getFieldText(fid::Name), "changed");
}

// Logout tells the connecter's model observers in the order they attached, while the connection is
// still open, and closes only afterwards.
TEST_F(Connecter, LogoutTellsEveryObserverInOrderBeforeItCloses) {
  auto c = CDBConnecter::create();
  c->setFileName(kisoTanka("kiso.NSD"));
  c->login();
  std::vector<std::string> told;
  TObserver first, second;
  // The first observer records whether the connection was still open when it was told.
  first.OnUpdate = [&](TObserver*) { told.push_back(c->isConnected() ? "first open" : "first closed"); };
  second.OnUpdate = [&](TObserver*) { told.push_back("second"); };
  first.SetModel(c->getModel().get());
  second.SetModel(c->getModel().get());
  c->logout();
  EXPECT_EQ(told, (std::vector<std::string>{"first open", "second"}));
  EXPECT_FALSE(c->isConnected());
  // Logout on a closed connecter tells nobody.
  c->logout();  // closed: nothing
  EXPECT_EQ(told.size(), 2u);
}

// An observer that throws ends the notification, so later observers are not told, but logout
// swallows the error and closes anyway.
TEST_F(Connecter, ObserverFailureEndsTheNotificationButTheConnectionCloses) {
  auto c = CDBConnecter::create();
  c->setFileName(kisoTanka("kiso.NSD"));
  c->login();
  int later = 0;
  TObserver failing, after;
  // IBSystemError is thrown as a program exception, which logout catches.
  failing.OnUpdate = [](TObserver*) { throw IBSystemError("x", "y"); };
  after.OnUpdate = [&](TObserver*) { ++later; };
  failing.SetModel(c->getModel().get());
  after.SetModel(c->getModel().get());
  EXPECT_NO_THROW(c->logout());
  EXPECT_EQ(later, 0);
  EXPECT_FALSE(c->isConnected());
}

TEST_F(Connecter, ReadOnlyFileGetsWritableBeforeItOpens) {
  const std::string path = kisoTanka("ro.NSD");
  // toOsPath converts the program's path form into the one std::filesystem expects.
  std::filesystem::permissions(plat::path::toOsPath(path), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  auto c = CDBConnecter::create();
  c->setFileName(path);
  // Login restores the owner's write permission, so the update below can run.
  c->login();
  CSQLAccess q;
  q.bindConnecter(c.get());
  q.setSQL("UPDATE SysInformation SET Name = 'written'");
  q.prepare();
  EXPECT_NO_THROW(q.execSQL());
  q.commit();
}

// A password file others may read fails the login as the program's own
// exception, naming the setting but never a password.
TEST_F(Connecter, UnusablePasswordSettingFailsTheLoginAsTheProgramsException) {
  // The admin password file sits in the program's folder under XDG_CONFIG_HOME.
  const std::string path = kisoTanka("pw.NSD");
  const std::string config = dir_.file("config");
  std::filesystem::create_directories(config + "/vantrel");
  vt_test::writeFile(config + "/vantrel/admin-password", "secret-value\n");
  // Mode 0644 lets group and others read the file, which is what makes the setting unusable.
  std::filesystem::permissions(config + "/vantrel/admin-password", std::filesystem::perms(0644));
  // Unsetting the variable leaves the file as the only source of the password.
  vt_test::ScopedEnv noVariable("VANTREL_ADMIN_PASSWORD", std::nullopt);
  vt_test::ScopedEnv configHome("XDG_CONFIG_HOME", config);
  // The configuration instance is released, so nothing cached from an earlier test stands in for
  // these settings.
  CSysConfig::releaseInstance();
  auto c = CDBConnecter::create();
  c->setFileName(path);
  try {
    c->login();
    FAIL() << "login went through";
  } catch (const OtherFileException& e) {
    EXPECT_EQ(e.getLocation(), "CDBConnecter::login");
    // The error names the setting but must never carry the file's contents.
    EXPECT_EQ(e.getMessage().find("secret-value"), std::string::npos);
  }
  EXPECT_FALSE(c->isConnected());
}

}  // namespace
