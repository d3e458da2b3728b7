/*
 * Checks plat::FolderLock, which lets one holder at a time own a folder across processes. The lock
 * follows the folder itself, so a symlink to it is busy while a subfolder is separate. A missing
 * folder fails, a move carries ownership over, and release or the holder's death frees it.
 */
#include "platform/folderlock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/test_env.h"

namespace {

using State = plat::FolderLock::State;

TEST(FolderLock, OneHolderPerFolderWhateverThePathAndNoneAfterItsRelease) {
  vt_test::TempDir dir;
  std::filesystem::create_directories(dir.file("inst/Bin"));
  std::filesystem::create_directory_symlink(dir.file("inst"), dir.file("link"));
  plat::FolderLock first(dir.file("inst"));
  EXPECT_EQ(first.state(), State::Owned);
  EXPECT_EQ(plat::FolderLock(dir.file("inst")).state(), State::Busy);
  // The symlink resolves to the same folder, so it meets the existing holder.
  EXPECT_EQ(plat::FolderLock(dir.file("link")).state(), State::Busy);
  EXPECT_EQ(plat::FolderLock(dir.file("inst/Bin")).state(), State::Owned);  // another folder
  EXPECT_EQ(plat::FolderLock(dir.file("missing")).state(), State::Failed);
  plat::FolderLock moved(std::move(first));
  EXPECT_TRUE(moved.owned());
  EXPECT_EQ(plat::FolderLock(dir.file("inst")).state(), State::Busy);
  moved.release();
  EXPECT_FALSE(moved.owned());
  EXPECT_EQ(plat::FolderLock(dir.file("inst")).state(), State::Owned);
}

// Another process holds it, with an environment of its own; killed, it
// leaves no lock behind.
TEST(FolderLock, AnotherProcessHoldsItUntilItIsKilled) {
  vt_test::TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    ::setenv("HOME", "/nonexistent", 1);
    // XDG_RUNTIME_DIR and HOME point at a missing folder here, so the lock must work without
    // either.
    plat::FolderLock held(dir.path());
    const char state = held.owned() ? 'y' : 'n';
    if (::write(ready[1], &state, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char state = 0;
  // Blocks until the child reports, so the parent checks only while the lock is held.
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'y');
  EXPECT_EQ(plat::FolderLock(dir.path()).state(), State::Busy);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid above makes sure the killed child is gone before the folder is taken again.
  EXPECT_EQ(plat::FolderLock(dir.path()).state(), State::Owned);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
