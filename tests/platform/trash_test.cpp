#include "platform/trash.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "platform/cp932.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// One private home and trash for the whole test program: GIO reads the user
// folders once per process.
const std::string& trashHome() {
  static vt_test::TempDir root;
  static const std::string data = [] {
    std::string home = root.file("home");
    std::string dataHome = home + "/.local/share";
    fs::create_directories(dataHome);
    if (!plat::trash::setUserFoldersForTest(home, dataHome)) return std::string();
    return dataHome;
  }();
  return data;
}

class Trash : public testing::Test {
 protected:
  void SetUp() override {
    data_ = trashHome();
    ASSERT_FALSE(data_.empty()) << "GIO had settled on the real home before the test";
    fs::remove_all(data_ + "/Trash");
  }
  fs::path files() const { return fs::path(data_) / "Trash" / "files"; }
  fs::path info() const { return fs::path(data_) / "Trash" / "info"; }
  static int count(const fs::path& dir) {
    std::error_code ec;
    int n = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }

  std::string data_;
  vt_test::TempDir dir_;
};

TEST_F(Trash, FilesAndFoldersGoToTheUsersTrashWithInfo) {
  const std::string name = "表ソ.txt";  // trail bytes 0x5C inside
  std::string a = dir_.file(name);
  std::string sub = dir_.file("sub");
  fs::create_directories(plat::path::toOsPath(sub + "/inner"));
  std::string b = sub + "/" + name;  // same name twice: both must survive in the trash
  vt_test::writeFile(a, "first");
  vt_test::writeFile(b, "second");
  vt_test::writeFile(sub + "/inner/x", "x");

  std::string err;
  ASSERT_TRUE(plat::trash::moveToTrash(a, &err)) << err;
  ASSERT_TRUE(plat::trash::moveToTrash(b, &err)) << err;
  EXPECT_FALSE(fs::exists(plat::path::toOsPath(a)));

  const std::string utf8Name = plat::cp932::toUtf8(name);
  EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(files() / utf8Name)).size(), 5u);
  EXPECT_EQ(count(files()), 2);
  std::string infoText = vt_test::readFile(plat::path::fromOsPath(info() / (utf8Name + ".trashinfo")));
  EXPECT_EQ(infoText.rfind("[Trash Info]\n", 0), 0u) << infoText;
  EXPECT_NE(infoText.find("\nPath=/"), std::string::npos) << infoText;
  EXPECT_NE(infoText.find("\nDeletionDate="), std::string::npos) << infoText;

  ASSERT_TRUE(plat::trash::moveToTrash(sub, &err)) << err;
  EXPECT_FALSE(fs::exists(plat::path::toOsPath(sub)));
  EXPECT_TRUE(fs::exists(files() / "sub" / "inner" / "x"));
  EXPECT_EQ(count(info()), 3);
}

TEST_F(Trash, RefusedMoveReportsAndKeepsTheItem) {
  std::string err;
  EXPECT_FALSE(plat::trash::moveToTrash(dir_.file("missing"), &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(plat::trash::moveToTrash(""));
  EXPECT_FALSE(plat::trash::moveToTrash(dir_.path() + "/\x85\x40"));  // no Unicode form

  // A trash whose "info" is no folder cannot take anything: GIO must fail
  // without deleting.
  fs::create_directories(files());
  vt_test::writeFile(plat::path::fromOsPath(info()), "not a folder");
  std::string f = dir_.file("keep.txt");
  std::string d = dir_.file("keepdir");
  vt_test::writeFile(f, "keep");
  fs::create_directories(plat::path::toOsPath(d + "/x"));
  err.clear();
  EXPECT_FALSE(plat::trash::moveToTrash(f, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(plat::trash::moveToTrash(d));
  EXPECT_EQ(vt_test::readFile(f), "keep");
  EXPECT_TRUE(fs::is_directory(plat::path::toOsPath(d + "/x")));
  EXPECT_EQ(count(files()), 0);
}

// A tmpfs has no trash of its own: the item goes to the home trash, with
// its info record, and leaves its folder.
TEST_F(Trash, ItemOnAMountWithoutTrashGoesToTheHomeTrash) {
  std::error_code ec;
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  char tmpl[] = "/dev/shm/vt-trash-XXXXXX";
  if (!::mkdtemp(tmpl)) GTEST_SKIP() << "cannot write to /dev/shm";
  const std::string dir = tmpl;
  struct Cleanup {
    std::string d;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(d, e);
    }
  } cleanup{dir};
  const std::string f = dir + "/表.txt";
  const std::string sub = dir + "/sub";
  vt_test::writeFile(f, "on tmpfs");
  fs::create_directories(plat::path::toOsPath(sub + "/inner"));
  vt_test::writeFile(sub + "/inner/x", "x");

  std::string err;
  ASSERT_TRUE(plat::trash::moveToTrash(f, &err)) << err;
  ASSERT_TRUE(plat::trash::moveToTrash(sub, &err)) << err;
  EXPECT_FALSE(fs::exists(plat::path::toOsPath(f), ec));
  EXPECT_FALSE(fs::exists(plat::path::toOsPath(sub), ec));
  EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(files() / plat::path::toOsPath("表.txt"))), "on tmpfs");
  EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(files() / "sub" / "inner" / "x")), "x");
  const std::string infoText = vt_test::readFile(plat::path::fromOsPath(info() / "sub.trashinfo"));
  EXPECT_NE(infoText.find("Path=" + dir + "/sub\n"), std::string::npos) << infoText;
  EXPECT_EQ(count(info()), 2);
}

// An item moved aside from its place (a replaced file parked in a work
// folder) is recorded at that place, under its own name; one on another
// filesystem goes as any item does.
TEST_F(Trash, ParkedItemIsRecordedAtItsPlace) {
  const std::string parked = dir_.file(".work-1/old/基礎.NSD");
  fs::create_directories(plat::path::toOsPath(dir_.file(".work-1/old")));
  vt_test::writeFile(parked, "replaced");
  std::string err;
  ASSERT_TRUE(plat::trash::moveToTrash(parked, dir_.file("基礎.NSD"), &err)) << err;
  EXPECT_FALSE(fs::exists(plat::path::toOsPath(parked)));
  const std::string name = plat::cp932::toUtf8("基礎.NSD");
  EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(files() / name)), "replaced");
  const std::string infoText = vt_test::readFile(plat::path::fromOsPath(info() / (name + ".trashinfo")));
  EXPECT_NE(infoText.find("\nPath=" + dir_.path() + "/%E5%9F%BA%E7%A4%8E.NSD\n"), std::string::npos) << infoText;
  EXPECT_FALSE(plat::trash::moveToTrash(dir_.file("missing"), dir_.file("x")));
  EXPECT_EQ(count(info()), 1);
}

// A move cut off between the record and the rename left a record of the
// item's place with no file: the next move removes it and the item keeps
// its name. A stray record of another place is not this tool's to remove.
TEST_F(Trash, OrphanRecordOfTheSamePlaceIsReplacedNotSkipped) {
  const std::string parked = dir_.file(".work-1/old/a.NSD");
  fs::create_directories(plat::path::toOsPath(dir_.file(".work-1/old")));
  vt_test::writeFile(parked, "replaced");
  fs::create_directories(info());
  fs::create_directories(files());
  const std::string date = "DeletionDate=2026-01-01T00:00:00\n";
  vt_test::writeFile((info() / "a.NSD.trashinfo").string(), "[Trash Info]\nPath=" + dir_.path() + "/a.NSD\n" + date);
  vt_test::writeFile((info() / "b.NSD.trashinfo").string(), "[Trash Info]\nPath=/elsewhere/b.NSD\n" + date);

  std::string err;
  ASSERT_TRUE(plat::trash::moveToTrash(parked, dir_.file("a.NSD"), &err)) << err;
  EXPECT_EQ(vt_test::readFile((files() / "a.NSD").string()), "replaced");
  EXPECT_EQ(count(files()), 1);
  EXPECT_EQ(count(info()), 2);  // a.NSD's own record and the stray b.NSD
  EXPECT_NE(vt_test::readFile((info() / "a.NSD.trashinfo").string()).find("\nPath=" + dir_.path() + "/a.NSD\n"),
            std::string::npos);

  // The same for a name whose first candidate holds a real item.
  const std::string second = dir_.file(".work-1/old/b.NSD");
  vt_test::writeFile(second, "b");
  vt_test::writeFile((files() / "b.NSD").string(), "someone else's");
  vt_test::writeFile((info() / "b.NSD.2.trashinfo").string(), "[Trash Info]\nPath=" + dir_.path() + "/b.NSD\n" + date);
  ASSERT_TRUE(plat::trash::moveToTrash(second, dir_.file("b.NSD"), &err)) << err;
  EXPECT_EQ(vt_test::readFile((files() / "b.NSD.2").string()), "b");
  EXPECT_EQ(count(info()), 3);
}

}  // namespace
