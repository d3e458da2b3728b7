// The program killed with SIGKILL, or asked to end by SIGTERM, SIGINT or
// SIGHUP, at random moments of an automatic-mode install, several times in
// a row, then run normally: the installation ends as after one
// uninterrupted run (files, database rows, log lines apart from dates, no
// leftovers) and nothing replaced is lost. A run asked to end does so
// within seconds at a safe point: its item under way whole or taken back,
// nothing reported failed, the kit not recorded while items are left.
// Another run holding the installation, whatever its environment, keeps
// the program out.
//
// The size is kept small for every build; a large run is asked for through
// the environment:
//   VT_CRASH_DATABASES  kit databases per kind (default 2)
//   VT_CRASH_FILES      INI files with sub-folders (default 2)
//   VT_CRASH_TRIALS     installations killed and recovered (default 1)
//   VT_CRASH_KILLS      kills in a row per installation (default 3)
//   VT_CRASH_SIGNALS    termination requests among them (default 2)
//   VT_CRASH_SEED       the random seed (default: from the clock)
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include "foundation/CIniFile.h"
#include "platform/cp932.h"
#include "platform/folderlock.h"
#include "platform/namedmutex.h"
#include "platform/stopsignals.h"
#include "platform/stringlist.h"
#include "tests/appmain/tool_world.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

constexpr long long kKitTime = 1'700'000'000;



std::vector<std::string> trashed(const std::string& home) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(home + "/.local/share/Trash/files", ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The work folders under the installation (of the run with that pid only,
// when one is given).
int workFolders(const std::string& folder, pid_t pid = 0) {
  const std::string prefix = ".vtinst-" + (pid ? std::to_string(pid) + "-" : std::string());
  int n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

// The longest a run asked to end may take to end (seconds): a database
// copy under way ends at its next chunk, an item past its copy finishes in
// a few renames.
constexpr double kEndsWithin = 10.0;

std::string utf8(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += plat::cp932::toUtf8Lossy(l) + "\n";
  return out;
}

// Every kind: of each three kit databases the first replaces an older
// installed one of its Name, the second is new, the third equals an
// installed one (skipped); one KisoTanka database replaces an installed one
// of its ProductID under another Name. Of the INI files every other one
// replaces an older installed file and its sub-folder.
class KilledRuns : public ::testing::Test {
 protected:
  vt_test::TempDir root;
  appmain::ToolWorld world{root};
  int databases = vt_test::envSetting("VT_CRASH_DATABASES", 2);
  int files = vt_test::envSetting("VT_CRASH_FILES", 2);

  void SetUp() override {
    kitfixture::Kit kit(world.kitFolder());
    kit.writeInformation("VT202604RA00000001", "試験キット 2026年04月版(01)");
    kitfixture::writeToolData(world.kitFolder());
    for (const std::string& kind : kitfixture::kinds())
      for (int i = 0; i < databases; ++i) kit.addDatabase(database(kind, i, "2026/05/01"));
    kit.addDatabase(database("KisoTanka", -1, "2026/05/01"));
    for (int i = 0; i < files; ++i) {
      const std::string n = std::to_string(i);
      vt_test::setFileTime(kit.addOtherFile("Forms", "f" + n + ".ini", "[Info]\r\nSubDir=sub" + n + "\r\nv=new\r\n"), kKitTime);
      for (int j = 0; j < 3; ++j)
        vt_test::setFileTime(kit.addOtherFile("Forms", "sub" + n + "/p" + std::to_string(j) + ".txt", "new " + n), kKitTime);
    }
    kitfixture::writeSettings(world.settingsFile(), {},
                              {{"Name=Forms", "Caption=様式", "ResourceDir=Forms", "NeedToCopySubDirName=Info,SubDir"}});
  }

  static kitfixture::Database database(const std::string& kind, int i, const std::string& build) {
    kitfixture::Database d;
    d.kind = kind;
    d.productID = "P-" + kind + "-" + std::to_string(i);
    d.name = i < 0 ? kind + "改" : kind + "データ" + std::to_string(i);
    d.fileName = "k" + std::to_string(i + 1) + "." + kitfixture::extensionOf(kind);
    d.buildDate = build;
    return d;
  }

  void makeInstallation(const std::string& folder) const {
    kitfixture::Installation inst(folder);
    for (const std::string& kind : kitfixture::kinds())
      for (int i = 0; i < databases; ++i) {
        if (i % 3 == 0) inst.addDatabase(database(kind, i, "2026/01/01"));
        if (i % 3 == 2) inst.addDatabase(database(kind, i, "2026/05/01"));
      }
    kitfixture::Database other = database("KisoTanka", -1, "2026/01/01");
    other.name = "旧名の基礎単価";
    inst.addDatabase(other);
    for (int i = 0; i < files; i += 2) {
      const std::string n = std::to_string(i);
      const std::string forms = folder + "/Forms/";
      fs::create_directories(forms + "sub" + n);
      vt_test::writeFile(forms + "f" + n + ".ini", "[Info]\r\nSubDir=sub" + n + "\r\nv=old\r\n");
      vt_test::writeFile(forms + "sub" + n + "/old.txt", "old " + n);
      vt_test::setFileTime(forms + "f" + n + ".ini", kKitTime - 100);
    }
  }

  // One uninterrupted run; it ends without error entries.
  void runToTheEnd(const std::string& what) {
    std::string err;
    ASSERT_EQ(world.run(err), 1) << what << "\n" << err;
    expectNoFailureReported(what);
  }
  void expectNoFailureReported(const std::string& what) {
    CIniFile errors(world.errorList());
    errors.load();
    EXPECT_TRUE(errors.sectionNames().empty()) << what << "\n" << vt_test::readFile(world.errorList());
  }
  bool kitRecorded(const std::string& installation) const {
    const std::string log = installation + "/Brellmark.Log";
    if (!fs::exists(log)) return false;
    for (const std::string& line : plat::loadLinesFromFile(log))
      if (line.find("試験キット") != std::string::npos) return true;
    return false;
  }
  // A run asked to end that ended by itself: within seconds, with the
  // status that says so, nothing reported failed, no work of its own left.
  void expectEndedAtASafePoint(const appmain::ToolWorld::Signalled& r, int signal, pid_t pid,
                               const std::string& installation) {
    EXPECT_EQ(r.exitStatus(), plat::stopExitStatus(signal)) << "wait status " << r.status;
    EXPECT_LT(r.secondsToEnd, kEndsWithin);
    expectNoFailureReported("a run asked to end");
    EXPECT_EQ(workFolders(installation, pid), 0);
  }
  // The uninterrupted run into the reference installation; its result.
  void runReference(std::vector<std::string>& expected, std::vector<std::string>& expectedTrash, double& duration) {
    const std::string reference = root.file("reference");
    makeInstallation(reference);
    world.setTarget(reference);
    world.setHome(root.file("home-reference"));
    const double began = vt_test::monotonicSeconds();
    runToTheEnd("uninterrupted run");
    duration = vt_test::monotonicSeconds() - began;
    expected = kitfixture::describeInstallation(reference);
    expectedTrash = trashed(root.file("home-reference"));
    ASSERT_FALSE(expectedTrash.empty());
  }
  // The runs keep the engine's lock table apart from this process's (whose
  // engine has opened its own by now): a run killed while it holds the
  // table's mutex must not leave these checks a stuck or broken one.
  std::unique_ptr<vt_test::ScopedEnv> runLocksApart() {
    fs::create_directories(root.file("fb-lock-runs"));
    return std::make_unique<vt_test::ScopedEnv>("FIREBIRD_LOCK", root.file("fb-lock-runs"));
  }
};

TEST_F(KilledRuns, NextRunEndsAsAnUninterruptedRun) {
  plat::NamedMutex notice("MorvelinAutoNotice");
  ASSERT_TRUE(notice.owned());
  const int trials = vt_test::envSetting("VT_CRASH_TRIALS", 1);
  const int kills = vt_test::envSetting("VT_CRASH_KILLS", 3);
  const int signals = vt_test::envSetting("VT_CRASH_SIGNALS", 2);
  const unsigned seed = static_cast<unsigned>(vt_test::envSetting("VT_CRASH_SEED", static_cast<int>(std::time(nullptr) & 0x7FFFFFFF)));
  SCOPED_TRACE("VT_CRASH_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);

  const auto runLocks = runLocksApart();
  std::vector<std::string> expected, expectedTrash;
  double duration = 0;
  runReference(expected, expectedTrash, duration);
  if (HasFatalFailure()) return;

  int killedInFlight = 0, askedInFlight = 0, endedUnheld = 0;
  double longestEnd = 0;
  int workLeft = 0;  // work folders the kills left, each for the next run
  for (int t = 0; t < trials; ++t) {
    SCOPED_TRACE("trial " + std::to_string(t));
    const std::string trial = root.file("trial" + std::to_string(t));
    const std::string home = root.file("home" + std::to_string(t));
    makeInstallation(trial);
    world.setTarget(trial);
    world.setHome(home);
    // The kills and the termination requests in a random order.
    std::vector<int> how(static_cast<std::size_t>(kills), SIGKILL);
    static constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};
    for (int n = 0; n < signals; ++n) how.push_back(kRequests[std::uniform_int_distribution<int>(0, 2)(random)]);
    std::shuffle(how.begin(), how.end(), random);
    for (std::size_t k = 0; k < how.size(); ++k) {
      SCOPED_TRACE("interruption " + std::to_string(k) + " by " + strsignal(how[k]));
      // Anywhere from the start-up to the end of a whole run; a run after
      // an interruption has less left to do.
      const double window = duration / static_cast<double>(k + 1);
      const auto delay = static_cast<useconds_t>(std::uniform_real_distribution<double>(0.0, window)(random) * 1e6);
      if (how[k] == SIGKILL) {
        const int killed = world.runKilledAfter(delay);
        ASSERT_GE(killed, 0);
        killedInFlight += killed;
      } else {
        fs::remove(world.errorList());
        pid_t pid = 0;
        const auto r = world.runSignalledAfter(how[k], delay, &pid);
        ASSERT_TRUE(r.started);
        if (r.endedFirst) {
          EXPECT_EQ(r.exitStatus(), 1);
          expectNoFailureReported("a run that ended before its request");
        } else if (r.diedOf(how[k])) {
          ++endedUnheld;  // sent before the tool held it, as a kill would land
        } else {
          ++askedInFlight;
          longestEnd = std::max(longestEnd, r.secondsToEnd);
          expectEndedAtASafePoint(r, how[k], pid, trial);
        }
      }
      workLeft += workFolders(trial);
    }
    runToTheEnd("run after the interruptions");
    const auto got = kitfixture::describeInstallation(trial);
    EXPECT_EQ(got, expected) << "got:\n" << utf8(got) << "expected:\n" << utf8(expected);
    EXPECT_EQ(trashed(home), expectedTrash);
  }
  std::printf("uninterrupted run %.2f s; %d of %d kills landed before the run ended; %d of %d termination requests "
              "reached a run that held them (the longest took %.2f s to end), %d landed before it held them; %d work "
              "folders left for the next run to recover\n",
              duration, killedInFlight, trials * kills, askedInFlight, trials * signals, longestEnd, endedUnheld,
              workLeft);
}

// SIGTERM, SIGINT or SIGHUP while the tool installs (its first work folder
// made: the engine has its connections by then): the tool ends within
// seconds at a safe point, the item under way whole or taken back, nothing
// reported failed that was never tried, the kit not recorded; the next run
// ends as an uninterrupted one.
TEST_F(KilledRuns, ATerminationRequestEndsTheRunAtASafePoint) {
  plat::NamedMutex notice("MorvelinAutoNotice");
  ASSERT_TRUE(notice.owned());
  const auto runLocks = runLocksApart();
  std::vector<std::string> expected, expectedTrash;
  double duration = 0;
  runReference(expected, expectedTrash, duration);
  if (HasFatalFailure()) return;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string trial = root.file(std::string("trial-") + sigabbrev_np(signal));
    const std::string home = root.file(std::string("home-") + sigabbrev_np(signal));
    makeInstallation(trial);
    world.setTarget(trial);
    world.setHome(home);
    fs::remove(world.errorList());
    pid_t pid = 0;
    const auto r = world.runSignalledWhen(signal, [&] { return workFolders(trial) > 0; }, &pid);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.endedFirst);
    expectEndedAtASafePoint(r, signal, pid, trial);
    EXPECT_FALSE(kitRecorded(trial));
    EXPECT_NE(kitfixture::describeInstallation(trial), expected) << "the run was not cut short";
    std::printf("%s: ended %.2f s after the request\n", strsignal(signal), r.secondsToEnd);
    runToTheEnd("run after the request");
    EXPECT_TRUE(kitRecorded(trial));
    const auto got = kitfixture::describeInstallation(trial);
    EXPECT_EQ(got, expected) << "got:\n" << utf8(got) << "expected:\n" << utf8(expected);
    EXPECT_EQ(trashed(home), expectedTrash);
  }
}

// Two runs of one user whose environments differ (lock folders, temporary
// folders, homes): the one that finds the installation held installs
// nothing there and says so in its error list.
TEST_F(KilledRuns, HeldInstallationIsLeftAloneWhateverTheEnvironment) {
  plat::NamedMutex notice("MorvelinAutoNotice");
  const std::string target = root.file("Vantrel");
  makeInstallation(target);
  const auto before = kitfixture::describeInstallation(target);
  world.setTarget(target);
  plat::FolderLock other(target);  // the other run, holding no named mutex of this world
  ASSERT_TRUE(other.owned());
  std::string err;
  ASSERT_EQ(world.run(err), 1) << err;
  CIniFile errors(world.errorList());
  errors.load();
  ASSERT_EQ(errors.sectionNames().size(), 1u) << vt_test::readFile(world.errorList());
  const std::string section = errors.sectionNames()[0];
  EXPECT_EQ(errors.readString(section, "FileName1"), "≪エラー≫　" + target);
  EXPECT_NE(errors.readString(section, "Message1").find("ほかのデータ更新ツールがインストールしています。"),
            std::string::npos)
      << plat::cp932::toUtf8Lossy(errors.readString(section, "Message1"));
  EXPECT_EQ(kitfixture::describeInstallation(target), before);
}

}  // namespace
