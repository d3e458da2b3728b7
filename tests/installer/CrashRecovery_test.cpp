// A run stopped at any step of the install road, as a kill would stop it,
// then a normal run: the installation ends exactly as after one
// uninterrupted run. Also the leftovers of older runs, a recycle bin that
// refuses after the commit (all items or one), a read-only installation,
// and names and kit files the install refuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>

#include "Src/DBModuleV2/CDBInstallLog.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "Tools/DBToolsCommonSource/CDBImport.h"
#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/DBManagers.h"
#include "foundation/CSysConfig.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/folderlock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stringlist.h"
#include "platform/trash.h"
#include "tests/installer/installer_env.h"
#include "tests/support/db_env.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

using namespace DBTools;
namespace fs = std::filesystem;
namespace fp = plat::path;

namespace {

constexpr long long kKitTime = 1'700'000'000;


std::string utf8(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += plat::cp932::toUtf8Lossy(l) + "\n";
  return out;
}

// One kit over one installation, installed as the automatic mode does it
// (databases: replace when newer, else skip; other files: replace when
// newer), in a process state of its own for every run.
class Install {
 public:
  Install(const std::string& data, const kitfixture::Kit& kit) : data_(data), kit_(kit) {}

  // True when a step hook stopped the run.
  bool run(const std::string& installation, int dbMode = CDBImport::kReplaceIfNewer,
           int fileMode = CTextFileInstaller::kReplaceIfNewer) {
    installertest::resetProcessWide();
    errors_.clear();
    reasons_.clear();
    skips_.clear();
    CDBImport importer(data_);
    CCheckList lists[6];
    installertest::attachLists(importer, lists, errors_, reasons_, skips_);
    importer.setAutoMode(true);
    importer.checkDirs(kit_.databaseFolder());
    importer.fillKindLists();
    importer.setAllChecked(true);
    CCheckList files;
    CTextFileInstaller forms("Forms", "様式");
    forms.setKitFolder(kit_.otherDataFolder());
    forms.setResourceDir("Forms");
    forms.setCopySubDirKey("Info,SubDir");
    forms.setListBox(&files);
    forms.useErrorList(&errors_);
    forms.useReasonList(&reasons_);
    forms.useSkipList(&skips_);
    forms.fillFileList();
    setPendingChecked(files, true);
    forms.setMode(fileMode);
    forms.setTarget(installation);
    importer.setImportMode(dbMode);
    try {
      if (!importer.prepareTarget(installation)) throw std::runtime_error("target not prepared");
      for (const auto& kind : CDBImport::kKinds) {
        ICheckList* list = importer.getKindList(kind.name);
        if (hasPendingChecked(*list)) importer.installKind(*list, kind.name);
      }
      forms.installFiles();
    } catch (const install::Interrupted&) {
      return true;
    }
    return false;
  }
  const CTextList& errors() const { return errors_; }
  const CTextList& reasons() const { return reasons_; }

 private:
  std::string data_;
  const kitfixture::Kit& kit_;
  CTextList errors_, reasons_, skips_;
};

kitfixture::Database db(const std::string& kind, const std::string& file, const std::string& id,
                        const std::string& name, const std::string& build) {
  kitfixture::Database d;
  d.kind = kind;
  d.fileName = file;
  d.productID = id;
  d.name = name;
  d.buildDate = build;
  return d;
}

// The kit: A replaces the installed A, B is new, C equals the installed C
// (skipped), D replaces the installed 旧D of its ProductID under its own
// Name, S is a new database of another kind; f.ini brings a new sub-folder,
// g.ini replaces an older g.ini and its sub-folder, h.txt is plain.
class Recovery : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new Shared;
    Shared& s = *shared_;
    kitfixture::writeToolData(s.data);
    s.kit.addDatabase(db("KisoTanka", "a.NSD", "P-A", "A", "2026/05/01"));
    s.kit.addDatabase(db("KisoTanka", "b.NSD", "P-B", "B", "2026/05/01"));
    s.kit.addDatabase(db("KisoTanka", "c.NSD", "P-C", "C", "2026/01/01"));
    s.kit.addDatabase(db("KisoTanka", "d.NSD", "P-D", "D", "2026/05/01"));
    s.kit.addDatabase(db("Syokeihi", "s.NSK", "P-S", "S", "2026/05/01"));
    for (const auto& [rel, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"f.ini", "[Info]\r\nSubDir=parts\r\n"},
             {"parts/p1.txt", "p1"},
             {"parts/p2.txt", "p2"},
             {"parts/deep/p3.txt", "p3"},
             {"g.ini", "[Info]\r\nSubDir=gparts\r\nv=2\r\n"},
             {"gparts/n1.txt", "new 1"},
             {"gparts/n2.txt", "new 2"},
             {"h.txt", "h"}})
      vt_test::setFileTime(s.kit.addOtherFile("Forms", rel, bytes), kKitTime);

    installertest::emptyTrash();
    const std::string reference = s.dir.file("reference");
    makeInstallation(reference);
    Install install(s.data, s.kit);
    EXPECT_FALSE(install.run(reference));
    EXPECT_EQ(install.errors().count(), 0) << (install.reasons().count() ? install.reasons().at(0) : "");
    s.reference = kitfixture::describeInstallation(reference);
    s.trashed = installertest::trashedNames();
  }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  void SetUp() override {
    installertest::emptyTrash();
    install::setStepHook(nullptr);
  }
  void TearDown() override {
    install::setStepHook(nullptr);
    install::setSwapRefusedForTest(false);
    plat::trash::setRefusalForTest({});
    installertest::resetProcessWide();
  }

  static void makeInstallation(const std::string& folder) {
    kitfixture::Installation inst(folder);
    inst.addDatabase(db("KisoTanka", "", "P-A", "A", "2026/01/01"));
    inst.addDatabase(db("KisoTanka", "", "P-C", "C", "2026/01/01"));
    inst.addDatabase(db("KisoTanka", "", "P-D", "旧D", "2026/01/01"));
    for (const auto& [rel, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"Forms/g.ini", "[Info]\r\nSubDir=gparts\r\nv=1\r\n"}, {"Forms/gparts/o1.txt", "old 1"}}) {
      fp::forceDirectories(fp::parent(fp::join(folder, rel)));
      vt_test::writeFile(fp::join(folder, rel), bytes);
      vt_test::setFileTime(fp::join(folder, rel), kKitTime - 100);
    }
  }

  // A run without stops ends as the uninterrupted reference run did: no
  // errors, the same installation, and nothing replaced lost (each went to
  // the recycle bin once).
  void expectNextRunEndsAsUninterrupted(const std::string& trial) {
    Install install(shared_->data, shared_->kit);
    ASSERT_FALSE(install.run(trial));
    EXPECT_EQ(install.errors().count(), 0) << (install.reasons().count() ? install.reasons().at(0) : "");
    const auto got = kitfixture::describeInstallation(trial);
    EXPECT_EQ(got, shared_->reference) << "got:\n" << utf8(got) << "expected:\n" << utf8(shared_->reference);
    EXPECT_EQ(installertest::trashedNames(), shared_->trashed);
  }

  // A run stopped at the `hit`-th time it reaches `step`; `damage` runs
  // first (a copy cut off half way).
  bool runStoppedAt(const std::string& installation, const std::string& step, int hit,
                    const std::function<void()>& damage = {}) {
    int seen = 0;
    install::setStepHook([&](const char* reached) {
      if (step != reached || ++seen != hit) return;
      if (damage) damage();
      throw install::Interrupted{};
    });
    const bool stopped = Install(shared_->data, shared_->kit).run(installation);
    install::setStepHook(nullptr);
    return stopped;
  }

  struct Shared {
    vt_test::TempDir dir;
    std::string data = dir.file("Tool/Data");
    kitfixture::Kit kit{dir.file("Kit")};
    std::vector<std::string> reference;
    std::vector<std::string> trashed;
  };
  static Shared* shared_;
  vt_test::TempDir dir_;
  plat::ScopedRecordingMessageBox box_;
};
Recovery::Shared* Recovery::shared_ = nullptr;

// Removes one file from every sub-folder copy in progress under the folder.
void cutSubFolderCopies(const std::string& folder) {
  for (const auto& e : fs::recursive_directory_iterator(fp::toOsPath(folder)))
    if (e.path().filename() == "dir" && e.path().parent_path().filename().string().rfind(".vtinst-", 0) == 0)
      for (const auto& f : fs::recursive_directory_iterator(e.path()))
        if (f.is_regular_file()) {
          fs::remove(f.path());
          return;
        }
}

struct Stop {
  const char* step;
  int hit;
  bool cutCopy = false;  // a sub-folder copy in progress loses a file first
};
// Each stop is one run stopped there; a normal run follows the last. The
// stops of a case reach every phase in turn: each run first recovers what
// the one before it left, and counts its steps over what is still to do.
struct KillCase {
  const char* name;
  std::vector<Stop> stops;
  bool noExchange = false;  // a file system that cannot exchange two names
};

class KillPoints : public Recovery, public testing::WithParamInterface<KillCase> {};

TEST_P(KillPoints, NextRunEndsAsAnUninterruptedRun) {
  const KillCase& c = GetParam();
  install::setSwapRefusedForTest(c.noExchange);
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  for (const Stop& stop : c.stops) {
    SCOPED_TRACE(std::string(stop.step) + " #" + std::to_string(stop.hit));
    std::function<void()> damage;
    if (stop.cutCopy) damage = [&] { cutSubFolderCopies(fp::join(trial, "Forms")); };
    ASSERT_TRUE(runStoppedAt(trial, stop.step, stop.hit, damage)) << "the step was never reached";
  }
  expectNextRunEndsAsUninterrupted(trial);
}

// In a run that installs everything, database steps count A (1), B (2),
// D (3), S (4), parking only A (1) and D (2): A replaces a database of its
// own Name (exchanged at its commit, parked after it), D one of another
// Name (parked before its commit), B and S are new. File steps count f.ini
// (1, a new sub-folder), g.ini (2, replacing a file and its sub-folder),
// h.txt (3). Later runs count only what is left to do.
std::vector<KillCase> killCases() {
  return {
      // A after its copy; B after its stamp; S after its plan; f.ini
      // after its copy.
      KillCase{"CopyStampPlan", {{"db.copied", 1}, {"db.stamped", 2}, {"db.planned", 3}, {"file.copied", 1}}},
      // A parked (after its exchange; without one, before its rename:
      // rolled back); B renamed (its log record from the plan); D,
      // replacing another Name, before its log; f.ini's new sub-folder
      // placed before the file.
      KillCase{"ParkRenameBeforeLog",
               {{"db.parked", 1}, {"db.renamed", 2}, {"db.trashed", 1}, {"file.dir-placed", 1}}},
      // D parked, then its rollback stopped half way; S renamed, then its
      // finishing stopped after the log; g.ini renamed before its
      // replaced file and sub-folder went to the recycle bin.
      KillCase{"AgainWhileRecovering",
               {{"db.parked", 2}, {"recover.restored", 1}, {"db.renamed", 2}, {"recover.logged", 1}, {"file.renamed", 2}}},
      // A after its log; B (new) before its log; g.ini's sub-folder copy
      // cut off half way; g.ini after the recycle bin; h.txt after its plan.
      KillCase{"LogsAndFiles",
               {{"db.logged", 1}, {"db.trashed", 1}, {"file.dir-copied", 2, true}, {"file.trashed", 1}, {"file.planned", 1}}},
      // g.ini's replacing sub-folder placed, its file not; the run that
      // rolls it back stopped after it; g.ini then renamed, the items it
      // replaced still parked.
      KillCase{"ReplacedSubFolderPlaced", {{"file.dir-placed", 2}, {"recover.settled", 1}, {"file.renamed", 1}}},
      KillCase{"ThreeTimesAtOnePoint", {{"db.stamped", 2}, {"db.stamped", 1}, {"db.stamped", 1}}},
      // A exchanged, the replaced A still in the work folder's new; then
      // its recovery stopped after the record; g.ini's replaced file
      // parked (after its exchange, or before its rename without one).
      KillCase{"Exchanged", {{"db.renamed", 1}, {"recover.logged", 1}, {"file.parked", 1}}},
      // g.ini's sub-folder exchanged with the installed gparts, then that
      // one parked (without the exchange: parked, then placed); then the
      // rollback stopped after it.
      KillCase{"SubFolderExchanged", {{"file.dir-placed", 2}, {"file.dir-parked", 1}, {"recover.restored", 1}}},
  };
}
INSTANTIATE_TEST_SUITE_P(Steps, KillPoints, testing::ValuesIn(killCases()),
                         [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });
// The same where the file system cannot exchange: parked, then renamed
// (no sub-folder is parked after an exchange).
std::vector<KillCase> withoutExchange() {
  std::vector<KillCase> cases = killCases();
  std::erase_if(cases, [](const KillCase& c) { return std::string(c.name) == "SubFolderExchanged"; });
  for (KillCase& c : cases) c.noExchange = true;
  return cases;
}
INSTANTIATE_TEST_SUITE_P(StepsWithoutExchange, KillPoints, testing::ValuesIn(withoutExchange()),
                         [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// A bin that refuses the replaced item takes an exchange back in two
// steps; a run stopped between them (the replaced item back in the work
// folder, the new one still under the final name) is finished by the next
// run, which the bin then takes.
TEST_F(Recovery, ExchangeTakenBackHalfWayIsFinishedByTheNextRun) {
  for (const char* refused : {"A.NSD", "g.ini"}) {
    SCOPED_TRACE(refused);
    installertest::emptyTrash();
    const std::string trial = dir_.file(std::string("trial-") + refused);
    makeInstallation(trial);
    plat::trash::setRefusalForTest([&](std::string_view path) { return fp::fileName(std::string(path)) == refused; });
    const std::string step = std::string(refused) == "A.NSD" ? "db.unparked" : "file.unparked";
    ASSERT_TRUE(runStoppedAt(trial, step, 1)) << "the step was never reached";
    plat::trash::setRefusalForTest({});
    const std::string placed = std::string(refused) == "A.NSD" ? "Database/KisoTanka/A.NSD" : "Forms/g.ini";
    EXPECT_TRUE(fp::fileExists(fp::join(trial, placed))) << "the final name stood empty";

    expectNextRunEndsAsUninterrupted(trial);
  }
}

// Found by the walk over runs: g.ini's sub-folder exchanged in, the run
// stopped; the next run finds no exchange (the installation moved to
// another file system): its rollback parks the installed sub-folder and
// puts it back the old way, and it ends as an uninterrupted run.
TEST_F(Recovery, ExchangedSubFolderIsRolledBackWithoutTheExchange) {
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  ASSERT_TRUE(runStoppedAt(trial, "file.dir-placed", 2)) << "the step was never reached";
  install::setSwapRefusedForTest(true);
  expectNextRunEndsAsUninterrupted(trial);
}

// At every step of a same-name replacement the final name holds the old
// item or the new one, never nothing: a database, an other file and its
// sub-folder (g.ini, gparts: the second file installed).
TEST_F(Recovery, SameNameReplacementNeverLeavesTheNameEmpty) {
  vt_test::writeFile(dir_.file("x"), "x");
  vt_test::writeFile(dir_.file("y"), "y");
  if (::renameat2(AT_FDCWD, dir_.file("x").c_str(), AT_FDCWD, dir_.file("y").c_str(), RENAME_EXCHANGE) != 0)
    GTEST_SKIP() << "the file system of the test folders cannot exchange names";
  const struct {
    const char* step;
    int hit;
  } stops[] = {{"db.planned", 1},     {"db.renamed", 1},      {"db.parked", 1},      {"db.trashed", 1},
               {"db.logged", 1},      {"file.planned", 2},    {"file.dir-placed", 2}, {"file.dir-parked", 1},
               {"file.renamed", 2},   {"file.parked", 1},     {"file.trashed", 2}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.step);
    const std::string trial = dir_.file(std::string("trial-") + stop.step);
    makeInstallation(trial);
    ASSERT_TRUE(runStoppedAt(trial, stop.step, stop.hit)) << "the step was never reached";
    EXPECT_TRUE(fp::fileExists(fp::join(trial, "Database/KisoTanka/A.NSD")));
    EXPECT_TRUE(fp::fileExists(fp::join(trial, "Forms/g.ini")));
    EXPECT_TRUE(fp::directoryExists(fp::join(trial, "Forms/gparts")));
  }
}

// Work of older versions and abandoned work folders go before the scan and
// are never listed; a work folder of a live run elsewhere stays.
TEST_F(Recovery, LeftoversAreRemovedBeforeTheScanAndNeverListed) {
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  const std::string folder = fp::join(trial, "Database/KisoTanka");
  const std::string dead = "2147483000";  // no process has that id
  kitfixture::makeDatabase(fp::join(folder, ".vtinst-" + dead + "-1-A.NSD"), db("KisoTanka", "", "P-X", "X", "2026/09/09"));
  fs::create_directories(fp::toOsPath(fp::join(folder, ".vtinst-" + dead + "-2")));
  vt_test::writeFile(fp::join(folder, ".vtinst-" + dead + "-2/new"), "half a copy");
  vt_test::writeFile(fp::join(folder, ".vtcopy-Ab12Cd"), "half a copy");
  vt_test::setFileTime(fp::join(folder, ".vtcopy-Ab12Cd"), kKitTime);
  const std::string live = ".vtinst-" + std::to_string(::getppid()) + "-7";
  fs::create_directories(fp::toOsPath(fp::join(folder, live)));
  plat::FolderLock held(fp::join(folder, live));
  ASSERT_TRUE(held.owned());

  Install install(shared_->data, shared_->kit);
  ASSERT_FALSE(install.run(trial));
  EXPECT_EQ(install.errors().count(), 0);
  std::vector<std::string> hidden;
  for (const auto& e : fs::directory_iterator(fp::toOsPath(folder)))
    if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().filename().string());
  EXPECT_EQ(hidden, std::vector<std::string>{live});
  fs::remove_all(fp::toOsPath(fp::join(folder, live)));
  EXPECT_EQ(kitfixture::describeInstallation(trial), shared_->reference);
}

// A recycle bin that refuses after the rename takes the commit back: the
// installed database and file stay whole, nothing is installed in their
// place, and each item is an error.
TEST_F(Recovery, RefusingRecycleBinTakesTheCommitBack) {
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  const auto before = kitfixture::describeInstallation(trial);
  const std::string trash = fs::path(installertest::trashFiles()).parent_path().string();
  fs::create_directories(fs::path(trash).parent_path());
  vt_test::writeFile(trash, "not a folder");

  Install install(shared_->data, shared_->kit);
  ASSERT_FALSE(install.run(trial, CDBImport::kReplaceIfNewer, CTextFileInstaller::kReplace));
  // A, D (databases), g.ini (file and sub-folder) fail; B, S, f.ini, h.txt install.
  ASSERT_EQ(install.errors().count(), 3) << utf8({install.reasons().count() ? install.reasons().at(0) : ""});
  EXPECT_NE(install.reasons().at(0).find("インストール済みのデータベースを「ごみ箱」へ移動できません。"), std::string::npos);
  EXPECT_NE(install.reasons().at(2).find("インストール先のファイルの削除に失敗しました。"), std::string::npos)
      << install.reasons().at(2);
  const auto after = kitfixture::describeInstallation(trial);
  for (const std::string& kept : {std::string("database Database/KisoTanka/A.NSD"), std::string("database Database/KisoTanka/旧D.NSD")}) {
    const auto was = std::find_if(before.begin(), before.end(), [&](const std::string& l) { return l.rfind(kept, 0) == 0; });
    ASSERT_NE(was, before.end());
    EXPECT_NE(std::find(after.begin(), after.end(), *was), after.end()) << kept;
  }
  EXPECT_FALSE(fp::fileExists(fp::join(trial, "Database/KisoTanka/D.NSD")));
  EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/g.ini")), "[Info]\r\nSubDir=gparts\r\nv=1\r\n");
  EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/gparts/o1.txt")), "old 1");
  EXPECT_TRUE(fp::fileExists(fp::join(trial, "Database/KisoTanka/B.NSD")));
  for (const std::string& line : after) EXPECT_NE(line.rfind("leftover", 0), 0u) << plat::cp932::toUtf8Lossy(line);
  const auto log = plat::loadLinesFromFile(fp::join(trial, "Database/KisoTanka/Installed.Log"));
  for (const std::string& line : log) EXPECT_EQ(line.find("2026/05/01,P-A,"), std::string::npos);
  fs::remove(trash);
}

// Found by the walk over runs: the rollback of an item the bin refused runs
// on the way out of the failed place, where a stop could not pass on; it
// reaches no recovery step, so a stop there neither hides in it nor keeps
// the later items from being rolled back.
TEST_F(Recovery, RollbackOnTheWayOutReachesNoStep) {
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  plat::trash::setRefusalForTest([](std::string_view) { return true; });
  bool reached = false;
  install::setStepHook([&](const char* step) {
    if (std::string(step).rfind("recover.", 0) != 0) return;
    reached = true;
    throw install::Interrupted{};
  });
  Install install(shared_->data, shared_->kit);
  const bool stopped = install.run(trial, CDBImport::kReplaceIfNewer, CTextFileInstaller::kReplace);
  install::setStepHook(nullptr);
  plat::trash::setRefusalForTest({});
  EXPECT_FALSE(stopped);
  EXPECT_FALSE(reached);
  EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/g.ini")), "[Info]\r\nSubDir=gparts\r\nv=1\r\n");
  EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/gparts/o1.txt")), "old 1");
  EXPECT_FALSE(fp::fileExists(fp::join(trial, "Forms/gparts/n1.txt")));
  for (const std::string& line : kitfixture::describeInstallation(trial))
    EXPECT_NE(line.rfind("leftover", 0), 0u) << plat::cp932::toUtf8Lossy(line);
}

// The bin takes g.ini and refuses its sub-folder gparts (parked after it,
// in name order), or refuses g.ini before it is asked about gparts: the
// installation ends with the new pair or the old pair, never with neither,
// and the next run ends as an uninterrupted one would.
struct BinCase {
  const char* name;
  const char* refused;
  bool newInPlace;  // the bin had taken something before it refused
};
class RefusingBin : public Recovery, public testing::WithParamInterface<BinCase> {};

TEST_P(RefusingBin, TheItemEndsNewOrOldNeverNeither) {
  const BinCase& c = GetParam();
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  plat::trash::setRefusalForTest([&](std::string_view path) { return fp::fileName(std::string(path)) == c.refused; });
  Install refused(shared_->data, shared_->kit);
  ASSERT_FALSE(refused.run(trial, CDBImport::kReplaceIfNewer, CTextFileInstaller::kReplace));
  plat::trash::setRefusalForTest({});

  ASSERT_EQ(refused.errors().count(), 1) << utf8({refused.reasons().count() ? refused.reasons().at(0) : ""});
  EXPECT_NE(refused.errors().at(0).find("g.ini"), std::string::npos);
  const std::string ini = vt_test::readFile(fp::join(trial, "Forms/g.ini"));
  if (c.newInPlace) {
    EXPECT_EQ(ini, "[Info]\r\nSubDir=gparts\r\nv=2\r\n");
    EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/gparts/n1.txt")), "new 1");
    EXPECT_FALSE(fp::fileExists(fp::join(trial, "Forms/gparts/o1.txt")));
    EXPECT_EQ(refused.reasons().at(0).rfind("インストールしましたが、置き換えたフォルダを「ごみ箱」へ移動できません。", 0), 0u)
        << refused.reasons().at(0);
  } else {
    EXPECT_EQ(ini, "[Info]\r\nSubDir=gparts\r\nv=1\r\n");
    EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/gparts/o1.txt")), "old 1");
    EXPECT_FALSE(fp::fileExists(fp::join(trial, "Forms/gparts/n1.txt")));
    EXPECT_EQ(refused.reasons().at(0).rfind("インストール先のファイルの削除に失敗しました。", 0), 0u)
        << refused.reasons().at(0);
  }

  expectNextRunEndsAsUninterrupted(trial);
}

INSTANTIATE_TEST_SUITE_P(Items, RefusingBin,
                         testing::Values(BinCase{"SecondItem", "gparts", true}, BinCase{"FirstItem", "g.ini", false}),
                         [](const testing::TestParamInfo<BinCase>& info) { return std::string(info.param.name); });

// The bin lies on another file system (so it takes items by a copy) and
// cannot empty the replaced sub-folder gparts (a file of it immutable): the
// folder is not moved. The run installs the new pair and reports gparts
// with the system's reason; the old gparts stays whole in the work folder
// and the bin holds no copy of it. The next run, the file free again, moves
// it whole.
TEST_F(Recovery, SubFolderTheBinCannotEmptyStaysWholeAndIsReported) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file nobody may remove needs root";
  char tmpl[] = "/dev/shm/vt-bin-XXXXXX";
  if (!::mkdtemp(tmpl)) GTEST_SKIP() << "no writable /dev/shm";
  const fs::path bin = fs::path(tmpl) / "Trash";
  plat::trash::setHomeTrashForTest(bin.string());
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  const auto release = [&] {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fp::toOsPath(trial), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) vt_test::setImmutable(it->path().string(), false);
  };
  // What the bin holds of the Forms folder, and any work of its own left.
  const auto binned = [&] {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(bin / "files", ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() != ".NSD") names.push_back(it->path().filename().string());
    for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string()[0] == '.') names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_TRUE(vt_test::setImmutable(fp::toOsPath(fp::join(trial, "Forms/gparts/o1.txt")).string(), true));
  Install stuck(shared_->data, shared_->kit);
  const bool stopped = stuck.run(trial, CDBImport::kReplaceIfNewer, CTextFileInstaller::kReplace);
  release();
  ASSERT_FALSE(stopped);

  ASSERT_EQ(stuck.reasons().count(), 1);
  const std::string reason = stuck.reasons().at(0);
  EXPECT_EQ(reason.rfind("インストールしましたが、置き換えたフォルダを「ごみ箱」へ移動できません。", 0), 0u) << reason;
  EXPECT_NE(reason.find("/gparts/o1.txt: " + plat::systemErrorText(EPERM)), std::string::npos) << reason;
  EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/g.ini")), "[Info]\r\nSubDir=gparts\r\nv=2\r\n");
  EXPECT_EQ(vt_test::readFile(fp::join(trial, "Forms/gparts/n1.txt")), "new 1");
  const std::vector<std::string> left = installertest::workFolders(fp::join(trial, "Forms"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(vt_test::readFile(fp::join(left[0], "old/gparts/o1.txt")), "old 1");
  EXPECT_EQ(binned(), std::vector<std::string>{"g.ini"});

  Install next(shared_->data, shared_->kit);
  ASSERT_FALSE(next.run(trial));
  EXPECT_EQ(next.errors().count(), 0) << (next.reasons().count() ? next.reasons().at(0) : "");
  EXPECT_TRUE(installertest::workFolders(fp::join(trial, "Forms")).empty());
  EXPECT_EQ(binned(), (std::vector<std::string>{"g.ini", "gparts"}));
  EXPECT_EQ(vt_test::readFile((bin / "files" / "gparts" / "o1.txt").string()), "old 1");
  plat::trash::setHomeTrashForTest("");
  std::error_code ec;
  fs::remove_all(tmpl, ec);
}

// A read-only installation: every item fails naming the system's reason
// (never a file of the same name, none being there), a log or list cache
// that cannot be written is no failure of its own, and nothing changes.
TEST_F(Recovery, ReadOnlyInstallationFailsEachItemWithTheSystemsReason) {
  const std::string trial = dir_.file("trial");
  makeInstallation(trial);
  const auto before = kitfixture::describeInstallation(trial);
  plat::setReadOnlyFolderForTest(trial);
  bool stopped = true;
  Install install(shared_->data, shared_->kit);
  try {
    stopped = install.run(trial, CDBImport::kReplaceIfNewer, CTextFileInstaller::kReplace);
  } catch (...) {
    plat::setReadOnlyFolderForTest("");
    throw;
  }
  plat::setReadOnlyFolderForTest("");
  ASSERT_FALSE(stopped);

  // A, B, D, S (C is no newer than the installed C) and the three files.
  const std::string reason = plat::systemErrorText(EROFS);
  ASSERT_EQ(install.errors().count(), 7) << utf8({install.reasons().count() ? install.reasons().at(0) : ""});
  ASSERT_EQ(install.reasons().count(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(plat::cp932::toUtf8Lossy(install.errors().at(i)));
    EXPECT_NE(install.reasons().at(i).find(reason), std::string::npos) << plat::cp932::toUtf8Lossy(install.reasons().at(i));
    EXPECT_EQ(install.reasons().at(i).find("同名"), std::string::npos);
    EXPECT_EQ(install.errors().at(i).find("Installed.Log"), std::string::npos);
  }
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_EQ(kitfixture::describeInstallation(trial), before);
  EXPECT_TRUE(installertest::trashedNames().empty());
}

}  // namespace
