// What one user makes in a folder a group shares, another user of the group
// can write and remove: folders and files take the folder's group and its
// group and others bits from their birth, whatever the umask. The users
// are child processes under ids of their own (as root; skipped otherwise).
#include "platform/madeitems.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/paths.h"
#include "platform/stringlist.h"
#include "platform/tempfile.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

constexpr gid_t kGroup = vt_test::kSharingGroup;
constexpr uid_t kUserOne = vt_test::kSharingUserOne;
constexpr uid_t kUserTwo = vt_test::kSharingUserTwo;
using vt_test::asSharingUser;

struct Facts {
  gid_t group = 0;
  mode_t mode = 0;
};
Facts factsOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return {};
  return {st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

class MadeItems : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as two users need root";
    ::chmod(dir_.path().c_str(), 0711);
  }
  // A folder of the shared group with that mode.
  fs::path folder(const std::string& name, mode_t mode) {
    const fs::path p = dir_.file(name);
    fs::create_directories(p);
    ::chown(p.c_str(), kUserOne, kGroup);
    ::chmod(p.c_str(), mode);
    return p;
  }
  vt_test::TempDir dir_;
};

// Folders (with the ones above them), saved files and files written new
// take the access a folder gives what is made in it, whatever the umask,
// and have it before their name: the save's temporary has it already.
TEST_F(MadeItems, TakeTheFolderAccessFromTheirBirth) {
  struct Case {
    const char* what;
    mode_t folderMode;
    mode_t umask;
    gid_t group;        // of what is made
    mode_t madeFolder;  // mode of a folder made there (and one inside it)
    mode_t madeFile;
    mode_t writtenFile;  // made from 0600
  } cases[] = {
      {"shared with the set-group bit", 02775, 022, kGroup, 02775, 0664, 0660},
      {"shared, a private umask", 02775, 077, kGroup, 02770, 0660, 0660},
      {"shared without the set-group bit", 0775, 022, kGroup, 0775, 0664, 0660},
      {"shared with everyone", 0777, 022, kGroup, 0777, 0666, 0666},
      {"shared with everyone, a private umask", 0777, 077, kGroup, 0777, 0666, 0666},
      {"not shared: the umask's", 0755, 022, kUserOne, 0755, 0644, 0600},
      {"not shared, a private umask", 0755, 077, kUserOne, 0700, 0600, 0600},
      {"sticky: each item its maker's", 01777, 022, kUserOne, 0755, 0644, 0600},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path f = folder("f" + std::to_string(++n), c.folderMode);
    ASSERT_TRUE(asSharingUser(kUserOne, [&] {
      if (!plat::path::forceDirectories((f / "a/b").string())) return false;
      plat::setUnnamedTemporariesForTest(false);
      // What the temporary has when it is made: it becomes the file.
      plat::setSaveStepHookForTest([&](const char* step) {
        if (std::string(step) != "save.made") return;
        mode_t temporary = 0;
        for (const auto& e : fs::directory_iterator(f))
          if (e.path().filename().string().rfind(".saved", 0) == 0) temporary = factsOf(e.path()).mode;
        if (temporary != c.madeFile) ::_exit(2);
      });
      plat::saveTextToFile((f / "saved").string(), "text");
      plat::setSaveStepHookForTest({});
      return plat::made::writeNewFile(f / "written", "text") == 0;
    }, c.umask));
    for (const char* made : {"a", "a/b"}) {
      EXPECT_EQ(factsOf(f / made).group, c.group) << made;
      EXPECT_EQ(factsOf(f / made).mode, c.madeFolder) << made;
    }
    EXPECT_EQ(factsOf(f / "saved").group, c.group);
    EXPECT_EQ(factsOf(f / "saved").mode, c.madeFile);
    EXPECT_EQ(factsOf(f / "written").group, c.group);
    EXPECT_EQ(factsOf(f / "written").mode, c.writtenFile);
    EXPECT_EQ(std::distance(fs::directory_iterator(f), fs::directory_iterator()), 3) << "no work name left";
  }
}

// The next user of the shared folder writes into the folder the first one
// made, and over the list it saved (written over in place where no
// temporary can take another's file).
TEST_F(MadeItems, TheNextUserWritesIntoWhatTheFirstMade) {
  const fs::path f = folder("shared", 02775);
  ASSERT_TRUE(asSharingUser(kUserOne, [&] {
    plat::saveTextToFile((f / "list.ini").string(), "one", plat::SaveFallback::writeOver);
    return plat::path::forceDirectories((f / "Database/Kind").string());
  }));
  EXPECT_TRUE(asSharingUser(kUserTwo, [&] {
    plat::saveTextToFile((f / "Database/Kind/Installed.Log").string(), "two");
    plat::saveTextToFile((f / "list.ini").string(), "two", plat::SaveFallback::writeOver);
    return true;
  }));
  EXPECT_EQ(vt_test::readFile((f / "list.ini").string()), "two");
  EXPECT_EQ(vt_test::readFile((f / "Database/Kind/Installed.Log").string()), "two");
}

// A folder a kill left under its work name is empty, and goes when the next
// folder is made beside it.
TEST_F(MadeItems, AFolderLeftUnderItsWorkNameGoesAtTheNextOne) {
  const fs::path f = folder("left", 02775);
  const fs::path left = f / (std::string(plat::made::kFolderWorkPrefix) + "999999-1");
  fs::create_directory(left);
  ASSERT_TRUE(asSharingUser(kUserOne, [&] { return plat::made::makeFolders(f / "Kind") == 0; }));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(factsOf(f / "Kind").mode, 02775u);
}

}  // namespace
