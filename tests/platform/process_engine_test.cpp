/*
 * Checks NamedMutex, which takes a lock file per name in XDG_RUNTIME_DIR or else in a private
 * folder under TMPDIR. It also checks processNames, which names each process in a proc-style tree
 * by its command line, else by its short name. The engine helpers match server process names and
 * look for the client library and the engine plugin.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/namedmutex.h"
#include "platform/processes.h"
#include "tests/support/test_env.h"

namespace {

TEST(NamedMutex, SecondTakeSeesTheFirstUntilItIsReleased) {
  vt_test::TempDir run;
  vt_test::ScopedEnv env("XDG_RUNTIME_DIR", run.path());
  plat::NamedMutex first("PelmoraVantrel");
  ASSERT_EQ(first.state(), plat::NamedMutex::State::Owned);
  // While first holds the name, a second take reports AlreadyExists; another name is unaffected.
  EXPECT_EQ(plat::NamedMutex("PelmoraVantrel").state(), plat::NamedMutex::State::AlreadyExists);
  EXPECT_EQ(plat::NamedMutex("MorvelinAutoNotice").state(), plat::NamedMutex::State::Owned);
  first.release();
  EXPECT_TRUE(plat::NamedMutex("PelmoraVantrel").owned());
  // The lock file lives in the user's runtime folder, with a tame name.
  EXPECT_EQ(plat::NamedMutex::lockFilePath("a/../b c"), run.path() + "/a_.._b_c.lock");
}

TEST(NamedMutex, WithoutRuntimeFolderTheLockIsInThePrivateTempFolder) {
  vt_test::TempDir tmp;
  vt_test::ScopedEnv run("XDG_RUNTIME_DIR", std::nullopt);
  vt_test::ScopedEnv t("TMPDIR", tmp.path());
  const std::string file = plat::NamedMutex::lockFilePath("X");
  const std::string folder = std::filesystem::path(file).parent_path().string();
  // The lock's folder sits directly inside TMPDIR, and the stat below expects only its owner to
  // have access.
  EXPECT_EQ(std::filesystem::path(folder).parent_path().string(), tmp.path());
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Processes, NamesComeFromTheCommandLineElseTheShortName) {
  vt_test::TempDir proc;
  auto mk = [&](const std::string& pid, const std::string& cmdline, const std::string& comm) {
    std::filesystem::create_directories(proc.file(pid));
    vt_test::writeFile(proc.file(pid + "/cmdline"), cmdline);
    vt_test::writeFile(proc.file(pid + "/comm"), comm);
  };
  // The explicit length keeps the NUL between arguments; the name expected is fbguard, the base of
  // the first argument.
  mk("20", std::string("/opt/firebird/bin/fbguard\0-daemon\0", 33), "fbguard\n");
  // An empty command line falls back to comm, without its newline.
  mk("3", "", "kworker/0:1\n");
  std::filesystem::create_directories(proc.file("self"));
  auto names = plat::processNames(proc.path());
  ASSERT_TRUE(names);
  // Entries come in numeric pid order, 3 before 20, and the self folder adds nothing.
  EXPECT_EQ(*names, (std::vector<std::string>{"kworker/0:1", "fbguard"}));
  // A missing proc folder gives an empty result rather than an empty list.
  EXPECT_FALSE(plat::processNames(proc.file("missing")));
  // The live system lists at least this program.
  auto live = plat::processNames();
  ASSERT_TRUE(live);
  EXPECT_FALSE(live->empty());
}

TEST(Engine, ServerProcessNamesMatchAsCaseInsensitiveSubstrings) {
  for (const char* yes : {"firebird", "fbserver", "myFBServer.exe.bak", "fbguard", "IBSERVER.EXE"})
    EXPECT_TRUE(plat::engine::isServerProcessName(yes)) << yes;
  // fbsrv and interbase contain none of the matched names.
  for (const char* no : {"bash", "fbsrv", "", "interbase"})
    EXPECT_FALSE(plat::engine::isServerProcessName(no)) << no;
}

TEST(Engine, ClientLibraryBesideTheProgram) {
  vt_test::TempDir dir;
  EXPECT_FALSE(plat::engine::clientLibraryIn(dir.path()));
  vt_test::writeFile(dir.file("libfbclient.so.2"), "");
  EXPECT_TRUE(plat::engine::clientLibraryIn(dir.path()));
  // An empty folder path never finds the library.
  EXPECT_FALSE(plat::engine::clientLibraryIn(""));
  vt_test::TempDir fb;
  std::filesystem::create_directories(fb.file("plugins"));
  vt_test::writeFile(fb.file("plugins/libEngine12.so"), "");
  vt_test::ScopedEnv env("FIREBIRD", fb.path());
  // The plugin is looked for under the folder named by FIREBIRD.
  EXPECT_TRUE(plat::engine::enginePluginInstalled());
}


}  // namespace

