// Two users of one installation, writable for both: what one user's killed
// run leaves, the other's run settles, or reports and installs nothing it
// may name; never passed over, and no stale record ever comes back over a
// newer one. Runs as root (the users are processes of their own); skipped
// otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Src/DBModuleV2/CDBInstallLog.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "tests/installer/another_user.h"
#include "tests/installer/installer_env.h"
#include "tests/support/db_env.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

using installertest::AnotherUsersRun;
using installertest::workFolders;
namespace fs = std::filesystem;
namespace fp = plat::path;

namespace {

constexpr long long kKitTime = 1'700'000'000;

kitfixture::Database dbA(const std::string& build) {
  kitfixture::Database d;
  d.kind = "KisoTanka";
  d.productID = "P-A";
  d.name = "A";
  d.buildDate = build;
  d.fileName = "P-A.NSD";
  return d;
}

class SecondUser : public testing::Test {
 protected:
  void SetUp() override {
    if (!installertest::canRunAsAnotherUser()) GTEST_SKIP() << "runs as two users need root";
    kitfixture::writeToolData(data_);
    installertest::shareWithGroup(data_);
    startOver();
    for (uid_t user : {installertest::kUserOne, installertest::kUserTwo}) {
      const std::string bin = dir_.file("bin" + std::to_string(user));
      fs::create_directories(bin);
      ::chown(bin.c_str(), user, installertest::kSharedGroup);
    }
  }

  // A of 01/01 and the Forms pair of version 1 installed, shared.
  void startOver() {
    // The kind folder's files go (the file list's cache with them).
    std::error_code ec;
    for (fs::directory_iterator it(fp::toOsPath(kindFolder()), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) fs::remove(it->path(), ec);
    target_.addDatabase(dbA("2026/01/01"));
    const std::string forms = fp::join(target_.folder(), "Forms");
    fs::create_directories(fp::toOsPath(fp::join(forms, "gparts")));
    writeForms(forms, 1);
    installertest::shareWithGroup(target_.folder());
  }
  bool reported(const AnotherUsersRun& run, const std::string& text) const {
    for (const std::string& r : run.reasons)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }

  static void writeForms(const std::string& folder, int v) {
    vt_test::writeFile(fp::join(folder, "g.ini"), "[Info]\r\nSubDir=gparts\r\nv=" + std::to_string(v) + "\r\n");
    vt_test::writeFile(fp::join(folder, "gparts/v.txt"), std::to_string(v));
    vt_test::setFileTime(fp::join(folder, "g.ini"), kKitTime + v * 100LL);
  }
  // A kit of A of that build and the Forms pair of that version.
  std::string kit(const std::string& build, int forms) {
    const std::string folder = dir_.file("kit-" + std::to_string(++kits_));
    kitfixture::Kit k(folder);
    k.addDatabase(dbA(build));
    fs::create_directories(fp::toOsPath(fp::join(k.otherDataFolder(), "Forms/gparts")));
    writeForms(fp::join(k.otherDataFolder(), "Forms"), forms);
    installertest::shareWithGroup(folder);
    return folder;
  }
  AnotherUsersRun as(uid_t user) {
    AnotherUsersRun run;
    run.user = user;
    run.trash = dir_.file("bin" + std::to_string(user)) + "/Trash";
    return run;
  }

  std::string kindFolder() const { return target_.kindFolder("KisoTanka"); }
  std::string buildOfA() const { return dbtest::scalar(fp::join(kindFolder(), "A.NSD"), "SELECT BuildDate FROM SysInformation"); }
  std::vector<std::string> loggedBuilds() const {
    std::vector<std::string> builds;
    for (const std::string& line : plat::loadLinesFromFile(fp::join(kindFolder(), "Installed.Log")))
      builds.push_back(VantrelDBModuleV2::CDBInstallLog::convToStruct(line).buildDate);
    return builds;
  }
  int formsVersion() const {
    const std::string text = vt_test::readFile(fp::join(target_.folder(), "Forms/g.ini"));
    const std::size_t v = text.find("v=");
    return v == std::string::npos ? -1 : std::atoi(text.c_str() + v + 2);
  }
  std::string formsPartsVersion() const { return vt_test::readFile(fp::join(target_.folder(), "Forms/gparts/v.txt")); }

  int kits_ = 0;
  vt_test::TempDir dir_;
  std::string data_ = dir_.file("Tool/Data");
  kitfixture::Installation target_{dir_.file("Vantrel")};
  plat::ScopedRecordingMessageBox box_;
};

struct StopCase {
  const char* what;
  const char* stop;
  bool exchange;
  bool kitDirOwners = false;  // the kit's sub-folder writable by its owner alone
  int hit = 1;                // stopped the hit-th time the step is reached
};

// The sequence at every step where a kill leaves work: user 1 is
// stopped; user 2 installs newer items; user 1 runs its kit again. User 2's
// run settles user 1's work folder and installs; user 1's later run finds
// nothing to redo.
TEST_F(SecondUser, SettlesTheOtherUsersStoppedInstall) {
  static constexpr StopCase kCases[] = {
      {"database copied, no plan yet", "db.copied", true},
      {"database planned", "db.planned", true},
      {"database exchanged, record not saved", "db.renamed", true},
      {"installed database parked, no exchange", "db.parked", false},
      {"database renamed, no exchange", "db.renamed", false},
      {"sub-folder exchanged, file not yet", "file.dir-placed", true},
      {"sub-folder exchanged and parked", "file.dir-parked", true},
      {"sub-folder placed, no exchange", "file.dir-placed", false},
      {"file exchanged with its sub-folder", "file.renamed", true},
      {"pair placed, bin not yet", "file.renamed", false},
      {"sub-folder copied as the kit has it, no plan yet", "file.dir-copied", true, true},
      // The plan between its birth and its name (the database's is the
      // run's first, the file's its second).
      {"database's plan made, empty", "plan.made", true},
      {"database's plan written, not named", "plan.written", true},
      {"database's plan named", "plan.named", true},
      {"file's plan made, empty", "plan.made", true, false, 2},
      {"file's plan written, not named", "plan.written", false, false, 2},
      {"file's plan named", "plan.named", true, false, 2},
  };
  int n = 2;
  for (const StopCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string older = kit("2026/0" + std::to_string(n) + "/01", 2 * n);
    const std::string newer = kit("2026/0" + std::to_string(n + 1) + "/01", 2 * n + 1);
    const std::string newerBuild = "2026/0" + std::to_string(n + 1) + "/01";
    if (c.kitDirOwners) ::chmod(fp::toOsPath(fp::join(kitfixture::Kit(older).otherDataFolder(), "Forms/gparts")).c_str(), 0755);

    AnotherUsersRun one = as(installertest::kUserOne);
    one.stopStep = c.stop;
    one.stopHit = c.hit;
    one.noExchange = !c.exchange;
    one.go(data_, older, target_.folder());
    ASSERT_TRUE(one.ran);
    ASSERT_TRUE(one.stopped) << one.allReasons();
    ASSERT_FALSE(workFolders(target_.folder()).empty());

    AnotherUsersRun two = as(installertest::kUserTwo);
    two.go(data_, newer, target_.folder());
    ASSERT_TRUE(two.ran);
    EXPECT_TRUE(two.prepared);
    EXPECT_EQ(two.errors, 0) << two.allReasons();
    EXPECT_EQ(workFolders(target_.folder()), std::vector<std::string>{});
    EXPECT_EQ(buildOfA(), newerBuild);
    EXPECT_EQ(loggedBuilds(), std::vector<std::string>{newerBuild});
    EXPECT_EQ(formsVersion(), 2 * n + 1);
    EXPECT_EQ(formsPartsVersion(), std::to_string(2 * n + 1));

    // User 1 again: the older kit is skipped, nothing stale comes back.
    AnotherUsersRun again = as(installertest::kUserOne);
    again.go(data_, older, target_.folder());
    ASSERT_TRUE(again.ran);
    EXPECT_EQ(again.errors, 0) << again.allReasons();
    EXPECT_EQ(buildOfA(), newerBuild);
    EXPECT_EQ(loggedBuilds(), std::vector<std::string>{newerBuild});
    EXPECT_EQ(formsVersion(), 2 * n + 1);
    EXPECT_EQ(workFolders(target_.folder()), std::vector<std::string>{});
    if (testing::Test::HasFailure()) return;
    n = n == 8 ? 2 : n + 2;  // build months of one digit
    startOver();
  }
}

// What one user's uninterrupted run makes in a shared installation (a kind
// folder, the other files' folder, the database folder, the product's
// folders and the logs) is the group's, writable for it, from its birth:
// the next user's run installs into it.
TEST_F(SecondUser, InstallsIntoWhatTheOtherUsersRunMade) {
  struct Missing {
    const char* what;
    std::vector<std::string> items;  // in the installation
  } cases[] = {
      {"a kind folder", {"Database/KisoTanka"}},
      {"the other files' folder", {"Forms"}},
      {"everything but the settings", {"Database", "Forms"}},
  };
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.what);
    startOver();
    std::error_code ec;
    fs::remove_all(fp::toOsPath(fp::join(target_.folder(), "Database/KisoTanka/A.NSD")), ec);
    if (c.items.size() > 1) {
      // The product's folders too: all but its settings file.
      for (fs::directory_iterator it(fp::toOsPath(target_.folder()), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != "SEKISAN.CFG") fs::remove_all(it->path(), ec);
    }
    for (const std::string& item : c.items) fs::remove_all(fp::toOsPath(fp::join(target_.folder(), item)), ec);
    const std::string older = kit("2026/02/01", 2);
    const std::string newer = kit("2026/03/01", 3);

    AnotherUsersRun one = as(installertest::kUserOne);
    one.go(data_, older, target_.folder());
    ASSERT_TRUE(one.ran);
    EXPECT_EQ(one.errors, 0) << one.allReasons();
    EXPECT_EQ(buildOfA(), "2026/02/01");
    // All user 1 made: the group's, read and write for it (search too for
    // a folder, and the set-group bit its folder has).
    const fs::path root = fp::toOsPath(target_.folder());
    int made = 0;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) != 0 || st.st_uid != installertest::kUserOne) continue;
      ++made;
      const mode_t group = S_ISDIR(st.st_mode) ? S_IRWXG | S_ISGID : S_IRGRP | S_IWGRP;
      EXPECT_EQ(st.st_gid, installertest::kSharedGroup) << it->path();
      EXPECT_EQ(st.st_mode & group, group) << it->path() << " " << std::oct << (st.st_mode & 07777);
    }
    EXPECT_GT(made, 0);

    AnotherUsersRun two = as(installertest::kUserTwo);
    two.go(data_, newer, target_.folder());
    ASSERT_TRUE(two.ran);
    EXPECT_TRUE(two.prepared);
    EXPECT_EQ(two.errors, 0) << two.allReasons();
    EXPECT_EQ(buildOfA(), "2026/03/01");
    EXPECT_EQ(loggedBuilds(), std::vector<std::string>{"2026/03/01"});
    EXPECT_EQ(formsVersion(), 3);
    EXPECT_EQ(formsPartsVersion(), "3");
    EXPECT_EQ(workFolders(target_.folder()), std::vector<std::string>{});
    if (testing::Test::HasFailure()) return;
  }
}

// A user's move into its bin on another file system (made by a copy) is
// killed with its run; the other user settles that run's work folder into
// its own bin. The first user's next run, which moves nothing, still
// clears what the killed move left in its bin.
TEST_F(SecondUser, AMoveKilledWithItsRunLeavesNothingInTheUsersBin) {
  char tmpl[] = "/dev/shm/vt-second-bin-XXXXXX";
  if (!fs::is_directory("/dev/shm") || !::mkdtemp(tmpl)) GTEST_SKIP() << "no writable /dev/shm";
  const fs::path shm = tmpl;
  ::chown(shm.c_str(), installertest::kUserOne, installertest::kSharedGroup);
  const std::string older = kit("2026/02/01", 2);
  const std::string newer = kit("2026/03/01", 3);
  const auto leftovers = [&] {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(shm / "Trash", ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string()[0] == '.') names.push_back(it->path().filename().string());
    return names;
  };

  AnotherUsersRun one = as(installertest::kUserOne);
  one.trash = (shm / "Trash").string();
  one.stopStep = "bin.copying";
  one.go(data_, older, target_.folder());
  ASSERT_TRUE(one.stopped) << one.allReasons();
  ASSERT_FALSE(leftovers().empty());

  AnotherUsersRun two = as(installertest::kUserTwo);
  two.go(data_, newer, target_.folder());
  EXPECT_EQ(two.errors, 0) << two.allReasons();
  EXPECT_EQ(workFolders(target_.folder()), std::vector<std::string>{});

  AnotherUsersRun again = as(installertest::kUserOne);
  again.trash = one.trash;
  again.go(data_, older, target_.folder());
  EXPECT_EQ(again.errors, 0) << again.allReasons();
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_EQ(buildOfA(), "2026/03/01");
  std::error_code ec;
  fs::remove_all(shm, ec);
}

// A work folder the other user cannot read (as an older version left them,
// open to its owner alone): reported by the folder and the system's reason,
// and no item of its folder is installed over it until its owner settles it.
TEST_F(SecondUser, WorkFolderItCannotReadIsReportedAndItsFolderWaits) {
  struct Closed {
    const char* what;
    bool planOnly;
  };
  for (const Closed& c : {Closed{"work folder open to its owner alone", false}, Closed{"plan readable by its owner alone", true}}) {
    SCOPED_TRACE(c.what);
    startOver();
    const std::string older = kit("2026/02/01", 2);
    const std::string newer = kit("2026/03/01", 3);
    AnotherUsersRun one = as(installertest::kUserOne);
    one.stopStep = "db.renamed";
    one.go(data_, older, target_.folder());
    ASSERT_TRUE(one.stopped);
    const std::vector<std::string> left = workFolders(kindFolder());
    ASSERT_EQ(left.size(), 1u);
    const std::string closed = c.planOnly ? fp::join(left[0], "plan") : left[0];
    ASSERT_EQ(::chmod(fp::toOsPath(closed).c_str(), c.planOnly ? 0600 : 0700), 0);

    AnotherUsersRun two = as(installertest::kUserTwo);
    two.go(data_, newer, target_.folder());
    ASSERT_TRUE(two.ran);
    EXPECT_TRUE(two.prepared);
    // The folder it cannot read, and A, which that folder may name.
    EXPECT_EQ(two.errors, 2) << two.allReasons();
    EXPECT_TRUE(reported(two, "作業フォルダを読み取れません")) << two.allReasons();
    EXPECT_TRUE(reported(two, "作業フォルダを読み取れないため、インストールできません")) << two.allReasons();
    EXPECT_TRUE(reported(two, left[0])) << two.allReasons();
    EXPECT_TRUE(reported(two, plat::systemErrorText(EACCES))) << two.allReasons();
    EXPECT_EQ(buildOfA(), "2026/02/01") << "user 1's commit stands";
    EXPECT_EQ(workFolders(kindFolder()), left);

    // User 1 settles its own; then user 2's install goes on.
    AnotherUsersRun again = as(installertest::kUserOne);
    again.go(data_, older, target_.folder());
    EXPECT_EQ(again.errors, 0) << again.allReasons();
    EXPECT_EQ(loggedBuilds(), std::vector<std::string>{"2026/02/01"});
    AnotherUsersRun later = as(installertest::kUserTwo);
    later.go(data_, newer, target_.folder());
    EXPECT_EQ(later.errors, 0) << later.allReasons();
    EXPECT_EQ(buildOfA(), "2026/03/01");
    EXPECT_EQ(loggedBuilds(), std::vector<std::string>{"2026/03/01"});
    EXPECT_EQ(workFolders(target_.folder()), std::vector<std::string>{});
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
