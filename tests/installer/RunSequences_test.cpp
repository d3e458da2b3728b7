// One installation over sequences of runs, as it lives for years: faults
// that only appear when a kill, a refusing recycle bin, a read-only folder
// and later kits meet across runs. Sequences found by hand and by the walk,
// then the seeded random walk over runs.
//
// The walk is small in the normal test run; the environment makes it
// larger or replays one seed:
//   VT_RUN_WALK_SEED   the one seed to walk (the first case walks it)
//   VT_RUN_WALK_SEEDS  seeds walked one after the other per case (default 1)
//   VT_RUN_WALK_FIRST_SEED  the first seed: case c walks FIRST + c * SEEDS
//                      and on (default 1)
//   VT_RUN_WALK_RUNS   runs per seed (default 10)
//   VT_RUN_WALK_TRACE  any value: print every run as it is done
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "platform/fb/fb_database.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stringlist.h"
#include "platform/trash.h"
#include "tests/installer/another_user.h"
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

std::string utf8(const std::string& cp932) { return plat::cp932::toUtf8Lossy(cp932); }

// Every test switch back to normal however a run ends.
struct Switches {
  ~Switches() {
    install::setStepHook(nullptr);
    install::setSwapRefusedForTest(false);
    install::setWorkPidForTest(0);
    install::setDeviceShiftForTest(0);
    install::setInodeScrambleForTest(0);
    plat::trash::setRefusalForTest({});
    plat::trash::setStepHookForTest({});
    plat::setReadOnlyFolderForTest("");
  }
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

// ---- sequences of runs ----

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
    ASSERT_TRUE(two.prepared);
    ASSERT_FALSE(two.stopped);
    // The recovery that could not finish is the run's one failure.
    EXPECT_EQ(two.errors.count(), 1) << two.firstReason();
    ASSERT_EQ(two.reasons.count(), 1);
    EXPECT_NE(two.reasons.at(0).find("前回中断したインストールを完了できません"), std::string::npos)
        << two.firstReason();
    EXPECT_EQ(workFolders(folder_), left) << "the bin refused what it holds";

    ToolRun three;
    three.go(data_, later, target_.folder());
    ASSERT_TRUE(three.prepared);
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

// Found by the walk: a committed work folder whose record cannot be redone
// (its kind folder read-only for a run) stays for a later run; the
// recovery of the rest and the install into the other kinds go on.
TEST_P(ThreeRuns, UnrecordableCommitStaysAndTheOtherKindsInstall) {
  target_.addDatabase(db("KisoTanka", "P-A", "A", "2026/01/01"));
  kitfixture::Kit kit(dir_.file("Kit"));
  kit.addDatabase(db("KisoTanka", "P-A", "A", "2026/05/01"));
  kit.addDatabase(db("Syokeihi", "P-S", "S", "2026/05/01"));
  install::setStepHook([](const char* step) {
    if (std::string(step) == "db.renamed") throw install::Interrupted{};
  });
  ToolRun one;
  one.go(data_, kit, target_.folder());
  install::setStepHook(nullptr);
  ASSERT_TRUE(one.stopped);
  const std::vector<std::string> left = workFolders(folder_);
  ASSERT_EQ(left.size(), 1u);

  plat::setReadOnlyFolderForTest(folder_);
  ToolRun two;
  two.go(data_, kit, target_.folder());
  plat::setReadOnlyFolderForTest("");
  ASSERT_TRUE(two.prepared) << (box_->shown().empty() ? "" : utf8(box_->shown()[0].text));
  // The recovery that could not finish is the run's one failure.
  EXPECT_EQ(two.errors.count(), 1) << two.firstReason();
  ASSERT_EQ(two.reasons.count(), 1);
  EXPECT_NE(two.reasons.at(0).find("前回中断したインストールを完了できません"), std::string::npos)
      << two.firstReason();
  EXPECT_TRUE(fp::fileExists(fp::join(target_.kindFolder("Syokeihi"), "S.NSK")));
  EXPECT_EQ(workFolders(folder_), left);

  ToolRun three;
  three.go(data_, kit, target_.folder());
  ASSERT_TRUE(three.prepared);
  EXPECT_EQ(three.errors.count(), 0) << three.firstReason();
  EXPECT_TRUE(workFolders(folder_).empty());
  const std::vector<std::string> log = logLines(folder_);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(VantrelDBModuleV2::CDBInstallLog::convToStruct(log[0]).buildDate, "2026/05/01") << utf8(log[0]);
}

// Found by the walk: a run stopped with an other file's new sub-folder
// placed and its file not yet; the next kit brings no such file. Its run
// still finds the work folder in the group's folder and rolls it back: the
// installation never keeps a new sub-folder beside the old file.
TEST_P(ThreeRuns, HalfPlacedPairIsRolledBackByAKitWithoutIt) {
  const std::string forms = fp::join(target_.folder(), "Forms");
  fs::create_directories(fp::toOsPath(fp::join(forms, "gparts")));
  vt_test::writeFile(fp::join(forms, "g.ini"), "[Info]\r\nSubDir=gparts\r\nv=1\r\n");
  vt_test::writeFile(fp::join(forms, "gparts/v.txt"), "1");
  vt_test::setFileTime(fp::join(forms, "g.ini"), kKitTime);
  kitfixture::Kit first(dir_.file("Kit1"));
  vt_test::setFileTime(first.addOtherFile("Forms", "g.ini", "[Info]\r\nSubDir=gparts\r\nv=2\r\n"), kKitTime + 100);
  first.addOtherFile("Forms", "gparts/v.txt", "2");
  install::setStepHook([](const char* step) {
    if (std::string(step) == "file.dir-placed") throw install::Interrupted{};
  });
  ToolRun one;
  one.go(data_, first, target_.folder());
  install::setStepHook(nullptr);
  ASSERT_TRUE(one.stopped);
  ASSERT_EQ(vt_test::readFile(fp::join(forms, "gparts/v.txt")), "2");

  kitfixture::Kit later(dir_.file("Kit2"));
  later.addDatabase(db("KisoTanka", "P-A", "A", "2026/05/01"));
  ToolRun two;
  two.go(data_, later, target_.folder());
  ASSERT_TRUE(two.prepared);
  EXPECT_EQ(two.errors.count(), 0) << two.firstReason();
  EXPECT_EQ(vt_test::readFile(fp::join(forms, "g.ini")), "[Info]\r\nSubDir=gparts\r\nv=1\r\n");
  EXPECT_EQ(vt_test::readFile(fp::join(forms, "gparts/v.txt")), "1");
  EXPECT_TRUE(workFolders(forms).empty());
}

INSTANTIATE_TEST_SUITE_P(Exchange, ThreeRuns, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Swapped" : "WithoutExchange");
                         });

// ---- a random walk over runs ----

int setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// Build dates that sort as texts: month of 28 days from 2026/01/01.
std::string dayText(int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", 2026 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
  return buf;
}

struct WalkKind {
  const char* name;
  const char* extension;
  const char* prefix;
};
constexpr WalkKind kWalkKinds[] = {{"KisoTanka", "NSD", "基礎"}, {"Syokeihi", "NSK", "諸経"}};
constexpr int kIdsPerKind = 3;

std::string idOf(int kind, int i) { return "W" + std::to_string(kind) + "-" + std::to_string(i); }
// One Name per ProductID and build: a later build may come under another
// Name (a replacement by ProductID), no two ProductIDs share a Name.
std::string nameOf(int kind, int i, int day) {
  static const char* const suffix[] = {"", "改", "新"};
  return kWalkKinds[kind].prefix + std::to_string(i) + suffix[day % 3];
}

std::vector<std::string> stepNames() {
  return {"db.copied",       "db.stamped",     "db.planned",      "db.parked",     "db.renamed",
          "db.unparked",     "db.trashed",     "db.logged",       "file.copied",   "file.dir-copied",
          "file.planned",    "file.dir-placed", "file.parked",    "file.renamed",  "file.unparked",
          "file.trashed",    "recover.logged", "recover.restored", "recover.settled", "plan.made",
          "plan.written",    "plan.named"};
}

// A record's place with its "%XX" escapes undone.
std::string unescaped(const std::string& escaped) {
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      out += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += escaped[i];
    }
  }
  return out;
}

// The recycle bin's own steps, where a run is stopped as well.
std::vector<std::string> binStepNames() {
  return {"bin.claimed", "bin.copying", "bin.copied", "bin.placed", "bin.removing", "bin.restoring"};
}

// What one run meets.
struct RunPlan {
  std::vector<std::pair<int, kitfixture::Database>> databases;  // kind index, database
  int formsDay = -1;        // the Forms pair the kit brings; -1: none
  int stopAfter = 0;        // stopped at the n-th step reached, whatever it is
  std::string stopStep;     // or at the stopHit-th time it reaches this one
  int stopHit = 0;
  int bin = 0;              // 0 takes all, 1 refuses binRefused, 2 refuses all
  std::string binRefused;   // a file name
  std::string readOnly;     // the folder read-only for the run, below the installation
  bool noExchange = false;
  // The file system under another device number than in earlier runs.
  unsigned long long deviceShift = 0;
  // The pid the run's work folders are named with; 0: this process's.
  long long pid = 0;
  bool databaseGroup = false;
  // The file system numbers its items anew (inode numbers XORed with it).
  unsigned long long inodeScramble = 0;
  // The run is the second user's: a process of its own under another user
  // id, with its own bin (a stop, no exchange, renumbered items and the pid
  // reach it; the bin's refusals, read-only folders, the group over
  // "Database" and a folder the bin cannot empty do not).
  bool secondUser = false;
  // Every Forms sub-folder holds a file that cannot be removed for the run
  // (immutable; root only): a folder the bin cannot empty.
  bool stuck = false;
  // The run's umask: a private one must not keep what it makes from the
  // other user.
  unsigned umask = 022;

  std::string text() const {
    std::string t = "kit {";
    for (const auto& [k, d] : databases) t += " " + d.productID + ":" + utf8(d.name) + "@" + d.buildDate;
    if (formsDay >= 0) t += " g.ini@" + std::to_string(formsDay);
    t += " }";
    if (stopAfter) t += "; stopped at step #" + std::to_string(stopAfter);
    if (!stopStep.empty()) t += "; stopped at " + stopStep + " #" + std::to_string(stopHit);
    if (bin == 1) t += "; the bin refuses " + utf8(binRefused);
    if (bin == 2) t += "; the bin refuses all";
    if (!readOnly.empty()) t += "; read-only " + utf8(readOnly);
    if (noExchange) t += "; no exchange";
    if (deviceShift) t += "; device +" + std::to_string(deviceShift);
    if (pid) t += "; pid " + std::to_string(pid);
    if (databaseGroup) t += "; a group over Database";
    if (inodeScramble) t += "; inodes renumbered";
    if (secondUser) t += "; the second user";
    if (stuck) t += "; gparts cannot be emptied";
    if (umask != 022) t += "; umask 0" + std::to_string(umask >> 3 & 7) + std::to_string(umask & 7);
    return t;
  }
};

struct Described {
  std::string productID, name, build;
};

class Walker {
 public:
  // Every other seed keeps its recycle bin on another filesystem (a tmpfs):
  // what it takes is copied there.
  Walker(unsigned seed, int runs) : seed_(seed), runs_(runs), random_(seed) {
    char tmpl[] = "/dev/shm/vt-walk-bin-XXXXXX";
    if (seed % 2 == 0 && fs::is_directory("/dev/shm") && ::mkdtemp(tmpl)) {
      elsewhere_ = tmpl;
      plat::trash::setHomeTrashForTest(elsewhere_ + "/Trash");
    }
    // As root, some runs are another user's of an installation writable
    // for both.
    if (installertest::canRunAsAnotherUser()) {
      const std::string bin = dir_.file("bin-second");
      fs::create_directories(bin);
      ::chown(bin.c_str(), installertest::kUserTwo, installertest::kSharedGroup);
      otherBin_ = bin + "/Trash";
    }
  }
  ~Walker() {
    release(installation_);
    release(binFolder());
    if (elsewhere_.empty()) return;
    plat::trash::setHomeTrashForTest("");
    std::error_code ec;
    fs::remove_all(elsewhere_, ec);
  }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  // The whole walk; false at the first run after which an invariant fails
  // (its failures recorded, the seed and the runs so far printed).
  bool walk() {
    kitfixture::writeToolData(data_);
    kitfixture::Installation inst(installation_);
    // Some installations lack the second kind's folder or the Forms folder
    // at first: the run that first needs one makes it (either user's), and
    // the other user's runs install into it after.
    const bool lacksKind = chance(0.3);
    const bool lacksForms = chance(0.3);
    for (int k = 0; k < 2; ++k) {
      if (k == 1 && lacksKind) {
        trace_.push_back(std::string("no ") + kWalkKinds[k].name + " folder at first");
        continue;
      }
      kitfixture::Database d = db(kWalkKinds[k].name, idOf(k, 0), nameOf(k, 0, 0), dayText(0));
      d.fileName.clear();
      inst.addDatabase(d);
      offered_[idOf(k, 0)].push_back(0);
    }
    if (lacksForms) {
      trace_.push_back("no Forms folder at first");
    } else {
      fs::create_directories(fp::toOsPath(fp::join(installation_, "Forms/gparts")));
      writeForms(fp::join(installation_, "Forms"), 0);
    }
    if (!otherBin_.empty()) {
      installertest::shareWithGroup(data_);
      installertest::shareWithGroup(installation_);
      trace_.push_back("the second user's bin: " + otherBin_);
    }
    remember(true);
    const bool trace = std::getenv("VT_RUN_WALK_TRACE") != nullptr;
    if (!elsewhere_.empty()) trace_.push_back("the bin on another filesystem: " + elsewhere_);
    if (trace)
      for (const std::string& line : trace_) std::printf("seed %u: %s\n", seed_, line.c_str());
    for (int r = 0; r < runs_; ++r) {
      const RunPlan plan = makePlan();
      const Snapshot before = snapshot();
      ToolRun run;
      run.databaseGroup = plan.databaseGroup;
      {
        Switches switches;
        const std::string kit = dir_.file("kit" + std::to_string(r));
        kitfixture::Kit kitFolder(kit);
        for (const auto& [k, d] : plan.databases) kitFolder.addDatabase(d);
        if (plan.formsDay >= 0) {
          const std::string forms = fp::join(kitFolder.otherDataFolder(), "Forms");
          fs::create_directories(fp::toOsPath(fp::join(forms, "gparts")));
          writeForms(forms, plan.formsDay);
        }
        if (plan.secondUser) {
          installertest::shareWithGroup(kit);
          secondUsersRun(plan, kit, run);
        } else {
          arm(plan);
          if (plan.stuck) stick(installation_);
          const mode_t umask = ::umask(static_cast<mode_t>(plan.umask));
          run.go(data_, kitFolder, installation_);
          ::umask(umask);
          release(installation_);
          release(binFolder());
        }
        std::error_code ec;
        fs::remove_all(fp::toOsPath(kit), ec);
      }
      trace_.push_back("run " + std::to_string(r) + ": " + plan.text() + (run.stopped ? " -> stopped" : " -> ended") +
                       ", " + std::to_string(run.errors.count()) + " errors");
      if (trace) std::printf("%s\n", trace_.back().c_str());
      check(plan, run, before);
      if (testing::Test::HasFailure()) {
        std::string text = "VT_RUN_WALK_SEED=" + std::to_string(seed_) + " failed after run " + std::to_string(r) + ":\n";
        for (const std::string& line : trace_) text += "  " + line + "\n";
        for (int i = 0; i < run.reasons.count(); ++i) text += "  reason: " + utf8(run.reasons.at(i)) + "\n";
        std::printf("%s", text.c_str());
        ADD_FAILURE() << "VT_RUN_WALK_SEED=" << seed_ << " failed after run " << r << " (its runs printed above)";
        return false;
      }
      remember(!run.stopped && plan.readOnly != ".");
    }
    return true;
  }

 private:
  struct Snapshot {
    int formsDay = -1;
  };

  static void writeForms(const std::string& folder, int day) {
    const std::string ini = fp::join(folder, "g.ini");
    vt_test::writeFile(ini, "[Info]\r\nSubDir=gparts\r\nv=" + std::to_string(day) + "\r\n");
    fs::create_directories(fp::toOsPath(fp::join(folder, "gparts/a")));
    vt_test::writeFile(fp::join(folder, "gparts/a/w.txt"), std::to_string(day));
    vt_test::writeFile(fp::join(folder, "gparts/v.txt"), std::to_string(day));
    vt_test::setFileTime(ini, kKitTime + day * 100LL);
  }
  int formsDay() const {
    const std::string ini = fp::join(installation_, "Forms/g.ini");
    if (!fp::fileExists(ini)) return -1;
    const std::string text = vt_test::readFile(ini);
    const std::size_t v = text.find("v=");
    return v == std::string::npos ? -1 : std::atoi(text.c_str() + v + 2);
  }

  // Every v.txt of a gparts folder below `root` (wherever a run has put
  // it) made immutable; every file's flag off again.
  static void stick(const std::string& root) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fp::toOsPath(root), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename() == "v.txt" && it->path().parent_path().filename() == "gparts") {
        EXPECT_TRUE(vt_test::setImmutable(it->path(), true)) << it->path();
      }
  }
  static void release(const std::string& root) {
    if (::geteuid() != 0) return;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fp::toOsPath(root), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && !it->is_symlink(ec)) vt_test::setImmutable(it->path(), false);
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }

  RunPlan makePlan() {
    RunPlan plan;
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < kIdsPerKind; ++i) {
        if (!chance(0.5)) continue;
        std::vector<int>& days = offered_[idOf(k, i)];
        // A later build, or one offered before (equal or older than the
        // installed one: skipped).
        int day;
        if (days.empty() || chance(0.6)) {
          day = ++day_;
          days.push_back(day);
        } else {
          day = days[static_cast<std::size_t>(pick(static_cast<int>(days.size())))];
        }
        kitfixture::Database d = db(kWalkKinds[k].name, idOf(k, i), nameOf(k, i, day), dayText(day));
        plan.databases.emplace_back(k, d);
      }
    if (chance(0.5)) plan.formsDay = chance(0.7) ? ++day_ : pick(day_ + 1);
    const double stop = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    if (stop < 0.3) {
      plan.stopAfter = 1 + pick(40);
    } else if (stop < 0.5) {
      const std::vector<std::string> steps = stepNames();
      plan.stopStep = steps[static_cast<std::size_t>(pick(static_cast<int>(steps.size())))];
      plan.stopHit = 1 + pick(2);
    } else if (stop < 0.62) {
      const std::vector<std::string> steps = binStepNames();
      plan.stopStep = steps[static_cast<std::size_t>(pick(static_cast<int>(steps.size())))];
      plan.stopHit = 1 + pick(2);
    }
    const double bin = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    if (bin < 0.12) {
      plan.bin = 2;
    } else if (bin < 0.3) {
      std::vector<std::string> names{"g.ini", "gparts"};
      for (const WalkKind& kind : kWalkKinds)
        for (const std::string& f : filesOf(kind)) names.push_back(f);
      plan.bin = 1;
      plan.binRefused = names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
    }
    const double ro = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    if (ro < 0.06)
      plan.readOnly = ".";
    else if (ro < 0.16)
      plan.readOnly = std::string("Database/") + kWalkKinds[pick(2)].name;
    plan.noExchange = chance(0.2);
    if (chance(0.3)) plan.deviceShift = 1 + static_cast<unsigned long long>(pick(1000));
    // A live process's (1), the same as another run's, either side of a
    // digit boundary, where pids wrap.
    static constexpr long long kPids[] = {0, 1, 9, 10, 9999, 10000, 32767, 99999, 100000};
    plan.pid = kPids[pick(static_cast<int>(std::size(kPids)))];
    plan.databaseGroup = chance(0.3);
    plan.stuck = chance(0.12) && ::geteuid() == 0;
    if (chance(0.3)) plan.inodeScramble = std::uniform_int_distribution<unsigned long long>(1, ~0ULL)(random_);
    if (chance(0.3)) plan.umask = 077;
    if (!otherBin_.empty() && chance(0.25)) {
      plan.secondUser = true;
      plan.bin = 0;
      plan.binRefused.clear();
      plan.readOnly.clear();
      plan.databaseGroup = false;
      plan.deviceShift = 0;
      plan.stuck = false;
    }
    return plan;
  }

  // The run in the second user's process; what it reports fills `run`.
  void secondUsersRun(const RunPlan& plan, const std::string& kit, ToolRun& run) {
    installertest::AnotherUsersRun other;
    other.trash = otherBin_;
    other.stopAfter = plan.stopAfter;
    other.stopStep = plan.stopStep;
    other.stopHit = plan.stopHit;
    other.noExchange = plan.noExchange;
    other.umask = plan.umask;
    other.inodeScramble = plan.inodeScramble;
    other.pid = plan.pid;
    other.go(data_, kit, installation_);
    EXPECT_TRUE(other.ran) << "the second user's run did not run";
    run.prepared = other.prepared;
    run.stopped = other.stopped;
    for (const std::string& r : other.reasons) run.reasons.add(r);
    for (int i = 0; i < other.errors; ++i) run.errors.add("*");
  }

  void arm(const RunPlan& plan) {
    install::setSwapRefusedForTest(plan.noExchange);
    install::setDeviceShiftForTest(plan.deviceShift);
    install::setInodeScrambleForTest(plan.inodeScramble);
    install::setWorkPidForTest(plan.pid);
    if (plan.bin == 2) plat::trash::setRefusalForTest([](std::string_view) { return true; });
    if (plan.bin == 1)
      plat::trash::setRefusalForTest(
          [name = plan.binRefused](std::string_view path) { return fp::fileName(std::string(path)) == name; });
    if (!plan.readOnly.empty())
      plat::setReadOnlyFolderForTest(plan.readOnly == "." ? installation_ : fp::join(installation_, plan.readOnly));
    if (plan.stopAfter || !plan.stopStep.empty()) {
      plat::trash::setStepHookForTest([](const char* step) { install::reachStep(step); });
    }
    if (plan.stopAfter || !plan.stopStep.empty())
      install::setStepHook([plan, all = 0, hits = 0](const char* step) mutable {
        if (plan.stopAfter && ++all == plan.stopAfter) throw install::Interrupted{};
        if (plan.stopStep == step && ++hits == plan.stopHit) throw install::Interrupted{};
      });
  }

  std::string kindFolder(const WalkKind& kind) const { return fp::join(installation_, "Database", kind.name); }

  // The kind's database files by name (its own extension, not hidden).
  std::vector<std::string> filesOf(const WalkKind& kind) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fp::toOsPath(kindFolder(kind)), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = fp::fromOsPath(it->path().filename());
      if (name[0] != '.' && fp::extension(name) == std::string(".") + kind.extension) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string stateKey(const std::string& path) {
    struct stat st {};
    ::stat(fp::toOsPath(path).c_str(), &st);
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
  }

  // A database's identity rows, read once per file state (inode, time).
  // Starting the engine on a file is most of a walk's time, so the rows are
  // read in one attachment; the attachment itself touches the file's time,
  // so the state it leaves is remembered as well (a SELECT changes no row).
  const Described& describe(const std::string& path) {
    const std::string key = stateKey(path);
    auto found = described_.find(key);
    if (found != described_.end()) return found->second;
    Described d;
    {
      fb::Database fdb;
      fdb.setName(path);
      dbtest::setConnectionParams(fdb);
      fdb.open();
      d.productID = dbtest::scalar(fdb, "SELECT ProductID FROM SysInformation");
      d.name = dbtest::scalar(fdb, "SELECT Name FROM SysInformation");
      d.build = dbtest::scalar(fdb, "SELECT BuildDate FROM SysInformation");
      fdb.close();
    }
    described_.emplace(stateKey(path), d);
    return described_.emplace(key, d).first->second;
  }

  Snapshot snapshot() {
    Snapshot s;
    s.formsDay = formsDay();
    return s;
  }

  static ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(fp::toOsPath(path).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  static void inodesUnder(const std::string& folder, std::set<ino_t>& into) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fp::toOsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) == 0) into.insert(st.st_ino);
    }
  }

  // Every item in place now is one that must never be lost. A placed
  // sub-folder counts only after a run that ended and could write there
  // (one placed before a commit that never came is rolled back).
  void remember(bool ended) {
    for (const WalkKind& kind : kWalkKinds)
      for (const std::string& f : filesOf(kind)) {
        const std::string path = fp::join(kindFolder(kind), f);
        seen_[inodeOf(path)] = f;
        contentOf_[inodeOf(path)] = contentKey(path);
      }
    if (const ino_t ini = inodeOf(fp::join(installation_, "Forms/g.ini"))) {
      seen_[ini] = "g.ini v=" + std::to_string(formsDay());
      contentOf_[ini] = contentKey(fp::join(installation_, "Forms/g.ini"));
    }
    if (ended)
      if (const ino_t dir = inodeOf(fp::join(installation_, "Forms/gparts"))) {
        seen_[dir] = "gparts v=" + vt_test::readFile(fp::join(installation_, "Forms/gparts/v.txt"));
        contentOf_[dir] = contentKey(fp::join(installation_, "Forms/gparts"));
      }
  }

  std::string binFolder() const {
    return elsewhere_.empty() ? fs::path(installertest::trashFiles()).parent_path().string() : elsewhere_ + "/Trash";
  }

  // What an item holds, wherever it lies (a copy in the bin included): a
  // database by its identity rows, the Forms pair by its version.
  std::string contentKey(const std::string& path) {
    std::error_code ec;
    const fs::path os = fp::toOsPath(path);
    if (fs::is_directory(fs::symlink_status(os, ec)))
      return fs::exists(os / "v.txt") ? "gparts v=" + vt_test::readFile(fp::join(path, "v.txt")) : "folder";
    const std::string text = vt_test::readFile(path);
    if (text.rfind("[Info]", 0) == 0) return "g.ini " + text.substr(std::min(text.find("v="), text.size()));
    // A file in a state already read (in place before, or moved into the
    // bin since, which keeps its inode and time) is known.
    const auto read = described_.find(stateKey(path));
    if (read != described_.end()) return "db " + read->second.productID + " " + read->second.name + "@" + read->second.build;
    // Else read from a scratch copy: the engine's attach would change the
    // file, and a copy in the bin must stay as the bin took it.
    struct stat st {};
    ::stat(os.c_str(), &st);
    const std::string key = std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
                            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    auto known = scratchKeys_.find(key);
    if (known != scratchKeys_.end()) return known->second;
    const std::string scratch = dir_.file("scratch-" + std::to_string(scratchKeys_.size()) + ".db");
    fs::copy_file(os, fp::toOsPath(scratch), fs::copy_options::overwrite_existing, ec);
    const Described& d = describe(scratch);
    fs::remove(fp::toOsPath(scratch), ec);
    return scratchKeys_[key] = "db " + d.productID + " " + d.name + "@" + d.build;
  }

  // The bin as a user finds it: every entry whole with a whole record that
  // names its place in the installation (never a work folder), nothing in
  // it twice; after a run with nothing in its way, no record without its
  // entry and no copy left half way. Returns the entries' content keys.
  // `clean` holds for the bin of the user who ran (`secondUser`); another
  // user's bin keeps what that user's killed moves left until that user's
  // next run.
  std::multiset<std::string> checkBin(bool clean, bool secondUser) {
    // Twice in one bin, never; in each user's bin once may be: a move into
    // the first user's bin on another file system killed between the copy
    // and the original's removal, whose work folder the second user then
    // settles into its own bin, unable to see the first one's.
    std::multiset<std::string> keys;
    std::map<std::string, std::set<std::string>> places;  // a bin's entries by their recorded place
    for (const std::string& bin : bins()) {
      std::multiset<std::string> inBin;
      entriesOf(bin, inBin, places[bin]);
      for (const std::string& k : inBin) EXPECT_EQ(inBin.count(k), 1u) << "in the bin twice: " << utf8(k);
      keys.insert(inBin.begin(), inBin.end());
    }
    if (!clean) return keys;
    const std::string mine = secondUser ? otherBin_ : binFolder();
    std::set<std::string> elsewhere;
    for (const auto& [bin, where] : places)
      if (bin != mine) elsewhere.insert(where.begin(), where.end());
    checkClean(mine, elsewhere);
    return keys;
  }
  std::vector<std::string> bins() const {
    std::vector<std::string> all{binFolder()};
    if (!otherBin_.empty()) all.push_back(otherBin_);
    return all;
  }
  // The place a record names; empty when it names none.
  static std::string placeOf(const std::string& text) {
    const std::size_t at = text.find("\nPath=");
    return at == std::string::npos ? std::string() : unescaped(text.substr(at + 6, text.find('\n', at + 1) - at - 6));
  }
  void entriesOf(const fs::path& bin, std::multiset<std::string>& keys, std::set<std::string>& places) {
    std::error_code ec;
    for (fs::directory_iterator it(bin / "files", ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const fs::path record = bin / "info" / (name + ".trashinfo");
      const std::string text = fs::exists(record) ? vt_test::readFile(fp::fromOsPath(record)) : std::string();
      EXPECT_TRUE(text.rfind("[Trash Info]\n", 0) == 0 && text.find("\nPath=") != std::string::npos &&
                  text.find("\nDeletionDate=") != std::string::npos)
          << "the bin's " << name << " has no whole record: " << text;
      const std::string where = placeOf(text);
      if (where.empty()) continue;
      EXPECT_EQ(where.rfind(fp::toOsPath(installation_).string() + "/", 0), 0u) << name << " recorded at " << where;
      EXPECT_EQ(where.find("/.vtinst-"), std::string::npos) << name << " recorded at " << where;
      keys.insert(contentKey(fp::fromOsPath(it->path())));
      places.insert(where);
    }
  }
  // After a run with nothing in its way: no record without its entry and
  // no copy left half way in the bin of the user who ran. A record that a
  // move killed after its claim left is the one exception while its item
  // lies in the other user's bin: that user settled the killed run's work
  // folder, and this user's bin learns of it only when it takes an item of
  // that name and place again.
  void checkClean(const fs::path& bin, const std::set<std::string>& elsewhere) {
    std::error_code ec;
    for (fs::directory_iterator it(bin / "info", ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const std::string entry = name.substr(0, name.size() - std::min(name.size(), std::string(".trashinfo").size()));
      if (fs::exists(fs::symlink_status(bin / "files" / entry))) continue;
      EXPECT_TRUE(elsewhere.count(placeOf(vt_test::readFile(fp::fromOsPath(it->path())))) > 0)
          << "record without its entry: " << name;
    }
    for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec))
      EXPECT_NE(it->path().filename().string()[0], '.') << it->path().filename() << " left in the bin";
  }

  void check(const RunPlan& plan, const ToolRun& run, const Snapshot& before) {
    const bool ended = !run.stopped;
    const bool clean = ended && plan.bin == 0 && plan.readOnly.empty() && !plan.stuck;
    // Only a stop keeps a run from its target.
    if (!run.stopped) {
      EXPECT_TRUE(run.prepared) << "the target was not prepared";
    }
    // Each ProductID at most once in a kind folder; a file carries its Name.
    std::map<std::string, Described> byID;
    for (const WalkKind& kind : kWalkKinds) {
      std::set<std::string> ids;
      for (const std::string& f : filesOf(kind)) {
        const Described& d = describe(fp::join(kindFolder(kind), f));
        EXPECT_TRUE(ids.insert(d.productID).second) << "two databases of " << d.productID << " in " << kind.name;
        EXPECT_EQ(f, d.name + "." + kind.extension);
        byID[d.productID] = d;
      }
      // One log record per installed file, describing it.
      const bool readOnly = plan.readOnly == "." || plan.readOnly == std::string("Database/") + kind.name;
      if (!ended || readOnly) continue;
      std::vector<VantrelDBModuleV2::CDBInstallLog::ST_LogData> records;
      for (const std::string& line : logLines(kindFolder(kind)))
        records.push_back(VantrelDBModuleV2::CDBInstallLog::convToStruct(line));
      for (const std::string& f : filesOf(kind)) {
        const Described& d = describe(fp::join(kindFolder(kind), f));
        int count = 0;
        for (const auto& r : records)
          if (r.name == d.name) {
            ++count;
            EXPECT_EQ(r.productID, d.productID) << utf8(d.name);
            EXPECT_EQ(r.buildDate, d.build) << utf8(d.name);
          }
        EXPECT_EQ(count, 1) << "records of " << utf8(d.name) << " in " << kind.name;
      }
    }
    // Nothing that was ever in place is lost: it is in the installation
    // (in place or in a work folder) or in the bin.
    // A bin on another filesystem holds copies: found by what they hold.
    std::set<ino_t> now;
    inodesUnder(installation_, now);
    for (const std::string& bin : bins()) inodesUnder(bin + "/files", now);
    const std::multiset<std::string> binned = checkBin(clean, plan.secondUser);
    for (const auto& [i, what] : seen_)
      EXPECT_TRUE(now.count(i) || (!elsewhere_.empty() && binned.count(contentOf_[i])))
          << utf8(what) << " (inode " << i << ") is gone";
    // The Forms pair: never older, and after a run that ended (and could
    // write there), its file and sub-folder of one version.
    const int forms = formsDay();
    // Without the exchange a stop between parking and renaming leaves the
    // name empty until the next run.
    if (!(run.stopped && plan.noExchange && forms < 0)) {
      EXPECT_GE(forms, before.formsDay);
    }
    if (ended && plan.readOnly != ".") {
      const std::string parts = fp::join(installation_, "Forms/gparts/v.txt");
      if (forms >= 0) {
        EXPECT_EQ(vt_test::readFile(parts), std::to_string(forms));
      } else {
        EXPECT_FALSE(fp::fileExists(parts)) << "a sub-folder without its file";
      }
    }
    // A run that ends with work left (a recovery that could not finish
    // among it) reports a failure.
    if (ended && !workFolders(installation_).empty()) {
      EXPECT_GT(run.errors.count(), 0) << "work left: " << utf8(workFolders(installation_)[0]);
    }
    // A run with nothing in its way installs the kit and leaves no work.
    if (!clean) return;
    EXPECT_EQ(run.errors.count(), 0) << run.firstReason();
    // The other files' recovery looks only where the kit's files go.
    std::vector<std::string> left = workFolders(installation_);
    if (plan.formsDay < 0)
      std::erase_if(left, [&](const std::string& w) { return fp::parent(w) == fp::join(installation_, "Forms"); });
    EXPECT_EQ(left, std::vector<std::string>{});
    for (const auto& [k, d] : plan.databases) {
      const auto placed = byID.find(d.productID);
      ASSERT_NE(placed, byID.end()) << d.productID << " is not installed";
      // Installed, or skipped for one as new or newer (which may have come
      // back from a work folder only in this run).
      EXPECT_GE(placed->second.build, d.buildDate) << d.productID;
      if (placed->second.build == d.buildDate) {
        EXPECT_EQ(placed->second.name, d.name) << d.productID;
      }
    }
    if (plan.formsDay >= 0) {
      EXPECT_GE(forms, plan.formsDay);
    }
  }

  unsigned seed_;
  int runs_;
  std::mt19937 random_;
  vt_test::TempDir dir_;
  std::string data_ = dir_.file("Tool/Data");
  std::string installation_ = dir_.file("Vantrel");
  int day_ = 0;
  std::map<std::string, std::vector<int>> offered_;
  std::map<ino_t, std::string> seen_;  // and where it was seen
  std::map<ino_t, std::string> contentOf_;  // and what it holds
  std::map<std::string, std::string> scratchKeys_;  // a database file's identity by its state
  std::string elsewhere_;                   // the folder of a bin on another filesystem
  std::string otherBin_;                    // the second user's bin; empty: no second user
  std::map<std::string, Described> described_;
  std::vector<std::string> trace_;
};

// Each case walks its own seeds; the cases spread over the program's shards.
class RunWalk : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { installertest::emptyTrash(); }
  void TearDown() override { installertest::emptyTrash(); }
  plat::ScopedRecordingMessageBox box_;
};

TEST_P(RunWalk, EveryRunKeepsTheInstallationWhole) {
  const int runs = setting("VT_RUN_WALK_RUNS", 10);
  if (const char* one = std::getenv("VT_RUN_WALK_SEED")) {
    if (GetParam() != 0) GTEST_SKIP() << "one seed: the first case walks it";
    Walker(static_cast<unsigned>(std::strtoul(one, nullptr, 10)), runs).walk();
    return;
  }
  const int seeds = setting("VT_RUN_WALK_SEEDS", 1);
  const unsigned first = static_cast<unsigned>(setting("VT_RUN_WALK_FIRST_SEED", 1));
  for (int j = 0; j < seeds; ++j) {
    installertest::emptyTrash();
    const unsigned seed = first + static_cast<unsigned>(GetParam() * seeds + j);
    if (!Walker(seed, runs).walk()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RunWalk, testing::Range(0, 6));

}  // namespace
