// What a recovery may believe about a killed run's work folder: only what
// the folder itself recorded. Not the device number (the file system
// mounted again under another), not the pid in its name (reused, or wrapped
// past a digit), not who else searches the folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "Src/DBModuleV2/CDBInstallLog.h"
#include "Tools/DBToolsCommonSource/CDBImport.h"
#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "platform/cp932.h"
#include "platform/folderlock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "platform/trash.h"
#include "tests/installer/installer_env.h"
#include "tests/installer/tool_run.h"
#include "tests/support/db_env.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

using namespace DBTools;
using installertest::ToolRun;
using installertest::workFolders;
namespace fs = std::filesystem;
namespace fp = plat::path;

namespace {

constexpr long long kKitTime = 1'700'000'000;

struct Switches {
  ~Switches() {
    install::setStepHook(nullptr);
    install::setSwapRefusedForTest(false);
    install::setDeviceShiftForTest(0);
    install::setInodeScrambleForTest(0);
    plat::trash::setRefusalForTest({});
  }
};

void stopAt(const std::string& at) {
  install::setStepHook([at](const char* step) {
    if (at == step) throw install::Interrupted{};
  });
}

kitfixture::Database db(const std::string& id, const std::string& name, const std::string& build) {
  kitfixture::Database d;
  d.kind = "KisoTanka";
  d.productID = id;
  d.name = name;
  d.buildDate = build;
  d.fileName = id + ".NSD";
  return d;
}

std::string loggedBuild(const std::string& folder, const std::string& name) {
  const std::string path = fp::join(folder, "Installed.Log");
  std::string build;
  if (fp::fileExists(path))
    for (const std::string& line : plat::loadLinesFromFile(path)) {
      const auto r = VantrelDBModuleV2::CDBInstallLog::convToStruct(line);
      if (r.name == name) build += (build.empty() ? "" : ",") + r.buildDate;
    }
  return build;
}

std::string buildOf(const std::string& file) { return dbtest::scalar(file, "SELECT BuildDate FROM SysInformation"); }

using vt_test::LoopMount;

// ---- the file system mounted again between a kill and the next run ----

struct RemountCase {
  const char* what;
  const char* stop;
  bool exchange;
  bool forms;  // the kit brings the Forms pair (else a newer database A)
};

// Each run stopped before its commit (the installed item parked, or a new
// sub-folder exchanged with the installed one) must come back as it was,
// however the file system's device number changed meanwhile: nothing of
// the kit stays, nothing installed is binned or removed.
// (A test over a real file system mounted again, or over its seam.)
class MountedAgain : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { installertest::emptyTrash(); }
  void TearDown() override { installertest::emptyTrash(); }
  Switches switches_;
  vt_test::TempDir dir_;
  plat::ScopedRecordingMessageBox box_;
};
class Remount : public MountedAgain {};

TEST_P(Remount, UnfinishedInstallIsRolledBackWhole) {
  const bool loop = GetParam();
  std::optional<LoopMount> mount;
  if (loop) {
    mount.emplace(dir_.file("loop"));
    if (!mount->mounted()) GTEST_SKIP() << "no loop-mounted file system here (needs root)";
  }
  static constexpr RemountCase kCases[] = {
      {"database, before its exchange", "db.planned", true, false},
      {"database, installed one parked, no exchange", "db.parked", false, false},
      {"sub-folder exchanged, file not yet", "file.dir-placed", true, true},
      {"sub-folder exchanged and parked", "file.dir-parked", true, true},
      {"sub-folder placed, installed one parked, no exchange", "file.dir-placed", false, true},
  };
  int n = 0;
  for (const RemountCase& c : kCases) {
    SCOPED_TRACE(c.what);
    installertest::emptyTrash();
    const std::string root = loop ? mount->folder() + "/case" + std::to_string(n) : dir_.file("case" + std::to_string(n));
    const std::string data = dir_.file("Tool" + std::to_string(n));
    ++n;
    kitfixture::writeToolData(data);
    kitfixture::Installation target(root + "/Vantrel");
    target.addDatabase(db("P-A", "A", "2026/01/01"));
    const std::string forms = fp::join(target.folder(), "Forms");
    fs::create_directories(fp::toOsPath(fp::join(forms, "gparts")));
    vt_test::writeFile(fp::join(forms, "g.ini"), "[Info]\r\nSubDir=gparts\r\nv=1\r\n");
    vt_test::writeFile(fp::join(forms, "gparts/v.txt"), "1");
    vt_test::setFileTime(fp::join(forms, "g.ini"), kKitTime);
    kitfixture::Kit none(dir_.file("none" + std::to_string(n)));
    ToolRun zero;
    zero.go(data, none, target.folder());
    ASSERT_EQ(zero.errors.count(), 0) << zero.allReasons();
    const std::vector<std::string> before = kitfixture::describeInstallation(target.folder());

    kitfixture::Kit kit(dir_.file("kit" + std::to_string(n)));
    if (c.forms) {
      vt_test::setFileTime(kit.addOtherFile("Forms", "g.ini", "[Info]\r\nSubDir=gparts\r\nv=2\r\n"), kKitTime + 100);
      kit.addOtherFile("Forms", "gparts/v.txt", "2");
    } else {
      kit.addDatabase(db("P-A", "A", "2026/05/01"));
    }
    install::setSwapRefusedForTest(!c.exchange);
    stopAt(c.stop);
    ToolRun one;
    one.go(data, kit, target.folder());
    install::setStepHook(nullptr);
    install::setSwapRefusedForTest(false);
    ASSERT_TRUE(one.stopped);

    if (loop)
      ASSERT_TRUE(mount->mountAgain()) << "the device number stayed";
    else
      install::setDeviceShiftForTest(7);
    ToolRun two;
    two.go(data, none, target.folder());
    install::setDeviceShiftForTest(0);
    EXPECT_EQ(two.errors.count(), 0) << two.allReasons();
    EXPECT_EQ(kitfixture::describeInstallation(target.folder()), before);
    EXPECT_EQ(installertest::trashedNames(), std::vector<std::string>{});
    EXPECT_EQ(workFolders(target.folder()), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Remount, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "LoopDevice" : "DeviceSeam");
});

// ---- a file system that numbers its items anew at each mount ----

// A run stopped at each step of replacing the Forms pair (an INI and its
// sub-folder); the file system then gives every item another number; the
// next run of the same kit ends as an uninterrupted one: the new pair in
// place, the old one in a bin, no work left, nothing reported, and no mark
// of the work left in the placed sub-folder.
class FolderIdentity : public MountedAgain {};

TEST_P(FolderIdentity, StoppedReplacementEndsAsAnUninterruptedOne) {
  const bool fat = GetParam();
  std::optional<LoopMount> mount;
  if (fat) {
    mount.emplace(dir_.file("exfat"), LoopMount::Kind::ExFat);
    if (!mount->mounted()) GTEST_SKIP() << "no exFAT through FUSE here (needs root, a loop device, exfat-fuse)";
  }
  static constexpr const char* kSteps[] = {"file.dir-copied", "file.planned", "file.dir-placed", "file.dir-parked",
                                           "file.parked",     "file.renamed", "file.unparked",   "file.trashed",
                                           "bin.claimed",     "bin.placed"};
  const std::string data = dir_.file("Tool");
  kitfixture::writeToolData(data);
  kitfixture::Kit kit(dir_.file("kit"));
  vt_test::setFileTime(kit.addOtherFile("Forms", "g.ini", "[Info]\r\nSubDir=gparts\r\nv=2\r\n"), kKitTime + 100);
  kit.addOtherFile("Forms", "gparts/v.txt", "2");
  int n = 0;
  std::vector<std::string> stopped;
  for (const bool exchange : {true, false})
    for (const char* step : kSteps) {
      SCOPED_TRACE(std::string(step) + (exchange ? "" : ", no exchange"));
      const std::string root = (fat ? mount->folder() : dir_.path()) + "/case" + std::to_string(n++);
      // Both bins start empty: a step this order does not reach runs whole
      // and bins the old pair too.
      installertest::emptyTrash();
      const fs::path diskBin = fp::toOsPath(root).parent_path() / (".Trash-" + std::to_string(::getuid()));
      std::error_code rm;
      fs::remove_all(diskBin, rm);
      kitfixture::Installation target(root + "/Vantrel");
      const std::string forms = fp::join(target.folder(), "Forms");
      fs::create_directories(fp::toOsPath(fp::join(forms, "gparts")));
      vt_test::writeFile(fp::join(forms, "g.ini"), "[Info]\r\nSubDir=gparts\r\nv=1\r\n");
      vt_test::writeFile(fp::join(forms, "gparts/v.txt"), "1");
      vt_test::setFileTime(fp::join(forms, "g.ini"), kKitTime);

      install::setSwapRefusedForTest(!exchange);
      plat::trash::setStepHookForTest([](const char* s) { install::reachStep(s); });
      stopAt(step);
      ToolRun one;
      one.go(data, kit, target.folder());
      install::setStepHook(nullptr);
      plat::trash::setStepHookForTest({});
      install::setSwapRefusedForTest(false);
      if (!one.stopped) continue;  // a step this order does not reach
      stopped.push_back(std::string(step) + (exchange ? "" : "/no exchange"));

      if (fat)
        ASSERT_TRUE(mount->mountAgain());
      else
        install::setInodeScrambleForTest(0x5a5a5a5a5a5a5a5aULL + static_cast<unsigned long long>(n));
      ToolRun two;
      two.go(data, kit, target.folder());
      install::setInodeScrambleForTest(0);
      EXPECT_EQ(two.errors.count(), 0) << two.allReasons();
      EXPECT_EQ(vt_test::readFile(fp::join(forms, "g.ini")), "[Info]\r\nSubDir=gparts\r\nv=2\r\n");
      EXPECT_EQ(vt_test::readFile(fp::join(forms, "gparts/v.txt")), "2");
      EXPECT_EQ(workFolders(target.folder()), std::vector<std::string>{});
      std::vector<std::string> inParts;
      for (const auto& e : fs::directory_iterator(fp::toOsPath(fp::join(forms, "gparts"))))
        inParts.push_back(e.path().filename().string());
      EXPECT_EQ(inParts, std::vector<std::string>{"v.txt"});
      // The old pair is in the home bin or the disk's own.
      std::vector<std::string> binned = installertest::trashedNames();
      std::error_code ec;
      for (fs::directory_iterator it(diskBin / "files", ec), end; !ec && it != end; it.increment(ec))
        binned.push_back(it->path().filename().string());
      std::sort(binned.begin(), binned.end());
      EXPECT_EQ(binned, (std::vector<std::string>{"g.ini", "gparts"}));
      if (testing::Test::HasFailure()) return;
    }
  // Every step of both orders was met (the bin's own by copy only where
  // the bin lies on another file system). The exFAT disk exchanges no
  // names and has a bin of its own: both orders meet the seven steps of the
  // one without exchange.
  std::string all;
  for (const std::string& s : stopped) all += s + " ";
  EXPECT_GE(stopped.size(), fat ? 14u : 15u) << all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderIdentity, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ExfatThroughFuse" : "InodeSeam");
                         });

// ---- pids, commit order, other searchers ----

class RecoveryFacts : public testing::Test {
 protected:
  void SetUp() override {
    installertest::emptyTrash();
    kitfixture::writeToolData(data_);
    target_.addDatabase(db("P-A", "A", "2026/01/01"));
  }
  void TearDown() override { installertest::emptyTrash(); }

  kitfixture::Kit kitWith(const std::string& build) {
    kitfixture::Kit kit(dir_.file("kit" + std::to_string(++kits_)));
    if (!build.empty()) kit.addDatabase(db("P-A", "A", build));
    return kit;
  }
  // A run of a kit with A of that build stopped right after its commit:
  // its record not yet saved. Its work folder.
  std::string committedUnlogged(const std::string& build) {
    stopAt("db.renamed");
    ToolRun run;
    run.go(data_, kitWith(build), target_.folder());
    install::setStepHook(nullptr);
    EXPECT_TRUE(run.stopped);
    const std::vector<std::string> left = workFolders(folder_);
    EXPECT_EQ(left.size(), 1u);
    return left.empty() ? std::string() : left[0];
  }
  std::string rename(const std::string& work, const std::string& name) {
    const std::string to = fp::join(folder_, name);
    fs::rename(fp::toOsPath(work), fp::toOsPath(to));
    return to;
  }

  Switches switches_;
  vt_test::TempDir dir_;
  std::string data_ = dir_.file("Tool/Data");
  kitfixture::Installation target_{dir_.file("Vantrel")};
  std::string folder_ = target_.kindFolder("KisoTanka");
  std::string fileA_ = fp::join(folder_, "A.NSD");
  int kits_ = 0;
  plat::ScopedRecordingMessageBox box_;
};

// Two committed work folders whose records were never saved: the one
// committed last decides the record, whatever pids their names carry (a
// later run's pid past a digit sorts first as text).
TEST_F(RecoveryFacts, UnfinishedRecordsAreRedoneInCommitOrder) {
  const std::string first = committedUnlogged("2026/05/01");
  const std::string aside = dir_.file("aside");
  fs::rename(fp::toOsPath(first), fp::toOsPath(aside));
  const std::string second = committedUnlogged("2026/09/01");
  fs::rename(fp::toOsPath(aside), fp::toOsPath(fp::join(folder_, ".vtinst-9001-1")));
  rename(second, ".vtinst-10001-1");

  ToolRun three;
  three.go(data_, kitWith(""), target_.folder());
  EXPECT_EQ(three.errors.count(), 0) << three.allReasons();
  EXPECT_EQ(buildOf(fileA_), "2026/09/01");
  EXPECT_EQ(loggedBuild(folder_, "A"), "2026/09/01");
  EXPECT_EQ(workFolders(folder_), std::vector<std::string>{});
}

// A dead run's work folder named with a pid that now belongs to a live
// process (1 always lives) is settled all the same: its record comes
// before the newer install, never back over it later.
TEST_F(RecoveryFacts, ReusedPidDoesNotHideADeadRunsFolder) {
  const std::string work = rename(committedUnlogged("2026/05/01"), ".vtinst-1-1");
  ToolRun two;
  two.go(data_, kitWith("2026/09/01"), target_.folder());
  EXPECT_EQ(two.errors.count(), 0) << two.allReasons();
  EXPECT_EQ(workFolders(folder_), std::vector<std::string>{});

  // As an hour later, should the folder have stayed.
  if (fs::exists(fp::toOsPath(work))) {
    const struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, fp::toOsPath(work).c_str(), old, 0);
  }
  ToolRun three;
  three.go(data_, kitWith(""), target_.folder());
  EXPECT_EQ(buildOf(fileA_), "2026/09/01");
  EXPECT_EQ(loggedBuild(folder_, "A"), "2026/09/01");
}

// A work folder of A that this run could not settle (its owner still
// holds it) keeps A from being installed over it; once free, its record
// comes first and the newer install follows.
TEST_F(RecoveryFacts, NoInstallOverAFolderOfTheNameLeftUnsettled) {
  const std::string work = committedUnlogged("2026/05/01");
  {
    plat::FolderLock owner(work);
    ASSERT_TRUE(owner.owned());
    ToolRun two;
    two.go(data_, kitWith("2026/09/01"), target_.folder());
    EXPECT_EQ(two.errors.count(), 1);
    ASSERT_EQ(two.reasons.count(), 1);
    EXPECT_NE(two.reasons.at(0).find("前回中断したインストールが残っているため"), std::string::npos)
        << two.allReasons();
    EXPECT_EQ(buildOf(fileA_), "2026/05/01");
    EXPECT_EQ(workFolders(folder_), std::vector<std::string>{work});
  }
  ToolRun three;
  three.go(data_, kitWith("2026/09/01"), target_.folder());
  EXPECT_EQ(three.errors.count(), 0) << three.allReasons();
  EXPECT_EQ(buildOf(fileA_), "2026/09/01");
  EXPECT_EQ(loggedBuild(folder_, "A"), "2026/09/01");
  EXPECT_EQ(workFolders(folder_), std::vector<std::string>{});
}

// A work folder whose new file is neither the copy it made nor the file it
// replaced (something else put there since) is never settled by guess:
// nothing of it goes to the bin or is removed, and the run reports it.
TEST_F(RecoveryFacts, FolderHoldingNeitherItemIsLeftAndReported) {
  stopAt("db.planned");
  ToolRun one;
  one.go(data_, kitWith("2026/05/01"), target_.folder());
  install::setStepHook(nullptr);
  ASSERT_TRUE(one.stopped);
  const std::vector<std::string> left = workFolders(folder_);
  ASSERT_EQ(left.size(), 1u);
  const fs::path inNew = fp::toOsPath(fp::join(left[0], "new"));
  fs::copy_file(inNew, inNew.string() + ".other");
  fs::rename(inNew.string() + ".other", inNew);

  ToolRun two;
  two.go(data_, kitWith(""), target_.folder());
  ASSERT_EQ(two.reasons.count(), 1);
  EXPECT_NE(two.reasons.at(0).find("作業フォルダの内容を確認できません"), std::string::npos) << two.allReasons();
  EXPECT_EQ(workFolders(folder_), left);
  EXPECT_TRUE(fs::exists(inNew));
  EXPECT_EQ(installertest::trashedNames(), std::vector<std::string>{});
  EXPECT_EQ(buildOf(fileA_), "2026/01/01");
}

// An other-file group whose folder holds the database kinds finds a
// database's committed work folder in its search: it cannot redo its
// record, so it leaves the folder whole for the databases' own recovery.
TEST_F(RecoveryFacts, OtherFileGroupLeavesADatabasesFolderToItsRecord) {
  committedUnlogged("2026/05/01");
  kitfixture::Kit kit = kitWith("");
  kit.addOtherFile("Database", "readme.txt", "r");
  CCheckList files;
  CTextList errors, reasons, skips;
  CTextFileInstaller group("DB", "データベース");
  group.setKitFolder(kit.otherDataFolder());
  group.setResourceDir("Database");
  group.setListBox(&files);
  group.useErrorList(&errors);
  group.useReasonList(&reasons);
  group.useSkipList(&skips);
  group.fillFileList();
  setPendingChecked(files, true);
  group.setMode(CTextFileInstaller::kReplace);
  group.setTarget(target_.folder());
  group.installFiles();
  EXPECT_EQ(errors.count(), 0);
  EXPECT_TRUE(fp::fileExists(fp::join(target_.folder(), "Database/readme.txt")));

  ToolRun three;
  three.go(data_, kitWith(""), target_.folder());
  EXPECT_EQ(three.errors.count(), 0) << three.allReasons();
  EXPECT_EQ(buildOf(fileA_), "2026/05/01");
  EXPECT_EQ(loggedBuild(folder_, "A"), "2026/05/01");
  EXPECT_EQ(workFolders(folder_), std::vector<std::string>{});
}

}  // namespace
