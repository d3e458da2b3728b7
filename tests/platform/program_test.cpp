#include "platform/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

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
