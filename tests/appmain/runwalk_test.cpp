// The program itself over a seeded random sequence of automatic-mode runs
// into one installation: each run a later kit (databases that are new,
// replace one of their Name or of their ProductID under another Name, or
// are older and skipped); runs killed with SIGKILL at random moments, runs
// asked to end by SIGTERM, SIGINT or SIGHUP at random moments, two started
// at once, a recycle bin that refuses everything. After every run
// the installation is checked as a notice program and a user would find
// it. The installer core's own walk (tests/installer/RunSequences_test.cpp)
// adds stops at chosen steps, refusals of one item and read-only folders.
//
//   VT_PROGRAM_WALK_SEED  the seed (default 1)
//   VT_PROGRAM_WALK_RUNS  runs (default 12)
//   VT_PROGRAM_WALK_TRACE any value: print every run as it is done
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "foundation/CIniFile.h"
#include "platform/cp932.h"
#include "platform/namedmutex.h"
#include "platform/paths.h"
#include "platform/stopsignals.h"
#include "platform/stringlist.h"
#include "tests/appmain/tool_world.h"
#include "tests/support/db_env.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::string dayText(int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", 2026 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
  return buf;
}

struct Described {
  std::string productID, name, build;
};

class ProgramWalk : public ::testing::Test {
 protected:
  vt_test::TempDir root;
  appmain::ToolWorld world{root};
  std::string target = root.file("Vantrel");
  std::string home = root.file("home-walk");
  std::mt19937 random{static_cast<unsigned>(vt_test::envSetting("VT_PROGRAM_WALK_SEED", 1))};

  std::string folder() const { return target + "/Database/KisoTanka"; }
  std::string trash() const { return home + "/.local/share/Trash"; }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; }

  static kitfixture::Database database(int i, int day) {
    static const char* const suffix[] = {"", "改", "新"};
    kitfixture::Database d;
    d.productID = "W-" + std::to_string(i);
    d.name = "基礎" + std::to_string(i) + suffix[day % 3];
    d.fileName = "w" + std::to_string(i) + ".NSD";
    d.buildDate = dayText(day);
    return d;
  }

  // The kit of run r: its own identity (later than every earlier one).
  // The "Forms" pair of a version: g.ini (dated by it) and its sub-folder.
  static void writeForms(const std::string& folder, int version) {
    fs::create_directories(folder + "/gparts");
    vt_test::writeFile(folder + "/g.ini", "[Info]\r\nSubDir=gparts\r\nv=" + std::to_string(version) + "\r\n");
    vt_test::writeFile(folder + "/gparts/v.txt", std::to_string(version));
    vt_test::setFileTime(folder + "/g.ini", 1'700'000'000LL + version * 100LL);
  }
  int formsVersion() const {
    const std::string ini = target + "/Forms/g.ini";
    if (!fs::exists(ini)) return -1;
    const std::string text = vt_test::readFile(ini);
    const std::size_t v = text.find("v=");
    return v == std::string::npos ? -1 : std::atoi(text.c_str() + v + 2);
  }

  void writeKit(int r, const std::vector<kitfixture::Database>& dbs, int forms) {
    std::error_code ec;
    fs::remove_all(world.kitFolder(), ec);
    kitfixture::Kit kit(world.kitFolder());
    char id[32];
    std::snprintf(id, sizeof id, "VT202604RA%08d", r + 1);
    kit.writeInformation(id, kitName(r));
    kitfixture::writeToolData(world.kitFolder());
    for (const auto& d : dbs) kit.addDatabase(d);
    if (forms >= 0) writeForms(kit.otherDataFolder() + "/Forms", forms);
  }
  static std::string kitName(int r) { return "歩行キット" + std::to_string(r + 1); }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(plat::path::toOsPath(folder()), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = plat::path::fromOsPath(it->path().filename());
      if (name[0] != '.' && plat::path::extension(name) == ".NSD") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  Described describe(const std::string& name) const {
    const std::string path = folder() + "/" + name;
    return {dbtest::scalar(path, "SELECT ProductID FROM SysInformation"),
            dbtest::scalar(path, "SELECT Name FROM SysInformation"),
            dbtest::scalar(path, "SELECT BuildDate FROM SysInformation")};
  }
  static void inodesUnder(const std::string& dir, std::set<ino_t>& into) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(plat::path::toOsPath(dir), ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) == 0) into.insert(st.st_ino);
    }
  }
  // Work folders left in the installation (of the run with that pid only,
  // when one is given).
  bool workLeft(pid_t pid = 0) const {
    const std::string prefix = ".vtinst-" + (pid ? std::to_string(pid) + "-" : std::string());
    std::error_code ec;
    for (fs::recursive_directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Every entry of the installation with its size and modification time.
  std::vector<std::string> listing() const {
    std::vector<std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) != 0) continue;
      entries.push_back(it->path().string() + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  // A killed run's work folders renamed as a run of that pid would have
  // named them: a pid alive now (reused), or one past a digit boundary.
  void renameWorkPids(const std::string& pid) const {
    std::vector<fs::path> works;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(".vtinst-", 0) != 0) continue;
      it.disable_recursion_pending();
      const std::size_t dash = name.find('-', 8);
      if (dash != std::string::npos && name.find('-', dash + 1) == std::string::npos && it->is_directory(ec))
        works.push_back(it->path());
    }
    for (const fs::path& w : works) {
      const std::string name = w.filename().string();
      const fs::path to = w.parent_path() / (".vtinst-" + pid + name.substr(name.find('-', 8)));
      if (!fs::exists(to, ec)) fs::rename(w, to, ec);
    }
  }
  std::vector<std::string> kitLog() const {
    const std::string path = target + "/Brellmark.Log";
    return fs::exists(path) ? plat::loadLinesFromFile(path) : std::vector<std::string>{};
  }
  // The bin as a user finds it: every entry whole with a whole record that
  // names its place in the installation (never a work folder), nothing in
  // it twice (by its bytes); with `settled`, no record without its entry.
  void checkBin(bool settled) const {
    const fs::path bin = trash();
    std::map<std::string, std::string> seenBytes;
    std::error_code ec;
    for (fs::directory_iterator it(bin / "files", ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const fs::path record = bin / "info" / (name + ".trashinfo");
      const std::string text =
          fs::exists(record) ? vt_test::readFile(plat::path::fromOsPath(record)) : std::string();
      const std::size_t at = text.find("\nPath=");
      EXPECT_TRUE(text.rfind("[Trash Info]\n", 0) == 0 && at != std::string::npos &&
                  text.find("\nDeletionDate=") != std::string::npos)
          << "the bin's " << name << " has no whole record: " << text;
      if (at == std::string::npos) continue;
      const std::string where = text.substr(at + 6, text.find('\n', at + 1) - at - 6);
      EXPECT_EQ(where.rfind(plat::path::toOsPath(target).string() + "/", 0), 0u) << name << " recorded at " << where;
      EXPECT_EQ(where.find("/.vtinst-"), std::string::npos) << name << " recorded at " << where;
      if (!it->is_regular_file()) continue;
      const std::string bytes = vt_test::readFile(plat::path::fromOsPath(it->path()));
      const auto [other, fresh] = seenBytes.emplace(bytes, name);
      EXPECT_TRUE(fresh) << "in the bin twice: " << name << " and " << other->second;
    }
    if (!settled) return;
    for (fs::directory_iterator it(bin / "info", ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const std::string entry = name.substr(0, name.size() - std::min(name.size(), std::string(".trashinfo").size()));
      EXPECT_TRUE(fs::exists(fs::symlink_status(bin / "files" / entry))) << "record without its entry: " << name;
    }
  }

  // Waits for a started run; false when it did not end within ten minutes.
  static bool wait(pid_t pid) {
    int status = 0;
    for (int waited = 0; waited < 6000; ++waited) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return true;
      ::usleep(100'000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
  }
};

TEST_F(ProgramWalk, EveryRunKeepsTheInstallationWhole) {
  plat::NamedMutex notice("MorvelinAutoNotice");
  ASSERT_TRUE(notice.owned());
  const int runs = vt_test::envSetting("VT_PROGRAM_WALK_RUNS", 12);
  const unsigned seed = static_cast<unsigned>(vt_test::envSetting("VT_PROGRAM_WALK_SEED", 1));
  kitfixture::writeSettings(world.settingsFile(), {},
                            {{"Name=Forms", "Caption=様式", "ResourceDir=Forms", "NeedToCopySubDirName=Info,SubDir"}});
  {
    kitfixture::Installation inst(target);
    kitfixture::Database first = database(0, 0);
    first.fileName.clear();
    inst.addDatabase(first);
    writeForms(target + "/Forms", 0);
  }
  world.setTarget(target);
  world.setHome(home);
  // The engine's lock files of the runs apart from this process's (whose
  // engine has read its own by now): a run killed while it sets its lock
  // table up must not leave this process's checks a broken one.
  fs::create_directories(root.file("fb-lock-runs"));
  vt_test::ScopedEnv runLocks{"FIREBIRD_LOCK", root.file("fb-lock-runs")};

  std::map<int, std::vector<int>> offered{{0, {0}}};
  int day = 0;
  double window = 1.0;  // a whole run's time, measured by the runs that end
  std::set<ino_t> seen;
  for (const std::string& f : files()) {
    struct stat st {};
    ::stat(plat::path::toOsPath(folder() + "/" + f).c_str(), &st);
    seen.insert(st.st_ino);
  }
  std::vector<std::string> trace;
  for (int r = 0; r < runs; ++r) {
    std::vector<kitfixture::Database> dbs;
    for (int i = 0; i < 3; ++i) {
      if (!chance(0.6)) continue;
      std::vector<int>& days = offered[i];
      int d;
      if (days.empty() || chance(0.6)) {
        d = ++day;
        days.push_back(d);
      } else {
        d = days[static_cast<std::size_t>(pick(static_cast<int>(days.size())))];
      }
      dbs.push_back(database(i, d));
    }
    if (dbs.empty()) {
      offered[1].push_back(++day);
      dbs.push_back(database(1, day));
    }
    const int forms = chance(0.5) ? (chance(0.7) ? ++day : pick(day + 1)) : -1;
    writeKit(r, dbs, forms);
    // The first runs meet each event once, whatever the seed.
    static constexpr double kFirst[] = {0.9, 0.4, 0.1, 0.55, 0.7};
    const double drawn = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    const double event = r < 5 ? kFirst[r] : drawn;
    const bool kill = event < 0.35;
    const bool twice = event >= 0.35 && event < 0.5;
    const bool binRefuses = event >= 0.5 && event < 0.65;
    const bool asked = event >= 0.65 && event < 0.8;  // SIGTERM, SIGINT or SIGHUP
    std::string text = "run " + std::to_string(r) + ": kit {";
    for (const auto& d : dbs) text += " " + d.productID + ":" + plat::cp932::toUtf8Lossy(d.name) + "@" + d.buildDate;
    if (forms >= 0) text += " g.ini@" + std::to_string(forms);
    text += " }";

    std::error_code ec;
    fs::remove(world.errorList(), ec);
    const int formsBefore = formsVersion();
    if (binRefuses) {
      fs::rename(trash(), trash() + ".kept", ec);
      fs::create_directories(fs::path(trash()).parent_path());
      vt_test::writeFile(trash(), "not a folder");
      text += "; the bin refuses all";
    }
    bool ended = true;
    const double began = vt_test::monotonicSeconds();
    if (kill) {
      const auto delay = static_cast<useconds_t>(std::uniform_real_distribution<double>(0.0, window)(random) * 1e6);
      const int killed = world.runKilledAfter(delay);
      ASSERT_GE(killed, 0);
      ended = killed == 0;
      text += ended ? "; ended before its kill" : "; killed after " + std::to_string(delay / 1000) + " ms";
      if (!ended) {
        static const char* const kPids[] = {"1", "9", "99999", "100000"};
        const std::string pid = kPids[pick(4)];
        renameWorkPids(pid);
        text += ", its work as pid " + pid;
      }
    } else if (asked) {
      static constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};
      const int signal = kRequests[pick(3)];
      const auto delay = static_cast<useconds_t>(std::uniform_real_distribution<double>(0.0, window)(random) * 1e6);
      const auto before = listing();
      pid_t pid = 0;
      const auto asked = world.runSignalledAfter(signal, delay, &pid);
      ASSERT_TRUE(asked.started);
      ended = asked.endedFirst;
      text += std::string("; ") + sigabbrev_np(signal) + " after " + std::to_string(delay / 1000) + " ms";
      if (asked.endedFirst) {
        text += ", ended before it";
      } else if (asked.diedOf(signal)) {
        // Sent before the tool held it: it ended as a kill ends it, before
        // it had begun anything.
        text += ", sent before the tool held it";
        EXPECT_EQ(listing(), before);
      } else if (asked.exitStatus() == 1) {
        // Sent after its last safe point, while the process was ending: it
        // ended as an uninterrupted run does (checked as one below).
        text += ", sent after its last safe point";
        ended = true;
      } else {
        // Ended at a safe point, within seconds: the item under way whole
        // or taken back, nothing reported failed, no work of its own left.
        // Its kit is recorded only if nothing was left (checked below).
        text += ", ended " + std::to_string(static_cast<int>(asked.secondsToEnd * 1000)) + " ms after it";
        EXPECT_EQ(asked.exitStatus(), plat::stopExitStatus(signal)) << "wait status " << asked.status;
        EXPECT_LT(asked.secondsToEnd, 10.0);
        EXPECT_FALSE(fs::exists(world.errorList())) << vt_test::readFile(world.errorList());
        EXPECT_FALSE(workLeft(pid));
      }
    } else {
      const pid_t a = world.start();
      const pid_t b = twice ? world.start() : -1;
      ASSERT_GT(a, 0);
      ASSERT_TRUE(wait(a)) << "a run did not end";
      if (twice) {
        ASSERT_TRUE(wait(b)) << "the second run did not end";
        text += "; two started at once";
      }
      if (!binRefuses) window = vt_test::monotonicSeconds() - began;
    }
    if (binRefuses) {
      fs::remove(trash(), ec);
      fs::rename(trash() + ".kept", trash(), ec);
    }

    // Each ProductID once; every file under its Name.
    std::map<std::string, Described> byID;
    for (const std::string& f : files()) {
      const Described d = describe(f);
      EXPECT_TRUE(byID.emplace(d.productID, d).second) << "two databases of " << d.productID;
      EXPECT_EQ(f, d.name + ".NSD");
    }
    // After a run that ended: one "Installed.Log" record per file,
    // describing it.
    if (ended) {
      std::vector<std::string> records;
      if (fs::exists(folder() + "/Installed.Log")) records = plat::loadLinesFromFile(folder() + "/Installed.Log");
      for (const auto& [id, d] : byID) {
        int count = 0;
        for (const std::string& line : records) {
          const auto v = plat::commaTextSplit(line);
          if (v.size() != 6 || v[3] != d.name) continue;
          ++count;
          EXPECT_EQ(v[1], d.build) << plat::cp932::toUtf8Lossy(line);
          EXPECT_EQ(v[2], d.productID) << plat::cp932::toUtf8Lossy(line);
        }
        EXPECT_EQ(count, 1) << "records of " << plat::cp932::toUtf8Lossy(d.name);
      }
    }
    // Nothing once in place is lost: in the installation or in the bin.
    std::set<ino_t> present;
    inodesUnder(target, present);
    inodesUnder(trash(), present);
    for (const ino_t i : seen) EXPECT_TRUE(present.count(i)) << "an installed item (inode " << i << ") is gone";
    checkBin(ended && !binRefuses);
    std::vector<std::string> inPlace;
    for (const std::string& f : files()) inPlace.push_back(folder() + "/" + f);
    inPlace.push_back(target + "/Forms/g.ini");
    // A sub-folder placed for a commit that never came is rolled back.
    if (ended) inPlace.push_back(target + "/Forms/gparts");
    for (const std::string& item : inPlace) {
      struct stat st {};
      if (::lstat(plat::path::toOsPath(item).c_str(), &st) == 0) seen.insert(st.st_ino);
    }
    // The kit log records a kit only once every item of it is in place.
    const auto logAfter = kitLog();
    bool recorded = false;
    for (const std::string& line : logAfter)
      if (line.find(kitName(r)) != std::string::npos) recorded = true;
    if (recorded) {
      for (const auto& d : dbs) {
        const auto placed = byID.find(d.productID);
        ASSERT_NE(placed, byID.end()) << d.productID;
        EXPECT_GE(placed->second.build, d.buildDate) << d.productID;
      }
    }
    text += recorded ? " -> recorded;" : " -> not recorded;";
    for (const auto& [id, d] : byID) text += " " + plat::cp932::toUtf8Lossy(d.name) + "@" + d.build;
    trace.push_back(text);
    if (std::getenv("VT_PROGRAM_WALK_TRACE")) std::printf("%s\n", text.c_str());
    // A run with nothing in its way records its kit and leaves no work.
    // The Forms pair: never older, of one version after a run that ended;
    // the kit's recorded only with its pair in place.
    const int formsAfter = formsVersion();
    if (ended || formsAfter >= 0) {
      EXPECT_GE(formsAfter, formsBefore);
    }
    if (ended) {
      EXPECT_EQ(vt_test::readFile(target + "/Forms/gparts/v.txt"), std::to_string(formsAfter));
    }
    if (recorded && forms >= 0) {
      EXPECT_GE(formsAfter, forms);
    }
    if (ended && !binRefuses) {
      EXPECT_TRUE(recorded) << vt_test::readFile(world.errorList());
      EXPECT_FALSE(workLeft());
    }
    // Work left after a run that ended (a recovery that could not finish)
    // is a failure the notice program learns of.
    if (ended && workLeft()) {
      EXPECT_FALSE(recorded);
      EXPECT_TRUE(fs::exists(world.errorList()));
    }
    if (testing::Test::HasFailure()) {
      std::printf("VT_PROGRAM_WALK_SEED=%u failed after run %d:\n", seed, r);
      for (const std::string& line : trace) std::printf("  %s\n", line.c_str());
      if (fs::exists(world.errorList())) std::printf("%s\n", vt_test::readFile(world.errorList()).c_str());
      FAIL() << "VT_PROGRAM_WALK_SEED=" << seed << " (its runs printed above)";
    }
  }
}

}  // namespace
