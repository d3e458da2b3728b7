/*
 * Checks plat::drives, which parses kernel mountinfo text into MountEntry records. It decides
 * whether a path lies on a fixed local disk by the deepest, latest mount that holds it, using the
 * filesystem type and, for disk-backed mounts, a removable flag found through sysfs. Test hooks
 * replace both the mount table and the sysfs root, so results do not depend on the machine; only
 * the last test reads the live system.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace plat::drives;

namespace {

class Drives : public testing::Test {
 protected:
  // Resets both hooks after each test so a faked table or sysfs root never leaks into the next
  // test or the live-system one.
  void TearDown() override {
    setMountInfoForTest(std::nullopt);
    setSysfsRootForTest("");
  }
};

// A system with a local root, a USB stick, a network share with a local
// disk mounted inside it, and the usual pseudo-filesystems.
const char kMounts[] =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw\n"
    "26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "29 28 0:26 / /tmp rw shared:5 - tmpfs tmpfs rw\n"
    "30 28 0:40 / /mnt/nfs rw - nfs4 srv:/export rw\n"
    "31 30 8:2 / /mnt/nfs/local rw - xfs /dev/sda2 rw\n"
    "32 28 8:17 / /media/u/USB\\040STICK rw shared:9 master:3 - vfat /dev/sdb1 rw\n"
    "33 28 11:0 / /media/u/CD rw - iso9660 /dev/sr0 ro\n"
    "34 28 0:41 / /home/u/remote rw - fuse.sshfs u@h:/ rw\n"
    "35 28 0:42 / /srv/share rw - cifs //h/share rw\n"
    "36 28 0:43 / /data rw - btrfs /dev/sdc1 rw\n"
    "37 28 0:44 / /win rw - fuseblk /dev/sdd1 rw\n"
    "38 28 0:45 / /opt/app rw - ext4 /dev/sda3 rw\n"
    "39 28 0:46 / /opt/app rw - nfs srv:/app rw\n"  // mounted over the line before
    "40 28 0:47 / /run rw - tmpfs tmpfs rw\n"
    "41 28 0:48 / /udf rw - udf /dev/sr1 ro\n"
    "garbage line\n";

// sysfs of the example: sda fixed, sdb and sdd removable, sdc fixed.
void makeSysfs(const std::string& root) {
  // Builds a fake sysfs: each disk gets a removable flag and a partition marker. sda1 and sdb1 are
  // linked by major:minor under dev/block, while sdc1 and sdd1 are linked only by name under
  // class/block, so both lookups get exercised.
  fs::path r(root);
  for (const char* disk : {"sda", "sdb", "sdc", "sdd"}) {
    fs::create_directories(r / "devices" / disk / (std::string(disk) + "1"));
    bool removable = std::string(disk) == "sdb" || std::string(disk) == "sdd";
    vt_test::writeFile((r / "devices" / disk / "removable").string(), removable ? "1\n" : "0\n");
    vt_test::writeFile((r / "devices" / disk / (std::string(disk) + "1") / "partition").string(), "1\n");
  }
  fs::create_directories(r / "dev" / "block");
  fs::create_directories(r / "class" / "block");
  fs::create_directory_symlink("../../devices/sda/sda1", r / "dev" / "block" / "8:1");
  fs::create_directory_symlink("../../devices/sdb/sdb1", r / "dev" / "block" / "8:17");
  fs::create_directory_symlink("../../devices/sdc/sdc1", r / "class" / "block" / "sdc1");
  fs::create_directory_symlink("../../devices/sdd/sdd1", r / "class" / "block" / "sdd1");
}

TEST_F(Drives, MountInfoLinesAreParsedWithEscapesAndOptionalFields) {
  std::vector<MountEntry> m = parseMountInfo(kMounts);
  // Eighteen lines give seventeen entries, because the garbage line is dropped.
  ASSERT_EQ(m.size(), 17u);
  EXPECT_EQ(m[3].mountPoint, "/");
  EXPECT_EQ(m[3].major, 8u);
  EXPECT_EQ(m[3].minor, 1u);
  EXPECT_EQ(m[3].fsType, "ext4");
  EXPECT_EQ(m[3].source, "/dev/sda1");
  EXPECT_EQ(m[7].mountPoint, "/media/u/USB STICK");
  EXPECT_EQ(m[7].fsType, "vfat");
  // The octal escape \134 in a mount point becomes a single backslash.
  EXPECT_EQ(parseMountInfo("1 2 3:4 / /a\\134b rw - ext4 x rw\n")[0].mountPoint, "/a\\b");
  // A device number that is not numeric drops the whole line instead of yielding a partial entry.
  EXPECT_TRUE(parseMountInfo("1 2 x:y / /a rw - ext4 x rw\n").empty());
}

TEST_F(Drives, PathsAreJudgedByTheMountThatHoldsThem) {
  vt_test::TempDir sys;
  makeSysfs(sys.path());
  setSysfsRootForTest(sys.path());
  setMountInfoForTest(kMounts);
  struct Case {
    const char* path;
    bool fixed;
  } cases[] = {
      {"/", true},
      {"/usr/share/x", true},
      {"/tmp/a", true},                  // tmpfs counts as local
      {"/mnt/nfs", false},
      {"/mnt/nfs/dir/x", false},
      {"/mnt/nfs/local/x", true},        // the deeper mount wins
      {"/mnt/nfsdata/x", true},          // "/mnt/nfs" is no prefix of this one
      {"/mnt/nfs/../x", true},
      {"/media/u/USB STICK/kit", false},  // removable partition
      {"/media/u/CD/Data", false},
      {"/udf/x", false},
      {"/home/u/remote/f", false},
      {"/srv/share/f", false},
      {"/data/f", true},                 // btrfs on a fixed disk, found by its source
      {"/win/f", false},                 // fuseblk on a removable disk
      {"/opt/app/f", false},             // the later mount covers the earlier one
      {"/proc/1", false},
      {"/dev/null", false},
      {"/dev/shm/x", true},
      {"", false},
      {"/a/\x85\x40", false},            // name without Unicode form
  };
  // /mnt/nfs/../x is expected to be normalised to /mnt/x, so the root mount decides it. /win is
  // judged through its source /dev/sdd1, which leads by name to a removable disk.
  for (const Case& c : cases) EXPECT_EQ(isOnFixedDrive(c.path), c.fixed) << c.path;

  // Only these four mount points are expected, in the order their lines appear.
  EXPECT_EQ(fixedMountPoints(), (std::vector<std::string>{"/", "/tmp", "/mnt/nfs/local", "/data"}));
}

TEST_F(Drives, RelativePathsAndMissingMountInfo) {
  setMountInfoForTest("1 0 0:1 / / rw - overlay overlay rw\n");
  // With only an overlay root in the table, a relative path is still expected to count as fixed.
  EXPECT_TRUE(isOnFixedDrive("relative/dir"));
  setMountInfoForTest("");
  // An empty table holds no mount for any path, so nothing counts as fixed.
  EXPECT_FALSE(isOnFixedDrive("/"));
  EXPECT_TRUE(fixedMountPoints().empty());
}

TEST_F(Drives, LiveSystemFindsTheMountOfATemporaryFolder) {
  vt_test::TempDir dir;
  std::optional<MountEntry> m = mountOf(dir.path());
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(m->fsType.empty());
  // The check runs only where the root's filesystem type counts as local, so the test also passes
  // on machines whose root is not.
  if (isLocalFsType(mountOf("/")->fsType)) {
    EXPECT_TRUE(isOnFixedDrive("/"));
  }
}

}  // namespace
