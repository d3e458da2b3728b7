// The database installer on real kits and installations: the product-ID
// rules, the install log, the change list, and the faults of a copy.
#include "Tools/DBToolsCommonSource/CDBImport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <tuple>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CDBInstallLog.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "Tools/DBToolsCommonSource/DatabaseFunctions.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/DBManagers.h"
#include "dbtables/ScanReaders.h"
#include "Src/DBModuleV2/CDBFileList.h"
#include "Src/DBModuleV2/DBKinds.h"
#include "foundation/CSysConfig.h"
#include "foundation/FileUtils.h"
#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stopsignals.h"
#include "platform/stringlist.h"
#include "tests/installer/installer_env.h"
#include "tests/support/db_env.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

using namespace DBTools;
using namespace VantrelDBModuleV2;
namespace fs = std::filesystem;
namespace fp = plat::path;

namespace {

// The head of every database failure in the automatic mode's reasons.
constexpr char kDatabaseTroubleText[] = "データベース操作中に問題が発生しました。;;";

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(fp::toOsPath(folder), ec), end; !ec && it != end; it.increment(ec))
    names.push_back(fp::fromOsPath(it->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

class DatabaseInstall : public testing::Test {
 protected:
  void SetUp() override {
    installertest::resetProcessWide();
    installertest::emptyTrash();
    kitfixture::writeToolData(data_);
    installertest::attachLists(importer_, lists_, errors_, reasons_, skips_);
  }
  void TearDown() override { installertest::resetProcessWide(); }

  // Kit load as the main window does it.
  void loadKit() {
    ASSERT_TRUE(importer_.checkToolResources());
    importer_.checkDirs(kit_.databaseFolder());
    importer_.fillKindLists();
    importer_.setAllChecked(true);
  }
  // One install run into the installation, every kind with pending items.
  void install(int mode) {
    importer_.setImportMode(mode);
    CChangedProductIDList::getInstance()->clear();
    ASSERT_TRUE(importer_.prepareTarget(target_.folder()));
    for (const auto& kind : CDBImport::kKinds) {
      ICheckList* list = importer_.getKindList(kind.name);
      if (hasPendingChecked(*list)) importer_.installKind(*list, kind.name);
    }
  }
  // An installed KisoTanka database.
  void addInstalled(const std::string& productID, const std::string& name) {
    kitfixture::Database db;
    db.productID = productID;
    db.name = name;
    target_.addDatabase(db);
  }
  std::string kindFolder(const std::string& kind = "KisoTanka") const { return target_.kindFolder(kind); }
  std::vector<std::string> logLines(const std::string& kind = "KisoTanka") const {
    const std::string path = fp::join(kindFolder(kind), "Installed.Log");
    return fp::fileExists(path) ? plat::loadLinesFromFile(path) : std::vector<std::string>{};
  }
  static std::string sys(const std::string& path, const std::string& column) {
    return dbtest::scalar(path, "SELECT " + column + " FROM SysInformation");
  }
  static std::string prop(const std::string& path, const std::string& column, const std::string& kind = "KisoTanka") {
    return dbtest::scalar(path, "SELECT " + column + " FROM " + kitfixture::propertyTable(kind));
  }

  vt_test::TempDir dir_;
  std::string data_ = dir_.file("Tool/Data");
  kitfixture::Kit kit_{dir_.file("Kit")};
  kitfixture::Installation target_{dir_.file("Vantrel")};
  CDBImport importer_{data_};
  CCheckList lists_[6];
  CTextList errors_, reasons_, skips_;
  plat::ScopedRecordingMessageBox box_;
  const std::string today_ = plat::DateTime::today().toDateText();
};

// ---- the three rules x installed or not x BuildDate ----

enum class Build { Older, Equal, Newer };
struct RuleCase {
  int mode;
  bool installed;
  Build build;
};
std::string caseName(const testing::TestParamInfo<RuleCase>& info) {
  static const char* builds[] = {"Older", "Equal", "Newer"};
  return "Mode" + std::to_string(info.param.mode) + (info.param.installed ? "Installed" : "New") +
         builds[static_cast<int>(info.param.build)];
}

class DatabaseRules : public DatabaseInstall, public testing::WithParamInterface<RuleCase> {};

TEST_P(DatabaseRules, MarksListsLogTrashAndChanges) {
  const RuleCase c = GetParam();
  const char* builds[] = {"2026/03/01", "2026/04/01", "2026/05/01"};
  kitfixture::Database kitDb;
  kitDb.productID = "P-1";
  kitDb.name = "基礎A";
  kitDb.fileName = "kit-a.nsd";
  kitDb.buildDate = builds[static_cast<int>(c.build)];
  kitDb.installInfo = "R08 04";
  kit_.addDatabase(kitDb);
  std::string installedPath;
  if (c.installed) {
    kitfixture::Database old = kitDb;
    old.buildDate = "2026/04/01";
    old.installInfo = "R08-01";
    installedPath = target_.addDatabase(old, "2026/01/15");
  }
  loadKit();
  ASSERT_EQ(lists_[0].count(), 1);
  install(c.mode);

  const bool replaces = c.installed && (c.mode == 2 || (c.mode == 1 && c.build == Build::Newer));
  const bool skips = c.installed && c.mode == 1 && !replaces;
  const bool beside = c.installed && c.mode == 0;
  EXPECT_TRUE(errors_.lines().empty()) << (box_->shown().empty() ? "" : box_->shown()[0].text);
  const auto changes = CChangedProductIDList::getInstance()->changes();
  if (skips) {
    EXPECT_EQ(skips_.lines(), std::vector<std::string>{"[スキップ]　kit-a.nsd"});
    EXPECT_EQ(lists_[0].text(0), "kit-a.nsd");
    EXPECT_EQ(lists_[0].state(0), CheckState::Checked);
    EXPECT_EQ(folderNames(kindFolder()), (std::vector<std::string>{"Chache.nch", "Installed.Log", "基礎A.NSD"}));
    EXPECT_EQ(sys(installedPath, "BuildDate"), "2026/04/01");
    EXPECT_EQ(logLines(), std::vector<std::string>{"2026/01/15,2026/04/01,P-1,基礎A,R08-01,FALSE"});
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(installertest::trashedNames().empty());
    return;
  }
  EXPECT_TRUE(skips_.lines().empty());
  EXPECT_EQ(lists_[0].text(0), "[済]　kit-a.nsd");
  EXPECT_EQ(lists_[0].state(0), CheckState::Grayed);
  const std::string name = beside ? "基礎A ～ コピー(1)" : "基礎A";
  const std::string id = beside ? "P-1-1" : "P-1";
  const std::string copy = fp::join(kindFolder(), name + ".nsd");
  ASSERT_TRUE(fp::fileExists(copy));
  EXPECT_EQ(sys(copy, "Name"), name);
  EXPECT_EQ(prop(copy, "Name"), name);
  EXPECT_EQ(sys(copy, "ProductID"), id);
  EXPECT_EQ(prop(copy, "ProductID"), id);
  EXPECT_EQ(sys(copy, "RowIndex"), beside ? "2" : "1");
  EXPECT_EQ(sys(copy, "InstallDate"), today_);
  EXPECT_EQ(sys(copy, "BuildDate"), kitDb.buildDate);
  EXPECT_EQ(changes, (beside ? std::map<std::string, std::string>{{"P-1", "P-1-1"}} : std::map<std::string, std::string>{}));
  EXPECT_EQ(logLines(), std::vector<std::string>{today_ + "," + kitDb.buildDate + "," + id + ",基礎A,\"R08 04\"," +
                                                 (c.mode == 0 ? "FALSE" : "TRUE")});
  EXPECT_EQ(installertest::trashedNames(), replaces ? std::vector<std::string>{"基礎A.NSD"} : std::vector<std::string>{});
  if (replaces) {
    // Recorded where it was installed, so that restoring puts it back there.
    const fs::path info = fs::path(installertest::trashFiles()).parent_path() / "info" /
                          (plat::cp932::toUtf8("基礎A.NSD") + ".trashinfo");
    const std::string record = vt_test::readFile(fp::fromOsPath(info));
    EXPECT_NE(record.find("/Vantrel/Database/KisoTanka/%E5%9F%BA%E7%A4%8EA.NSD\n"), std::string::npos) << record;
  }
  if (beside) {
    EXPECT_EQ(sys(installedPath, "ProductID"), "P-1");
  }
  // The kind's file list knows the copy after the run.
  CStdData found;
  EXPECT_TRUE(CDBImport::findInstalledByProductID(*importer_.getModuleManager("kisotanka"), id, found));
}

std::vector<RuleCase> allRuleCases() {
  std::vector<RuleCase> cases;
  for (int mode : {0, 1, 2})
    for (bool installed : {false, true})
      for (Build b : {Build::Older, Build::Equal, Build::Newer}) cases.push_back({mode, installed, b});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Rules, DatabaseRules, testing::ValuesIn(allRuleCases()), caseName);

// ---- every kind, the names of the copies, the lists ----

TEST_F(DatabaseInstall, EveryKindInstallsIntoItsFolderUnderAFreeNameAndRowIndex) {
  int row = 1;
  for (const std::string& kind : kitfixture::kinds()) {
    kitfixture::Database db;
    db.kind = kind;
    db.productID = "K-" + kind;
    db.name = "名" + kind;
    db.rowIndex = std::to_string(row++);
    kit_.addDatabase(db, kind == "Report" ? "sub/deeper" : "");
  }
  // Two installed Names of the KisoTanka kind take the first candidates.
  addInstalled("X-1", "名KisoTanka");
  addInstalled("X-2", "名KisoTanka ～ コピー(1)");
  loadKit();
  lists_[2].setState(0, CheckState::Unchecked);
  install(0);
  EXPECT_TRUE(errors_.lines().empty());
  for (const std::string& kind : kitfixture::kinds()) {
    SCOPED_TRACE(kind);
    const std::string name = kind == "KisoTanka" ? "名KisoTanka ～ コピー(2)" : "名" + kind;
    const std::string path = fp::join(kindFolder(kind), name + "." + kitfixture::extensionOf(kind));
    if (kind == "Tankahyou") {
      EXPECT_FALSE(fp::fileExists(path));
      continue;
    }
    ASSERT_TRUE(fp::fileExists(path));
    EXPECT_EQ(sys(path, "Name"), name);
    EXPECT_EQ(prop(path, "Name", kind), name);
    EXPECT_EQ(sys(path, "ProductID"), "K-" + kind);
    EXPECT_EQ(sys(path, "RowIndex"), kind == "KisoTanka" ? "3" : "1");
  }
  EXPECT_EQ(lists_[2].text(0), "名Tankahyou.NST");
}

// Each import lists its copy without rescanning: after a run, every kind's
// list (and cache) is what a fresh scan of the folder reads, and the
// closing rescan opened no database.
TEST_F(DatabaseInstall, ListsAfterTheInstallAreWhatAFreshScanReads) {
  int row = 1;
  for (const std::string& kind : kitfixture::kinds()) {
    for (int n = 0; n < 2; ++n) {
      kitfixture::Database db;
      db.kind = kind;
      db.productID = "K-" + kind + std::to_string(n);
      db.name = "名" + kind + std::to_string(n);
      db.rowIndex = std::to_string(row++);
      db.buildDate = "2026/09/01";
      kit_.addDatabase(db);
    }
  }
  // One of them replaces an installed database, one takes a changed Name.
  kitfixture::Database old;
  old.productID = "K-KisoTanka0";
  old.name = "名KisoTanka0";
  old.rowIndex = "2";
  target_.addDatabase(old);
  addInstalled("X-9", "名KisoTanka1");
  loadKit();
  install(2);
  ASSERT_TRUE(errors_.lines().empty());
  for (const std::string& kind : kitfixture::kinds()) {
    SCOPED_TRACE(kind);
    CDBFileList& listed = *importer_.getModuleManager(kind)->getFileList();
    EXPECT_EQ(listed.getOpenedCount(), 0);
    std::vector<std::string> lines;
    for (listed.first(); !listed.isEnd(); listed.next()) lines.push_back(CDBFileList::encodeCacheLine(*listed.getCurrent()));
    EXPECT_EQ(lines.size(), kind == "KisoTanka" ? 3u : 2u);
    const std::vector<std::string> cached = plat::loadLinesFromFile(listed.getCachePath());
    EXPECT_EQ(std::vector<std::string>(cached.begin() + 1, cached.end()), lines);

    CDBFileList fresh;
    fresh.setConnecter(CDBConnecter::create());
    fresh.setSQLLibrary(CAbstractDBModuleManager::getSQLLibrary());
    fresh.setReaders(scanReaders());
    fresh.setKind(getDBKind(kitfixture::extensionOf(kind)));
    fresh.setFolder(kindFolder(kind));
    fresh.deleteCache();
    fresh.scan();
    EXPECT_EQ(fresh.getOpenedCount(), static_cast<int>(lines.size()));
    // Opening a file touches its date: that field is the one left out.
    const auto undated = [](CDBFileList& list) {
      std::vector<std::string> v;
      for (list.first(); !list.isEnd(); list.next()) {
        CStdData record(*list.getCurrent());
        record.setFieldText(kFileDateField, "");
        v.push_back(CDBFileList::encodeCacheLine(record));
      }
      return v;
    };
    EXPECT_EQ(undated(fresh), undated(listed));
  }
}

// A replacement that fails leaves its database in the list: the next import
// of the kind does not take its Name.
TEST_F(DatabaseInstall, FailedReplacementStaysListedForTheNextImport) {
  kitfixture::Database db;
  db.productID = "P-A";
  db.name = "甲";
  db.fileName = "a.NSD";
  db.buildDate = "2026/09/01";
  const std::string kitPath = kit_.addDatabase(db);
  dbtest::run(kitPath, "CREATE EXCEPTION no_stamp 'no stamp'");
  dbtest::run(kitPath, "CREATE TRIGGER no_stamp FOR SysInformation BEFORE INSERT AS BEGIN EXCEPTION no_stamp; END");
  kitfixture::Database other = db;
  other.productID = "P-B";
  other.fileName = "b.NSD";
  kit_.addDatabase(other);
  db.buildDate = "2026/01/01";
  const std::string installed = target_.addDatabase(db);
  loadKit();
  install(2);
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　a.NSD"});
  EXPECT_EQ(sys(installed, "ProductID"), "P-A");
  EXPECT_EQ(sys(fp::join(kindFolder(), "甲 ～ コピー(1).NSD"), "ProductID"), "P-B");
}

// ---- faults ----

TEST_F(DatabaseInstall, NameThatLeavesTheFolderIsAnErrorAndWritesNothingOutside) {
  kitfixture::Database db;
  db.name = "../../escaped";
  db.fileName = "bad.NSD";
  kit_.addDatabase(db);
  loadKit();
  importer_.setAutoMode(true);
  install(0);
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　bad.NSD"});
  ASSERT_EQ(reasons_.count(), 1);
  EXPECT_NE(reasons_.at(0).find("データベース名をファイル名に使えません。"), std::string::npos);
  EXPECT_FALSE(fp::fileExists(dir_.file("escaped.NSD")));
  EXPECT_FALSE(fp::fileExists(fp::join(target_.folder(), "escaped.NSD")));
  EXPECT_TRUE(box_->shown().empty());
}

// A Name that would not stay one visible file name in the kind folder is an
// error entry and writes nothing; the good database beside it installs, and
// a faulty line an earlier fault left in the log does not stop that.
TEST_F(DatabaseInstall, HostileNamesAreErrorsAndWriteNothing) {
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"", "データベース名がありません。"},
      {".", "データベース名をファイル名に使えません。"},
      {"..", "データベース名をファイル名に使えません。"},
      {"..abc", "データベース名をファイル名に使えません。"},
      {".hidden", "データベース名をファイル名に使えません。"},
      {"a\r\nb", "データベース名をファイル名に使えません。"},
      {"tab\there", "データベース名をファイル名に使えません。"},
      {"del\x7F", "データベース名をファイル名に使えません。"},
      {"a/b", "データベース名をファイル名に使えません。"},
      {"a\\b", "データベース名をファイル名に使えません。"},
  };
  int n = 0;
  for (const auto& c : cases) {
    kitfixture::Database db;
    db.name = c.name;
    db.productID = "H-" + std::to_string(n);
    db.fileName = "h" + std::to_string(n++) + ".NSD";
    kit_.addDatabase(db);
  }
  kitfixture::Database good;
  good.productID = "G-1";
  good.name = "正常";
  good.fileName = "z.NSD";
  kit_.addDatabase(good);
  const std::string log = fp::join(kindFolder(), "Installed.Log");
  fp::forceDirectories(kindFolder());
  vt_test::writeFile(log, "A\r\n,2026/04/01,X,\"名\r\n前\",R08-04,TRUE\r\n");  // a Name's line break written unescaped
  loadKit();
  importer_.setAutoMode(true);
  install(1);

  ASSERT_EQ(errors_.count(), static_cast<int>(std::size(cases)));
  ASSERT_EQ(reasons_.count(), errors_.count());
  for (int i = 0; i < errors_.count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(errors_.at(i), "≪エラー≫　h" + std::to_string(i) + ".NSD");
    EXPECT_NE(reasons_.at(i).find(cases[i].reason), std::string::npos) << reasons_.at(i);
  }
  EXPECT_EQ(folderNames(kindFolder()), (std::vector<std::string>{"Chache.nch", "Installed.Log", "正常.NSD"}));
  EXPECT_EQ(logLines(), std::vector<std::string>{today_ + ",2026/04/01,G-1,正常,R08-04,TRUE"});
  EXPECT_EQ(box_->shown().size(), 3u);  // the log's three faulty lines, when it was read
}

// A kit database that is no regular file, or whose manifest cannot be read,
// is an error entry: the kit is never recorded as applied without it.
TEST_F(DatabaseInstall, KitDatabaseThatIsNoFileOrHasAnUnreadableManifestIsAnError) {
  kitfixture::Database pipe;
  pipe.productID = "F-1";
  pipe.fileName = "pipe.NSD";
  const std::string pipePath = kit_.addDatabase(pipe);
  fs::remove(fp::toOsPath(pipePath));
  ASSERT_EQ(::mkfifo(fp::toOsPath(pipePath).c_str(), 0600), 0);
  kitfixture::Database unread;
  unread.productID = "F-2";
  unread.fileName = "unread.NSD";
  const std::string unreadPath = kit_.addDatabase(unread);
  fs::remove(fp::toOsPath(unreadPath + "_tmft"));
  fs::create_directories(fp::toOsPath(unreadPath + "_tmft"));
  loadKit();
  ASSERT_EQ(lists_[0].count(), 2);
  importer_.setAutoMode(true);
  install(1);
  EXPECT_EQ(errors_.lines(), (std::vector<std::string>{"≪エラー≫　pipe.NSD", "≪エラー≫　unread.NSD"}));
  ASSERT_EQ(reasons_.count(), 2);
  EXPECT_NE(reasons_.at(0).find("インストール元のデータベースが通常のファイルではありません。"), std::string::npos);
  EXPECT_NE(reasons_.at(1).find("インストール元のデータベースの情報ファイルを読み込めません。"), std::string::npos);
  for (const std::string& n : folderNames(kindFolder())) EXPECT_TRUE(n == "Chache.nch" || n == "Installed.Log") << n;
}

TEST_F(DatabaseInstall, VanishedKitFileIsAnErrorWithItsReason) {
  kitfixture::Database db;
  const std::string path = kit_.addDatabase(db);
  loadKit();
  fs::remove(fp::toOsPath(path));
  importer_.setAutoMode(true);
  install(2);
  EXPECT_EQ(errors_.count(), 1);
  EXPECT_EQ(reasons_.count(), 1);
  EXPECT_NE(reasons_.at(0).find("インストール元のデータベースが見つかりません。"), std::string::npos);
  EXPECT_EQ(lists_[0].state(0), CheckState::Checked);
}

// A copy whose stamp fails is removed; the installed database it was to
// replace stays where it was and still opens.
TEST_F(DatabaseInstall, FailedStampRemovesTheCopyAndKeepsTheInstalledDatabase) {
  kitfixture::Database db;
  db.buildDate = "2026/09/01";
  const std::string kitPath = kit_.addDatabase(db);
  dbtest::run(kitPath, "CREATE EXCEPTION no_stamp 'no stamp'");
  dbtest::run(kitPath, "CREATE TRIGGER no_stamp FOR SysInformation BEFORE INSERT AS BEGIN EXCEPTION no_stamp; END");
  db.buildDate = "2026/01/01";
  const std::string installed = target_.addDatabase(db);
  loadKit();
  install(2);
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　" + fp::fileName(kitPath)});
  EXPECT_EQ(sys(installed, "BuildDate"), "2026/01/01");
  EXPECT_EQ(folderNames(kindFolder()), (std::vector<std::string>{"Chache.nch", "Installed.Log", fp::fileName(installed)}));
  EXPECT_TRUE(installertest::trashedNames().empty());
  CStdData found;
  EXPECT_TRUE(CDBImport::findInstalledByProductID(*importer_.getModuleManager("KisoTanka"), db.productID, found));
  EXPECT_FALSE(box_->shown().empty());  // the write failure and the item's error
}

TEST_F(DatabaseInstall, CopyThatBreaksOffKeepsTheInstalledDatabase) {
  kitfixture::Database db;
  db.fileName = "broken.NSD";
  const std::string kitPath = kit_.addDatabase(db);
  fs::remove(fp::toOsPath(kitPath));
  fs::create_symlink("/proc/self/mem", fp::toOsPath(kitPath));  // a file whose reading fails
  const std::string installed = target_.addDatabase(db);
  loadKit();
  install(2);
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　broken.NSD"});
  // One box for the item: it names the kit file, the installed name (never
  // the temporary one the copy is made under) and the system's reason.
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].text, "データベースのコピーに失敗しました。\r\nコピー元：" + kitPath + "\r\nコピー先：" +
                                       installed + "\r\n" + plat::systemErrorText(EIO));
  EXPECT_EQ(box_->shown()[0].text.find(".vtinst"), std::string::npos) << box_->shown()[0].text;
  EXPECT_EQ(sys(installed, "ProductID"), db.productID);
  EXPECT_EQ(folderNames(kindFolder()), (std::vector<std::string>{"Chache.nch", "Installed.Log", fp::fileName(installed)}));
  EXPECT_TRUE(installertest::trashedNames().empty());
}

// A kit database the engine cannot open (a truncated copy of one, a file
// that is none) is the kit's broken file: the item's failure names it by
// its place in the kit, in the window's box as in the automatic mode's
// reason, never the installation's copy or the engine's own text; nothing
// is left in the kind folder.
TEST_F(DatabaseInstall, AKitDatabaseThatCannotBeOpenedIsNamedAsTheKitsBrokenFile) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> spoil;  // the file's bytes from a whole one
  } cases[] = {
      {"truncated", [](const std::string& whole) { return whole.substr(0, whole.size() / 3); }},
      {"no database", [](const std::string&) { return std::string(8192, 'x'); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool autoMode : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (autoMode ? ", automatic mode" : ", window"));
      installertest::resetProcessWide();
      fs::remove_all(fp::toOsPath(kit_.folder()));
      kitfixture::Database db;
      db.fileName = "k" + std::to_string(n++) + ".NSD";
      const std::string kitPath = kit_.addDatabase(db, "sub");
      vt_test::writeFile(kitPath, c.spoil(vt_test::readFile(kitPath)));
      errors_.clear();
      reasons_.clear();
      box_->clear();
      loadKit();
      importer_.setAutoMode(autoMode);
      install(0);
      ASSERT_EQ(errors_.count(), 1);
      const std::string reason = autoMode ? (reasons_.count() == 1 ? reasons_.at(0) : std::string())
                                          : (box_->shown().size() == 1 ? box_->shown()[0].text : std::string());
      EXPECT_NE(reason.find("インストール元のデータベースが壊れているため、開けません。\r\nファイル名：" + kitPath),
                std::string::npos)
          << plat::cp932::toUtf8Lossy(reason);
      EXPECT_EQ(reason.find(kindFolder()), std::string::npos) << plat::cp932::toUtf8Lossy(reason);
      for (const char* engine : {"size", "valid", "I/O", "InterBase"})
        EXPECT_EQ(reason.find(engine), std::string::npos) << plat::cp932::toUtf8Lossy(reason);
      EXPECT_TRUE(folderNames(kindFolder()).empty());
    }
  }
}

TEST_F(DatabaseInstall, LoginFailureOfTheCopyIsAnErrorAndTheCopyIsRemoved) {
  kitfixture::Database db;
  db.exeVersion = "9.0.0.0";  // made for a newer program
  kit_.addDatabase(db);
  loadKit();
  importer_.setAutoMode(true);
  install(0);
  ASSERT_EQ(errors_.count(), 1);
  EXPECT_EQ(reasons_.count(), 1);
  EXPECT_NE(reasons_.at(0).find("< 場所 >\r\nCDBConnecter::login"), std::string::npos) << reasons_.at(0);
  EXPECT_TRUE(folderNames(kindFolder()).empty());
}

// The engine's text about a kit file that is no database names the place
// the user knows, never the work folder the copy was opened in.
TEST_F(DatabaseInstall, EngineFailureNamesTheDestinationNotTheWorkFolder) {
  kitfixture::Database db;
  db.fileName = "junk.NSD";
  const std::string kitPath = kit_.addDatabase(db);
  // A database of an on-disk structure this engine does not read: the
  // engine's text names the file.
  std::string bytes = vt_test::readFile(kitPath);
  bytes[18] = 9;
  bytes[19] = static_cast<char>(0x80);
  vt_test::writeFile(kitPath, bytes);
  loadKit();
  importer_.setAutoMode(true);
  install(0);
  ASSERT_EQ(reasons_.count(), 1);
  EXPECT_EQ(reasons_.at(0).find(".vtinst"), std::string::npos) << reasons_.at(0);
  EXPECT_NE(reasons_.at(0).find(fp::join(kindFolder(), db.name + ".NSD")), std::string::npos)
      << reasons_.at(0);
  EXPECT_TRUE(folderNames(kindFolder()).empty());
}

// The failure text names the cause that happened: the system's reason for
// a folder that takes no file, the same-name text only where something of
// that name is there.
TEST_F(DatabaseInstall, FailureTextNamesTheCauseThatHappened) {
  struct Case {
    const char* name;
    bool readOnly;         // the kind folder takes no change
    bool sameNamePresent;  // a folder of the copy's name is there
    const char* expected;
    bool systemReason;
  };
  const Case cases[] = {
      {"read-only folder", true, false, "インストール先フォルダに書き込めません。", true},
      {"same name present", false, true, "コピー先に同名のファイルがあります。データベースのコピーに失敗しました。", false},
      {"read-only with the name present", true, true, "インストール先フォルダに書き込めません。", true},
  };
  kitfixture::Database db;
  kit_.addDatabase(db);
  fs::create_directories(fp::toOsPath(kindFolder()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    reasons_.clear();
    const std::string taken = fp::join(kindFolder(), db.name + ".NSD");
    if (c.sameNamePresent) fs::create_directories(fp::toOsPath(taken));
    loadKit();
    importer_.setAutoMode(true);
    if (c.readOnly) plat::setReadOnlyFolderForTest(kindFolder());
    install(0);
    plat::setReadOnlyFolderForTest("");
    fs::remove_all(fp::toOsPath(taken));
    ASSERT_EQ(errors_.count(), 1);
    ASSERT_EQ(reasons_.count(), 1);
    const std::string reason = reasons_.at(0);
    EXPECT_NE(reason.find(c.expected), std::string::npos) << plat::cp932::toUtf8Lossy(reason);
    EXPECT_EQ(reason.find(plat::systemErrorText(EROFS)) != std::string::npos, c.systemReason)
        << plat::cp932::toUtf8Lossy(reason);
    if (!c.sameNamePresent) {
      EXPECT_EQ(reason.find("同名"), std::string::npos);
    }
    EXPECT_TRUE(box_->shown().empty());
  }
}

// A full disk names itself once per item: the copy's failure carries the
// system's reason, in its one box or in the automatic mode's reason list,
// and each kind folder stays as it was found, with no empty
// "Installed.Log" made in it.
TEST_F(DatabaseInstall, FullDiskNamesItsCauseOncePerItemAndLeavesTheFolders) {
  kitfixture::Database a;
  a.productID = "F-A";
  a.name = "基礎A";
  kit_.addDatabase(a);
  kitfixture::Database b;
  b.productID = "F-B";
  b.name = "基礎B";
  kit_.addDatabase(b);
  kitfixture::Database c;
  c.kind = "Syokeihi";
  c.productID = "F-C";
  c.name = "諸経費C";
  kit_.addDatabase(c);
  const std::string reason = plat::systemErrorText(ENOSPC);
  for (const bool autoMode : {false, true}) {
    SCOPED_TRACE(autoMode ? "automatic mode" : "window");
    installertest::resetProcessWide();
    box_->clear();
    errors_.clear();
    reasons_.clear();
    loadKit();
    importer_.setAutoMode(autoMode);
    {
      vt_test::ScopedFullDisk full(target_.folder());
      install(0);
    }
    ASSERT_EQ(errors_.count(), 3);
    const std::vector<std::string> texts =
        autoMode ? reasons_.lines() : [&] {
          std::vector<std::string> shown;
          for (const auto& m : box_->shown()) shown.push_back(m.text);
          return shown;
        }();
    ASSERT_EQ(texts.size(), 3u);
    for (const std::string& text : texts) {
      EXPECT_NE(text.find("データベースのコピーに失敗しました。"), std::string::npos) << text;
      EXPECT_NE(text.find(reason), std::string::npos) << text;
    }
    if (autoMode) {
      EXPECT_TRUE(box_->shown().empty());
    }
    for (const char* kind : {"KisoTanka", "Syokeihi"}) EXPECT_TRUE(folderNames(kindFolder(kind)).empty()) << kind;
  }
}

// A disk that fills after the copy, when the commit's plan is written,
// names its reason too, and nothing is installed.
TEST_F(DatabaseInstall, PlanThatCannotBeWrittenNamesTheSystemsReason) {
  kitfixture::Database db;
  db.productID = "F-P";
  db.name = "基礎P";
  kit_.addDatabase(db);
  loadKit();
  std::optional<vt_test::ScopedFullDisk> full;
  DBTools::install::setStepHook([&](const char* step) {
    if (std::string(step) == "db.stamped") full.emplace(target_.folder());
  });
  install(0);
  DBTools::install::setStepHook({});
  full.reset();
  ASSERT_EQ(errors_.count(), 1);
  ASSERT_EQ(box_->shown().size(), 1u);
  const std::string& text = box_->shown()[0].text;
  EXPECT_NE(text.find("インストールの準備を書き込めません。"), std::string::npos) << plat::cp932::toUtf8Lossy(text);
  EXPECT_NE(text.find(plat::systemErrorText(ENOSPC)), std::string::npos) << plat::cp932::toUtf8Lossy(text);
  EXPECT_TRUE(folderNames(kindFolder()).empty());
}

// A database copy keeps the window answering: the pending events run while
// the kit file is copied into the work folder, not only between items.
TEST_F(DatabaseInstall, PendingEventsRunWhileADatabaseIsCopied) {
  kitfixture::Database db;
  const std::string kitPath = kit_.addDatabase(db);
  const std::uintmax_t size = fs::file_size(fp::toOsPath(kitPath));
  ASSERT_GT(size, kCopyChunkBytes) << "a kit database of more than one chunk";
  loadKit();
  // The bytes of the copy under way, whenever the pump runs during one.
  std::vector<std::uintmax_t> midCopy;
  plat::setMessagePump([&] {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fp::toOsPath(kindFolder()), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().native().rfind(kCopyWorkPrefix, 0) == 0) midCopy.push_back(it->file_size(ec));
  });
  install(0);
  plat::setMessagePump({});
  EXPECT_TRUE(errors_.lines().empty());
  EXPECT_EQ(lists_[0].state(0), CheckState::Grayed);
  // After each chunk, the last one's too: at least once with the copy half
  // made.
  ASSERT_GE(midCopy.size(), 2u);
  EXPECT_GT(midCopy.front(), 0u);
  EXPECT_LT(midCopy.front(), size);
}

// A recycle bin that will not take the replaced database: the item's
// failure says so with the bin's reason after it, as every failure text
// names its cause; the installed database stays.
TEST_F(DatabaseInstall, ARefusingBinIsAFailureWithItsReason) {
  kitfixture::Database db;
  db.buildDate = "2026/09/01";
  kit_.addDatabase(db);
  db.buildDate = "2026/01/01";
  const std::string installed = target_.addDatabase(db);
  loadKit();
  importer_.setAutoMode(true);
  const fs::path trash = fs::path(installertest::trashFiles()).parent_path();
  fs::remove_all(trash);
  fs::create_directories(trash.parent_path());
  vt_test::writeFile(trash.string(), "not a folder");
  install(2);
  fs::remove(trash);
  ASSERT_EQ(reasons_.count(), 1);
  const std::string head = "インストール済みのデータベースを「ごみ箱」へ移動できません。\r\nファイル名：" + installed + "\r\n";
  EXPECT_EQ(reasons_.at(0).find(head), std::string(kDatabaseTroubleText).size()) << plat::cp932::toUtf8Lossy(reasons_.at(0));
  EXPECT_GT(reasons_.at(0).size(), std::string(kDatabaseTroubleText).size() + head.size())
      << "no reason after the text: " << plat::cp932::toUtf8Lossy(reasons_.at(0));
  EXPECT_EQ(sys(installed, "BuildDate"), "2026/01/01");
}

// The program asked to end (SIGTERM, SIGINT or SIGHUP) at a point of the
// first item: the item ends whole (it was past its copy) or is taken back
// (its copy cut short), no further item starts, nothing is counted failed
// or shown, and no work folder stays. The next run installs the rest.
struct StopCase {
  const char* name;
  const char* step;  // the request comes at this step of the first item
  bool midCopy;      // ... or while its copy is under way
  bool firstInstalled;
};
class StopRequests : public DatabaseInstall, public testing::WithParamInterface<StopCase> {};

TEST_P(StopRequests, EndTheRunAtTheNextSafePoint) {
  const StopCase c = GetParam();
  // Two of KisoTanka (the first replaces an older installed one), one of
  // Syokeihi.
  kitfixture::Database db;
  db.buildDate = "2026/05/01";
  for (const auto& [kind, id, name] : {std::tuple{"KisoTanka", "S-A", "基礎A"}, std::tuple{"KisoTanka", "S-B", "基礎B"},
                                       std::tuple{"Syokeihi", "S-C", "諸経費C"}}) {
    db.kind = kind;
    db.productID = id;
    db.name = name;
    kit_.addDatabase(db);
  }
  kitfixture::Database old;
  old.productID = "S-A";
  old.name = "基礎A";
  old.buildDate = "2026/01/01";
  const std::string installed = target_.addDatabase(old);
  loadKit();
  DBTools::install::setStepHook([&](const char* step) {
    if (c.step && std::string(step) == c.step && !plat::stopRequested()) plat::setStopSignalForTest(SIGTERM);
  });
  plat::setMessagePump([&] {
    if (!c.midCopy || plat::stopRequested()) return;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fp::toOsPath(kindFolder()), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().native().rfind(kCopyWorkPrefix, 0) == 0) plat::setStopSignalForTest(SIGTERM);
  });
  install(2);
  DBTools::install::setStepHook({});
  plat::setMessagePump({});
  ASSERT_TRUE(plat::stopRequested());

  EXPECT_TRUE(errors_.lines().empty());
  EXPECT_TRUE(reasons_.lines().empty());
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_EQ(lists_[0].state(0), c.firstInstalled ? CheckState::Grayed : CheckState::Checked);
  EXPECT_TRUE(isPendingChecked(lists_[0], 1));
  EXPECT_TRUE(isPendingChecked(lists_[3], 0));
  EXPECT_TRUE(installertest::workFolders(target_.folder()).empty());
  EXPECT_EQ(sys(installed, "BuildDate"), c.firstInstalled ? "2026/05/01" : "2026/01/01");
  EXPECT_EQ(installertest::trashedNames(),
            c.firstInstalled ? std::vector<std::string>{"基礎A.NSD"} : std::vector<std::string>{});
  EXPECT_FALSE(fp::fileExists(fp::join(kindFolder(), "基礎B.NSD")));
  EXPECT_FALSE(fp::fileExists(fp::join(kindFolder("Syokeihi"), "諸経費C.NSK")));

  installertest::resetProcessWide();
  install(2);
  EXPECT_TRUE(errors_.lines().empty());
  for (const int k : {0, 3})
    for (int i = 0; i < lists_[k].count(); ++i) EXPECT_EQ(lists_[k].state(i), CheckState::Grayed) << k << " " << i;
  EXPECT_EQ(sys(installed, "BuildDate"), "2026/05/01");
  EXPECT_TRUE(fp::fileExists(fp::join(kindFolder(), "基礎B.NSD")));
  EXPECT_TRUE(fp::fileExists(fp::join(kindFolder("Syokeihi"), "諸経費C.NSK")));
}

INSTANTIATE_TEST_SUITE_P(Points, StopRequests,
                         testing::Values(StopCase{"DuringTheCopy", nullptr, true, false},
                                         StopCase{"AfterTheCopy", "db.copied", false, true},
                                         StopCase{"AfterTheCommit", "db.renamed", false, true},
                                         StopCase{"AfterTheRecord", "db.logged", false, true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A log that cannot be saved after the copy took its place: the item is an
// error saying so (the copy is there), and the next run's recovery saves
// the record.
TEST_F(DatabaseInstall, UnsavedLogIsAnErrorThatSaysTheCopyIsInPlace) {
  kitfixture::Database db;
  kit_.addDatabase(db);
  loadKit();
  importer_.setAutoMode(true);
  const std::string log = fp::join(kindFolder(), "Installed.Log");
  plat::setReadOnlyFolderForTest(log);
  install(0);
  plat::setReadOnlyFolderForTest("");
  ASSERT_EQ(errors_.count(), 1);
  ASSERT_EQ(reasons_.count(), 1);
  EXPECT_NE(reasons_.at(0).find("データベースはインストールしましたが、インストールログを保存できません。"), std::string::npos)
      << plat::cp932::toUtf8Lossy(reasons_.at(0));
  EXPECT_NE(reasons_.at(0).find(plat::systemErrorText(EROFS)), std::string::npos);
  EXPECT_TRUE(fp::fileExists(fp::join(kindFolder(), db.name + ".NSD")));
  EXPECT_TRUE(logLines().empty());

  ASSERT_TRUE(importer_.prepareTarget(target_.folder()));
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_NE(logLines()[0].find(db.name), std::string::npos);
  for (const std::string& name : folderNames(kindFolder())) EXPECT_NE(name.rfind(".vtinst", 0), 0u) << name;
}

TEST_F(DatabaseInstall, EmptyOrForeignDatabasePathIsRefusedAndCreatesNothing) {
  for (const char* dbPath : {"", "   ", "C:\\Vantrel2", "Relative\\Data"}) {
    SCOPED_TRACE(dbPath);
    installertest::resetProcessWide();
    box_->clear();
    plat::saveLinesToFile(fp::join(target_.folder(), "SEKISAN.CFG"), {"[Database]", std::string("DBPath=") + dbPath});
    EXPECT_FALSE(importer_.prepareTarget(target_.folder()));
    ASSERT_EQ(box_->shown().size(), 1u);
    EXPECT_NE(box_->shown()[0].text.find("データベースの場所が正しくありません"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists("C:"));
  EXPECT_FALSE(fs::exists("/Database/KisoTanka"));
}

TEST_F(DatabaseInstall, TargetWithoutConfigurationIsRefused) {
  fs::remove(fp::toOsPath(fp::join(target_.folder(), "SEKISAN.CFG")));
  EXPECT_FALSE(importer_.prepareTarget(target_.folder()));
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "環境設定ファイルが見つからない");
}

TEST_F(DatabaseInstall, MissingToolLibraryStopsTheKitLoad) {
  CDBImport other(dir_.file("NoTool"));
  EXPECT_FALSE(other.checkToolResources());
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_NE(box_->shown()[0].text.find("がデータ更新ツールにありません。"), std::string::npos);
}

// ---- import functions ----

TEST_F(DatabaseInstall, FreeNamesAndProductIDs) {
  addInstalled("P", "A");
  addInstalled("P-1", "A ～ コピー(1)");
  ASSERT_TRUE(importer_.prepareTarget(target_.folder()));
  auto manager = importer_.getModuleManager("KisoTanka");
  EXPECT_EQ(DatabaseFunctions::makeUniqueProductID("P", *manager), "P-2");
  EXPECT_EQ(DatabaseFunctions::makeUniqueProductID("Q", *manager), "Q");
  EXPECT_EQ(DatabaseFunctions::makeUniqueName("A", *manager), "A ～ コピー(2)");
  EXPECT_EQ(DatabaseFunctions::makeUniqueName("a", *manager), "a");
  auto empty = importer_.getModuleManager("Report");
  EXPECT_EQ(DatabaseFunctions::makeUniqueName("A", *empty), "A");
}

}  // namespace
