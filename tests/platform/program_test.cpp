#include "platform/program.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"
#include "tests/support/thread_stack.h"

namespace fs = std::filesystem;

namespace {

mode_t permissions(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

}  // namespace

TEST(Program, PathOverrideForTests) {
  plat::setProgramPathForTest("/opt/vantrel/Bin/tool");
  EXPECT_EQ(plat::programPath(), "/opt/vantrel/Bin/tool");
  EXPECT_EQ(plat::programFolder(), "/opt/vantrel/Bin");
  plat::setProgramPathForTest("");
  EXPECT_FALSE(plat::programPath().empty());
  EXPECT_NE(plat::programPath(), "/opt/vantrel/Bin/tool");
}

TEST(Program, UserTempFolderIsPrivateToTheUser) {
  vt_test::TempDir dir;
  vt_test::ScopedEnv tmp("TMPDIR", dir.path());
  const std::string expected = dir.file("vantrel-" + std::to_string(::getuid()));

  EXPECT_EQ(plat::userTempFolder(), expected);
  EXPECT_TRUE(plat::path::directoryExists(expected));
  EXPECT_EQ(permissions(expected), 0700u);

  // A folder of ours left open to others is closed again.
  ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);
  EXPECT_EQ(plat::userTempFolder(), expected);
  EXPECT_EQ(permissions(expected), 0700u);

  // A name taken by something else (here a link to another folder, as a
  // stranger could plant in a shared /tmp) is refused, never written through.
  fs::remove(expected);
  fs::create_directory(dir.file("elsewhere"));
  fs::create_directory_symlink(dir.file("elsewhere"), expected);
  EXPECT_THROW(plat::userTempFolder(), plat::EInOutError);
  fs::remove(expected);
  vt_test::writeFile(expected, "a file");
  EXPECT_THROW(plat::userTempFolder(), plat::EInOutError);
}

namespace {

__attribute__((noinline)) std::ptrdiff_t stackLeftBelow(int frames) {
  volatile char pad[512];
  pad[0] = 0;
  return frames == 0 ? plat::stackLeft(__builtin_frame_address(0)) : stackLeftBelow(frames - 1) + pad[0];
}

struct StackSizes {
  std::ptrdiff_t shallow = 0;
  std::ptrdiff_t deep = 0;
};

void* measureStack(void* out) {
  auto* sizes = static_cast<StackSizes*>(out);
  sizes->shallow = stackLeftBelow(0);
  sizes->deep = stackLeftBelow(100);
  return nullptr;
}

}  // namespace

// A thread of a known stack size: what is left is below that size and
// shrinks as frames are added.
TEST(Program, StackLeftIsMeasuredAgainstTheThreadsOwnStack) {
  constexpr std::size_t size = 1024 * 1024;
  pthread_attr_t attr;
  ASSERT_EQ(::pthread_attr_init(&attr), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attr, size), 0);
  StackSizes sizes;
  pthread_t thread;
  ASSERT_EQ(::pthread_create(&thread, &attr, measureStack, &sizes), 0);
  ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attr);
  EXPECT_GT(sizes.shallow, 0);
  EXPECT_LT(sizes.shallow, static_cast<std::ptrdiff_t>(size));
  EXPECT_GE(sizes.shallow - sizes.deep, 100 * 512);
}

// A guard's reserve follows the thread: the most asked for on a large
// stack, an eighth of a small one (the system may hand a thread a little
// more stack than asked for).
TEST(Program, StackReserveFollowsTheThreadsSize) {
  constexpr std::ptrdiff_t kMB = 1024 * 1024;
  for (std::size_t stack : {std::size_t{1} << 20, std::size_t{2} << 20, std::size_t{32} << 20}) {
    std::ptrdiff_t size = 0;
    std::ptrdiff_t reserve = 0;
    vt_test::onThreadStack(stack, [&] {
      size = plat::stackSize();
      reserve = plat::stackReserve(kMB);
    });
    EXPECT_GE(size, static_cast<std::ptrdiff_t>(stack));
    EXPECT_EQ(reserve, std::min(kMB, size / 8)) << stack;
  }
}
