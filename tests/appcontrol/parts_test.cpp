/*
 * Tests the control-layer parts one at a time, without the installer core. Covered are the
 * installation search over mounts supplied as test mount info, the saved list of installations,
 * the error-list INI writer, the startup checks and runStartup, the exception classifier and
 * propertyRows. Platform hooks such as the busy factory, message pump, stop signal, program path
 * and plugin folders are swapped in by a test and reset at its end. The Search fixture replaces
 * the mount table with two temporary folders before each of its tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "app/control/CTriskErrorManager.h"
#include "app/control/CVantrelEnvSearch.h"
#include "app/control/CVantrelExePathManager.h"
#include "app/control/CaughtException.h"
#include "app/control/Startup.h"
#include "estimate/DataFunctions.h"
#include "foundation/CException.h"
#include "foundation/CIniFile.h"
#include "platform/drives.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/stopsignals.h"
#include "platform/stringlist.h"
#include "platform/ui.h"
#include "tests/appcontrol/fakes.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Copies item texts in list order so lists can be compared with EXPECT_EQ.
std::vector<std::string> textsOf(const DBTools::ICheckList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.count(); ++i) out.push_back(l.text(i));
  return out;
}

// Creates any missing parent folders first, then writes an empty file.
void touch(const std::string& p) {
  fs::create_directories(fs::path(p).parent_path());
  vt_test::writeFile(p, "");
}

// Two fixed mounts that are folders of the test.
class Search : public ::testing::Test {
 protected:
  // a and b become the two mounts; sys is an empty folder used as the sysfs root.
  vt_test::TempDir a, b, sys;
  void SetUp() override {
    plat::drives::setSysfsRootForTest(sys.path());
    // Three mountinfo lines: ext4 mounts at a and b, then a proc mount under which no test expects
    // a result.
    plat::drives::setMountInfoForTest("1 0 8:1 / " + a.path() + " rw - ext4 /dev/sda1 rw\n" + "2 0 8:2 / " +
                                      b.path() + " rw - ext4 /dev/sdb1 rw\n" +
                                      "3 0 0:5 / /proc rw - proc proc rw\n");
  }
  void TearDown() override {
    // nullopt and an empty root remove the overrides set in SetUp.
    plat::drives::setMountInfoForTest(std::nullopt);
    plat::drives::setSysfsRootForTest("");
  }
};

// Generation 1 matches its exe name in any letter case and lists each matching folder once;
// neither link, one a loop back to a and one to x/Vantrel, adds a result.
TEST_F(Search, WalksTreesFindsAnyCaseAndFollowsNoLinks) {
  touch(a.file("x/Vantrel/PELMORA2.EXE"));
  touch(a.file("x/Vantrel/deeper/Pelmora2.exe"));
  touch(a.file("y/Pelmora.exe"));
  fs::create_directory_symlink(a.path(), a.file("x/loop"));
  fs::create_directory_symlink(a.file("x/Vantrel"), a.file("link"));
  DBTools::CCheckList found;
  CVantrelEnvSearch s(found);
  s.setExeGeneration(1);
  s.searchFile(a.path(), s.exeName());
  auto got = textsOf(found);
  // Sorted because the order of the walk is not part of what is checked.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{a.file("x/Vantrel"), a.file("x/Vantrel/deeper")}));
  s.clear();
  s.setExeGeneration(0);
  // Generation 0 finds the Pelmora.exe in y, which the generation 1 walk above did not report.
  s.searchPath(a.file("y"));
  s.searchPath(a.file("y") + "/");  // the same folder from two paths: twice
  EXPECT_EQ(textsOf(found), (std::vector<std::string>{a.file("y"), a.file("y")}));
  s.setExeGeneration(7);
  s.clear();
  // Generation 7 finds nothing in a tree holding both names.
  s.searchFile(a.path(), s.exeName());
  EXPECT_EQ(found.count(), 0);
}

TEST_F(Search, RelativeAndDriveLetterPathsAreTriedOnEveryFixedMount) {
  touch(a.file("Vantrel/Pelmora2.exe"));
  touch(b.file("Vantrel/Pelmora2.exe"));
  DBTools::CCheckList found;
  CVantrelEnvSearch s(found);
  s.setExeGeneration(1);
  // Plain relative, backslash-rooted and drive-letter forms are each tried under every fixed
  // mount, giving a then b in mount order.
  for (const char* configured : {"Vantrel", "\\Vantrel", "C:\\Vantrel"}) {
    s.clear();
    s.searchPath(configured);
    EXPECT_EQ(textsOf(found), (std::vector<std::string>{a.file("Vantrel"), b.file("Vantrel")})) << configured;
  }
  s.clear();
  // The search of every drive finds the same two folders.
  s.searchAll();
  EXPECT_EQ(found.count(), 2);
}

// The drive-wide search shows its progress without locking the window; a
// folder is shown by its first 64 characters, a double-byte one counting
// once.
TEST_F(Search, ProgressNamesEachFolderByItsFirst64Characters) {
  std::string deep;
  // 60 double-byte characters, enough to pass 64 characters once the mount path is put in front.
  for (int i = 0; i < 60; ++i) deep += "表";
  ASSERT_TRUE(plat::path::forceDirectories(a.file(deep)));  // a CP932 name
  vt_test::writeFile(a.file(deep + "/Pelmora2.exe"), "");
  const std::string shown = a.path() + "/";
  // The mount prefix must be shorter than 64 so the cut falls inside the long name.
  ASSERT_LT(shown.size(), 64u);
  std::string cut = shown;
  // Pads the prefix with 表 up to 64 characters; a 30-character prefix gets 34 of them, each
  // counting as one character.
  for (std::size_t n = shown.size(); n < 64; ++n) cut += "表";
  RecordingBusy busy;
  DBTools::CCheckList found;
  CVantrelEnvSearch s(found);
  s.setExeGeneration(1);
  s.searchAll();
  ASSERT_EQ(busy.dialogs.size(), 1u);
  EXPECT_FALSE(busy.dialogs[0].locks);
  const auto& texts = busy.dialogs[0].texts;
  ASSERT_FALSE(texts.empty());
  // The first text comes before any folder is named.
  EXPECT_EQ(texts[0], "Vantrelのインストール場所を検索......");
  // A mount itself is shown by its full path.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Vantrelのインストール場所を検索\r\n" + a.path() + "..."), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Vantrelのインストール場所を検索\r\n" + cut + "..."), texts.end());
  EXPECT_EQ(textsOf(found), std::vector<std::string>{a.file(deep)});
}

TEST_F(Search, AtTheRootOfAMountTheFolderIsTheMountItself) {
  touch(b.file("Pelmora2.exe"));
  DBTools::CCheckList found;
  CVantrelEnvSearch s(found);
  s.setExeGeneration(1);
  s.searchAll();
  // A file directly in a mount reports the mount path with no trailing slash.
  EXPECT_EQ(textsOf(found), std::vector<std::string>{b.path()});
}

// Folder names are OS (UTF-8) bytes: one with a CP932 form is searched and
// reported in CP932, one without is not entered.
TEST_F(Search, FolderNamesWithoutACp932FormAreNotEntered) {
  const std::string kanji = a.file("表計算");  // CP932 text
  fs::create_directories(plat::path::toOsPath(kanji));
  vt_test::writeFile(kanji + "/Pelmora2.exe", "");
  // Raw OS names: an emoji has no CP932 form, "\xFF" is no UTF-8 either.
  for (const char* os : {"\xF0\x9F\x98\x80/Pelmora2.exe", "bad\xFF/Pelmora2.exe", "\xF0\x9F\x98\x80-Pelmora2.exe"}) {
    const fs::path p = fs::path(a.path()) / os;
    fs::create_directories(p.parent_path());
    std::ofstream(p).put('x');
  }
  DBTools::CCheckList found;
  CVantrelEnvSearch s(found);
  s.setExeGeneration(1);
  s.searchFile(a.path(), s.exeName());
  // Only the kanji folder is reported; the emoji and invalid-byte folders are never entered.
  EXPECT_EQ(textsOf(found), std::vector<std::string>{kanji});
}

// A long walk runs the message pump from its first entries on, but not per
// entry, and shows the folder it is in.
TEST_F(Search, MessagePumpRunsPacedWithTheFolderShown) {
  // 40 folders of 50 files each, none of them the exe.
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 50; ++j) touch(a.file("d" + std::to_string(i) + "/f" + std::to_string(j)));
  int pumps = 0;
  std::vector<std::string> messages;
  struct Recorder : plat::IBusyIndicator {
    std::vector<std::string>* messages;
    void setMessage(const std::string& text) override { messages->push_back(text); }
    void show() override {}
  };
  // A local recorder instead of RecordingBusy, so the factory and the pump are set and cleared by
  // hand.
  plat::setBusyFactory([&](bool) {
    auto r = std::make_unique<Recorder>();
    r->messages = &messages;
    return r;
  });
  plat::setMessagePump([&] { ++pumps; });
  DBTools::CCheckList found;
  CVantrelEnvSearch s(found);
  s.setExeGeneration(1);
  s.searchAll();
  plat::setMessagePump({});
  plat::setBusyFactory({});
  EXPECT_GE(pumps, 1);
  // Fewer than 200 pumps over that many entries shows the pump is not run per entry.
  EXPECT_LT(pumps, 200);  // 2,000 entries
  ASSERT_GE(messages.size(), 2u);
  // The second text names a folder under a, after the opening text.
  EXPECT_NE(messages[1].find(a.path()), std::string::npos) << messages[1];
}

// The program asked to end during a search of every drive: the walk ends
// when the pump next runs, on every mount, instead of going through the
// disks.
TEST_F(Search, AStopRequestEndsTheWalkAtTheNextPump) {
  for (const auto* mount : {&a, &b})
    for (int i = 0; i < 40; ++i) touch(mount->file("d" + std::to_string(i) + "/Pelmora2.exe"));
  int pumps = 0;
  plat::setMessagePump([&] {
    // The stop is requested inside the first pump, so a second pump would show that the walk went
    // on.
    if (++pumps == 1) plat::setStopSignalForTest(SIGTERM);
  });
  DBTools::CCheckList found;
  CVantrelEnvSearch s(found);
  s.setExeGeneration(1);
  s.searchAll();
  plat::setMessagePump({});
  plat::setStopSignalForTest(0);
  EXPECT_EQ(pumps, 1);
  // No folder is recorded, though each of the 80 folders holds the exe.
  EXPECT_EQ(found.count(), 0);
}

class Targets : public ::testing::Test {
 protected:
  vt_test::TempDir root;
  // TMPDIR points into root, so CVantrelExePathManager::folder() lies under the test's folder.
  vt_test::ScopedEnv tmp{"TMPDIR", root.file("tmp")};
  DBTools::CCheckList list;
  std::string inst(const std::string& name) {
    // A folder holding Pelmora2.exe counts as an existing installation when the list is restored.
    touch(root.file(name + "/Pelmora2.exe"));
    return root.file(name);
  }
  std::string listFile() { return CVantrelExePathManager::folder() + "DBInstallPathList.txt"; }
};

TEST_F(Targets, SaveAndRestoreWithTheLastChoice) {
  const std::string one = inst("one"), two = inst("two");
  list.add(one);
  list.setState(list.add(two), DBTools::CheckState::Checked);
  CVantrelExePathManager m(list);
  ASSERT_TRUE(m.save());
  // Each line is a quoted path; the checked one carries a second quoted field marking it as the
  // last choice.
  EXPECT_EQ(plat::loadLinesFromFile(listFile()),
            (std::vector<std::string>{"\"" + one + "\"", "\"" + two + "\",\"LastTimeIns\""}));
  struct stat st {};
  // save created root/tmp itself; the fixture never makes it.
  ASSERT_EQ(::stat(root.file("tmp").c_str(), &st), 0);
  // The search found `two` again: it is checked, `one` is appended.
  DBTools::CCheckList found;
  found.setState(found.add(two), DBTools::CheckState::Checked);
  CVantrelExePathManager r(found);
  ASSERT_TRUE(r.restore());
  // Found entries keep their place and check state; saved paths not already found are appended
  // unchecked.
  EXPECT_EQ(textsOf(found), (std::vector<std::string>{two, one}));
  EXPECT_TRUE((found.state(0) == DBTools::CheckState::Checked));
  EXPECT_FALSE((found.state(1) == DBTools::CheckState::Checked));
}

TEST_F(Targets, GoneInstallationsAreDroppedAndTheFirstIsChecked) {
  const std::string one = inst("one");
  fs::create_directories(CVantrelExePathManager::folder());
  // A vanished folder marked as last choice, an existing one, and a blank line.
  plat::saveLinesToFile(listFile(), {"\"" + root.file("gone") + "\",\"LastTimeIns\"", "\"" + one + "\"", ""});
  CVantrelExePathManager r(list);
  ASSERT_TRUE(r.restore());
  // The vanished path and the blank line are dropped; with the marked entry gone, the first
  // remaining one is checked.
  EXPECT_EQ(textsOf(list), std::vector<std::string>{one});
  EXPECT_TRUE((list.state(0) == DBTools::CheckState::Checked));
  fs::remove(listFile());
  // Without the list file, both restore and loadAutoTarget return false.
  EXPECT_FALSE(r.restore());
  EXPECT_FALSE(r.loadAutoTarget());
}

TEST_F(Targets, NoticeProgramTargetAndAnotherUsersFolder) {
  fs::create_directories(CVantrelExePathManager::folder());
  plat::saveLinesToFile(CVantrelExePathManager::folder() + "DBInstallPath.txt", {"\"/opt/Vantrel\"", "x"});
  list.add("old");
  CVantrelExePathManager m(list);
  ASSERT_TRUE(m.loadAutoTarget());
  // The earlier item is replaced, not kept, and the second line of the file adds nothing.
  EXPECT_EQ(textsOf(list), std::vector<std::string>{"/opt/Vantrel"});
  EXPECT_TRUE((list.state(0) == DBTools::CheckState::Checked));
  // A shared temporary folder another user could have planted is refused.
  plat::ScopedRecordingMessageBox box;
  vt_test::TempDir other;
  vt_test::ScopedEnv tmp2("TMPDIR", other.path());
  // vantrel-<uid> in the new TMPDIR is a link to /, so save refuses the folder with one error box
  // shown on top.
  fs::create_directory_symlink("/", other.file("vantrel-" + std::to_string(::getuid())));
  EXPECT_FALSE(m.save());
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].icon, plat::MsgIcon::Error);
  EXPECT_TRUE(box->shown()[0].topmost);
}

TEST(TriskErrorList, Escapes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"a&b", "a&andb"}, {"x\r\ny", "x&crlfy"}, {"x\ny\rz", "x&crlfy&crlfz"}, {"&crlf", "&andcrlf"},
               {"表示", "表示"}};
  for (const auto& k : cases) EXPECT_EQ(CTriskErrorManager::escape(k.in), k.out) << k.in;
  // Section names also escape [, ] and tab, as &lsb, &rsb and &x09.
  EXPECT_EQ(CTriskErrorManager::escapeSection("[a]\tb&"), "&lsba&rsb&x09b&and");
}

TEST(TriskErrorList, WritesTheKitSectionAfresh) {
  vt_test::TempDir root;
  fs::create_directories(root.file("inst/Vantrel"));
  fs::create_directories(root.file("inst/dravolin"));
  const std::string file = root.file("inst/dravolin/TriskErrorList.ini");
  // The old file already holds a raw [Kit[1]] section and a stale key that the escaped section
  // must not inherit.
  vt_test::writeFile(file, "[Other]\r\nKitName=x\r\n[Kit[1]]\r\nFileName3=stale\r\n");
  DBTools::CTextList errors, reasons;
  errors.add("≪エラー≫　a&b.NSD");
  reasons.add("失敗;;詳細\r\n二行目");
  CTriskErrorManager m(root.file("inst/Vantrel/"));
  // The list lives in the dravolin folder beside the Vantrel folder given to the constructor.
  EXPECT_EQ(m.path(), file);
  // Only the text before the first blank becomes the section, escaped to Kit&lsb1&rsb.
  m.setSection("Kit[1] 2024年版");
  // KitName is written as the name of the folder holding the given path: tools.
  m.setKitName(root.file("tools/DataUpdate"));
  m.setErrorList(&errors);
  m.setReasonList(&reasons);
  ASSERT_TRUE(m.write());
  CIniFile ini(file);
  ini.load();
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"Other", "Kit[1]", "Kit&lsb1&rsb"}));
  // Entries number from 1, FileName before Message for each.
  EXPECT_EQ(ini.sectionKeys("Kit&lsb1&rsb"), (std::vector<std::string>{"KitName", "FileName1", "Message1"}));
  EXPECT_EQ(ini.readString("Kit&lsb1&rsb", "KitName"), "tools");
  EXPECT_EQ(ini.readString("Kit&lsb1&rsb", "FileName1"), "≪エラー≫　a&andb.NSD");
  EXPECT_EQ(ini.readString("Kit&lsb1&rsb", "Message1"), "失敗;;詳細&crlf二行目");
  // A second run with a shorter list leaves no stale key.
  errors.clear();
  reasons.clear();
  ASSERT_TRUE(m.write());
  ini.load();
  EXPECT_EQ(ini.sectionKeys("Kit&lsb1&rsb"), std::vector<std::string>{"KitName"});
  // A name that begins with a blank gives no section: nothing is written.
  m.setSection(" Kit");
  EXPECT_FALSE(m.write());
}

// The list reaches the user where its folder takes no temporary (written
// over), through a link (its target), and on a full disk never as an
// empty list: the old one stays, or none is made, and the write fails.
TEST(TriskErrorList, IsWrittenWhereItCanBeAndNeverLeftEmpty) {
  struct Case {
    const char* name;
    bool linked, lockedFolder, fullDisk, existing;
    bool written;
  } cases[] = {
      {"link", true, false, false, true, true},
      {"folder not writable", false, true, false, true, true},
      {"full disk, no list", false, false, true, false, false},
      {"full disk, old list", false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vt_test::TempDir root;
    fs::create_directories(root.file("inst/Vantrel"));
    fs::create_directories(root.file("inst/dravolin"));
    fs::create_directories(root.file("elsewhere"));
    const std::string file = root.file("inst/dravolin/TriskErrorList.ini");
    const std::string real = c.linked ? root.file("elsewhere/list.ini") : file;
    const std::string old = "[Other]\r\nKitName=x\r\n";
    if (c.existing) vt_test::writeFile(real, old);
    if (c.linked) fs::create_symlink(real, file);
    DBTools::CTextList errors, reasons;
    errors.add("a.NSD");
    reasons.add("失敗");
    CTriskErrorManager m(root.file("inst/Vantrel/"));
    m.setSection("Kit");
    m.setKitName(root.file("tools/DataUpdate"));
    m.setErrorList(&errors);
    m.setReasonList(&reasons);
    bool wrote = false;
    if (c.lockedFolder) {
      // root stays traversable and the file writable by others while dravolin is read-only, so the
      // file itself can be written but no new file can be made beside it.
      ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
      ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
      ASSERT_EQ(::chmod(root.file("inst/dravolin").c_str(), 0555), 0);
      // Runs write as an unprivileged user because permission bits do not bind root; the case is
      // skipped when no such user is available.
      const int result = vt_test::asUnprivileged([&] { return m.write() ? 0 : 1; });
      ::chmod(root.file("inst/dravolin").c_str(), 0755);
      if (result == vt_test::kNoUnprivileged) continue;
      wrote = result == 0;
    } else {
      std::unique_ptr<vt_test::ScopedFullDisk> full;
      // Only full-disk cases fill the disk under root, and only while write runs.
      if (c.fullDisk) full = std::make_unique<vt_test::ScopedFullDisk>(root.path());
      wrote = m.write();
    }
    EXPECT_EQ(wrote, c.written) << m.failure();
    if (c.linked) {
      // The link survives: the write went to its target.
      EXPECT_TRUE(fs::is_symlink(file));
    }
    if (!c.written) {
      EXPECT_FALSE(m.failure().empty());
      // A failed write leaves the old list byte for byte, or no file if there was none.
      EXPECT_EQ(fs::exists(real), c.existing);
      if (c.existing) {
        EXPECT_EQ(vt_test::readFile(real), old);
      }
      continue;
    }
    CIniFile ini(real);
    ini.load();
    // The other section survives the rewrite.
    EXPECT_EQ(ini.readString("Other", "KitName"), "x");
    EXPECT_EQ(ini.readString("Kit", "FileName1"), "a.NSD");
    EXPECT_EQ(ini.readString("Kit", "Message1"), "失敗");
  }
}

TEST(Startup, ProcessCheckIsACaseInsensitiveSubstringTest) {
  vt_test::TempDir proc;
  fs::create_directories(proc.file("7"));
  // The explicit length keeps the trailing NUL that cmdline contents end with.
  vt_test::writeFile(proc.file("7/cmdline"), std::string("/x/myfbserver.exe.bak\0", 22));
  CProcessCheck p(proc.path());
  EXPECT_TRUE(p.ok());
  EXPECT_TRUE(p.contains("FBSERVER.EXE"));
  EXPECT_FALSE(p.contains("IBSERVER"));
  CProcessCheck none(proc.file("missing"));
  EXPECT_FALSE(none.ok());
  // A missing proc folder fails the check, and contains is false even for an empty needle.
  EXPECT_FALSE(none.contains(""));
}

TEST(Startup, EngineCheck) {
  using VantrelDBModuleV2::CDBConnecter;
  vt_test::TempDir prog, plugins, proc;
  plat::setProgramPathForTest(prog.file("tool"));
  plat::engine::setPluginFoldersForTest(std::vector<std::string>{plugins.path()});
  plat::ScopedRecordingMessageBox box;
  // No engine here, no server process: the question; Yes stops.
  box->script(plat::MsgResult::Yes);
  EXPECT_FALSE(checkDatabaseEngine("Title", proc.path()));
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].caption, "Title");
  EXPECT_EQ(box->shown()[0].buttons, plat::MsgButtons::YesNo);
  EXPECT_EQ(CDBConnecter::getServerPrefix(), "localhost:");
  // A server process: no question.
  fs::create_directories(proc.file("9"));
  // A process whose comm is fbguard counts as a running server: true, with no new box.
  vt_test::writeFile(proc.file("9/comm"), "fbguard\n");
  EXPECT_TRUE(checkDatabaseEngine("Title", proc.path()));
  EXPECT_EQ(box->shown().size(), 1u);
  // The engine plugin: the embedded engine, no prefix.
  touch(plugins.file("libEngine12.so"));
  EXPECT_TRUE(checkDatabaseEngine("Title", proc.path()));
  EXPECT_EQ(CDBConnecter::getServerPrefix(), "");
  plat::engine::setPluginFoldersForTest(std::nullopt);
  plat::setProgramPathForTest("");
}

TEST(Startup, SecondInstanceIsRefusedAndTheOuterHandlerEndsWithZero) {
  vt_test::TempDir run, prog;
  vt_test::ScopedEnv env("XDG_RUNTIME_DIR", run.path());
  plat::setProgramPathForTest(prog.file("bin/tool"));
  fs::create_directories(prog.file("bin"));
  plat::ScopedRecordingMessageBox box;
  const auto cwd = fs::current_path();
  int ran = 0;
  StartupHooks hooks;
  hooks.defaultTitle = "tool";
  // Runs with the working directory at the program's folder; the nested runStartup is refused with
  // the first box and returns 0.
  hooks.runMainWindow = [&] {
    ++ran;
    EXPECT_EQ(fs::current_path(), fs::path(prog.path()));  // "bin" stands for its parent
    EXPECT_TRUE(areEstimateDataFunctionsInstalled());
    // A second start while this one runs.
    StartupHooks second;
    second.defaultTitle = "tool";
    EXPECT_EQ(runStartup(second), 0);
    throw plat::EInOutError("Brellmark.ini が見つかりません");
  };
  // The EInOutError thrown from the window is shown by the outer handler, runStartup still returns
  // 0, and the estimate functions and working directory are restored.
  EXPECT_EQ(runStartup(hooks), 0);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(areEstimateDataFunctionsInstalled());
  EXPECT_EQ(fs::current_path(), cwd);
  ASSERT_EQ(box->shown().size(), 2u);
  EXPECT_EQ(box->shown()[0].text,
            "『Vantrel』に関連するプログラムが起動中です。\r\n先に、それらのプログラムを終了してください。");
  EXPECT_EQ(box->shown()[1].caption, "C++例外");
  EXPECT_EQ(box->shown()[1].text, "Brellmark.ini が見つかりません");
  plat::setProgramPathForTest("");
}

TEST(CaughtExceptions, OneClassifierForEveryKind) {
  // Wraps any value in an exception_ptr, so non-exception types such as int can be classified too.
  auto of = [](auto e) { return classifyException(std::make_exception_ptr(e)); };
  auto bad = of(std::bad_alloc());
  EXPECT_EQ(bad.kind, CaughtException::Kind::Fatal);
  EXPECT_EQ(bad.caption, "メモリの確保失敗");
  EXPECT_EQ(of(std::overflow_error("x")).caption, "計算のオーバーフロー");
  EXPECT_EQ(of(std::underflow_error("x")).caption, "計算のアンダーフロー");
  auto prog = of(RunTimeException("m", "C::f"));
  EXPECT_EQ(prog.kind, CaughtException::Kind::Program);
  // describeException joins message and location with CR LF, while the box from showFatalException
  // below uses LF.
  EXPECT_EQ(describeException(prog), "< メッセージ >\r\nm\r\n\r\n< 場所 >\r\nC::f");
  auto platform = of(plat::EConvertError("abc"));
  EXPECT_EQ(platform.kind, CaughtException::Kind::Platform);
  EXPECT_EQ(describeException(platform), "abc");
  EXPECT_EQ(of(std::runtime_error("std")).message, "std");
  // A thrown int matches no known type and is Unknown.
  EXPECT_EQ(of(42).kind, CaughtException::Kind::Unknown);

  plat::ScopedRecordingMessageBox box;
  showFatalException(bad);
  showFatalException(prog);
  showFatalException(platform);
  ASSERT_EQ(box->shown().size(), 3u);
  EXPECT_EQ(box->shown()[0].text, "メモリが不足しています。\nアプリケーションを終了します。");
  EXPECT_EQ(box->shown()[0].icon, plat::MsgIcon::Error);
  EXPECT_EQ(box->shown()[1].text, "< メッセージ >\nm\n\n< 場所 >\nC::f");
  EXPECT_EQ(box->shown()[2].caption, "C++例外");
  EXPECT_EQ(box->shown()[2].icon, plat::MsgIcon::Warning);
}

}  // namespace

#include "app/control/PropertyRows.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"

namespace {
TEST(PropertyRows, LabelsFieldsAndDates) {
  CStdData e;
  e.setFieldText(fid::Name, "基礎単価2024");
  e.setFieldText(fid::ProductID, "P-1");
  e.setFieldText(fid::BuildDate, "2024/07/05");
  auto rows = propertyRows(e);
  // Six label/value rows; index 3 is labelled ExeVersion and index 5 is the install date.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"名称", "基礎単価2024"}));
  EXPECT_EQ(rows[1].second, "P-1");
  EXPECT_EQ(rows[3].first, "ExeVersion");
  // A build date given as YYYY/MM/DD is rewritten with 年, 月 and 日; an unset install date stays
  // empty.
  EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"リリース日", "2024年07月05日"}));
  EXPECT_EQ(rows[5], (std::pair<std::string, std::string>{"インストール日", ""}));
  e.setFieldText(fid::InstallDate, "yesterday");
  // An install date that is not a date makes propertyRows throw instead of returning rows.
  EXPECT_THROW(propertyRows(e), plat::EConvertError);
}
}  // namespace
