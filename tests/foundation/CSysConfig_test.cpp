/*
 * Checks CSysConfig, the one process-wide configuration read from SEKISAN.CFG in a given folder.
 * getInstance builds the instance on its first call and returns that same instance until
 * releaseInstance. A read-only instance never writes the file. A writable one fills missing or
 * blank defaults, creates folders and saves when destroyed. The fixture places the program in a
 * temporary app folder and clears the password variable and the user configuration folder, so
 * values derive only from the test's folders. Getters turn backslashes into slashes and append
 * fixed subfolders.
 */
#include "foundation/CSysConfig.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/AdminCredentials.h"
#include "foundation/CEnigma.h"
#include "foundation/CException.h"
#include "foundation/CIniFile.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// A program installed in <tmp>/app (or <tmp>/app/<bin>), a target
// installation folder <tmp>/target, and no administrator password settings
// of the user running the tests.
class CSysConfigTest : public ::testing::Test {
 protected:
  vt_test::TempDir dir;
  // Unsets the administrator password variable for each test, so no password from the user running
  // the tests reaches the configuration.
  vt_test::ScopedEnv noEnv{AdminCredentials::kEnvironmentVariable, std::nullopt};
  // Points the XDG user configuration folder into the temporary folder, away from the real home.
  vt_test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.file("xdg")};
  std::string app = dir.file("app");
  std::string target = dir.file("target");

  // Drops any instance a previous test left, creates both folders and puts the program file in
  // app, so the base folder resolves to app.
  void SetUp() override {
    CSysConfig::releaseInstance();
    plat::path::forceDirectories(app);
    plat::path::forceDirectories(target);
    plat::setProgramPathForTest(app + "/tool");
  }
  void TearDown() override {
    CSysConfig::releaseInstance();
    plat::setProgramPathForTest("");
  }
  std::string cfg(const std::string& folder) const { return folder + "/SEKISAN.CFG"; }
};

// Contents and modification time together, so a test can show that a file was neither rewritten
// nor touched.
struct FileStamp {
  std::string bytes;
  struct timespec mtime;
};

FileStamp stampOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return {vt_test::readFile(path), st.st_mtim};
}

// Moves both times to a fixed past second, so a rewrite during the test would show as a changed
// modification time.
void ageFile(const std::string& path) {
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

// A last component spelled bin, in any letter case, is replaced by its parent with the delimiter
// kept. Components that only contain bin, and a Bin folder higher up the path, leave the path
// unchanged.
TEST(ResolveBinFolder, LastComponentBinStandsForItsParent) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"/opt/vantrel/Bin", "/opt/vantrel/"},
      {"/opt/vantrel/bin", "/opt/vantrel/"},
      {"/opt/vantrel/BIN", "/opt/vantrel/"},
      {"/opt/vantrel/bIn", "/opt/vantrel/"},
      {"/opt/vantrel/Bin/", "/opt/vantrel/Bin/"},  // trailing delimiter: empty last component
      {"/opt/vantrel/Binary", "/opt/vantrel/Binary"},
      {"/opt/vantrel/xBin", "/opt/vantrel/xBin"},
      {"/opt/Bin/vantrel", "/opt/Bin/vantrel"},
      {"/opt/表/Bin", "/opt/表/"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveBinFolder(c.in), c.out) << c.in;
}

// With no file, a read-only instance answers from defaults: SYSDBA, the administrator password,
// and "/Database" built on an empty database folder. Other keys read as empty. Releasing both the
// instance and the held pointer must still create no file.
TEST_F(CSysConfigTest, ReadOnlyWithoutFileIsEmptyAndWritesNothing) {
  auto c = CSysConfig::getInstance(target, true);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->isReadOnly());
  EXPECT_EQ(c->getFileName(), cfg(target));
  EXPECT_EQ(c->getUserName(), "SYSDBA");
  EXPECT_EQ(c->getPassWord(), AdminCredentials::adminPassword());
  EXPECT_EQ(c->getDatabasePath(), "/Database");
  EXPECT_EQ(c->readString("Color", "BackColor"), "");
  EXPECT_EQ(c->readString("Database", "PassWord"), "");
  EXPECT_EQ(c->getSchemaPath(), "");
  CSysConfig::releaseInstance();
  c.reset();
  EXPECT_FALSE(plat::path::fileExists(cfg(target)));
  EXPECT_FALSE(CSysConfig::existsIn(target));
}

// A read-only instance ignores writeString but lets overrideValue and resolvePaths change its
// memory. Neither save nor destruction touches the file, which is checked by bytes and by the
// modification time to the nanosecond.
TEST_F(CSysConfigTest, ReadOnlyNeverTouchesTheFileButChangesMemory) {
  const std::string original =
      "[Database]\r\nUserName=admin\r\nSysPath=\r\n\r\n[Other]\r\nResourcesPath=keep\r\n; note\r\n";
  vt_test::writeFile(cfg(target), original);
  ageFile(cfg(target));
  const FileStamp before = stampOf(cfg(target));
  ASSERT_TRUE(CSysConfig::existsIn(target));

  auto c = CSysConfig::getInstance(target, true);
  c->writeString("Database", "UserName", "changed");
  EXPECT_EQ(c->readString("Database", "UserName"), "admin");
  c->overrideValue("Other", "SQLLibPath", app + "/Resources/SQLLib");
  EXPECT_EQ(c->getSQLLibPath(), app + "/Resources/SQLLib");
  // resolvePaths fills the empty SysPath from the folder given and creates that folder. The
  // SQLLibPath set by overrideValue is not empty and stays.
  c->resolvePaths(target);
  EXPECT_EQ(c->readString("Database", "SysPath"), target + "/Sys");
  EXPECT_TRUE(plat::path::directoryExists(target + "/Sys"));
  EXPECT_EQ(c->getSQLLibPath(), app + "/Resources/SQLLib");  // not empty: kept
  // The read-only mode is back after resolvePaths.
  c->writeString("Database", "UserName", "changed");
  EXPECT_EQ(c->readString("Database", "UserName"), "admin");
  c->save();
  CSysConfig::releaseInstance();
  c.reset();  // the destructor saves a writable configuration only

  const FileStamp after = stampOf(cfg(target));
  EXPECT_EQ(after.bytes, original);
  EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
  EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
}

// The second getInstance asks for another folder and for writing, yet it returns the first
// instance unchanged: still read-only and still holding the app file's values.
TEST_F(CSysConfigTest, FirstInstanceWinsUntilReleased) {
  vt_test::writeFile(cfg(app), "[Database]\r\nUserName=first\r\n");
  vt_test::writeFile(cfg(target), "[Database]\r\nUserName=second\r\n");
  EXPECT_FALSE(CSysConfig::instance());
  auto a = CSysConfig::getInstance(app, true);
  auto b = CSysConfig::getInstance(target, false);
  EXPECT_EQ(a, b);
  EXPECT_EQ(CSysConfig::instance(), a);
  EXPECT_TRUE(b->isReadOnly());
  EXPECT_EQ(b->getUserName(), "first");

  CSysConfig::releaseInstance();
  EXPECT_FALSE(CSysConfig::instance());
  EXPECT_EQ(a->getUserName(), "first");  // a held copy lives on
  // After the release, the next call builds a fresh instance from the new folder.
  auto c = CSysConfig::getInstance(target, true);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->getUserName(), "second");
}

// Stored text versus derived values. The user name is trimmed and the password is decoded from its
// CEnigma form. The DBPath backslashes become slashes and its trailing delimiter is dropped before
// "/Database" and each subfolder. A relative SandBoxPath is resolved against the working folder.
// WorkSpace and the base folder follow the program's folder, not the target.
TEST_F(CSysConfigTest, DerivedValues) {
  const std::string sealed = CEnigma("secretpw").encode();
  vt_test::writeFile(cfg(target),
                     "[Database]\r\n"
                     "UserName=  dbuser \t\r\n"
                     "PassWord= " + sealed + " \r\n"
                     "DBPath=" + target + "\\data\\\r\n"
                     "SandBoxPath=rel\\box\r\n"
                     "[Other]\r\n"
                     "SchemaPath=   \r\n"
                     "SQLLibPath=" + target + "\\Resources\\SQLLib\r\n");
  auto c = CSysConfig::getInstance(target, true);
  EXPECT_EQ(c->getUserName(), "dbuser");
  EXPECT_EQ(c->getPassWord(), "secretpw");
  const std::string db = target + "/data/Database";
  EXPECT_EQ(c->getDatabasePath(), db);
  EXPECT_EQ(c->getKisoTankaPath(), db + "/KisoTanka");
  EXPECT_EQ(c->getKoujiKousyuPath(), db + "/KoujiKousyu");
  EXPECT_EQ(c->getTankahyouPath(), db + "/Tankahyou");
  EXPECT_EQ(c->getSyokeihiPath(), db + "/Syokeihi");
  EXPECT_EQ(c->getSekouPackagePath(), db + "/SekouPackage");
  EXPECT_EQ(c->getReportPath(), db + "/Report");
  EXPECT_EQ(c->getSchemaPath(), "   ");  // blanks are returned as stored
  EXPECT_EQ(c->getSQLLibPath(), target + "/Resources/SQLLib");
  EXPECT_EQ(c->getSandBoxPath(), plat::path::join(plat::path::fromOsPath(fs::current_path()), "rel/box"));
  EXPECT_EQ(c->getWorkSpacePath(), app + "/WorkSpace");
  EXPECT_EQ(c->getBaseFolder(), app);
}

// Slash or backslash, a trailing delimiter or outer blanks: every DBPath form gives the same
// database path. A blank user name or password gives the defaults.
TEST_F(CSysConfigTest, DatabasePathWithOrWithoutTrailingDelimiterAndBlankAccount) {
  for (const char* dbpath : {"/srv/v", "/srv/v/", "\\srv\\v\\", " /srv/v "}) {
    CSysConfig::releaseInstance();
    vt_test::writeFile(cfg(target), std::string("[Database]\r\nUserName=   \r\nPassWord=  \r\nDBPath=") + dbpath + "\r\n");
    auto c = CSysConfig::getInstance(target, true);
    EXPECT_EQ(c->getDatabasePath(), "/srv/v/Database") << dbpath;
    EXPECT_EQ(c->getUserName(), "SYSDBA");
    EXPECT_EQ(c->getPassWord(), AdminCredentials::adminPassword());
  }
}

// A writable instance with no file writes every default and creates its folders. The program sits
// in a folder named BiN, so the base folder is app's path with a trailing delimiter, and values
// are built as b + "Temporary" without a second delimiter.
TEST_F(CSysConfigTest, NewWritableFileGetsEveryDefault) {
  plat::setProgramPathForTest(app + "/BiN/tool");
  plat::path::forceDirectories(app + "/BiN");
  auto c = CSysConfig::getInstance(target, false);
  const std::string b = app + "/";  // the parent of "BiN", with a delimiter
  EXPECT_EQ(c->getBaseFolder(), b);
  ASSERT_TRUE(CSysConfig::existsIn(target));

  // A separate CIniFile reads the saved file, so the checks see what reached the disk rather than
  // the instance's memory.
  CIniFile f(cfg(target));
  f.load();
  struct Case { const char* section; const char* key; std::string value; } cases[] = {
      {"Database", "UserName", "SYSDBA"},
      {"Database", "PassWord", CEnigma(AdminCredentials::adminPassword()).encode()},
      {"Database", "Default", "TRUE"},
      {"Database", "Server", "localhost"},
      {"Database", "DBPath", b},
      {"Database", "Temporary", b + "Temporary"},
      {"Database", "SandBoxPath", b + "SandBox"},
      {"Font", "DefaultFontName", "ＭＳ ゴシック"},
      {"Font", "DefaultFontSize", "9"},
      {"Color", "BackColor", "FFFFFF"},
      {"Color", "CursorColor", "DCFFAC"},
      {"Color", "EvenColor", "ECFFAC"},
      {"Company", "FaxNumber", ""},
      {"Other", "TyouseihiName", "調整費"},
      {"Other", "SchemaPath", b + "Resources/Schema"},
      {"Other", "SQLLibPath", b + "Resources/SQLLib"},
      {"Other", "ChkVerupPath", b + "dravolin"},
      {"Other", "ExcelTemplate", b + "ExcelTemplate"},
      {"Other", "CalcMode", "0"},
      {"Other", "SettingFixedFlagsByOverwriteSameKisoTankasFlas", "TRUE"},
      {"Other", "QuickSupportExePath", app + "/BiN/Halvidesk.exe"},
  };
  for (const auto& k : cases) {
    EXPECT_TRUE(f.valueExists(k.section, k.key)) << k.key;
    EXPECT_EQ(f.readString(k.section, k.key), k.value) << k.key;
  }
  // These two keys must exist, with values the test does not pin down.
  EXPECT_TRUE(f.valueExists("Company", "CompanyName"));
  EXPECT_TRUE(f.valueExists("Other", "ViewDai"));
  for (const char* sub : {"Sys", "Sys2", "TankaExTable", "InitTemplate", "IndexCaptionTemplate", "Inbako",
                          "CSVTemplate", "UpdatePatch", "ExcelTemplate", "Resources/Schema", "Resources/SQLLib",
                          "Resource", "Temporary", "WorkSpace", "SandBox", "GPCSV", "XMLTemplate"})
    EXPECT_TRUE(plat::path::directoryExists(b + sub)) << sub;
  // ChkVerupPath is written, but unlike the other paths its folder is not created.
  EXPECT_FALSE(plat::path::directoryExists(b + "dravolin"));

  // Any later writable opening resets the colours and keeps the rest.
  CSysConfig::releaseInstance();
  c.reset();
  // On reopening, CursorColor differs from the value written at creation, while BackColor and the
  // other keys keep theirs.
  c = CSysConfig::getInstance(target, false);
  EXPECT_EQ(c->readString("Color", "CursorColor"), "BCC5FE");
  EXPECT_EQ(c->readString("Color", "BackColor"), "FFFFFF");
  EXPECT_EQ(c->readString("Other", "TyouseihiName"), "調整費");
}

// A writable instance fills a blank UserName and keeps the values already set. Its writeString and
// overrideValue changes are saved once the last holder lets go, and the file read back also holds
// the CursorColor a writable opening sets.
TEST_F(CSysConfigTest, WritableConfigurationSavesOnRelease) {
  vt_test::writeFile(cfg(target), "[Database]\r\nUserName=\r\nDBPath=/srv/x\r\n[Other]\r\nQuickSupportExePath=q.exe\r\n");
  auto c = CSysConfig::getInstance(target, false);
  EXPECT_EQ(c->readString("Database", "UserName"), "SYSDBA");  // filled because blank
  EXPECT_EQ(c->readString("Database", "DBPath"), "/srv/x");      // kept
  EXPECT_EQ(c->readString("Other", "QuickSupportExePath"), "q.exe");
  c->writeString("Company", "CompanyName", "会社");
  c->overrideValue("Other", "ResourcesPath", "/res");
  CSysConfig::releaseInstance();
  c.reset();
  CIniFile f(cfg(target));
  f.load();
  EXPECT_EQ(f.readString("Company", "CompanyName"), "会社");
  EXPECT_EQ(f.readString("Other", "ResourcesPath"), "/res");
  EXPECT_EQ(f.readString("Color", "CursorColor"), "BCC5FE");
}

// resolvePaths on a read-only instance. Blank keys get the resolved folder plus their subfolder. A
// set SchemaPath keeps its text, backslashes included, and its folder is still created.
// ChkVerupPath is rewritten from the folder even though it was set, and its folder is not created.
TEST_F(CSysConfigTest, ResolvePathsFillsEmptyKeysAndCreatesFolders) {
  const std::string kept = dir.file("elsewhere/schema");
  vt_test::writeFile(cfg(target),
                     "[Database]\r\nTemporary=  \r\n"
                     "SysPath=" + dir.file("blocked") + "/sub\r\n"
                     "[Other]\r\nSchemaPath=" + dir.path() + "\\elsewhere\\schema\r\n"
                     "ChkVerupPath=/old\r\n");
  // A file sits where the parent of SysPath would go, so creating SysPath must fail.
  vt_test::writeFile(dir.file("blocked"), "a file where a folder would go");
  auto c = CSysConfig::getInstance(target, true);
  c->resolvePaths(target + "/bin");  // the Bin rule applies to the folder given
  const std::string f = target + "/";
  EXPECT_EQ(c->readString("Database", "Temporary"), f + "Temporary");
  EXPECT_EQ(c->readString("Other", "SchemaPath"), dir.path() + "\\elsewhere\\schema");
  EXPECT_TRUE(plat::path::directoryExists(kept));
  EXPECT_EQ(c->readString("Other", "ChkVerupPath"), f + "dravolin");
  EXPECT_FALSE(plat::path::directoryExists(f + "dravolin"));
  // A folder that cannot be created is skipped; the rest are made.
  EXPECT_FALSE(plat::path::directoryExists(dir.file("blocked") + "/sub"));
  for (const char* sub : {"InitTemplate", "Resources/SQLLib", "SandBox", "XMLTemplate", "Temporary"})
    EXPECT_TRUE(plat::path::directoryExists(f + sub)) << sub;
  // The WorkSpace folder is created as well, wherever the getter places it.
  EXPECT_TRUE(plat::path::directoryExists(c->getWorkSpacePath()));
  EXPECT_EQ(c->getSandBoxPath(), f + "SandBox");
}

// Two ways getInstance cannot build an instance: its file name is taken by a folder, or a new
// writable file cannot be saved in a missing folder. Both raise OtherFileException with a fixed
// message, location and title, and leave no instance.
TEST_F(CSysConfigTest, CreationFailureRaisesOtherFileException) {
  struct Case { std::string folder; bool readOnly; const char* why; } cases[] = {
      {dir.file("cfgdir"), true, "SEKISAN.CFG is a folder"},
      {dir.file("missing/folder"), false, "a new writable file cannot be saved"},
  };
  plat::path::forceDirectories(dir.file("cfgdir/SEKISAN.CFG"));
  for (const auto& c : cases) {
    CSysConfig::releaseInstance();
    try {
      CSysConfig::getInstance(c.folder, c.readOnly);
      ADD_FAILURE() << c.why;
    } catch (const OtherFileException& e) {
      EXPECT_EQ(e.getMessage(), "オブジェクトの生成に失敗しました。") << c.why;
      EXPECT_EQ(e.getLocation(), "CSysConfig::getInstance");
      EXPECT_EQ(e.getTitle(), "例外：ファイル操作中に問題が発生しました");
    }
    EXPECT_FALSE(CSysConfig::instance()) << c.why;
  }
}

// With no file, a writable instance takes its password from the environment variable. It stores
// the encoded password only when the cipher can carry it and otherwise leaves the key empty.
// getPassWord returns the given password either way.
TEST_F(CSysConfigTest, NewWritableFileStoresOnlyAPasswordTheCipherCarries) {
  struct Case { const char* password; bool sealed; } cases[] = {
      {"secret42", true},
      {"Secret42", false},    // the cipher knows lower case only
      {"se-cret 4", false},  // nor punctuation or blanks
  };
  for (const auto& k : cases) {
    CSysConfig::releaseInstance();
    std::error_code ec;
    // Removes the file the previous case saved, so each case starts with no file.
    fs::remove(cfg(target), ec);
    vt_test::ScopedEnv env(AdminCredentials::kEnvironmentVariable, std::string(k.password));
    auto c = CSysConfig::getInstance(target, false);
    EXPECT_EQ(c->getPassWord(), k.password);
    EXPECT_EQ(c->readString("Database", "PassWord"), k.sealed ? CEnigma(k.password).encode() : "") << k.password;
    // The instance is still held as the singleton; the next case's releaseInstance ends it, and it
    // saves before the file is removed.
    c.reset();
  }
}
