/*
 * Tests how the admin password is chosen. A non-empty environment variable wins. Otherwise the
 * first line of an owner-only file under XDG_CONFIG_HOME, or under HOME/.config when that is
 * unset, is used, and the built-in default is the last resort. Each test gets a fresh temporary
 * folder, with the variable cleared and XDG_CONFIG_HOME pointed at that folder, so no real file or
 * setting on the machine can decide a result.
 */
#include "foundation/AdminCredentials.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/CEnigma.h"
#include "foundation/ProjectConstants.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace {

class AdminCredentialsTest : public ::testing::Test {
 protected:
  vt_test::TempDir dir;
  // Cleared so that a value set where the tests run cannot override the file and default cases.
  vt_test::ScopedEnv noEnv{AdminCredentials::kEnvironmentVariable, std::nullopt};
  vt_test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path()};

  std::string passwordFile() const { return dir.file("vantrel/admin-password"); }
  // Makes the folder, writes the bytes and only then sets the mode. A failed chmod ends just this
  // helper, not the calling test.
  void writePasswordFile(const std::string& bytes, mode_t mode) {
    plat::path::forceDirectories(dir.file("vantrel"));
    vt_test::writeFile(passwordFile(), bytes);
    ASSERT_EQ(::chmod(passwordFile().c_str(), mode), 0);
  }
};

}  // namespace

TEST_F(AdminCredentialsTest, FactoryDefault) {
  EXPECT_EQ(AdminCredentials::passwordFilePath(), passwordFile());
  const std::string pw = AdminCredentials::adminPassword();
  EXPECT_EQ(pw, "masterkey");
  // The sealed default is exactly what a new configuration stores.
  EXPECT_EQ(CEnigma(pw).encode(), ProjectConstants::kAdminPasswordSealed);
}

TEST_F(AdminCredentialsTest, OwnerOnlyFileOverridesDefault) {
  // Only the first line counts and its "\r\n" is stripped. Mode 0400 shows that a read-only owner
  // file is also accepted.
  writePasswordFile("fromfile\r\nsecond line\r\n", 0600);
  EXPECT_EQ(AdminCredentials::adminPassword(), "fromfile");
  writePasswordFile("nolineend", 0400);
  EXPECT_EQ(AdminCredentials::adminPassword(), "nolineend");
  writePasswordFile("\n", 0600);  // an empty first line sets nothing
  EXPECT_EQ(AdminCredentials::adminPassword(), "masterkey");
}

TEST_F(AdminCredentialsTest, FileOpenToOthersIsRefusedWithoutShowingItsContents) {
  // Each mode grants some read or write bit to group or others. The error must name the file but
  // never carry its contents.
  for (mode_t mode : {0644, 0640, 0604, 0620, 0602}) {
    writePasswordFile("leaky", mode);
    try {
      AdminCredentials::adminPassword();
      ADD_FAILURE() << "mode " << std::oct << mode << " accepted";
    } catch (const plat::EInOutError& e) {
      EXPECT_EQ(std::string(e.what()).find("leaky"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("admin-password"), std::string::npos);
    }
  }
}

TEST_F(AdminCredentialsTest, EnvironmentWinsOverFile) {
  writePasswordFile("fromfile", 0600);
  {
    vt_test::ScopedEnv env(AdminCredentials::kEnvironmentVariable, std::string("fromenv"));
    EXPECT_EQ(AdminCredentials::adminPassword(), "fromenv");
  }
  {
    // An empty variable counts as unset, so the file is used.
    vt_test::ScopedEnv env(AdminCredentials::kEnvironmentVariable, std::string(""));
    EXPECT_EQ(AdminCredentials::adminPassword(), "fromfile");
  }
}

// With XDG_CONFIG_HOME unset, the path falls back to HOME/.config/vantrel/admin-password.
TEST_F(AdminCredentialsTest, FileUnderHomeWhenNoXdgConfigHome) {
  vt_test::ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
  vt_test::ScopedEnv home("HOME", dir.path());
  EXPECT_EQ(AdminCredentials::passwordFilePath(), dir.file(".config/vantrel/admin-password"));
  plat::path::forceDirectories(dir.file(".config/vantrel"));
  vt_test::writeFile(dir.file(".config/vantrel/admin-password"), "homefile\n");
  ASSERT_EQ(::chmod(dir.file(".config/vantrel/admin-password").c_str(), 0600), 0);
  EXPECT_EQ(AdminCredentials::adminPassword(), "homefile");
}
