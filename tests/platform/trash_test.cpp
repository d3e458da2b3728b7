#include "platform/trash.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/tempfile.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// One private home and trash for the whole test program: GLib reads the user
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
    ASSERT_FALSE(data_.empty()) << "GLib had settled on the real home before the test";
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
  // What the user deleted is theirs to see.
  for (const fs::path& p : {files().parent_path(), files(), info()})
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
}

TEST_F(Trash, RefusedMoveReportsAndKeepsTheItem) {
  std::string err;
  EXPECT_FALSE(plat::trash::moveToTrash(dir_.file("missing"), &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(plat::trash::moveToTrash(""));
  EXPECT_FALSE(plat::trash::moveToTrash(dir_.path() + "/\x85\x40"));  // no Unicode form

  // A trash whose "info" is no folder cannot take anything: the move must fail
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

// A folder on another filesystem than the home trash (a tmpfs): its items
// reach the trash only by a copy.
class ShmDir {
 public:
  ShmDir() {
    char tmpl[] = "/dev/shm/vt-trash-XXXXXX";
    if (fs::is_directory("/dev/shm") && ::mkdtemp(tmpl)) path_ = tmpl;
  }
  ~ShmDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct Stop {};

// What the trash lists, as a user and a file manager find it: every entry
// of "files" with its record's place; `problems` names what is not whole
// (an entry without a whole record, a record without its entry, a hidden
// work item left over).
struct Listing {
  std::map<std::string, std::string> places;  // entry name -> Path value
  std::vector<std::string> problems;
};

Listing listing(const fs::path& trash) {
  Listing out;
  std::error_code ec;
  for (fs::directory_iterator it(trash / "files", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const fs::path record = trash / "info" / (name + ".trashinfo");
    const std::string text = fs::exists(record) ? vt_test::readFile(plat::path::fromOsPath(record)) : std::string();
    const std::size_t p = text.find("\nPath=");
    if (text.rfind("[Trash Info]\n", 0) != 0 || p == std::string::npos ||
        text.find("\nDeletionDate=") == std::string::npos) {
      out.problems.push_back(name + " has no whole record");
      continue;
    }
    out.places[name] = text.substr(p + 6, text.find('\n', p + 1) - p - 6);
  }
  for (fs::directory_iterator it(trash / "info", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string suffix = ".trashinfo";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        !fs::exists(fs::symlink_status(trash / "files" / name.substr(0, name.size() - suffix.size()))))
      out.problems.push_back("info/" + name + " without its entry");
  }
  for (fs::directory_iterator it(trash, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string()[0] == '.') out.problems.push_back(it->path().filename().string() + " left");
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "; ";
  return out;
}

// A move into the home trash by copy (the item on another filesystem),
// killed at each of its steps; the next move of the same parked item ends
// with it in the trash once, whole, recorded at its place in the
// installation, and nothing else listed. What the killed move left is
// never listed half: an entry is whole with its record, or not there.
TEST_F(Trash, CopyIntoTheHomeTrashKilledAtAnyStepIsFinishedOnce) {
  struct Case {
    const char* step;
    int nth;  // stop at the nth time the step is reached
    bool folder;
  };
  const Case cases[] = {
      {"bin.copying", 1, false}, {"bin.copied", 1, false}, {"bin.claimed", 1, false}, {"bin.placed", 1, false},
      {"bin.copied", 1, true},   {"bin.placed", 1, true},  {"bin.removing", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.folder ? " (folder)" : " (file)"));
    fs::remove_all(data_ + "/Trash");
    ShmDir shm;
    if (shm.path().empty()) GTEST_SKIP() << "no writable /dev/shm";
    const std::string install = shm.path() + "/Database";
    const std::string parked = install + "/.vtinst-7-1/old/基礎.NSD";
    const std::string place = install + "/基礎.NSD";
    fs::create_directories(plat::path::toOsPath(parked).parent_path());
    if (c.folder) {
      fs::create_directories(plat::path::toOsPath(parked + "/in"));
      vt_test::writeFile(parked + "/a", "first");
      vt_test::writeFile(parked + "/in/b", "second");
    } else {
      vt_test::writeFile(parked, "the replaced build");
    }

    int reached = 0;
    plat::trash::setStepHookForTest([&](const char* step) {
      if (std::string(step) == c.step && ++reached == c.nth) throw Stop{};
    });
    EXPECT_THROW(plat::trash::moveToTrash(parked, place), Stop);
    plat::trash::setStepHookForTest({});
    const fs::path trash = fs::path(data_) / "Trash";
    const Listing killed = listing(trash);
    for (const auto& [name, where] : killed.places) {
      EXPECT_EQ(where, plat::cp932::toUtf8(install) + "/%E5%9F%BA%E7%A4%8E.NSD");
      if (!c.folder) {
        EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(trash / "files" / name)), "the replaced build");
      }
    }

    std::string err;
    ASSERT_TRUE(plat::trash::moveToTrash(parked, place, &err)) << err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(plat::path::toOsPath(parked))));
    const Listing after = listing(trash);
    EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
    ASSERT_EQ(after.places.size(), 1u);
    const std::string name = plat::cp932::toUtf8("基礎.NSD");
    EXPECT_EQ(after.places.begin()->first, name) << "the item keeps its name";
    EXPECT_EQ(after.places.begin()->second, plat::cp932::toUtf8(install) + "/%E5%9F%BA%E7%A4%8E.NSD");
    if (c.folder) {
      EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(trash / "files" / name / "a")), "first");
      EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(trash / "files" / name / "in" / "b")), "second");
    } else {
      EXPECT_EQ(vt_test::readFile(plat::path::fromOsPath(trash / "files" / name)), "the replaced build");
    }
  }
}

// The same by a rename (the item on the home trash's filesystem), for an
// item moved from its own place and for one parked aside: a record claimed
// by a move killed before its rename, an empty or cut record a kill left
// while writing one, the hidden records of claims killed before their link
// and a copy's folder killed before its lock are all gone after the next
// move, which keeps the item's name. A hidden record or copy folder whose
// move is alive (its lock held) stays.
TEST_F(Trash, RecordsOfKilledMovesAreRemovedByTheNextMove) {
  for (bool parkedAside : {true, false}) {
    SCOPED_TRACE(parkedAside ? "parked aside" : "from its place");
    fs::remove_all(data_ + "/Trash");
    const std::string place = dir_.file("a.NSD");
    const std::string item = parkedAside ? dir_.file(".vtinst-7-1/old/a.NSD") : place;
    fs::create_directories(plat::path::toOsPath(item).parent_path());
    vt_test::writeFile(item, "replaced");
    const auto move = [&](std::string* err) {
      return parkedAside ? plat::trash::moveToTrash(item, place, err) : plat::trash::moveToTrash(item, err);
    };
    plat::trash::setStepHookForTest([](const char* step) {
      if (std::string(step) == "bin.claimed") throw Stop{};
    });
    EXPECT_THROW(move(nullptr), Stop);
    plat::trash::setStepHookForTest({});
    EXPECT_EQ(count(files()), 0);
    vt_test::writeFile((info() / "a.NSD.2.trashinfo").string(), "");
    vt_test::writeFile((info() / "a.NSD.3.trashinfo").string(), "[Trash Info]\nPa");
    vt_test::writeFile((info() / ".vt-record-1-1").string(), "");
    vt_test::writeFile((info() / ".vt-record-99999-2").string(), "[Trash Info]\nPath=/x\nDeletionDate=2026-01-01T00:00:00\n");
    const fs::path live = info() / ".vt-record-1-3";
    vt_test::writeFile(live.string(), "");
    const fs::path trash = fs::path(data_) / "Trash";
    fs::create_directories(trash / ".vt-incoming-Ab12Cd");
    const fs::path liveCopy = trash / ".vt-incoming-Ef34Gh";
    fs::create_directories(liveCopy);
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    const int heldCopy = ::open(liveCopy.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_GE(heldCopy, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(::flock(heldCopy, LOCK_EX), 0);

    std::string err;
    ASSERT_TRUE(move(&err)) << err;
    ::close(held);
    ::close(heldCopy);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(liveCopy));
    fs::remove(live);
    fs::remove(liveCopy);
    const Listing after = listing(trash);
    EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
    ASSERT_EQ(after.places.size(), 1u);
    EXPECT_EQ(after.places.begin()->first, "a.NSD");
    EXPECT_EQ(after.places.begin()->second, place);
    EXPECT_FALSE(fs::exists(fs::symlink_status(plat::path::toOsPath(item))));
  }
}

// A claim whose hidden record a sweep took before the claim had locked it
// (where the file system makes no unnamed files) makes another, and the
// move ends with one whole record.
TEST_F(Trash, ClaimWhoseHiddenRecordIsSweptMakesAnother) {
  plat::setUnnamedTemporariesForTest(false);
  const std::string a = dir_.file("a.txt"), b = dir_.file("b.txt");
  vt_test::writeFile(a, "a");
  vt_test::writeFile(b, "b");
  int created = 0;
  std::string err;
  plat::setTempStepHookForTest([&](const char*) {
    if (++created == 1) {
      EXPECT_TRUE(plat::trash::moveToTrash(b, &err)) << err;
    }
  });
  const bool moved = plat::trash::moveToTrash(a, &err);
  plat::setTempStepHookForTest({});
  plat::setUnnamedTemporariesForTest(true);
  ASSERT_TRUE(moved) << err;
  EXPECT_EQ(created, 3);
  const Listing after = listing(fs::path(data_) / "Trash");
  EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
  EXPECT_EQ(after.places, (std::map<std::string, std::string>{{"a.txt", a}, {"b.txt", b}}));
}

// A parked file "a.NSD" (text "first") moved to the home trash by a copy
// that is killed once the copy is in place; gives the parked path.
std::string parkCopiedAndKilled(const ShmDir& shm) {
  const std::string parked = shm.path() + "/.vtinst-7-1/old/a.NSD";
  fs::create_directories(plat::path::toOsPath(parked).parent_path());
  vt_test::writeFile(parked, "first");
  plat::trash::setStepHookForTest([](const char* step) {
    if (std::string(step) == "bin.placed") throw Stop{};
  });
  EXPECT_THROW(plat::trash::moveToTrash(parked, shm.path() + "/a.NSD"), Stop);
  plat::trash::setStepHookForTest({});
  return parked;
}

// A move killed after its copy is in place, whose original then changed,
// is not finished by deleting the changed original: both are kept.
TEST_F(Trash, ChangedOriginalOfAKilledCopyIsKept) {
  ShmDir shm;
  if (shm.path().empty()) GTEST_SKIP() << "no writable /dev/shm";
  const std::string parked = parkCopiedAndKilled(shm);
  vt_test::writeFile(parked, "other");
  std::string err;
  ASSERT_TRUE(plat::trash::moveToTrash(parked, shm.path() + "/a.NSD", &err)) << err;
  EXPECT_EQ(vt_test::readFile((files() / "a.NSD").string()), "first");
  EXPECT_EQ(vt_test::readFile((files() / "a.NSD.2").string()), "other");
  EXPECT_TRUE(listing(fs::path(data_) / "Trash").problems.empty());
}

// A copy killed once in place, its original gone with the kill, has no
// later move of that original to finish it: the next run's recovery
// settles what the bin holds, and makes no bin where there is none.
TEST_F(Trash, KilledMovesAreSettledWithoutAnotherMove) {
  fs::remove_all(data_ + "/Trash");
  plat::trash::settleKilledMoves();
  EXPECT_FALSE(fs::exists(fs::path(data_) / "Trash"));
  ShmDir shm;
  if (shm.path().empty()) GTEST_SKIP() << "no writable /dev/shm";
  const std::string parked = parkCopiedAndKilled(shm);
  fs::remove(plat::path::toOsPath(parked));
  EXPECT_FALSE(listing(fs::path(data_) / "Trash").problems.empty()) << "the killed copy's folder is left";
  plat::trash::settleKilledMoves();
  const Listing after = listing(fs::path(data_) / "Trash");
  EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
  EXPECT_EQ(vt_test::readFile((files() / "a.NSD").string()), "first");
}

}  // namespace
