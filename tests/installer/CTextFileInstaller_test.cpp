// Other-file installers: the three rules for an existing file, product-ID
// rewriting, INI keys, sub-folders, and their faults.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"
#include "Tools/DBToolsCommonSource/CTextFileInstallerList.h"
#include "Tools/DBToolsCommonSource/CVantrelInstallerConfig.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "foundation/FileUtils.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stopsignals.h"
#include "tests/installer/installer_env.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

using namespace DBTools;
namespace fs = std::filesystem;
namespace fp = plat::path;

namespace {

// Fixed write time given to every kit file. Installed copies must carry it, and existing files are
// placed at offsets from it so they count as older, equal or newer.
constexpr long long kKitTime = 1'700'000'000;


// True when either a file or a folder sits at the path, so the tests can check that neither kind
// was left.
bool exists(const std::string& path) { return fp::fileExists(path) || fp::directoryExists(path); }

// Fixture that builds a kit and a target inside a temporary folder and installs the group Forms
// from one into the other.
class OtherFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The trash is emptied first so that trashedNames later shows only what this test moved there.
    installertest::emptyTrash();
    // The change list comes from getInstance and is shared, so it is cleared here and again in
    // TearDown. Otherwise one test's product-ID rewrites would leak into the next.
    changes_ = CChangedProductIDList::getInstance();
    changes_->clear();
    // The one rewrite that the tests expect: a value of P1 becomes P1-1.
    changes_->add("P1", "P1-1");
  }
  void TearDown() override {
    changes_->clear();
    // Resets the stop request so that a test which raised one does not stop the next test's run.
    plat::setStopSignalForTest(0);
  }

  // Adds the file to the kit's Forms group and stamps it with kKitTime, so each rule compares
  // against a known time.
  std::string kitFile(const std::string& relative, const std::string& bytes) {
    std::string p = kit_.addOtherFile("Forms", relative, bytes);
    vt_test::setFileTime(p, kKitTime);
    return p;
  }
  // Where the installer places a kit file: target/Forms/relative.
  std::string installed(const std::string& relative) const { return fp::join(target_, "Forms", relative); }
  // Parent folders are created first, so nested names such as parts/y.txt can be placed.
  std::string placeInstalled(const std::string& relative, const std::string& bytes, long long time) {
    std::string p = installed(relative);
    fp::forceDirectories(fp::parent(p));
    vt_test::writeFile(p, bytes);
    vt_test::setFileTime(p, time);
    return p;
  }
  // An installer over the group "Forms" with every listed file checked.
  std::unique_ptr<CTextFileInstaller> makeInstaller(int mode, const std::string& rewriteKey = "",
                                                    const std::string& subDirKey = "",
                                                    const std::string& options = "") {
    // fillFileList runs after the kit folder, resource folder, options and list box are set,
    // because it fills list_ from them. The checks come after it, since they apply to the entries
    // it just added.
    auto i = std::make_unique<CTextFileInstaller>("Forms", "様式");
    i->setKitFolder(kit_.otherDataFolder());
    i->setResourceDir("Forms");
    i->setRewriteNameKey(rewriteKey);
    i->setCopySubDirKey(subDirKey);
    i->setOptions(options);
    i->setListBox(&list_);
    i->useErrorList(&errors_);
    i->useReasonList(&reasons_);
    i->useSkipList(&skips_);
    i->fillFileList();
    setPendingChecked(list_, true);
    i->setMode(mode);
    i->setTarget(target_);
    return i;
  }

  // dir_ is declared before kit_ and target_ because members start in declaration order, and both
  // of their initializers call dir_.file.
  vt_test::TempDir dir_;
  kitfixture::Kit kit_{dir_.file("kit")};
  std::string target_ = dir_.file("target");
  std::shared_ptr<CChangedProductIDList> changes_;
  CCheckList list_;
  CTextList errors_, reasons_, skips_;
};

// ---- the three rules ----

enum class Existing { None, Older, Same, Newer };
// One rule case: the install mode, the kind of file already installed, the name the new copy
// should get, and whether the old file ends up in the trash.
struct RuleCase {
  int mode;
  Existing existing;
  const char* installedAs;  // relative name of the new copy; nullptr: skipped
  bool oldTrashed;
};

class OtherFileRules : public OtherFiles, public testing::WithParamInterface<RuleCase> {};

TEST_P(OtherFileRules, MarksListsCopyNamesTrashAndRewrites) {
  const RuleCase c = GetParam();
  const std::string source = kitFile("a.ini", "[Info]\r\nProductID=P1\r\nMemo=ok\r\n");
  // Indexed by the Existing value. None (0) is unused, Older places the installed file at
  // kKitTime-10, Same at kKitTime, and Newer at kKitTime+10.
  const long long offsets[] = {0, -10, 0, 10};
  if (c.existing != Existing::None)
    placeInstalled("a.ini", "old", kKitTime + offsets[static_cast<int>(c.existing)]);

  makeInstaller(c.mode)->installFiles();

  // On failure the first reason is printed, since errors_ holds only the file name.
  EXPECT_TRUE(errors_.lines().empty()) << (reasons_.count() ? reasons_.at(0) : "");
  if (c.installedAs) {
    // An installed item gets the done prefix and the grayed state, so it no longer counts as
    // pending.
    EXPECT_EQ(list_.text(0), "[済]　a.ini");
    EXPECT_EQ(list_.state(0), CheckState::Grayed);
    EXPECT_TRUE(skips_.lines().empty());
    // The new copy has ProductID=P1 rewritten to P1-1 through the rule added in SetUp. It also
    // keeps the kit file's write time rather than the time of the copy.
    EXPECT_EQ(vt_test::readFile(installed(c.installedAs)), "[Info]\r\nProductID=P1-1\r\nMemo=ok\r\n");
    EXPECT_EQ(getFileWriteTime(installed(c.installedAs)), kKitTime);
  } else {
    EXPECT_EQ(list_.text(0), "a.ini");
    EXPECT_EQ(list_.state(0), CheckState::Checked);
    // A skipped item keeps its plain name and its check. The skip list gets the kit path with the
    // skip prefix.
    EXPECT_EQ(skips_.lines(), std::vector<std::string>{"[スキップ]　" + source});
  }
  if (c.existing != Existing::None && !c.oldTrashed) {
    EXPECT_EQ(vt_test::readFile(installed("a.ini")), "old");
  }
  EXPECT_EQ(installertest::trashedNames(), c.oldTrashed ? std::vector<std::string>{"a.ini"} : std::vector<std::string>{});
  // Nothing of the work is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(fp::toOsPath(fp::join(target_, "Forms")))) ++entries;
  // Mode 0 with an existing file keeps the old file and adds a copy-named one, which makes two
  // entries. Every other case must leave exactly one entry, so no work file may remain.
  EXPECT_EQ(entries, (c.existing != Existing::None && c.mode == 0) ? 2 : 1);
}

// In these cases mode 0 keeps an existing file and installs under the first free copy name. Mode 1
// replaces even a newer file and trashes it. Mode 2 replaces only an older file and skips a
// same-time or newer one. Mode 7 skips even an older one.
INSTANTIATE_TEST_SUITE_P(
    Rules, OtherFileRules,
    testing::Values(RuleCase{0, Existing::None, "a.ini", false}, RuleCase{1, Existing::None, "a.ini", false},
                    RuleCase{2, Existing::None, "a.ini", false},
                    RuleCase{0, Existing::Same, "a ～ コピー(1).ini", false},
                    RuleCase{1, Existing::Newer, "a.ini", true}, RuleCase{2, Existing::Older, "a.ini", true},
                    RuleCase{2, Existing::Same, nullptr, false}, RuleCase{2, Existing::Newer, nullptr, false},
                    RuleCase{7, Existing::Older, nullptr, false}));

// a.txt is unchecked and b.txt grayed, so neither is installed. c.txt collides in mode 0 with copy
// names (1) through (99) all taken, so it ends as the single skip and is not counted as an error.
TEST_F(OtherFiles, OnlyCheckedPendingItemsAreInstalledAndAllCopyNamesTakenSkips) {
  kitFile("a.txt", "a");
  kitFile("b.txt", "b");
  kitFile("c.txt", "c");
  placeInstalled("c.txt", "old", kKitTime);
  for (int n = 1; n <= 99; ++n) placeInstalled("c ～ コピー(" + std::to_string(n) + ").txt", "x", kKitTime);
  auto inst = makeInstaller(0);
  list_.setState(0, CheckState::Unchecked);
  list_.setState(1, CheckState::Grayed);
  inst->installFiles();
  EXPECT_FALSE(exists(installed("a.txt")));
  EXPECT_FALSE(exists(installed("b.txt")));
  EXPECT_EQ(skips_.count(), 1);
  EXPECT_TRUE(errors_.lines().empty());
}

// ---- product IDs: bytes kept ----

TEST_F(OtherFiles, RewriteKeepsLineEndsAndUntouchedBytesAndSkipsBinaryFiles) {
  // Expected rewrites: "ID = P1  " becomes "ID =P1-1", which drops the padding around the value.
  // "b=P1x" stays, because its value is not exactly P1. "last=P1" is rewritten even with no line
  // end, and the \n, \r\n and \r ends are each kept.
  const std::string mixed = "a=1\nID = P1  \r\nb=P1x\rlast=P1";
  // Holds no P1 value, only P2 and a comment line that mentions P1, so it must come through byte
  // for byte.
  const std::string plain = "x=P2\r\n\r\n; P1\n";
  // An explicit length of 9 is needed because the literal holds a NUL: "ID=P1\r\n" is 7 bytes,
  // then \0 and \x01. These bytes mark the file as binary, so ID=P1 is not rewritten.
  const std::string binary = std::string("ID=P1\r\n\0\x01", 9);
  kitFile("mixed.txt", mixed);
  kitFile("plain.txt", plain);
  kitFile("bin.dat", binary);
  makeInstaller(1)->installFiles();
  EXPECT_EQ(vt_test::readFile(installed("mixed.txt")), "a=1\nID =P1-1\r\nb=P1x\rlast=P1-1");
  EXPECT_EQ(vt_test::readFile(installed("plain.txt")), plain);
  EXPECT_EQ(vt_test::readFile(installed("bin.dat")), binary);
  EXPECT_EQ(errors_.count(), 0);
}

TEST_F(OtherFiles, CopyFromReadOnlyMediumBecomesOwnerWritableOnly) {
  const std::string src = kitFile("ro.txt", "r");
  // Makes the source read-only for everyone, as if it came from a read-only medium.
  fs::permissions(fp::toOsPath(src), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  makeInstaller(0)->installFiles();
  const fs::perms p = fs::status(fp::toOsPath(installed("ro.txt"))).permissions();
  // The copy gains only owner write; group and others stay read-only.
  EXPECT_EQ(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// ---- INI keys and sub-folders ----

TEST_F(OtherFiles, NewNameRuleWritesTheCopyNamesIntoTheInstalledFile) {
  // The rewrite key Info,Name gets the copy's base name without its extension. The sub-folder key
  // is given as info,subdir yet matches SubDir, and the line is written back as subdir=. Because
  // parts is already installed, the kit's parts folder is placed under a copy name too.
  kitFile("f.ini", "; kit file\r\n[Info]\r\nName=zzz\r\nSubDir=parts\r\n\r\n[Other]\r\nk=v\r\n");
  kit_.addOtherFile("Forms", "parts/x.txt", "part");
  placeInstalled("f.ini", "old", kKitTime);
  placeInstalled("parts/y.txt", "installed part", kKitTime);
  makeInstaller(0, "Info,Name", "info,subdir")->installFiles();

  ASSERT_EQ(errors_.count(), 0) << reasons_.at(0);
  EXPECT_EQ(vt_test::readFile(installed("f ～ コピー(1).ini")),
            "; kit file\r\n[Info]\r\nName=f ～ コピー(1)\r\nsubdir=parts ～ コピー(1)\r\n\r\n[Other]\r\nk=v\r\n");
  EXPECT_EQ(vt_test::readFile(installed("parts ～ コピー(1)/x.txt")), "part");
  // Mode 0 leaves both the installed folder's contents and the old f.ini untouched.
  EXPECT_EQ(vt_test::readFile(installed("parts/y.txt")), "installed part");
  EXPECT_EQ(vt_test::readFile(installed("f.ini")), "old");
}

TEST_F(OtherFiles, ReplaceRuleTrashesTheInstalledSubFolderAndKeyWithoutCommaWritesNothing) {
  const std::string bytes = "[Info]\r\nSubDir=parts\r\n";
  kitFile("f.ini", bytes);
  kit_.addOtherFile("Forms", "parts/x.txt", "new part");
  placeInstalled("parts/old.txt", "old part", kKitTime);
  // The rewrite key InfoName has no comma, so no name is written and f.ini keeps its bytes. In
  // mode 1 the installed parts folder goes to the trash whole and the kit's folder takes its
  // place.
  makeInstaller(1, "InfoName", "Info,SubDir")->installFiles();
  ASSERT_EQ(errors_.count(), 0) << reasons_.at(0);
  EXPECT_EQ(vt_test::readFile(installed("f.ini")), bytes);
  EXPECT_EQ(vt_test::readFile(installed("parts/x.txt")), "new part");
  EXPECT_FALSE(exists(installed("parts/old.txt")));
  EXPECT_EQ(installertest::trashedNames(), std::vector<std::string>{"parts"});
}

// Without the option only top-level files are listed. With searchundersubdir anywhere in the comma
// list, nested files are listed under their relative path and placed in matching folders.
TEST_F(OtherFiles, SubFoldersAreListedAndPlacedOnlyWithTheOption) {
  kitFile("top.txt", "t");
  kitFile("sub/deep/inner.txt", "i");
  makeInstaller(0);
  EXPECT_EQ(list_.count(), 1);
  // The second installer fills the same list_, so the first one's entry is removed here.
  list_.clear();
  makeInstaller(0, "", "", "x,searchundersubdir")->installFiles();
  ASSERT_EQ(list_.count(), 2);
  EXPECT_EQ(list_.text(0), "[済]　sub/deep/inner.txt");
  EXPECT_EQ(vt_test::readFile(installed("sub/deep/inner.txt")), "i");
  EXPECT_EQ(vt_test::readFile(installed("top.txt")), "t");
}

// The program asked to end (SIGTERM, SIGINT or SIGHUP) at a point of the
// first item: the item ends whole or is taken back (its copy, or its
// sub-folder's, cut short), no further item starts, nothing is counted
// failed, no work folder stays. The next run installs the rest.
TEST_F(OtherFiles, AStopRequestEndsTheRunAtTheNextSafePoint) {
  // Three points for the stop request. The first is while a work file exists during the copy. The
  // second is at the step after the file copy, before the sub-folder copy. The third is at the
  // step after the rename that commits the item.
  struct Case {
    const char* name;
    const char* step;  // the request comes at this step of the first item
    bool midCopy;      // ... or while its file is copied
    bool firstInstalled;
  } cases[] = {{"during the file's copy", nullptr, true, false},
               {"before the sub-folder's copy", "file.copied", false, false},
               {"after the commit", "file.renamed", false, true}};
  const std::string bytes = "[Info]\r\nSubDir=parts\r\n";
  kitFile("f.ini", bytes);
  kit_.addOtherFile("Forms", "parts/x.txt", "new part");
  const std::string second = kitFile("g.txt", "g");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty target and trash. f.ini is installed older than the kit, so
    // mode 1 replaces it.
    fs::remove_all(fp::toOsPath(target_));
    installertest::emptyTrash();
    list_.clear();
    errors_.clear();
    reasons_.clear();
    placeInstalled("f.ini", "old", kKitTime - 100);
    placeInstalled("parts/old.txt", "old part", kKitTime);
    install::setStepHook([&](const char* step) {
      if (c.step && std::string(step) == c.step) plat::setStopSignalForTest(SIGTERM);
    });
    // The pump runs while the installer lets messages through. Once it sees any entry under the
    // target whose name starts with kCopyWorkPrefix, it raises the stop. After that it returns
    // early.
    plat::setMessagePump([&] {
      if (!c.midCopy || plat::stopRequested()) return;
      std::error_code ec;
      // The error_code overloads end the walk on a failure, such as a work file renamed mid-walk,
      // instead of throwing from inside the pump.
      for (fs::recursive_directory_iterator it(fp::toOsPath(target_), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().native().rfind(kCopyWorkPrefix, 0) == 0) plat::setStopSignalForTest(SIGTERM);
    });
    auto installer = makeInstaller(1, "", "Info,SubDir");
    installer->installFiles();
    // Both hooks are cleared before the checks and before the second run, so they cannot stop that
    // run as well.
    install::setStepHook({});
    plat::setMessagePump({});
    ASSERT_TRUE(plat::stopRequested());
    EXPECT_TRUE(errors_.lines().empty()) << (reasons_.count() ? reasons_.at(0) : "");
    EXPECT_TRUE(reasons_.lines().empty());
    ASSERT_EQ(list_.count(), 2);
    // Only the case that stops after the commit may count the first item as installed. g.txt must
    // stay pending in every case.
    EXPECT_EQ(list_.state(0), c.firstInstalled ? CheckState::Grayed : CheckState::Checked);
    EXPECT_TRUE(isPendingChecked(list_, 1));
    EXPECT_TRUE(installertest::workFolders(target_).empty());
    EXPECT_EQ(vt_test::readFile(installed("f.ini")), c.firstInstalled ? bytes : "old");
    EXPECT_EQ(exists(installed("parts/x.txt")), c.firstInstalled);
    // When the item is taken back, the installed sub-folder must still hold its old file. After a
    // commit, the old folder has gone to the trash.
    EXPECT_EQ(exists(installed("parts/old.txt")), !c.firstInstalled);
    EXPECT_FALSE(exists(installed("g.txt")));

    plat::setStopSignalForTest(0);
    // The same installer runs again with no stop and finishes whatever is still pending. Either
    // way, f.ini and parts each reach the trash exactly once.
    installer->installFiles();
    EXPECT_TRUE(errors_.lines().empty()) << (reasons_.count() ? reasons_.at(0) : "");
    EXPECT_EQ(vt_test::readFile(installed("f.ini")), bytes);
    EXPECT_EQ(vt_test::readFile(installed("parts/x.txt")), "new part");
    EXPECT_EQ(vt_test::readFile(installed("g.txt")), "g");
    EXPECT_EQ(installertest::trashedNames(), (std::vector<std::string>{"f.ini", "parts"}));
  }
}

// ---- faults: each an error entry, nothing outside the target ----

TEST_F(OtherFiles, UnsafeSubFolderNameIsAnErrorAndNothingLeavesTheTarget) {
  // ../../evil would leave the target. The folder is created beside the target so that the name
  // alone causes the refusal.
  const std::string src = kitFile("f.ini", "[Info]\r\nSubDir=../../evil\r\n");
  fp::forceDirectories(dir_.file("evil"));
  makeInstaller(0, "", "Info,SubDir")->installFiles();
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　" + src});
  // The reason quotes the sub-folder name exactly as the kit file gives it.
  EXPECT_EQ(reasons_.lines(), std::vector<std::string>{"サブフォルダ名が不正です。;;サブフォルダ名：../../evil"});
  EXPECT_EQ(list_.text(0), "f.ini");
}

// Sub-folder names the installer would make hidden, or that hold a control
// character, are refused like those that leave the target.
TEST_F(OtherFiles, HiddenOrControlSubFolderNamesAreErrors) {
  // Names with a leading dot, a bare "..", and names holding control bytes 0x01 or 0x7F.
  for (const char* sub : {".hidden", "..x", "..", "a\x01b", "a\x7F"}) {
    SCOPED_TRACE(sub);
    list_.clear();
    errors_.clear();
    reasons_.clear();
    const std::string src = kitFile("f.ini", std::string("[Info]\r\nSubDir=") + sub + "\r\n");
    // The kit folder exists, so the error comes from the name and not from a missing folder.
    fp::forceDirectories(fp::join(kit_.otherDataFolder(), "Forms", sub));
    makeInstaller(1, "", "Info,SubDir")->installFiles();
    EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　" + src});
    EXPECT_EQ(reasons_.lines(), std::vector<std::string>{std::string("サブフォルダ名が不正です。;;サブフォルダ名：") + sub});
    // f.ini itself is not installed either, so the name is checked before the file is placed.
    EXPECT_FALSE(exists(installed("f.ini")));
  }
}

// A kit file that is a pipe is listed and fails; it is never read.
TEST_F(OtherFiles, KitFileThatIsNoRegularFileIsAnError) {
  kitFile("a.txt", "a");
  const std::string pipe = fp::join(kit_.otherDataFolder(), "Forms/pipe.txt");
  // A named pipe opened without blocking would not finish, so the test depends on the installer
  // refusing it before any read.
  ASSERT_EQ(::mkfifo(fp::toOsPath(pipe).c_str(), 0600), 0);
  makeInstaller(1)->installFiles();
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　" + pipe});
  EXPECT_EQ(reasons_.lines(), std::vector<std::string>{"インストール元のファイルが通常のファイルではありません。;;ファイル名：" + pipe});
  // The other item still installs; one failing item does not end the run.
  EXPECT_EQ(vt_test::readFile(installed("a.txt")), "a");
  EXPECT_FALSE(exists(installed("pipe.txt")));
}

TEST_F(OtherFiles, VanishedKitFileIsAnError) {
  const std::string src = kitFile("gone.txt", "g");
  auto inst = makeInstaller(0);
  // Removed after fillFileList, so the file is listed but gone by the time it is installed. The
  // item keeps its check so a later run can retry it.
  fs::remove(fp::toOsPath(src));
  inst->installFiles();
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　" + src});
  EXPECT_EQ(reasons_.lines(), std::vector<std::string>{"インストール元のファイルが見つかりません。;;ファイル名：" + src});
  EXPECT_EQ(list_.state(0), CheckState::Checked);
}

TEST_F(OtherFiles, FailedSubFolderCopyIsAnErrorAndKeepsTheInstalledFolder) {
  const std::string src = kitFile("f.ini", "[Info]\r\nSubDir=parts\r\n");
  kit_.addOtherFile("Forms", "parts/x.txt", "x");
  // A pipe inside the kit's parts folder makes the sub-folder copy fail after the ini file has
  // been read.
  ASSERT_EQ(::mkfifo(fp::toOsPath(fp::join(kit_.otherDataFolder(), "Forms/parts/pipe")).c_str(), 0600), 0);
  placeInstalled("parts/old.txt", "old part", kKitTime);
  makeInstaller(1, "", "Info,SubDir")->installFiles();
  ASSERT_EQ(errors_.lines(), std::vector<std::string>{"≪エラー≫　" + src});
  EXPECT_EQ(reasons_.at(0).rfind("サブフォルダのコピーに失敗しました。;;", 0), 0u) << reasons_.at(0);
  EXPECT_EQ(vt_test::readFile(installed("parts/old.txt")), "old part");
  // Nothing is trashed, so the installed folder is replaced only after its new copy succeeds.
  EXPECT_TRUE(installertest::trashedNames().empty());
}

TEST_F(OtherFiles, FailedCopyKeepsTheInstalledFile) {
  const std::string src = kitFile("a.txt", "new");
  placeInstalled("a.txt", "old", kKitTime - 100);
  auto inst = makeInstaller(1);
  // The source turns into a folder: the copy fails after the decision.
  fs::remove(fp::toOsPath(src));
  // The file becomes a folder after makeInstaller has listed it, so the rule has already been
  // decided when the copy fails.
  fs::create_directories(fp::toOsPath(src));
  vt_test::writeFile(src + "/x", "x");
  inst->installFiles();
  EXPECT_EQ(errors_.count(), 1);
  EXPECT_EQ(vt_test::readFile(installed("a.txt")), "old");
  EXPECT_TRUE(installertest::trashedNames().empty());
}

// A full disk names itself in each item's reason; what was installed stays
// and nothing new appears.
TEST_F(OtherFiles, FullDiskNamesItsCauseAndKeepsTheInstalledFiles) {
  kitFile("a.txt", "new");
  kitFile("b.ini", "[Info]\r\nProductID=P1\r\n");
  placeInstalled("a.txt", "old", kKitTime - 100);
  auto inst = makeInstaller(1);
  {
    // The disk counts as full only inside this scope, so the checks below can read the target
    // normally.
    vt_test::ScopedFullDisk full(target_);
    inst->installFiles();
  }
  ASSERT_EQ(errors_.count(), 2);
  ASSERT_EQ(reasons_.count(), 2);
  for (const std::string& reason : reasons_.lines()) {
    EXPECT_EQ(reason.rfind("ファイルのコピーに失敗しました。;;", 0), 0u) << reason;
    // Each reason carries the system's text for ENOSPC after a line break.
    EXPECT_NE(reason.find("\r\n" + plat::systemErrorText(ENOSPC)), std::string::npos) << reason;
  }
  EXPECT_EQ(vt_test::readFile(installed("a.txt")), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(fp::toOsPath(fp::join(target_, "Forms")))) ++entries;
  // Only the old a.txt remains: b.ini was never placed and no work file is left.
  EXPECT_EQ(entries, 1);
}

// ---- the list of installers ----

class InstallerList : public OtherFiles {
 protected:
  // Writes a settings file that holds the given groups as key=value lines and opens it.
  std::shared_ptr<CVantrelInstallerConfig> settings(const std::vector<std::vector<std::string>>& groups) {
    const std::string path = dir_.file("Brellmark.ini");
    kitfixture::writeSettings(path, {}, groups);
    return CVantrelInstallerConfig::open(path);
  }
  CPageControl pages_;
};

TEST_F(InstallerList, BuildsOnePagePerCompleteGroupAndRebuildsWithoutDuplicates) {
  // Fourth has no Caption. The build below yields three pages, with Marks second, in the order of
  // the settings.
  auto s = settings({{"Name=Forms", "Caption=様式", "ResourceDir=Forms"},
                     {"Name=Marks", "Caption=目印", "ResourceDir=Marks"},
                     {"Name=Third", "Caption=三", "ResourceDir=Third"},
                     {"Name=Fourth", "ResourceDir=Fourth"},
                     {"Name=Fifth", "Caption=五", "ResourceDir=Fifth"}});
  kitFile("a.txt", "a");
  kit_.addOtherFile("Marks", "m.txt", "m");
  CTextFileInstallerList list(&pages_, s);
  list.setKitFolder(kit_.otherDataFolder());
  list.buildInstallers();
  ASSERT_EQ(pages_.pages().size(), 3u);
  EXPECT_EQ(pages_.pages()[1].caption, "目印");
  list.attachErrorList(&errors_);
  list.attachReasonList(&reasons_);
  list.attachSkipList(&skips_);
  list.setAllChecked(true);
  list.setMode(0);
  list.setTarget(fp::join(target_, "bIN"));
  // A last component bIN is dropped and a slash is appended, so the files land under
  // target_/Marks, not under bIN.
  EXPECT_EQ(list.getTarget(), target_ + "/");
  list.installAll();
  EXPECT_EQ(vt_test::readFile(fp::join(target_, "Marks/m.txt")), "m");
  EXPECT_EQ(pages_.pages()[0].list->text(0), "[済]　a.txt");
  // After installAll the last group's page is the active one.
  EXPECT_EQ(pages_.activePage(), pages_.pages()[2].list.get());
  EXPECT_EQ(listText(*pages_.pages()[1].list), "[済]　m.txt\r\n");

  // A rebuild keeps three pages and refreshes their lists: the done prefix is gone, and no page is
  // added twice.
  list.buildInstallers();
  ASSERT_EQ(pages_.pages().size(), 3u);
  EXPECT_EQ(pages_.pages()[0].list->text(0), "a.txt");
  EXPECT_EQ(listText(*pages_.pages()[2].list), "");
}

TEST_F(InstallerList, BadOrRepeatedGroupNameStopsTheBuild) {
  CTextFileInstallerList bad(&pages_, settings({{"Name=Ok", "Caption=c", "ResourceDir=A"},
                                                {"Name=1st", "Caption=c", "ResourceDir=B"},
                                                {"Name=Later", "Caption=c", "ResourceDir=C"}}));
  // The build throws at the second group and keeps only the first installer, so Later is never
  // built.
  EXPECT_THROW(bad.buildInstallers(), plat::EInvalidOperation);
  EXPECT_EQ(bad.installers().size(), 1u);
  CPageControl pages2;
  CTextFileInstallerList repeated(&pages2, settings({{"Name=Ok", "Caption=c", "ResourceDir=A"},
                                                     {"Name=Ok", "Caption=d", "ResourceDir=B"}}));
  EXPECT_THROW(repeated.buildInstallers(), plat::EInvalidOperation);

  // With no groups at all, building and installing both do nothing and throw nothing.
  CTextFileInstallerList none(&pages_, settings({}));
  none.buildInstallers();
  none.installAll();
  EXPECT_TRUE(none.installers().empty());
}

// Whatever runs while the run lets messages through: the installers the
// run walks stay whole, and the run installs every group.
TEST_F(InstallerList, ClearOrRebuildWhileInstallingIsRefused) {
  auto s = settings({{"Name=Forms", "Caption=様式", "ResourceDir=Forms"},
                     {"Name=Marks", "Caption=目印", "ResourceDir=Marks"}});
  kitFile("a.txt", "a");
  kit_.addOtherFile("Marks", "m.txt", "m");
  CTextFileInstallerList list(&pages_, s);
  list.setKitFolder(kit_.otherDataFolder());
  list.buildInstallers();
  list.attachErrorList(&errors_);
  list.attachReasonList(&reasons_);
  list.attachSkipList(&skips_);
  list.setAllChecked(true);
  list.setTarget(target_);
  int pumps = 0, refused = 0;
  // Four calls that would clear, rebuild, extend or restart the list. Each is tried at every pump
  // while installAll runs.
  const std::function<void()> hostile[] = {[&] { list.clear(); }, [&] { list.buildInstallers(); },
                                           [&] { list.addInstaller(1); }, [&] { list.installAll(); }};
  plat::setMessagePump([&] {
    ++pumps;
    for (const auto& f : hostile) {
      try {
        f();
      } catch (const plat::EInvalidOperation&) {
        ++refused;
      }
    }
  });
  list.installAll();
  plat::setMessagePump({});
  EXPECT_GE(pumps, 2);  // at least at each group's turn
  // Every call is refused at every pump, so the installers being walked are never changed under
  // the run.
  EXPECT_EQ(refused, 4 * pumps);
  ASSERT_EQ(list.installers().size(), 2u);
  EXPECT_EQ(pages_.pages().size(), 2u);
  EXPECT_EQ(vt_test::readFile(installed("a.txt")), "a");
  EXPECT_EQ(vt_test::readFile(fp::join(target_, "Marks/m.txt")), "m");
  EXPECT_EQ(errors_.count(), 0);
  list.clear();  // allowed again once the run is over
  EXPECT_TRUE(list.installers().empty());
}

}  // namespace
