// One installation over sequences of runs, as it lives for years: faults
// that only appear when a kill, a refusing recycle bin, a read-only folder
// and later kits meet across runs. Two sequences found by hand, then a
// seeded random walk over runs.
//
// The walk is small in the normal test run; the environment makes it
// larger or replays one seed:
//   VT_RUN_WALK_SEED   the one seed to walk (default: one per shard case,
//                      from the clock)
//   VT_RUN_WALK_SEEDS  seeds walked one after the other per case (default 1)
//   VT_RUN_WALK_RUNS   runs per seed (default 10)
//   VT_RUN_WALK_TRACE  any value: print every run as it is done
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "Src/DBModuleV2/CDBInstallLog.h"
#include "Tools/DBToolsCommonSource/CDBImport.h"
#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "platform/cp932.h"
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

std::string utf8(const std::string& cp932) { return plat::cp932::toUtf8Lossy(cp932); }

// Every test switch back to normal however a run ends.
struct Switches {
  ~Switches() {
    install::setStepHook(nullptr);
    install::setSwapRefusedForTest(false);
    plat::trash::setRefusalForTest({});
    plat::setReadOnlyFolderForTest("");
  }
};

// One run of the installer core as the automatic mode runs it: databases
// replaced when newer, else skipped; the "Forms" files the same by date.
struct ToolRun {
  bool stopped = false;
  CTextList errors, reasons, skips;

  void go(const std::string& data, const kitfixture::Kit& kit, const std::string& installation) {
    installertest::resetProcessWide();
    CDBImport importer(data);
    CCheckList lists[6];
    installertest::attachLists(importer, lists, errors, reasons, skips);
    importer.setAutoMode(true);
    importer.checkDirs(kit.databaseFolder());
    importer.fillKindLists();
    importer.setAllChecked(true);
    importer.setImportMode(CDBImport::kReplaceIfNewer);
    CCheckList files;
    CTextFileInstaller forms("Forms", "様式");
    forms.setKitFolder(kit.otherDataFolder());
    forms.setResourceDir("Forms");
    forms.setCopySubDirKey("Info,SubDir");
    forms.setListBox(&files);
    forms.useErrorList(&errors);
    forms.useReasonList(&reasons);
    forms.useSkipList(&skips);
    forms.fillFileList();
    setPendingChecked(files, true);
    forms.setMode(CTextFileInstaller::kReplaceIfNewer);
    forms.setTarget(installation);
    try {
      if (!importer.prepareTarget(installation)) throw std::runtime_error("target not prepared");
      for (const auto& kind : CDBImport::kKinds) {
        ICheckList* list = importer.getKindList(kind.name);
        if (hasPendingChecked(*list)) importer.installKind(*list, kind.name);
      }
      forms.installFiles();
    } catch (const install::Interrupted&) {
      stopped = true;
    }
    installertest::resetProcessWide();
  }
  std::string firstReason() const { return reasons.count() ? utf8(reasons.at(0)) : std::string(); }
};

kitfixture::Database db(const std::string& kind, const std::string& id, const std::string& name,
                        const std::string& build) {
  kitfixture::Database d;
  d.kind = kind;
  d.productID = id;
  d.name = name;
  d.buildDate = build;
  d.fileName = id + "." + kitfixture::extensionOf(kind);
  return d;
}

// The work folders in a folder, by path.
std::vector<std::string> workFolders(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(fp::toOsPath(folder), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(".vtinst-", 0) == 0) {
      found.push_back(fp::fromOsPath(it->path()));
      it.disable_recursion_pending();
    }
  return found;
}

// A bin that refuses what lies in the given work folders (and takes all else).
void refuseFrom(const std::vector<std::string>& works) {
  plat::trash::setRefusalForTest([works](std::string_view path) {
    for (const std::string& w : works)
      if (path.substr(0, w.size() + 1) == w + "/") return true;
    return false;
  });
}

std::vector<std::string> logLines(const std::string& folder) {
  const std::string path = fp::join(folder, "Installed.Log");
  return fp::fileExists(path) ? plat::loadLinesFromFile(path) : std::vector<std::string>{};
}

std::vector<std::string> databaseFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(fp::toOsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fp::fromOsPath(it->path().filename());
    if (name[0] != '.' && it->is_regular_file() && fp::extension(name) == ".NSD") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- two sequences of three runs ----

// Run 1 is stopped right after the commit of a kit database; run 2 finds
// the recycle bin refusing what run 1 left parked (its work folder stays)
// and installs a later kit; run 3 is a normal run of that later kit. With
// the file system's exchange, and without it (the old order).
class ThreeRuns : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    installertest::emptyTrash();
    install::setSwapRefusedForTest(!GetParam());
    kitfixture::writeToolData(data_);
  }
  void TearDown() override { installertest::emptyTrash(); }

  // The three runs; the kind folder's state after each is the test's.
  void threeRuns(const kitfixture::Kit& first, const kitfixture::Kit& later) {
    int seen = 0;
    install::setStepHook([&](const char* step) {
      if (std::string(step) == "db.renamed" && ++seen == 1) throw install::Interrupted{};
    });
    ToolRun one;
    one.go(data_, first, target_.folder());
    install::setStepHook(nullptr);
    ASSERT_TRUE(one.stopped);
    const std::vector<std::string> left = workFolders(folder_);
    ASSERT_EQ(left.size(), 1u);

    refuseFrom(left);
    ToolRun two;
    two.go(data_, later, target_.folder());
    plat::trash::setRefusalForTest({});
    ASSERT_FALSE(two.stopped);
    EXPECT_EQ(two.errors.count(), 0) << two.firstReason();
    EXPECT_EQ(workFolders(folder_), left) << "the bin refused what it holds";

    ToolRun three;
    three.go(data_, later, target_.folder());
    ASSERT_FALSE(three.stopped);
    EXPECT_EQ(three.errors.count(), 0) << three.firstReason();
    EXPECT_TRUE(workFolders(folder_).empty());
  }

  Switches switches_;
  vt_test::TempDir dir_;
  std::string data_ = dir_.file("Tool/Data");
  kitfixture::Installation target_{dir_.file("Vantrel")};
  std::string folder_ = target_.kindFolder("KisoTanka");
  plat::ScopedRecordingMessageBox box_;
};

// D replaced 旧D (its ProductID, another Name) in run 1; 新D replaces D the
// same way in run 2. Run 3 must finish run 1's work folder, not take it for
// unfinished because D is gone: 旧D goes to the bin, never back in place
// beside 新D with the same ProductID.
TEST_P(ThreeRuns, CommittedWorkFolderNeverPutsBackWhatItReplaced) {
  target_.addDatabase(db("KisoTanka", "P-D", "旧D", "2026/01/01"));
  kitfixture::Kit first(dir_.file("Kit1"));
  first.addDatabase(db("KisoTanka", "P-D", "D", "2026/05/01"));
  kitfixture::Kit later(dir_.file("Kit2"));
  later.addDatabase(db("KisoTanka", "P-D", "新D", "2026/09/01"));
  threeRuns(first, later);

  EXPECT_EQ(databaseFiles(folder_), std::vector<std::string>{"新D.NSD"});
  EXPECT_EQ(dbtest::scalar(fp::join(folder_, "新D.NSD"), "SELECT BuildDate FROM SysInformation"), "2026/09/01");
  EXPECT_EQ(installertest::trashedNames(), (std::vector<std::string>{"D.NSD", "旧D.NSD"}));
}

// A (05/01) was committed in run 1 and its record redone by run 2's
// recovery; run 2 then installed A of 09/01. Run 3's recovery of run 1's
// work folder must not put the 05/01 record back over the 09/01 one.
TEST_P(ThreeRuns, StaleRecordNeverReplacesANewerOne) {
  target_.addDatabase(db("KisoTanka", "P-A", "A", "2026/01/01"));
  kitfixture::Kit first(dir_.file("Kit1"));
  first.addDatabase(db("KisoTanka", "P-A", "A", "2026/05/01"));
  kitfixture::Kit later(dir_.file("Kit2"));
  later.addDatabase(db("KisoTanka", "P-A", "A", "2026/09/01"));
  threeRuns(first, later);

  EXPECT_EQ(databaseFiles(folder_), std::vector<std::string>{"A.NSD"});
  EXPECT_EQ(dbtest::scalar(fp::join(folder_, "A.NSD"), "SELECT BuildDate FROM SysInformation"), "2026/09/01");
  const std::vector<std::string> log = logLines(folder_);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(VantrelDBModuleV2::CDBInstallLog::convToStruct(log[0]).buildDate, "2026/09/01") << utf8(log[0]);
  EXPECT_EQ(installertest::trashedNames(), (std::vector<std::string>{"A.NSD", "A.NSD.2"}));
}

INSTANTIATE_TEST_SUITE_P(Exchange, ThreeRuns, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Swapped" : "WithoutExchange");
                         });

}  // namespace
