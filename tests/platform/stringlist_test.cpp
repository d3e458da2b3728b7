#include "platform/stringlist.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <filesystem>
#include <random>
#include <set>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/tempfile.h"
#include "tests/support/test_env.h"

using plat::commaTextJoin;
using plat::commaTextSplit;
using Values = std::vector<std::string>;

TEST(CommaText, Split) {
  struct Case {
    std::string line;
    Values values;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a b\tc", {"a", "b", "c"}},  // blanks separate too
      {"  a  ,  b  ", {"a", "b"}},   // blanks around a comma belong to it
      {"a,,b", {"a", "", "b"}},
      {"a, ,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"a, ", {"a", ""}},
      {",", {"", ""}},
      {"", {}},
      {" \t ", {}},
      {"\"\"", {""}},
      {"\"a b\",\"c,d\",\"e\"\"f\"", {"a b", "c,d", "e\"f"}},
      {"\"unclosed, quote", {"unclosed, quote"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"a\"b", {"a\"b"}},
      {"表,ソ ポ", {"表", "ソ", "ポ"}},
      {"\"表 ソ\",ポ", {"表 ソ", "ポ"}},
  };
  for (const auto& c : cases) EXPECT_EQ(commaTextSplit(c.line), c.values) << c.line;
  // Split into one list from line to line, longer and shorter, as a reader of
  // many lines does: nothing of an earlier line is left.
  std::vector<std::string> reused{"left", "over", "from", "before", "\"x\"", "y", "z"};
  for (const auto& c : cases) {
    commaTextSplit(c.line, reused);
    EXPECT_EQ(reused, c.values) << c.line;
  }
}

TEST(CommaText, JoinQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(commaTextJoin({"a", "b c", "d,e", "q\"x", "", "表ソ"}), "a,\"b c\",\"d,e\",\"q\"\"x\",,表ソ");
  EXPECT_EQ(commaTextJoin({"tab\there"}), "\"tab\there\"");
  EXPECT_EQ(commaTextJoin({""}), "\"\"");
  EXPECT_EQ(commaTextJoin({"", ""}), ",");
  EXPECT_EQ(commaTextJoin({}), "");
}

TEST(CommaText, RoundTripsEveryValue) {
  const Values cases[] = {
      {},
      {""},
      {"", ""},
      {"", "a", ""},
      {" lead", "trail ", " ", "a b"},
      {"\"", "\"\"", "\"a\"", ",", ",,", "a,b"},
      {"表", "ソ", "ポ|", "表\\ソ", "能"},
      {"\x81", "\x81\"", "x\x81", "\x81,"},  // lone lead bytes next to separators
      {std::string("nul\0byte", 8), "cr\rlf\n"},
  };
  for (const auto& v : cases) EXPECT_EQ(commaTextSplit(commaTextJoin(v)), v) << commaTextJoin(v);

  // Random lists over the bytes that matter: separators, quotes, control
  // bytes, lead bytes and the ASCII-looking trail bytes 0x5C and 0x7C.
  const char alphabet[] = {' ', ',', '"', '\t', '\0', '\r', 'a', '\x81', '\x83', '\x95', '\x5C', '\x7C', '\x40'};
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    Values v(rng() % 5);
    for (auto& s : v) {
      std::size_t len = rng() % 6;
      for (std::size_t i = 0; i < len; ++i) s += alphabet[rng() % sizeof alphabet];
    }
    ASSERT_EQ(commaTextSplit(commaTextJoin(v)), v) << commaTextJoin(v);
  }
}

TEST(Lines, SplitAndJoin) {
  EXPECT_EQ(plat::textToLines("a\r\nb\nc\rd"), (Values{"a", "b", "c", "d"}));
  EXPECT_EQ(plat::textToLines("a\r\n"), (Values{"a"}));
  EXPECT_EQ(plat::textToLines("a\r\n\r\n"), (Values{"a", ""}));
  EXPECT_EQ(plat::textToLines("\n\r"), (Values{"", ""}));
  EXPECT_EQ(plat::textToLines("a\r\r\nb\n\n\rc"), (Values{"a", "", "b", "", "", "c"}));
  EXPECT_EQ(plat::textToLines(""), Values{});
  EXPECT_EQ(plat::textToLines(std::string("a\0b", 3)), Values{std::string("a\0b", 3)});
  EXPECT_EQ(plat::linesToText({"表", "", "ソ"}), "表\r\n\r\nソ\r\n");
  EXPECT_EQ(plat::linesToText({}), "");
}

TEST(LinesFile, SaveReplacesWholeFileAndKeepsItsMode) {
  vt_test::TempDir dir;
  const std::string path = dir.file("list.txt");
  vt_test::writeFile(path, "old line 1\r\nold line 2\r\nold line 3\r\n");
  ASSERT_EQ(::chmod(plat::path::toOsPath(path).c_str(), 0640), 0);

  plat::saveLinesToFile(path, {"表,ソ", ""});
  EXPECT_EQ(vt_test::readFile(path), "表,ソ\r\n\r\n");
  EXPECT_EQ(plat::loadLinesFromFile(path), (Values{"表,ソ", ""}));
  struct stat st;
  ASSERT_EQ(::stat(plat::path::toOsPath(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  plat::saveLinesToFile(path, {});
  EXPECT_EQ(vt_test::readFile(path), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

TEST(LinesFile, FailuresRaiseAndLeaveNothingBehind) {
  vt_test::TempDir dir;
  EXPECT_THROW(plat::loadLinesFromFile(dir.file("missing.txt")), plat::EInOutError);
  EXPECT_THROW(plat::loadLinesFromFile(dir.path()), plat::EInOutError);
  EXPECT_THROW(plat::saveLinesToFile(dir.file("no/such/folder.txt"), {"x"}), plat::EInOutError);

  // A folder in the file's place: the write fails at the last step.
  std::filesystem::create_directory(plat::path::toOsPath(dir.file("taken")));
  vt_test::writeFile(dir.file("taken/inner.txt"), "keep");
  EXPECT_THROW(plat::saveLinesToFile(dir.file("taken"), {"x"}), plat::EInOutError);
  EXPECT_EQ(vt_test::readFile(dir.file("taken/inner.txt")), "keep");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(LinesFile, AWriteThatRunsOutOfSpaceKeepsTheOldFile) {
  vt_test::TempDir dir;
  const std::string path = dir.file("list.txt");
  const std::string old = "old line 1\r\nold line 2\r\n";
  vt_test::writeFile(path, old);

  // A file size limit stands in for a full disk.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tight = saved;
  tight.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  bool threw = false;
  try {
    plat::saveLinesToFile(path, {std::string(100, 'x')});
  } catch (const plat::EInOutError&) {
    threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(threw);
  EXPECT_EQ(vt_test::readFile(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

namespace {

std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(plat::path::toOsPath(folder)))
    names.insert(e.path().filename().native());
  return names;
}

// The id of a process that has ended.
pid_t endedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Another process holding an exclusive lock on each file until the object
// dies (then it is killed, as a save would be).
class LockHolder {
 public:
  explicit LockHolder(const std::vector<std::string>& files) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      for (const std::string& f : files) {
        const int fd = ::open(plat::path::toOsPath(f).c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      }
      if (::write(ready[1], "y", 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    char c = 0;
    held_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }
  void release() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// Kills this (child) process at the named step of a save.
void killAt(const std::string& step) {
  const auto hook = [step](const char* reached) {
    if (step == reached) ::raise(SIGKILL);
  };
  plat::setSaveStepHookForTest(hook);
  plat::setTempStepHookForTest(hook);
}

// Temporaries named from their start, as where the file system makes no
// unnamed files, for the life of the object.
struct NamedTemporaries {
  explicit NamedTemporaries(bool on) { plat::setUnnamedTemporariesForTest(!on); }
  ~NamedTemporaries() { plat::setUnnamedTemporariesForTest(true); }
};

}  // namespace

// A save killed before its rename leaves its temporary behind; the next save
// of that file clears such litter, and only that: a temporary is a save's
// while someone holds its lock, whatever pid its name carries and however
// old it is.
TEST(LinesFile, NextSaveRemovesTheTemporariesNoSaveHolds) {
  vt_test::TempDir dir;
  const std::string path = dir.file("Installed.Log");
  vt_test::writeFile(path, "old\r\n");
  const std::string gone = std::to_string(endedProcess()), self = std::to_string(::getpid());
  const std::string full(1 << 16, 'x');
  const auto leftover = [&](const std::string& name) {
    vt_test::writeFile(dir.file(name), full);
    return name;
  };
  const auto age = [&](const std::string& name) { vt_test::setFileTime(dir.file(name), std::time(nullptr) - 3600); };

  const std::set<std::string> litter = {
      leftover(".Installed.Log.~" + gone + "-1"),  // its process is gone
      leftover(".Installed.Log.~" + self + "-7"),  // a live process's pid, old
      leftover(".Installed.Log.~" + self + "-8"),  // a live process's pid, new
      leftover(".Installed.Log.~00-0"),
  };
  age(".Installed.Log.~" + self + "-7");
  vt_test::writeFile(dir.file(".Installed.Log.~" + gone + "-3"), "");  // killed before its first byte
  const std::string heldGone = leftover(".Installed.Log.~" + gone + "-2");
  const std::string heldSelf = leftover(".Installed.Log.~" + self + "-9");
  age(heldGone);
  const std::set<std::string> kept = {
      "Installed.Log",
      heldGone,                                // held, though its pid is gone and it is old
      heldSelf,                                // held by another process than its pid's
      leftover(".Other.Log.~" + gone + "-1"),  // another file's
      leftover(".Installed.Log.~" + gone),     // not the pattern
      leftover(".Installed.Log.~x-1"),
      leftover(".Installed.Log.~1-"),
      leftover("Installed.Log.~" + gone + "-1"),
  };
  LockHolder holder({dir.file(heldGone), dir.file(heldSelf)});
  ASSERT_TRUE(holder.held());

  plat::saveLinesToFile(path, {"new"});
  EXPECT_EQ(entries(dir.path()), kept);
  EXPECT_EQ(vt_test::readFile(path), "new\r\n");

  holder.release();  // those saves were killed before their rename
  plat::saveLinesToFile(path, {"newer"});
  std::set<std::string> after = kept;
  after.erase(heldGone);
  after.erase(heldSelf);
  EXPECT_EQ(entries(dir.path()), after);
}

// A save killed at each of its steps, with and without unnamed files: the
// file is the old text or the new one, whole and with its mode, and what
// the killed save left is neither taken for the file nor in a later save's
// way; that save leaves nothing else behind.
TEST(LinesFile, SaveKilledAtEachStepLeavesOneWholeTextAndNoLitter) {
  struct Case {
    const char* step;
    bool named;  // the file system makes no unnamed files
    bool replaced;
  } const cases[] = {
      {"save.made", false, false},    {"save.written", false, false}, {"save.named", false, false},
      {"save.replaced", false, true}, {"temp.created", true, false},  {"save.made", true, false},
      {"save.written", true, false},  {"save.named", true, false},    {"save.replaced", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.named ? " (named)" : " (unnamed)"));
    vt_test::TempDir dir;
    const std::string path = dir.file("list.ini");
    vt_test::writeFile(path, "old text\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
      NamedTemporaries named(c.named);
      killAt(c.step);
      plat::saveTextToFile(path, "new text, longer than the old\r\n");
      ::_exit(0);
    }
    ASSERT_GT(saver, 0);
    int status = 0;
    ::waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was not reached";

    EXPECT_EQ(vt_test::readFile(path), c.replaced ? "new text, longer than the old\r\n" : "old text\r\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    for (const std::string& name : entries(dir.path()))
      EXPECT_TRUE(name == "list.ini" || name.rfind(".list.ini.~" + std::to_string(saver) + "-", 0) == 0) << name;

    plat::saveTextToFile(path, "later\r\n");
    EXPECT_EQ(vt_test::readFile(path), "later\r\n");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"list.ini"});
  }
}

// Where the temporary has a name from its start, a sweep may take it before
// its save has locked it: the save then makes another and ends as usual.
TEST(LinesFile, SaveWhoseUnlockedTemporaryIsSweptMakesAnother) {
  vt_test::TempDir dir;
  const std::string path = dir.file("list.ini");
  vt_test::writeFile(path, "old");
  NamedTemporaries named(true);
  int created = 0;
  plat::setTempStepHookForTest([&](const char*) {
    // The first time, another save of the file comes in between.
    if (++created == 1) plat::saveTextToFile(path, "between");
  });
  plat::saveTextToFile(path, "mine");
  plat::setTempStepHookForTest({});
  EXPECT_EQ(created, 3);  // the outer, the one between, the outer's second
  EXPECT_EQ(vt_test::readFile(path), "mine");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"list.ini"});
}

// A save paused in another process, its temporary written, named and made
// to look old: this process's saves pass it by, and it ends as it would.
TEST(LinesFile, LiveSaveInAnotherProcessKeepsItsTemporary) {
  for (bool namedOnly : {false, true}) {
    SCOPED_TRACE(namedOnly ? "named" : "unnamed");
    vt_test::TempDir dir;
    const std::string path = dir.file("list.ini");
    vt_test::writeFile(path, "old");
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
      NamedTemporaries named(namedOnly);
      plat::setSaveStepHookForTest([&](const char* step) {
        char c = 0;
        if (std::string(step) == "save.named" && (::write(ready[1], "y", 1) != 1 || ::read(go[0], &c, 1) != 1))
          ::_exit(3);
      });
      try {
        plat::saveTextToFile(path, "theirs");
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    ASSERT_GT(saver, 0);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    std::set<std::string> during = entries(dir.path());
    ASSERT_EQ(during.size(), 2u);
    for (const std::string& name : during)
      if (name != "list.ini") vt_test::setFileTime(dir.file(name), std::time(nullptr) - 3600);

    plat::saveTextToFile(path, "mine");
    EXPECT_EQ(vt_test::readFile(path), "mine");
    EXPECT_EQ(entries(dir.path()), during);

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ::waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(vt_test::readFile(path), "theirs");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"list.ini"});
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  }
}

// Saves killed at random moments: the file is always one whole version, and
// the next save leaves no temporary of it behind.
TEST(LinesFile, KilledSavesKeepTheFileWholeAndLeaveNoLitterForLong) {
  vt_test::TempDir dir;
  const std::string path = dir.file("Brellmark.Log");
  const std::vector<std::string> a(3000, std::string(200, 'a')), b(3000, std::string(200, 'b'));
  plat::saveLinesToFile(path, a);
  std::mt19937 random(8);
  for (int round = 0; round < 12; ++round) {
    const pid_t saver = ::fork();
    if (saver == 0) {
      for (;;) {
        plat::saveLinesToFile(path, b);
        plat::saveLinesToFile(path, a);
      }
    }
    ASSERT_GT(saver, 0);
    ::usleep(2000 + random() % 30000);
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    const auto lines = plat::loadLinesFromFile(path);
    EXPECT_TRUE(lines == a || lines == b) << "round " << round;
  }
  plat::saveLinesToFile(path, a);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"Brellmark.Log"});
}

// A save changes the file a link names, keeps the link, and keeps the
// file's owner, group and mode.
TEST(LinesFile, SaveGoesThroughLinksAndKeepsTheOwner) {
  namespace fs = std::filesystem;
  vt_test::TempDir dir;
  fs::create_directories(dir.file("real"));
  vt_test::writeFile(dir.file("real/list.ini"), "old");
  fs::create_symlink("real/list.ini", dir.file("hop"));
  fs::create_symlink("hop", dir.file("list.ini"));
  fs::create_symlink("real/made.ini", dir.file("dangling.ini"));
  plat::saveTextToFile(dir.file("list.ini"), "new");
  plat::saveTextToFile(dir.file("dangling.ini"), "made");
  EXPECT_TRUE(fs::is_symlink(dir.file("list.ini")));
  EXPECT_TRUE(fs::is_symlink(dir.file("hop")));
  EXPECT_TRUE(fs::is_symlink(dir.file("dangling.ini")));
  EXPECT_EQ(vt_test::readFile(dir.file("real/list.ini")), "new");
  EXPECT_EQ(vt_test::readFile(dir.file("real/made.ini")), "made");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("real")), {}), 2);

  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  const std::string theirs = dir.file("real/theirs.ini");
  vt_test::writeFile(theirs, "old");
  ASSERT_EQ(::chown(theirs.c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0604), 0);
  for (auto fallback : {plat::SaveFallback::none, plat::SaveFallback::writeOver}) {
    plat::saveTextToFile(theirs, "new text", fallback);
    struct stat st;
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(vt_test::readFile(theirs), "new text");
  }
}

// Where no temporary can stand beside the file (its folder not writable,
// the file writable), a save that may write over does so; one that may not
// fails with the file untouched.
TEST(LinesFile, SaveWritesOverWhereTheFolderTakesNoTemporary) {
  namespace fs = std::filesystem;
  vt_test::TempDir dir;
  const std::string folder = dir.file("locked");
  const std::string file = folder + "/list.ini";
  fs::create_directories(folder);
  vt_test::writeFile(file, "the old text, longer than the new");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const int result = vt_test::asUnprivileged([&] {
    try {
      plat::saveTextToFile(file, "refused");
      return 1;
    } catch (const plat::EInOutError&) {
    }
    if (vt_test::readFile(file) != "the old text, longer than the new") return 2;
    try {
      plat::saveTextToFile(file, "new text", plat::SaveFallback::writeOver);
      plat::saveTextToFile(file, "the newest text, longer than the old", plat::SaveFallback::writeOver);
    } catch (const plat::EInOutError&) {
      return 3;
    }
    return vt_test::readFile(file) == "the newest text, longer than the old" ? 0 : 4;
  });
  ::chmod(folder.c_str(), 0755);
  if (result == vt_test::kNoUnprivileged) GTEST_SKIP() << "cannot run without privileges";
  EXPECT_EQ(result, 0) << "1: saved without a temporary; 2: changed; 3: not written over; 4: wrong text";
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}
