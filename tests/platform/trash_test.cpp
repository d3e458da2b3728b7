#include "platform/trash.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/cp932.h"
#include "platform/errors.h"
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

// ---- a folder the bin cannot empty ----

// An entry that cannot be removed: as root (who passes over permission
// bits) an immutable file, else a file in a folder without write permission.
class StuckEntry {
 public:
  explicit StuckEntry(const fs::path& file) : file_(file) { stuck_ = set(true); }
  ~StuckEntry() { release(); }
  bool stuck() const { return stuck_; }
  void release() {
    if (stuck_) set(false);
    stuck_ = false;
  }

 private:
  bool set(bool on) {
    if (::geteuid() != 0) return ::chmod(file_.parent_path().c_str(), on ? 0555 : 0755) == 0;
    return vt_test::setImmutable(file_.string(), on);
  }
  fs::path file_;
  bool stuck_ = false;
};

// A folder of entries with their own modes and old times; removed in name
// order, so that "z/stuck.txt" goes last.
void makeTree(const fs::path& root) {
  fs::create_directories(root / "in" / "deep");
  fs::create_directories(root / "z");
  vt_test::writeFile((root / "a.txt").string(), "a");
  vt_test::writeFile((root / "in" / "b.txt").string(), "b");
  vt_test::writeFile((root / "in" / "deep" / "c.txt").string(), "c");
  vt_test::writeFile((root / "z" / "stuck.txt").string(), "stuck");
  fs::create_symlink("b.txt", root / "in" / "link");
  ::chmod((root / "a.txt").c_str(), 0640);
  ::chmod((root / "in").c_str(), 0750);
  long long t = 1'500'000'000;
  for (const char* entry : {"a.txt", "in/b.txt", "in/deep/c.txt", "z/stuck.txt", "in/deep", "z", "in", ""}) {
    const struct timespec times[2] = {{t, 0}, {t + 7, 123456789}};
    ::utimensat(AT_FDCWD, (root / entry).c_str(), times, AT_SYMLINK_NOFOLLOW);
    t += 86'400;
  }
}

// Every entry under a root with what it holds, its mode and last-write time.
std::map<std::string, std::string> treeState(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  const auto describe = [&](const fs::path& p, const std::string& key) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    std::string what = S_ISDIR(st.st_mode)   ? "dir"
                       : S_ISLNK(st.st_mode) ? "link " + fs::read_symlink(p, ec).string()
                                             : vt_test::readFile(p.string());
    out[key] = what + " mode " + std::to_string(st.st_mode & 07777) + " time " + std::to_string(st.st_mtim.tv_sec) +
               "." + std::to_string(st.st_mtim.tv_nsec);
  };
  describe(root, ".");
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    describe(it->path(), it->path().lexically_relative(root).string());
  return out;
}

// A folder whose entry cannot be removed goes to the home trash by a copy:
// the move fails naming that entry and the system's reason, the original
// is whole again (what went put back, with its times), and the trash holds
// nothing of it. So does the next move after one killed while removing or
// putting back, and the recovery's settling. Once the entry can go, the
// folder is moved whole, as it was.
TEST_F(Trash, FolderThatCannotBeEmptiedIsNotMoved) {
  struct Case {
    const char* what;
    const char* step;  // where the first move is stopped; nullptr: not
    int nth;
    bool settle;  // the recovery's settling after it, not another move
  };
  const Case cases[] = {
      {"not stopped", nullptr, 0, false},
      {"stopped removing", "bin.removing", 2, false},
      {"stopped putting back", "bin.restoring", 2, false},
      {"stopped putting back, settled", "bin.restoring", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data_ + "/Trash");
    ShmDir shm;
    if (shm.path().empty()) GTEST_SKIP() << "no writable /dev/shm";
    const fs::path parked = fs::path(shm.path()) / ".vtinst-7-1" / "old" / "parts";
    makeTree(parked);
    StuckEntry stuck(parked / "z" / "stuck.txt");
    if (!stuck.stuck()) GTEST_SKIP() << "no entry can be made to stay here";
    const auto before = treeState(parked);
    const std::string place = shm.path() + "/parts";
    const fs::path trash = fs::path(data_) / "Trash";

    std::string err;
    if (c.step) {
      int reached = 0;
      plat::trash::setStepHookForTest([&](const char* step) {
        if (std::string(step) == c.step && ++reached == c.nth) throw Stop{};
      });
      EXPECT_THROW(plat::trash::moveToTrash(parked.string(), place), Stop);
      plat::trash::setStepHookForTest({});
    }
    if (c.settle) {
      plat::trash::settleKilledMoves();
    } else {
      EXPECT_FALSE(plat::trash::moveToTrash(parked.string(), place, &err));
      EXPECT_NE(err.find("stuck.txt: " + plat::systemErrorText(::geteuid() == 0 ? EPERM : EACCES)), std::string::npos)
          << err;
    }
    EXPECT_EQ(treeState(parked), before);
    const Listing after = listing(trash);
    EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
    EXPECT_TRUE(after.places.empty());

    stuck.release();
    const auto released = treeState(parked);
    ASSERT_TRUE(plat::trash::moveToTrash(parked.string(), place, &err)) << err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(parked)));
    EXPECT_EQ(treeState(files() / "parts"), released);
    EXPECT_EQ(listing(trash).places, (std::map<std::string, std::string>{{"parts", place}}));
  }
}

// A copy into the home trash keeps what a move keeps: a file's and a
// folder tree's modes and last-write times (a file restored from the trash
// is as old as it was).
TEST_F(Trash, CopyIntoTheHomeTrashKeepsModesAndTimes) {
  ShmDir shm;
  if (shm.path().empty()) GTEST_SKIP() << "no writable /dev/shm";
  const fs::path file = fs::path(shm.path()) / "g.ini";
  vt_test::writeFile(file.string(), "[Info]\r\n");
  ::chmod(file.c_str(), 0604);
  vt_test::setFileTime(file.string(), 1'600'000'000);
  const auto fileBefore = treeState(file);
  const fs::path folder = fs::path(shm.path()) / "parts";
  makeTree(folder);
  const auto folderBefore = treeState(folder);

  std::string err;
  ASSERT_TRUE(plat::trash::moveToTrash(file.string(), &err)) << err;
  ASSERT_TRUE(plat::trash::moveToTrash(folder.string(), &err)) << err;
  EXPECT_EQ(treeState(files() / "g.ini"), fileBefore);
  EXPECT_EQ(treeState(files() / "parts"), folderBefore);
}

// ---- records of moves under way ----

// A move of an item of the same name and place while another's record is
// claimed and its file not yet in place: the other's record is alive, not
// one cut off, and stays. Both items end in the trash with their records,
// moved by a rename and by a copy; and so for two processes moving many
// such items at once.
TEST_F(Trash, RecordOfAMoveUnderWayIsNeverTakenForOneCutOff) {
  ShmDir shm;
  for (bool copied : {false, true}) {
    SCOPED_TRACE(copied ? "by a copy" : "by a rename");
    if (copied && shm.path().empty()) GTEST_SKIP() << "no writable /dev/shm";
    fs::remove_all(data_ + "/Trash");
    const std::string base = copied ? shm.path() : dir_.path();
    const std::string first = base + "/.vtinst-1-1/old/a.NSD", second = base + "/.vtinst-2-1/old/a.NSD";
    const std::string place = base + "/a.NSD";
    for (const std::string& p : {first, second}) {
      fs::create_directories(fs::path(p).parent_path());
      vt_test::writeFile(p, p == first ? "first" : "second");
    }
    int claimed = 0;
    std::string err;
    plat::trash::setStepHookForTest([&](const char* step) {
      if (std::string(step) == "bin.claimed" && ++claimed == 1) {
        EXPECT_TRUE(plat::trash::moveToTrash(second, place, &err)) << err;
      }
    });
    const bool moved = plat::trash::moveToTrash(first, place, &err);
    plat::trash::setStepHookForTest({});
    ASSERT_TRUE(moved) << err;
    const Listing after = listing(fs::path(data_) / "Trash");
    EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
    EXPECT_EQ(after.places, (std::map<std::string, std::string>{{"a.NSD", place}, {"a.NSD.2", place}}));
    std::set<std::string> held;
    for (const auto& [name, where] : after.places) held.insert(vt_test::readFile((files() / name).string()));
    EXPECT_EQ(held, (std::set<std::string>{"first", "second"}));
  }

  fs::remove_all(data_ + "/Trash");
  constexpr int kEach = 150;
  const std::string place = dir_.file("many.NSD");
  std::vector<pid_t> movers;
  for (int m = 0; m < 2; ++m) {
    const std::string folder = dir_.file("mover" + std::to_string(m));
    for (int i = 0; i < kEach; ++i) {
      fs::create_directories(folder + "/" + std::to_string(i));
      vt_test::writeFile(folder + "/" + std::to_string(i) + "/many.NSD", "x");
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < kEach; ++i)
        if (!plat::trash::moveToTrash(folder + "/" + std::to_string(i) + "/many.NSD", place)) ++failed;
      ::_exit(failed == 0 ? 0 : 1);
    }
    movers.push_back(pid);
  }
  for (pid_t pid : movers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Listing after = listing(fs::path(data_) / "Trash");
  EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
  EXPECT_EQ(after.places.size(), 2u * kEach);
}

// ---- a disk's own bin ----

std::string recordOf(const fs::path& bin, const std::string& name) {
  return vt_test::readFile((bin / "info" / (name + ".trashinfo")).string());
}

// An item on a disk of its own goes to that disk's bin, recorded relative to
// the disk's top as other file managers write it (a place that holds
// wherever the disk is mounted next), also when the installation is reached
// through a link from another disk; a record of the item's place cut off
// from its file is taken for one in either form, relative or absolute.
TEST_F(Trash, DisksOwnBinRecordsThePlaceFromTheDisksTop) {
  vt_test::TempDir loopDir;
  vt_test::LoopMount disk(loopDir.path());
  if (!disk.mounted()) GTEST_SKIP() << "no loop-mounted file system here (needs root)";
  const std::string inst = disk.folder() + "/inst";
  fs::create_directories(inst + "/.vtinst-1-1/old");
  const std::string link = dir_.file("link");
  fs::create_directory_symlink(inst, link);
  const fs::path bin = fs::path(disk.folder()) / (".Trash-" + std::to_string(::getuid()));

  std::string err;
  for (const std::string& via : {inst, link}) {
    SCOPED_TRACE(via);
    fs::remove_all(bin);
    const std::string parked = via + "/.vtinst-1-1/old/x.ini";
    vt_test::writeFile(parked, "x");
    ASSERT_TRUE(plat::trash::moveToTrash(parked, via + "/x.ini", &err)) << err;
    EXPECT_EQ(vt_test::readFile((bin / "files" / "x.ini").string()), "x");
    EXPECT_NE(recordOf(bin, "x.ini").find("\nPath=inst/x.ini\n"), std::string::npos) << recordOf(bin, "x.ini");
    EXPECT_EQ(count(files()), 0) << "the home trash";
  }

  const std::string date = "DeletionDate=2026-01-01T00:00:00\n";
  vt_test::writeFile((bin / "info" / "y.ini.trashinfo").string(), "[Trash Info]\nPath=inst/y.ini\n" + date);
  vt_test::writeFile((bin / "info" / "y.ini.2.trashinfo").string(), "[Trash Info]\nPath=" + inst + "/y.ini\n" + date);
  vt_test::writeFile(inst + "/y.ini", "y");
  ASSERT_TRUE(plat::trash::moveToTrash(inst + "/y.ini", &err)) << err;
  EXPECT_EQ(vt_test::readFile((bin / "files" / "y.ini").string()), "y");
  EXPECT_FALSE(fs::exists(bin / "info" / "y.ini.2.trashinfo"));
  const Listing after = listing(bin);
  EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
  EXPECT_EQ(after.places, (std::map<std::string, std::string>{{"x.ini", "inst/x.ini"}, {"y.ini", "inst/y.ini"}}));
}

// A disk without hard links (exFAT, through its FUSE driver, which has no
// rename that refuses to replace either) still takes its items into its own
// bin, the home bin untouched: files and a folder, two of one name.
TEST_F(Trash, DiskWithoutHardLinksUsesItsOwnBin) {
  vt_test::TempDir loopDir;
  vt_test::LoopMount disk(loopDir.path(), vt_test::LoopMount::Kind::ExFat);
  if (!disk.mounted()) GTEST_SKIP() << "no exFAT disk here (needs root, mkfs.exfat and mount.exfat-fuse)";
  const std::string inst = disk.folder() + "/inst";
  fs::create_directories(inst + "/sub/in");
  vt_test::writeFile(inst + "/sub/in/v.txt", "v");
  std::string err;
  for (const char* text : {"one", "two"}) {
    vt_test::writeFile(inst + "/a.txt", text);
    ASSERT_TRUE(plat::trash::moveToTrash(inst + "/a.txt", &err)) << err;
  }
  ASSERT_TRUE(plat::trash::moveToTrash(inst + "/sub", &err)) << err;
  const fs::path bin = fs::path(disk.folder()) / (".Trash-" + std::to_string(::getuid()));
  const Listing after = listing(bin);
  EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
  EXPECT_EQ(after.places,
            (std::map<std::string, std::string>{{"a.txt", "inst/a.txt"}, {"a.txt.2", "inst/a.txt"}, {"sub", "inst/sub"}}));
  EXPECT_EQ(vt_test::readFile((bin / "files" / "sub" / "in" / "v.txt").string()), "v");
  EXPECT_EQ(count(files()), 0) << "the home trash";
}

// The three ways a record claims its name (a link; without links a rename
// that refuses to replace; without that either an exclusive create, written
// in place), on the home trash's own file system by the test's limits: two
// items of one name keep both, and a claim killed while its record is
// being written leaves nothing listed half and is gone with the next move
// of its name, which keeps the name.
TEST_F(Trash, RecordsAreClaimedWholeWithoutHardLinks) {
  struct Case {
    const char* what;
    bool noLinks, noExclusiveRename;
  };
  for (const Case& c : {Case{"links", false, false}, Case{"rename", true, false}, Case{"create", true, true}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data_ + "/Trash");
    plat::setUnnamedTemporariesForTest(!c.noLinks);
    plat::trash::setClaimLimitsForTest(c.noLinks, c.noExclusiveRename);
    const std::string a = dir_.file("a.txt"), b = dir_.file("b.txt");
    std::string err;
    for (const char* text : {"one", "two"}) {
      vt_test::writeFile(a, text);
      EXPECT_TRUE(plat::trash::moveToTrash(a, &err)) << err;
    }
    vt_test::writeFile(b, "b");
    plat::trash::setStepHookForTest([](const char* step) {
      if (std::string(step) == "bin.recording" || std::string(step) == "bin.claimed") throw Stop{};
    });
    EXPECT_THROW(plat::trash::moveToTrash(b), Stop);
    plat::trash::setStepHookForTest({});
    const Listing killed = listing(fs::path(data_) / "Trash");
    EXPECT_EQ(killed.places, (std::map<std::string, std::string>{{"a.txt", a}, {"a.txt.2", a}}));
    EXPECT_TRUE(plat::trash::moveToTrash(b, &err)) << err;
    plat::trash::setClaimLimitsForTest(false, false);
    plat::setUnnamedTemporariesForTest(true);
    const Listing after = listing(fs::path(data_) / "Trash");
    EXPECT_TRUE(after.problems.empty()) << joined(after.problems);
    EXPECT_EQ(after.places, (std::map<std::string, std::string>{{"a.txt", a}, {"a.txt.2", a}, {"b.txt", b}}));
  }
}

}  // namespace
