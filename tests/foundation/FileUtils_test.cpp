/*
 * Checks the file helpers: moving files and folders to the trash, copying a file or a folder tree,
 * renaming, picking free copy names, reading file dates and telling fixed mounts from network
 * ones. A failure shows a warning box, captioned caller->function, only when a caller name is
 * given. A missing source, or one of the wrong kind, fails without a box. Copies go in chunks of
 * kCopyChunkBytes and run the pending events between chunks. They stop on a stop signal and report
 * the system error number through an optional pointer.
 */
#include "foundation/FileUtils.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stopsignals.h"
#include "tests/support/test_env.h"
#include "platform/trash.h"

namespace fs = std::filesystem;

namespace {

// Converts a program path to the native form that std::filesystem and the system calls take.
fs::path os(const std::string& p) { return plat::path::toOsPath(p); }

// -- recycle bin ---------------------------------------------------------

// A private home and trash for this test program (GLib reads them once).
const std::string& trashData() {
  // The temporary root lasts for the whole process. The data folder is computed once, on the first
  // call. An empty result means setUserFoldersForTest reported failure, which SetUp turns into a
  // fatal failure.
  static vt_test::TempDir root;
  static const std::string data = [] {
    std::string home = root.file("home");
    std::string dataHome = home + "/.local/share";
    fs::create_directories(dataHome);
    return plat::trash::setUserFoldersForTest(home, dataHome) ? dataHome : std::string();
  }();
  return data;
}

class FileOps : public testing::Test {
 protected:
  // Each test starts with no trash folder, so inTrash sees only the moves this test made.
  void SetUp() override {
    ASSERT_FALSE(trashData().empty()) << "GLib had settled on the real home before the test";
    fs::remove_all(trashData() + "/Trash");
  }
  // Makes every move to the trash fail: its "info" is no folder.
  void breakTrash() {
    fs::remove_all(trashData() + "/Trash");
    fs::create_directories(trashData() + "/Trash/files");
    vt_test::writeFile(trashData() + "/Trash/info", "x");
  }
  bool inTrash(const std::string& name) {
    return fs::exists(fs::path(trashData()) / "Trash" / "files" / os(name));
  }
  // Creates a file with its parent folders under the test folder and returns its program path.
  std::string file(const std::string& name, const std::string& bytes = "data") {
    std::string p = dir_.file(name);
    fs::create_directories(os(p).parent_path());
    vt_test::writeFile(p, bytes);
    return p;
  }

  vt_test::TempDir dir_;
  // Records every box shown during the test, so the tests can count them and check their fields.
  plat::ScopedRecordingMessageBox box_;
};

// A successful move leaves the file only in the trash. Moving it again, or moving a folder with
// the file function, fails without a box. With the trash broken, the failure shows a box only when
// a caller is named, and the file keeps its contents.
TEST_F(FileOps, MoveFileToDustBox) {
  std::string f = file("表.txt");
  EXPECT_TRUE(moveFileToDustBox(f, "C::m"));
  EXPECT_FALSE(fs::exists(os(f)));
  EXPECT_TRUE(inTrash("表.txt"));

  // Preconditions fail quietly, whatever the caller text.
  EXPECT_FALSE(moveFileToDustBox(f, "C::m"));
  EXPECT_FALSE(moveFileToDustBox(dir_.path(), "C::m"));
  EXPECT_TRUE(box_->shown().empty());

  breakTrash();
  std::string g = file("g.txt", "keep");
  EXPECT_FALSE(moveFileToDustBox(g, ""));
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_FALSE(moveFileToDustBox(g, "CDBSandBox::move"));
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "CDBSandBox::move->moveFileToDustBox");
  EXPECT_EQ(box_->shown()[0].text, g + " の「ごみ箱」への移動に失敗しました。");
  EXPECT_EQ(box_->shown()[0].icon, plat::MsgIcon::Warning);
  EXPECT_EQ(box_->shown()[0].buttons, plat::MsgButtons::Ok);
  EXPECT_EQ(vt_test::readFile(g), "keep");
}

// The folder function accepts a trailing delimiter and moves the whole tree. A missing folder or a
// plain file fails quietly. The failure text keeps the path as it was given, delimiter included.
TEST_F(FileOps, MoveDirToDustBox) {
  file("d/sub/x");
  EXPECT_TRUE(moveDirToDustBox(dir_.file("d") + "/", "C::m"));
  EXPECT_FALSE(fs::exists(os(dir_.file("d"))));
  EXPECT_TRUE(inTrash("d/sub/x"));
  EXPECT_FALSE(moveDirToDustBox(dir_.file("d"), "C::m"));
  EXPECT_FALSE(moveDirToDustBox(file("plain"), "C::m"));
  EXPECT_TRUE(box_->shown().empty());

  breakTrash();
  file("e/x", "keep");
  EXPECT_FALSE(moveDirToDustBox(dir_.file("e") + "/", "Inst::copySubDir"));
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "Inst::copySubDir->moveDirToDustBox");
  EXPECT_EQ(box_->shown()[0].text, "フォルダ" + dir_.file("e") + "/ の「ごみ箱」への移動に失敗しました。");
  EXPECT_EQ(vt_test::readFile(dir_.file("e/x")), "keep");
}

// -- copy and rename -----------------------------------------------------

void setMtime(const std::string& p, std::time_t t) {
  // The modification time gets a nonzero nanosecond part, so a copy must keep the nanoseconds to
  // match the source.
  struct timespec ts[2] = {{t, 0}, {t, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, os(p).c_str(), ts, AT_SYMLINK_NOFOLLOW), 0);
}

long long mtimeNs(const std::string& p) {
  struct stat st;
  if (::stat(os(p).c_str(), &st) != 0) return -1;
  // Returns -1 when stat fails, which never equals a real time.
  return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// copyFile replaces an existing file, creates missing parent folders, copies a file onto itself
// without loss, and gives the destination the source's modification time to the nanosecond.
TEST_F(FileOps, CopyFileReplacesAndKeepsTheLastWriteTime) {
  std::string src = file("ソース.DB", "new contents");
  setMtime(src, 1000000000);
  std::string dst = file("out/ソース.DB", "old");
  EXPECT_TRUE(copyFile(src, dst, "C::m"));
  EXPECT_EQ(vt_test::readFile(dst), "new contents");
  EXPECT_EQ(mtimeNs(dst), mtimeNs(src));

  std::string deep = dir_.file("new/deeper/x.DB");
  EXPECT_TRUE(copyFile(src, deep, ""));
  EXPECT_EQ(vt_test::readFile(deep), "new contents");
  EXPECT_TRUE(copyFile(src, src, ""));
  EXPECT_EQ(vt_test::readFile(src), "new contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(os(dir_.file("out"))), fs::directory_iterator()), 1)
      << "no temporary file left behind";
  EXPECT_TRUE(box_->shown().empty());
}

// Missing and folder sources fail without a box, and so does a folder as destination, which
// survives with its contents. A destination below a file fails with a box whose CRLF-joined text
// ends with the system's ENOTDIR reason.
TEST_F(FileOps, CopyFileFailures) {
  std::string src = file("a.txt");
  EXPECT_FALSE(copyFile(dir_.file("missing"), dir_.file("b"), "C::m"));
  EXPECT_FALSE(copyFile(dir_.path(), dir_.file("b"), "C::m"));
  EXPECT_TRUE(box_->shown().empty());

  // A destination that is a folder is never replaced.
  fs::create_directories(os(dir_.file("isdir/inner")));
  EXPECT_FALSE(copyFile(src, dir_.file("isdir"), ""));
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_TRUE(fs::exists(os(dir_.file("isdir/inner"))));

  std::string bad = src + "/x";  // below a file
  EXPECT_FALSE(copyFile(src, bad, "DatabaseFunctions::importDatabase"));
  EXPECT_FALSE(copyFile(src, dir_.file("\x85\x40"), "C::m"));  // name without Unicode form
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].caption, "DatabaseFunctions::importDatabase->copyFile");
  EXPECT_EQ(box_->shown()[0].text,
            src + " から\r\n" + bad + " への\r\n" + "コピーに失敗しました。\r\n" + plat::systemErrorText(ENOTDIR));
  EXPECT_EQ(box_->shown()[0].icon, plat::MsgIcon::Warning);
}

// A full disk names itself: the copy's box ends with the system's reason,
// the caller learns its number, and nothing half written stays, neither of
// a file nor of a folder.
TEST_F(FileOps, CopyOntoAFullDiskNamesTheReasonAndLeavesNothing) {
  // Three chunks, so the full disk stops the copy partway. ENOSPC reaches both the number and the
  // box text, and the old destination keeps "old".
  const std::string src = file("src/a.DB", std::string(3 * kCopyChunkBytes, 'a'));
  file("src/sub/b.txt", "b");
  const std::string dst = file("full/a.DB", "old");
  const std::string reason = "\r\n" + plat::systemErrorText(ENOSPC);
  int err = -1;
  {
    vt_test::ScopedFullDisk full(dir_.file("full"));
    EXPECT_FALSE(copyFile(src, dst, "C::m", "", &err));
    EXPECT_EQ(err, ENOSPC);
    err = -1;
    EXPECT_FALSE(copyDir(dir_.file("src"), dir_.file("full/copy"), "C::m", &err));
    EXPECT_EQ(err, ENOSPC);
  }
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text, src + " から\r\n" + dst + " への\r\n" + "コピーに失敗しました。" + reason);
  EXPECT_EQ(box_->shown()[1].text, "フォルダ" + dir_.file("src") + " から\r\n" + dir_.file("full/copy") + " への\r\n" +
                                       "コピーに失敗しました。" + reason);
  EXPECT_EQ(vt_test::readFile(dst), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(os(dir_.file("full"))), fs::directory_iterator()), 1)
      << "no temporary file or half-made folder left behind";

  // No source file: no failure of the system's, no number.
  err = -1;
  EXPECT_FALSE(copyFile(dir_.file("src"), dst, "", "", &err));
  EXPECT_EQ(err, 0);
}

// A large copy keeps the user interface answering: its pending events run
// between the chunks while the copy is under way, for a file and for the
// files of a folder alike.
TEST_F(FileOps, LargeCopyRunsThePendingEventsBetweenItsChunks) {
  // Six whole chunks and a partial one, so the pump must run at least six times.
  const std::size_t size = 6 * kCopyChunkBytes + 17;
  file("src/big.DB", std::string(size, 'b'));
  struct Case {
    const char* what;
    std::function<bool()> copy;
    std::string folder;  // where the copy is written
  } cases[] = {
      {"copyFile", [&] { return copyFile(dir_.file("src/big.DB"), dir_.file("file/big.DB"), "C::m"); }, dir_.file("file")},
      {"copyDir", [&] { return copyDir(dir_.file("src"), dir_.file("dir/src"), "C::m"); }, dir_.file("dir")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes written so far, seen from inside the pump: the files under
    // the folder this process holds open (a copy has no name until whole).
    std::vector<std::uintmax_t> written;
    const std::string under = os(c.folder).string() + "/";
    // The pump adds up the sizes of the regular files under the destination folder that this
    // process holds open, read through /proc/self/fd. This way it sees the copy while it is still
    // being written.
    plat::setMessagePump([&] {
      std::uintmax_t bytes = 0;
      std::error_code ec;
      for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = fs::read_symlink(it->path(), ec);
        struct stat st;
        if (!ec && target.string().rfind(under, 0) == 0 && ::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
          bytes += static_cast<std::uintmax_t>(st.st_size);
        ec.clear();
      }
      written.push_back(bytes);
    });
    const bool copied = c.copy();
    plat::setMessagePump({});
    EXPECT_TRUE(copied);
    // At least six pumps. The first comes after some bytes but not all of them, and the totals
    // never fall.
    ASSERT_GE(written.size(), 6u);
    EXPECT_GT(written.front(), 0u);
    EXPECT_LT(written.front(), size);
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
  }
  EXPECT_TRUE(box_->shown().empty());
}

// A stop request (the program asked to end) ends a copy after its chunk:
// it fails with ECANCELED and no box, and leaves no partial copy, of a file
// or of a folder; the old destination stays.
TEST_F(FileOps, AStopRequestEndsACopyAndLeavesNothing) {
  // Four chunks. The pump raises SIGTERM on its second call, so the copy must stop right after
  // that chunk. Afterwards the file case finds only the old file in its folder, and the folder
  // case finds its folder empty.
  const std::size_t size = 4 * kCopyChunkBytes;
  file("src/big.DB", std::string(size, 'b'));
  file("src/sub/small.txt", "s");
  const std::string old = file("file/big.DB", "old");
  struct Case {
    const char* what;
    std::function<bool(int*)> copy;
    std::string folder;  // where the copy is written
    std::size_t entriesLeft;
  } cases[] = {
      {"copyFile", [&](int* err) { return copyFile(dir_.file("src/big.DB"), old, "C::m", "", err); },
       dir_.file("file"), 1},
      {"copyDir", [&](int* err) { return copyDir(dir_.file("src"), dir_.file("dir/src"), "C::m", err); },
       dir_.file("dir"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(os(c.folder));
    int pumped = 0;
    plat::setMessagePump([&] {
      if (++pumped == 2) plat::setStopSignalForTest(SIGTERM);
    });
    int err = 0;
    EXPECT_FALSE(c.copy(&err));
    plat::setMessagePump({});
    // Clears the stop request, so the next case and later tests can copy.
    plat::setStopSignalForTest(0);
    EXPECT_EQ(err, ECANCELED);
    EXPECT_EQ(pumped, 2) << "the copy went on after the request";
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(os(c.folder)), fs::directory_iterator())),
              c.entriesLeft);
  }
  EXPECT_EQ(vt_test::readFile(old), "old");
  EXPECT_TRUE(box_->shown().empty());
}

// The old destination must survive a copy that breaks off, and a copy onto
// another name of the source itself must not truncate it.
TEST_F(FileOps, CopyFileNeverLosesTheDestinationOrTheSource) {
  // A 64 KiB copy under a 4096-byte file size limit fails partway. SIGXFSZ is ignored, so the
  // write returns an error rather than ending the process. The limit and the handler are restored
  // before any ASSERT could return early.
  std::string src = file("big.DB", std::string(64 * 1024, 'n'));
  std::string dst = file("out/big.DB", "old contents");
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit low = {4096, old.rlim_max};
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  bool copied = copyFile(src, dst, "C::m");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(copied);
  EXPECT_EQ(vt_test::readFile(dst), "old contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(os(dir_.file("out"))), fs::directory_iterator()), 1)
      << "no temporary file left behind";
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "C::m->copyFile");

  // A hard link is the source under another name. Copying onto it must still leave both complete.
  std::string alias = dir_.file("alias.DB");
  fs::create_hard_link(os(src), os(alias));
  EXPECT_TRUE(copyFile(src, alias, ""));
  EXPECT_EQ(vt_test::readFile(alias), std::string(64 * 1024, 'n'));
  EXPECT_EQ(vt_test::readFile(src), std::string(64 * 1024, 'n'));
}

// copyDir copies files with their modification times, symbolic links as links, and empty folders.
// When the destination exists, as a folder or as a file, the copy goes to the next free name
// beside it rather than into it or over it.
TEST_F(FileOps, CopyDirMakesTheDestinationTheCopy) {
  file("src/a.txt", "A");
  file("src/sub/表.txt", "B");
  setMtime(dir_.file("src/a.txt"), 1200000000);
  fs::create_symlink("a.txt", os(dir_.file("src/link")));
  fs::create_directories(os(dir_.file("src/empty")));

  EXPECT_TRUE(copyDir(dir_.file("src") + "/", dir_.file("dst") + "/", "C::m"));
  EXPECT_EQ(vt_test::readFile(dir_.file("dst/a.txt")), "A");
  EXPECT_EQ(vt_test::readFile(dir_.file("dst/sub/表.txt")), "B");
  EXPECT_EQ(mtimeNs(dir_.file("dst/a.txt")), mtimeNs(dir_.file("src/a.txt")));
  EXPECT_EQ(fs::read_symlink(os(dir_.file("dst/link"))), "a.txt");
  EXPECT_TRUE(fs::is_directory(os(dir_.file("dst/empty"))));

  // An existing destination is left alone; the copy gets the next free name.
  EXPECT_TRUE(copyDir(dir_.file("src"), dir_.file("dst"), "C::m"));
  EXPECT_TRUE(fs::exists(os(dir_.file("dst ～ コピー(1)/sub/表.txt"))));
  EXPECT_FALSE(fs::exists(os(dir_.file("dst/src"))));
  // So is a file of the destination's name.
  std::string taken = file("taken", "file");
  EXPECT_TRUE(copyDir(dir_.file("src"), taken, ""));
  EXPECT_EQ(vt_test::readFile(taken), "file");
  EXPECT_EQ(vt_test::readFile(dir_.file("taken ～ コピー(1)/a.txt")), "A");
  EXPECT_TRUE(box_->shown().empty());
}

// Missing and file sources fail quietly. A destination inside the source is refused before
// anything is made. A named pipe in the source stops the copy, which removes the half-made
// destination and shows one box, with the trailing delimiters dropped from the paths in its text.
TEST_F(FileOps, CopyDirFailures) {
  file("src/a.txt");
  EXPECT_FALSE(copyDir(dir_.file("missing"), dir_.file("dst"), "C::m"));
  EXPECT_FALSE(copyDir(dir_.file("src/a.txt"), dir_.file("dst"), "C::m"));
  EXPECT_TRUE(box_->shown().empty());

  // Into itself: refused instead of copying without end.
  EXPECT_FALSE(copyDir(dir_.file("src"), dir_.file("src/inner"), ""));
  EXPECT_FALSE(fs::exists(os(dir_.file("src/inner"))));

  // A failure half way removes the half-made copy.
  ASSERT_EQ(::mkfifo(os(dir_.file("src/zz-pipe")).c_str(), 0600), 0);
  EXPECT_FALSE(copyDir(dir_.file("src") + "/", dir_.file("dst") + "/", "Inst::copySubDir"));
  EXPECT_FALSE(fs::exists(os(dir_.file("dst"))));
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "Inst::copySubDir->copyDir");
  EXPECT_EQ(box_->shown()[0].text,
            "フォルダ" + dir_.file("src") + " から\r\n" + dir_.file("dst") + " への\r\n" + "コピーに失敗しました。");
}

// renameFile handles names that differ only in outer blanks and treats renaming a file to itself
// as success. It fails on a missing source and does not overwrite an existing target. The box
// appears only when a caller is named, and both files keep their contents.
TEST_F(FileOps, RenameFileNeverReplaces) {
  std::string a = file(" 名前 .DB", "A");
  std::string b = dir_.file("名前.DB");
  EXPECT_TRUE(renameFile(a, b, "CDBConnecter::login"));
  EXPECT_FALSE(fs::exists(os(a)));
  EXPECT_EQ(vt_test::readFile(b), "A");
  EXPECT_TRUE(renameFile(b, b, "C::m"));

  EXPECT_FALSE(renameFile(a, b, "C::m"));  // source gone
  EXPECT_TRUE(box_->shown().empty());

  std::string c = file("c.DB", "C");
  EXPECT_FALSE(renameFile(c, b, ""));
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_FALSE(renameFile(c, b, "CDBConnecter::login"));
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "CDBConnecter::login->renameFile");
  EXPECT_EQ(box_->shown()[0].text, c + " から\r\n" + b + " への\r\n" + "ファイル名変更に失敗しました。");
  EXPECT_EQ(vt_test::readFile(b), "A");
  EXPECT_EQ(vt_test::readFile(c), "C");
}

// -- names, dates, drives ------------------------------------------------

TEST(CopyNames, FirstFreeNameAmongAHundred) {
  vt_test::TempDir dir;
  EXPECT_EQ(makeUniqueFileCopyName("表.DB", dir.path()), "表.DB");
  vt_test::writeFile(dir.file("表.DB"), "");
  vt_test::writeFile(dir.file("表 ～ コピー(1).DB"), "");
  EXPECT_EQ(makeUniqueFileCopyName("表.DB", dir.path() + "/"), "表 ～ コピー(2).DB");
  EXPECT_EQ(makeUniqueFileCopyName("表.DB", dir.path()), "\x95\x5C \x81\x60 \x83\x52\x83\x73\x81\x5B(2).DB");
  EXPECT_EQ(makeUniqueFileCopyName("a.b.c", dir.path()), "a.b.c");
  vt_test::writeFile(dir.file("a.b.c"), "");
  EXPECT_EQ(makeUniqueFileCopyName("a.b.c", dir.path()), "a.b ～ コピー(1).c");
  vt_test::writeFile(dir.file("noext"), "");
  EXPECT_EQ(makeUniqueFileCopyName("noext", dir.path()), "noext ～ コピー(1)");

  // Files and folders do not take each other's names.
  fs::create_directories(os(dir.file("sub")));
  EXPECT_EQ(makeUniqueFileCopyName("sub", dir.path()), "sub");
  EXPECT_EQ(makeUniqueFolderCopyName("noext", dir.path()), "noext");
  EXPECT_EQ(makeUniqueFolderCopyName("sub", dir.path()), "sub ～ コピー(1)");

  // Adds numbers 2 to 99, with 1 already present, so no file name is left.
  for (int n = 2; n <= 99; ++n)
    vt_test::writeFile(dir.file("表 ～ コピー(" + std::to_string(n) + ").DB"), "");
  EXPECT_EQ(makeUniqueFileCopyName("表.DB", dir.path()), "");
  // Folders 1 to 98 leave 99 as the last free folder name, and taking it leaves none.
  for (int n = 1; n <= 98; ++n) fs::create_directories(os(dir.file("sub ～ コピー(" + std::to_string(n) + ")")));
  EXPECT_EQ(makeUniqueFolderCopyName("sub", dir.path()), "sub ～ コピー(99)");
  fs::create_directories(os(dir.file("sub ～ コピー(99)")));
  EXPECT_EQ(makeUniqueFolderCopyName("sub", dir.path()), "");
}

// The date is read in local time and comes back at an even second, so 05:06:07 becomes 05:06:06. A
// missing path and a folder both raise EConvertError.
TEST(FileDate, LocalLastWriteTimeAtTwoSeconds) {
  vt_test::TempDir dir;
  std::string f = dir.file("f");
  vt_test::writeFile(f, "x");
  std::tm tm{};
  tm.tm_year = 2021 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 5;
  tm.tm_min = 6;
  tm.tm_sec = 7;
  // Lets mktime decide whether daylight saving applies.
  tm.tm_isdst = -1;
  setMtime(f, std::mktime(&tm));
  plat::DateTime d = getFileDate(f);
  EXPECT_EQ(d.toDateTimeText(), "2021/03/04 05:06:06");

  EXPECT_THROW(getFileDate(dir.file("missing")), plat::EConvertError);
  EXPECT_THROW(getFileDate(dir.path()), plat::EConvertError);
  EXPECT_TRUE(isDirectory(dir.path()));
  EXPECT_FALSE(isDirectory(f));
}

// The mount holding the path is looked up in mount information given as text. The overlay root
// counts as fixed and the cifs mount does not. An empty path is not fixed.
TEST(FixedDrive, AskedOfTheMountHoldingThePath) {
  plat::drives::setMountInfoForTest(
      "1 0 0:1 / / rw - overlay overlay rw\n"
      "2 1 0:2 / /mnt/share rw - cifs //h/s rw\n");
  EXPECT_TRUE(isFixedDrive("/opt/Vantrel/Database"));
  EXPECT_FALSE(isFixedDrive("/mnt/share/Vantrel"));
  EXPECT_FALSE(isFixedDrive(""));
  // Restores the real mount information for later tests.
  plat::drives::setMountInfoForTest(std::nullopt);
}

}  // namespace

// Copies made in a folder a group shares are the group's from their birth
// (the copied file keeps the source's bits, with the group's read and write
// over them; the folders made are the group's to write): the next user of
// the group replaces the copy and removes the copied folder. As root, the
// users are child processes of their own.
TEST_F(FileOps, CopiesInASharedFolderAreTheGroups) {
  // Switching between two users requires root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "runs as two users need root";
  ::chmod(os(dir_.path()).c_str(), 0711);
  // The test folder lets others pass through without listing it, and the source folders are opened
  // to others, so a sharing user can read the source.
  const std::string a = file("src/a.txt", "a");
  file("src/sub/deep/x.txt", "x");
  for (const char* f : {"src", "src/sub", "src/sub/deep"}) ::chmod(os(dir_.file(f)).c_str(), 0755);
  const fs::path shared = os(dir_.file("shared"));
  // The shared folder belongs to the sharing group and carries setgid, so the entries made in it
  // take the group.
  fs::create_directory(shared);
  ::chown(shared.c_str(), vt_test::kSharingUserOne, vt_test::kSharingGroup);
  ::chmod(shared.c_str(), 02775);
  ASSERT_TRUE(vt_test::asSharingUser(vt_test::kSharingUserOne, [&] {
    return copyFile(a, dir_.file("shared/new/a.txt"), "") && copyDir(dir_.file("src"), dir_.file("shared/tree"), "");
  }));
  // lstat gives the group and the permission bits, setgid included, without following links.
  const auto facts = [](const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return std::pair<gid_t, mode_t>(st.st_gid, st.st_mode & 07777);
  };
  using F = std::pair<gid_t, mode_t>;
  for (const char* f : {"new", "tree", "tree/sub", "tree/sub/deep"})
    EXPECT_EQ(facts(shared / f), F(vt_test::kSharingGroup, 02775)) << f;
  for (const char* f : {"new/a.txt", "tree/a.txt", "tree/sub/deep/x.txt"})
    EXPECT_EQ(facts(shared / f), F(vt_test::kSharingGroup, 0664)) << f;
  // The second user replaces the copied file and removes the copied tree, which works only if the
  // group can write everything the first user made.
  EXPECT_TRUE(vt_test::asSharingUser(vt_test::kSharingUserTwo, [&] {
    std::error_code ec;
    return copyFile(a, dir_.file("shared/new/a.txt"), "") && fs::remove_all(shared / "tree", ec) > 0 && !ec;
  }));
  EXPECT_FALSE(fs::exists(shared / "tree"));
}
