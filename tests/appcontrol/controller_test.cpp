/*
 * Drives CMainController against a fake view, fake conditions and a fake core inside a private
 * temporary tree, which holds a tool/Bin program folder, an installation folder and a TMPDIR. Each
 * test calls the controller's commands (formActivate, executeInstall, editConditions,
 * selectKitFolder and others) and then checks four things: the call strings FakeCore records, the
 * boxes captured by the recording message box, the view's state and the files written (kit log,
 * error list, target list). Automatic-mode tests pass an AutoModeMessageBox and read the error INI
 * instead of boxes. SetUp and TearDown reset the program path and the CInstallerKitLog instance,
 * so every test starts from the same state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "Src/DBModuleV2/CInstallerKitLog.h"
#include "app/control/AutoModeMessageBox.h"
#include "app/control/CMainController.h"
#include "app/control/CVantrelExePathManager.h"
#include "foundation/CIniFile.h"
#include "platform/drives.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/folderlock.h"
#include "platform/msgbox.h"
#include "platform/program.h"
#include "platform/readonly.h"
#include "platform/stringlist.h"
#include "tests/appcontrol/fakes.h"
#include "tests/support/test_env.h"

namespace {

using plat::MsgButtons;
using plat::MsgIcon;
using plat::MsgResult;
using VantrelDBModuleV2::CInstallerKitLog;

// A program folder, a kit folder and one installation, in a private world.
class Controller : public ::testing::Test {
 protected:
  // Member order matters: root is built first so tmp can point TMPDIR inside it, and members are
  // destroyed in reverse, so TMPDIR is restored before the directory goes.
  vt_test::TempDir root;
  vt_test::ScopedEnv tmp{"TMPDIR", root.file("tmp")};
  // Replaces the message box for the fixture's lifetime; every shown box is recorded with text,
  // caption, icon, buttons and topmost, and answers come from script() in order.
  plat::ScopedRecordingMessageBox box;
  FakeMainView view;
  FakeConditions cond;
  // Each call the controller makes on the core is recorded as one string in core.calls; most tests
  // compare against or search in that list.
  FakeCore core;
  // The single installation folder; it is also core.defaultPath, so a search finds exactly this
  // folder.
  std::string target;

  // The program path tool/Bin/DataUpdate is the one the controller derives its folders from;
  // inst/dravolin and its version folder hold the error list and version markers used by the
  // failure tests.
  void SetUp() override {
    std::filesystem::create_directories(root.file("tool/Bin"));
    std::filesystem::create_directories(root.file("tmp"));
    plat::setProgramPathForTest(root.file("tool/Bin/DataUpdate"));
    target = root.file("inst/Vantrel");
    std::filesystem::create_directories(target);
    std::filesystem::create_directories(root.file("inst/dravolin/morvelin_version"));
    vt_test::writeFile(target + "/Pelmora2.exe", "");
    // The core and the controller share one FakeConditions.
    core.cond = &cond;
    core.defaultPath = target;
    // The kit log instance would otherwise keep a log loaded in an earlier test; tests that
    // rewrite Brellmark.Log mid-test reset it again for the same reason.
    CInstallerKitLog::resetInstanceForTest();
  }
  void TearDown() override {
    // Clearing the path keeps later tests in the binary from seeing this fixture's tool/Bin.
    plat::setProgramPathForTest("");
    CInstallerKitLog::resetInstanceForTest();
  }

  // Options are the program folder, the automatic-mode flag and the box used in automatic mode;
  // the defaults give interactive mode with no automatic box. A fourth field, the headless flag,
  // appears only in the headless test.
  std::unique_ptr<CMainController> make(bool autoMode = false, std::shared_ptr<AutoModeMessageBox> autoBox = {}) {
    return std::make_unique<CMainController>(view, cond, core,
                                             CMainController::Options{root.file("tool/Bin"), autoMode, autoBox});
  }
  // Texts of the shown boxes in display order, for comparisons that ignore caption, icon and
  // buttons.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& r : box->shown()) out.push_back(r.text);
    return out;
  }
  // Adds name to the list of the given kind and checks it, which is what the controller takes as a
  // database to install; kind is an int so tests can loop over 0..KindCount-1.
  void kitDatabase(int kind, const std::string& name) {
    cond.kinds[kind].setState(cond.kinds[kind].add(name), DBTools::CheckState::Checked);
  }
  // Writes one CRLF record into the target's kit log: the quoted kit name, fixed date and number
  // fields, then part2 and part3. Matching or differing names and part3 values make the controller
  // see the kit as already applied, newer or older.
  void logKit(const std::string& name, const std::string& part2, const std::string& part3) {
    vt_test::writeFile(target + "/Brellmark.Log",
                       "\"" + name + "\",2024/01/02,00000001,01," + part2 + "," + part3 + "\r\n");
  }
  // True only for an exact "installKind <kind>" call, meaning the controller asked the core to
  // install that kind.
  bool installed(const std::string& kind) const {
    for (const auto& c : core.calls)
      if (c == "installKind " + kind) return true;
    return false;
  }
};

// When the program folder is named Bin, the kit folder is Data beside it. Both rules default to 1,
// and the force file raises both to 2.
TEST_F(Controller, CreationSetsKitFolderRulesAndMode) {
  auto c = make();
  EXPECT_EQ(view.path, root.file("tool/Data"));  // "Bin" stands for its parent
  EXPECT_EQ(c->importRule(), 1);
  EXPECT_EQ(c->fileRule(), 1);
  EXPECT_EQ(core.calls, std::vector<std::string>{"setAutoMode 0"});
  // An empty file is enough; only its presence is tested.
  vt_test::writeFile(root.file("tool/SetForceOverWriteMode.ini"), "");
  auto forced = make();
  EXPECT_EQ(forced->importRule(), 2);
  EXPECT_EQ(forced->fileRule(), 2);
  // editConditions hands the current rules to the dialog, so the dialog sees 2 for both.
  forced->editConditions();
  EXPECT_EQ(cond.import, 2);
  EXPECT_EQ(cond.install, 2);
  cond.userImport = 0;  // the user's choice comes back however the dialog closed
  forced->editConditions();
  // The rule now comes from the dialog's answer, so the forced 2 is replaced by 0.
  EXPECT_EQ(forced->importRule(), 0);
}

// The second activation adds nothing to the call list, so the load, search and restore sequence
// runs only on the first activation.
TEST_F(Controller, FirstActivationLoadsKitSearchesAndRestoresOnce) {
  auto c = make();
  c->formActivate();
  c->formActivate();
  EXPECT_TRUE(c->activated());
  const std::vector<std::string> want = {
      "setAutoMode 0", "readKitInformation " + root.file("tool/Data"), "checkToolResources",
      "checkDirs " + root.file("tool/Data/Database"), "fillKindLists",
      "setOtherKitFolder " + root.file("tool/Data/OtherData"), "buildOtherInstallers", "attachOtherLists all",
      "setAllChecked 1", "setOtherAllChecked 1"};
  EXPECT_EQ(core.calls, want);
  EXPECT_EQ(view.kitName, core.kit.kitName);
  // The search found only target through core.defaultPath, and that single installation is
  // checked.
  ASSERT_EQ(view.targetList.count(), 1);
  EXPECT_EQ(view.targetList.text(0), target);
  EXPECT_TRUE((view.targetList.state(0) == DBTools::CheckState::Checked));
  // After the work ends, the panel and kit folder controls are enabled again and the wait cursor
  // is off.
  EXPECT_TRUE(view.panelEnabled);
  EXPECT_TRUE(view.kitFolderEnabled);
  EXPECT_FALSE(view.waitCursor);
  EXPECT_TRUE(box->shown().empty());
}

// With no identity file, a warning with an empty caption is shown and the window closes, while the
// controls are restored even though the tool ends.
TEST_F(Controller, MissingIdentityFileEndsTheTool) {
  core.kitOk = false;
  auto c = make();
  c->formActivate();
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].text, "この更新キットには Information.file がありません\r\nアプリケーションを終了します");
  EXPECT_EQ(box->shown()[0].caption, "");
  EXPECT_EQ(box->shown()[0].icon, MsgIcon::Warning);
  EXPECT_EQ(view.closed, 1);
  EXPECT_TRUE(view.panelEnabled);
  // Missing tool resources: the core spoke; the window closes quietly.
  core.kitOk = true;
  core.resourcesOk = false;
  auto d = make();
  d->formActivate();
  // Both controllers share one view, so the count reaches 2; the box count stays 1, so no new box
  // was shown.
  EXPECT_EQ(view.closed, 2);
  EXPECT_EQ(box->shown().size(), 1u);
}

// Three guard cases: no target, two targets with none checked, and two targets both checked. Each
// case shows exactly one warning with the install caption and stops before anything else happens.
TEST_F(Controller, InstallGuards) {
  auto c = make();
  struct Case {
    int targets, checked;
    const char* text;
  } cases[] = {{0, 0, "Vantrelのインストール先が見つかっていません"},
               {2, 0, "インストール先のVantrelを選択していません"},
               {2, 2, "インストール先は１つだけ選択してください"}};
  for (const auto& k : cases) {
    box->clear();
    view.targetList.clear();
    // All rows use the same path; i < checked decides how many of them are checked, starting from
    // the first.
    for (int i = 0; i < k.targets; ++i) view.targetList.setState(view.targetList.add(target), i < k.checked ? DBTools::CheckState::Checked : DBTools::CheckState::Unchecked);
    c->executeInstall();
    ASSERT_EQ(box->shown().size(), 1u) << k.text;
    EXPECT_EQ(box->shown()[0].text, k.text);
    EXPECT_EQ(box->shown()[0].caption, "インストールの実行");
    EXPECT_EQ(box->shown()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(view.panelEnabled);
  }
  // None of the refused runs reached the step that saves the target list.
  EXPECT_FALSE(std::filesystem::exists(CVantrelExePathManager::folder() + "DBInstallPathList.txt"));
}

TEST_F(Controller, ConfirmationNoInstallsNothingYesInstallsAndLogsTheKit) {
  auto c = make();
  c->formActivate();
  kitDatabase(KisoTanka, "a.NSD");
  // An item already marked and Grayed counts as installed, so only KisoTanka is due.
  cond.kinds[Report].add("[済]　b.NRP");
  cond.kinds[Report].setState(0, DBTools::CheckState::Grayed);
  // Answering No to the confirmation ends the command with nothing installed.
  box->script(MsgResult::No);
  c->executeInstall();
  EXPECT_EQ(texts(), std::vector<std::string>{"インストールを実行しますか？"});
  EXPECT_FALSE(installed("KisoTanka"));

  // Nothing is scripted for this run, yet the confirmation leads to an install.
  box->clear();
  c->executeInstall();
  ASSERT_EQ(box->shown().size(), 2u);
  EXPECT_EQ(box->shown()[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(box->shown()[1].text, "全てのファイルのインストールが終了しました");
  EXPECT_EQ(box->shown()[1].caption, "データベースのインストール");
  EXPECT_TRUE(installed("KisoTanka"));
  EXPECT_FALSE(installed("Report"));  // only installed items: skipped
  EXPECT_EQ(cond.kinds[KisoTanka].text(0), "[済]　a.NSD");
  // The other files are installed in mode 2.
  EXPECT_NE(std::find(core.calls.begin(), core.calls.end(), "setOtherMode 2"), core.calls.end());
  // The kit log holds the record; the target list is saved with its mark.
  auto lines = plat::loadLinesFromFile(target + "/Brellmark.Log");
  ASSERT_EQ(lines.size(), 1u);
  // The record starts with the kit name and carries the kit's fields ",00000001,01,123456,01".
  EXPECT_EQ(lines[0].rfind("テストキット(01),", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(",00000001,01,123456,01"), std::string::npos);
  // The saved target list holds the quoted target with the "LastTimeIns" mark.
  EXPECT_EQ(plat::loadLinesFromFile(CVantrelExePathManager::folder() + "DBInstallPathList.txt"),
            std::vector<std::string>{"\"" + target + "\",\"LastTimeIns\""});
}

TEST_F(Controller, InstallShowsItsProgressAndInstallsTheKindsInOrder) {
  // Records every text the busy dialogs show and each dialog's lock flag.
  RecordingBusy busy;
  auto c = make();
  c->formActivate();
  // Kinds are added in reverse index order, yet installKind calls come in index order, so the
  // order comes from the controller and not from insertion.
  for (int k = KindCount - 1; k >= 0; --k) kitDatabase(k, "db" + std::to_string(k));
  // Kind 4 (its item is "db4") is Report; marking it makes it count as installed.
  cond.kinds[Report].setText(0, "[済]　db4");  // only installed items: skipped
  c->executeInstall();
  const std::vector<std::string> texts = {"コンピュータの環境とインストールデータを調査中......",
                                          "データベースの準備中......",
                                          "基礎単価データベースをインストール中......",
                                          "工事工種データベースをインストール中......",
                                          "積算基準データベースをインストール中......",
                                          "諸経費データベースをインストール中......",
                                          "施工パッケージデータベースをインストール中......",
                                          "その他ファイルをインストール中......"};
  // One busy text per stage: the survey, the preparation, five database kinds and then the other
  // files.
  EXPECT_EQ(busy.texts(), texts);
  ASSERT_EQ(busy.dialogs.size(), 2u);
  EXPECT_TRUE(busy.dialogs[0].locks);
  EXPECT_TRUE(busy.dialogs[1].locks);
  std::vector<std::string> kinds;
  for (const auto& call : core.calls)
    if (call.rfind("installKind ", 0) == 0) kinds.push_back(call.substr(12));
  EXPECT_EQ(kinds, (std::vector<std::string>{"KisoTanka", "KoujiKousyu", "Tankahyou", "Syokeihi", "SekouPackage"}));
  // Pages skip kind4 because Report had nothing left to install.
  EXPECT_EQ(cond.pages, (std::vector<std::string>{"database", "kind0", "kind1", "kind2", "kind3", "kind5"}));
}

// Nobody can answer a window without a display: there the automatic mode
// without the notice program's target closes instead of waiting.
TEST_F(Controller, AutomaticModeWithoutATargetStaysOpenOnlyWhereSomeoneSeesIt) {
  // Each pass builds its own window, so each close count starts at 0.
  for (bool headless : {false, true}) {
    FakeMainView window;
    CMainController c(window, cond, core,
                      CMainController::Options{root.file("tool/Bin"), true, std::make_shared<AutoModeMessageBox>(), headless});
    c.formActivate();
    // Only the headless run closes the window; with a display the window stays open for the user.
    EXPECT_EQ(window.closed, headless ? 1 : 0) << headless;
    EXPECT_EQ(window.targetList.count(), 1) << "the searched targets";
  }
  // No DBInstallPath.txt names a target here, so nothing is installed in either pass.
  EXPECT_FALSE(installed("KisoTanka"));
}

// The answer to the duplicate question sets the outcome: Yes installs with rule 2 (forced), No
// installs with rule 1 (the conditions), and Cancel installs nothing and keeps rule 1.
TEST_F(Controller, DuplicateKitQuestionEachAnswer) {
  struct Case {
    MsgResult answer;
    bool installs;
    int rule;
  } cases[] = {{MsgResult::Yes, true, 2}, {MsgResult::No, true, 1}, {MsgResult::Cancel, false, 1}};
  for (const auto& k : cases) {
    // The log instance, the call list and the boxes all carry over between cases, so each is reset
    // here.
    CInstallerKitLog::resetInstanceForTest();
    // Same name and same 123456/01 fields as this kit, so the log says the kit was already
    // applied.
    logKit(core.kit.kitName, "123456", "01");
    core.calls.clear();
    box->clear();
    auto c = make();
    c->formActivate();
    // cond is shared across cases; clearing it drops the previous case's item before adding a
    // fresh one.
    cond.kinds[Syokeihi].clear();
    kitDatabase(Syokeihi, "s.NSK");
    box->script(MsgResult::Yes);  // confirmation
    box->script(k.answer);
    c->executeInstall();
    ASSERT_GE(box->shown().size(), 2u);
    EXPECT_EQ(box->shown()[1].caption, "Brellmarkの重複");
    EXPECT_EQ(box->shown()[1].buttons, MsgButtons::YesNoCancel);
    // rfind with position 0 tests only for a prefix, so the rest of the text is not compared.
    EXPECT_EQ(box->shown()[1].text.rfind("本更新キットはすでに適用済みです。上書き更新しますか？\r\n\r\n[はい] → 強制的に上書き\r\n", 0), 0u);
    EXPECT_EQ(installed("Syokeihi"), k.installs);
    EXPECT_EQ(c->importRule(), k.rule);
    // Saving belongs to the command: also after Cancel.
    EXPECT_TRUE(std::filesystem::exists(CVantrelExePathManager::folder() + "DBInstallPathList.txt"));
  }
}

TEST_F(Controller, NewerKitQuestionComparesNormalizedNames) {
  // Logged "(02)" against this kit's "(01)": the names without the suffix match and 02 is later,
  // so the newer-kit question is asked.
  logKit("テストキット(02)", "123456", "02");
  auto c = make();
  c->formActivate();
  box->clear();
  box->script(MsgResult::Yes);
  box->script(MsgResult::No);
  c->executeInstall();
  ASSERT_GE(box->shown().size(), 2u);
  EXPECT_EQ(box->shown()[1].text,
            "すでにこの更新キットよりも新しいキットが適用されています。\r\n\r\n"
            "適用されている、本キットより新しい更新キット\r\n[ テストキット(02) ]\r\n\r\n"
            "データ更新を実施すると、古いデータベースに置き換わります。\r\nデータ更新を実施しますか？\r\n\r\n"
            "[はい] → 強制的に上書き\r\n[いいえ] →「条件設定」の内容に従い更新\r\n[キャンセル] → 更新作業を中止");
  // An older or other-series logged kit asks nothing.
  CInstallerKitLog::resetInstanceForTest();
  // "(00)" is older than this kit, so no question is asked; only the confirmation and the result
  // box appear.
  logKit("テストキット(00)", "123456", "00");
  box->clear();
  c->executeInstall();
  EXPECT_EQ(texts().size(), 2u);  // confirmation and result
}

// Only a final two-digit parenthesised suffix is removed: "(12)" goes, "(1)", "(-1)" and a lone
// "(" stay, only the last of two suffixes is touched, and "(05)" alone becomes empty.
TEST_F(Controller, NormalizeKitName) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"キット(12)", "キット"}, {"キット(1)", "キット(1)"}, {"キット(-1)", "キット(-1)"},
               {"a(1)b(34)", "a(1)b"}, {"キット", "キット"}, {"キット(", "キット("}, {"(05)", ""}};
  for (const auto& k : cases) EXPECT_EQ(CMainController::normalizeKitName(k.in), k.out) << k.in;
}

TEST_F(Controller, FailuresRemoveTheVersionMarkerAndReport) {
  vt_test::writeFile(root.file("inst/dravolin/morvelin_version/V0123456789"), "");
  DBTools::CCheckList fonts, marker;
  fonts.add("[済]　F0123456789");
  marker.add("[済]　V0123456789");
  core.groups = {{"Fonts", &fonts}, {"triskversion", &marker}};
  // Failure of the other files alone is enough to turn the result into the warning.
  core.otherOutcome = "error";
  auto c = make();
  c->formActivate();
  box->clear();
  c->executeInstall();
  EXPECT_EQ(texts(), (std::vector<std::string>{"インストールを実行しますか？", "一部のファイルのインストールに失敗しました"}));
  EXPECT_EQ(box->shown()[1].icon, MsgIcon::Warning);
  EXPECT_EQ(cond.pages.back(), "errors");
  EXPECT_FALSE(std::filesystem::exists(root.file("inst/dravolin/morvelin_version/V0123456789")));
  // A failed run writes no kit log, and interactive mode writes no error list.
  EXPECT_FALSE(std::filesystem::exists(target + "/Brellmark.Log"));
  EXPECT_FALSE(std::filesystem::exists(root.file("inst/dravolin/TriskErrorList.ini")));
}

// Automatic mode: the notice program reads only the error list and the kit
// log. When neither can be written the failure is still told: a line on
// standard error names what could not be written (and why), the controller
// reports it for the exit status, and the version marker still goes.
TEST_F(Controller, AutomaticModeFailureThatNoFileCanTellIsNeverSilent) {
  struct Case {
    const char* what;
    bool itemFails;  // else everything installs and only the kit log fails
  } cases[] = {{"only the kit log fails", false}, {"an item fails", true}};
  const std::string errorList = root.file("inst/dravolin/TriskErrorList.ini");
  const std::string marker = root.file("inst/dravolin/morvelin_version/V0123456789");
  std::filesystem::create_directories(CVantrelExePathManager::folder());
  // In automatic mode DBInstallPath.txt names the target, here quoted and ending in CRLF.
  vt_test::writeFile(CVantrelExePathManager::folder() + "DBInstallPath.txt", "\"" + target + "\"\r\n");
  DBTools::CCheckList markerList;
  markerList.add("V0123456789");
  core.groups = {{"TriskVersion", &markerList}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstallerKitLog::resetInstanceForTest();
    // The previous case deleted the marker, so it is recreated for each case.
    vt_test::writeFile(marker, "");
    cond.kinds[Tankahyou].clear();
    kitDatabase(Tankahyou, "t.NST");
    core.outcome["Tankahyou"] = c.itemFails ? "error" : "ok";
    auto c1 = make(true, std::make_shared<AutoModeMessageBox>());
    testing::internal::CaptureStderr();
    {
      // Target and error list are read-only only within this block, so neither the kit log nor the
      // error list can be written.
      vt_test::ScopedReadOnly readOnly({target, errorList});
      c1->formActivate();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(box->shown().empty());
    EXPECT_TRUE(c1->failureUntold());
    // One newline means the failure is told in a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("Brellmark: ", 0), 0u) << err;
    EXPECT_NE(err.find(plat::cp932::toUtf8(errorList)), std::string::npos) << err;
    // The reason given is the system text for EROFS, the read-only filesystem error.
    EXPECT_NE(err.find(plat::cp932::toUtf8(plat::systemErrorText(EROFS))), std::string::npos) << err;
    // The kit log is named only when every item installed, since a failed run writes no kit log
    // anyway.
    EXPECT_EQ(err.find(plat::cp932::toUtf8(target + "/Brellmark.Log")) != std::string::npos, !c.itemFails) << err;
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(errorList));
    EXPECT_FALSE(std::filesystem::exists(target + "/Brellmark.Log"));
  }
  // Once the error list can be written again, nothing goes to standard
  // error and nothing is reported untold.
  CInstallerKitLog::resetInstanceForTest();
  auto told = make(true, std::make_shared<AutoModeMessageBox>());
  testing::internal::CaptureStderr();
  told->formActivate();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(told->failureUntold());
  EXPECT_TRUE(std::filesystem::exists(errorList));
}

TEST_F(Controller, AutomaticModeShowsNothingAndWritesTheErrorList) {
  auto autoBox = std::make_shared<AutoModeMessageBox>();
  // A stale section for the same kit already exists; the run rewrites it, so FileName9 is gone
  // afterwards.
  vt_test::writeFile(root.file("inst/dravolin/TriskErrorList.ini"),
                     "[テストキット(01)]\r\nFileName1=old\r\nFileName9=stale\r\n");
  std::filesystem::create_directories(CVantrelExePathManager::folder());
  vt_test::writeFile(CVantrelExePathManager::folder() + "DBInstallPath.txt", "\"" + target + "\"\r\n");
  kitDatabase(Tankahyou, "t.NST");
  core.outcome["Tankahyou"] = "error";
  auto c = make(true, autoBox);
  c->formActivate();
  EXPECT_TRUE(box->shown().empty());  // no confirmation, no result
  EXPECT_TRUE(installed("Tankahyou"));
  // Automatic mode closes the window itself after the run.
  EXPECT_EQ(view.closed, 1);
  CIniFile ini(root.file("inst/dravolin/TriskErrorList.ini"));
  ini.load();
  const std::string sec = "テストキット(01)";
  EXPECT_EQ(ini.readString(sec, "KitName"), "tool");
  // Entries are numbered from 1; the file entry carries the error prefix, and the message
  // separates text and item with ";;".
  EXPECT_EQ(ini.readString(sec, "FileName1"), "≪エラー≫　t.NST");
  EXPECT_EQ(ini.readString(sec, "Message1"), "インストールに失敗しました。;;t.NST");
  EXPECT_FALSE(ini.valueExists(sec, "FileName9"));
  EXPECT_FALSE(std::filesystem::exists(target + "/Brellmark.Log"));
}

TEST_F(Controller, AutomaticModeRecordsAFailedPreparation) {
  auto autoBox = std::make_shared<AutoModeMessageBox>();
  // The automatic box also becomes the global message box, so plat::showMessage goes through it.
  plat::setMessageBox(autoBox);
  std::filesystem::create_directories(CVantrelExePathManager::folder());
  // An unquoted path works too, and only the first line is used.
  vt_test::writeFile(CVantrelExePathManager::folder() + "DBInstallPath.txt", target + "\r\nignored\r\n");
  vt_test::writeFile(root.file("inst/dravolin/TriskErrorList.ini"), "");
  core.prepareOk = false;
  core.prepareMessage = "x\r\nにある『Vantrel』の環境設定が行われていません。";
  auto c = make(true, autoBox);
  plat::showMessage("", "before the run");
  c->formActivate();
  CIniFile ini(root.file("inst/dravolin/TriskErrorList.ini"));
  ini.load();
  const std::string sec = "テストキット(01)";
  EXPECT_EQ(ini.readString(sec, "FileName1"), "≪エラー≫　" + target);
  // The CRLF inside the preparation message becomes "&crlf", so the INI value stays on one line.
  EXPECT_EQ(ini.readString(sec, "Message1"),
            "インストールを実行できませんでした。;;x&crlfにある『Vantrel』の環境設定が行われていません。");
  // After the run the automatic box still answers a three-button question with No.
  EXPECT_EQ(autoBox->show({"", "q", MsgIcon::Question, MsgButtons::YesNoCancel}), MsgResult::No);
}

// Another run holds the installation: nothing is prepared, installed or
// logged there; the user is told, the automatic mode gets an error entry.
TEST_F(Controller, BusyInstallationInstallsNothing) {
  const std::string busy = "には、ほかのデータ更新ツールがインストールしています。";
  // This lock stands in for the other run; owned() confirms it was taken.
  plat::FolderLock other(target);
  ASSERT_TRUE(other.owned());
  kitDatabase(KisoTanka, "a.NSD");
  auto c = make();
  c->formActivate();
  box->clear();
  c->executeInstall();
  ASSERT_EQ(box->shown().size(), 2u);
  EXPECT_EQ(box->shown()[1].caption, "インストールの実行");
  // The box text starts with the target, a CRLF, then the busy notice.
  EXPECT_EQ(box->shown()[1].text.rfind(target + "\r\n" + busy, 0), 0u) << box->shown()[1].text;
  // The lock is checked before the target is prepared, so no prepareTarget call happens.
  EXPECT_EQ(std::count_if(core.calls.begin(), core.calls.end(),
                          [](const std::string& call) { return call.rfind("prepareTarget", 0) == 0; }),
            0);
  EXPECT_FALSE(installed("KisoTanka"));
  EXPECT_FALSE(std::filesystem::exists(target + "/Brellmark.Log"));

  auto autoBox = std::make_shared<AutoModeMessageBox>();
  std::filesystem::create_directories(CVantrelExePathManager::folder());
  vt_test::writeFile(CVantrelExePathManager::folder() + "DBInstallPath.txt", "\"" + target + "\"\r\n");
  auto automatic = make(true, autoBox);
  automatic->formActivate();
  CIniFile ini(root.file("inst/dravolin/TriskErrorList.ini"));
  ini.load();
  const std::string sec = "テストキット(01)";
  EXPECT_EQ(ini.readString(sec, "FileName1"), "≪エラー≫　" + target);
  // The automatic run records the same refusal, with the CRLF written as "&crlf".
  EXPECT_EQ(ini.readString(sec, "Message1").rfind("インストールを実行できませんでした。;;" + target + "&crlf" + busy, 0), 0u)
      << ini.readString(sec, "Message1");
  EXPECT_FALSE(installed("KisoTanka"));
  EXPECT_FALSE(std::filesystem::exists(target + "/Brellmark.Log"));

  // After release, the same interactive controller installs, so the lock is checked again on each
  // run.
  other.release();
  box->clear();
  c->executeInstall();
  EXPECT_TRUE(installed("KisoTanka"));
}

TEST_F(Controller, HandAddedTargetsAndKitFolderChoice) {
  auto c = make();
  std::string answer = target;
  plat::setFolderChooser([&](const std::string&) { return answer; });
  // The same folder is added twice; each addition becomes a row, and only the newest row stays
  // checked.
  c->addInstallationByHand();
  c->addInstallationByHand();
  ASSERT_EQ(view.targetList.count(), 2);
  EXPECT_FALSE((view.targetList.state(0) == DBTools::CheckState::Checked));
  EXPECT_TRUE((view.targetList.state(1) == DBTools::CheckState::Checked));
  answer = root.path();
  // The tree root is refused with a topmost box captioned for the target choice.
  c->addInstallationByHand();
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].caption, "インストール先の選択");
  EXPECT_TRUE(box->shown()[0].topmost);
  // The same kit folder reloads nothing; another one reloads.
  answer = view.path;
  c->selectKitFolder();
  // Only the creation call setAutoMode is listed, so choosing the current kit folder loads
  // nothing.
  EXPECT_TRUE(core.calls.size() == 1);
  answer = root.file("kit2");
  c->selectKitFolder();
  EXPECT_EQ(core.calls[1], "readKitInformation " + root.file("kit2"));
  // The chooser lambda captures the local answer by reference, so it must be cleared before answer
  // goes out of scope.
  plat::setFolderChooser({});
}

// While a kit load, a search or an install runs, every command is refused,
// whatever the window lets through: nothing reaches the core, the lists,
// the condition dialog, a folder choice or a box, and the work ends as an
// uninterrupted one. A close asked meanwhile is done once the work is over.
TEST_F(Controller, CommandsAreRefusedWhileWorkRuns) {
  std::filesystem::create_directories(root.file("sys"));
  // Fake sysfs root and mount table, giving the search a single ext4 mount at inst.
  plat::drives::setSysfsRootForTest(root.file("sys"));
  plat::drives::setMountInfoForTest("1 0 8:1 / " + root.file("inst") + " rw - ext4 /dev/sda1 rw\n");
  RecordingBusy busy;
  int chosen = 0;
  // Counts the folder choices; every refused command must leave the count at 0.
  plat::setFolderChooser([&](const std::string&) {
    ++chosen;
    return root.file("kit2");
  });
  auto c = make();
  struct Command {
    const char* name;
    std::function<void()> run;
  } commands[] = {{"formActivate", [&] { c->formActivate(); }},
                  {"selectKitFolder", [&] { c->selectKitFolder(); }},
                  {"researchInstallations", [&] { c->researchInstallations(); }},
                  {"addInstallationByHand", [&] { c->addInstallationByHand(); }},
                  {"editConditions", [&] { c->editConditions(); }},
                  {"executeInstall", [&] { c->executeInstall(); }},
                  {"setAllPending", [&] { c->setAllPending(false); }}};
  // Snapshot of the target rows as text plus "+" or "-" for checked, to detect any change.
  auto targets = [&] {
    std::string out;
    for (int i = 0; i < view.targetList.count(); ++i)
      out += view.targetList.text(i) + (view.targetList.state(i) == DBTools::CheckState::Checked ? "+" : "-") + ";";
    return out;
  };
  std::map<std::string, int> tried;  // per work: the moments the commands were tried
  std::string phase;
  bool inside = false;
  // Runs at each busy message during the work and tries every command. inside stops re-entry if a
  // command itself leads to a busy message.
  busy.onMessage = [&] {
    if (inside) return;
    inside = true;
    EXPECT_TRUE(c->working()) << phase;
    const auto calls = core.calls;
    const auto boxes = box->shown().size();
    const auto dialogs = busy.dialogs.size();
    const std::string before = targets();
    const std::string kind0 = cond.kinds[KisoTanka].count() ? cond.kinds[KisoTanka].text(0) : "";
    for (const auto& k : commands) {
      k.run();
      EXPECT_EQ(core.calls, calls) << phase << ": " << k.name;
      EXPECT_EQ(box->shown().size(), boxes) << phase << ": " << k.name;
      EXPECT_EQ(busy.dialogs.size(), dialogs) << phase << ": " << k.name;
      EXPECT_EQ(targets(), before) << phase << ": " << k.name;
      EXPECT_EQ(chosen, 0) << phase << ": " << k.name;
      EXPECT_EQ(cond.shown, 0) << phase << ": " << k.name;
    }
    EXPECT_EQ(cond.kinds[KisoTanka].count() ? cond.kinds[KisoTanka].text(0) : "", kind0) << phase;
    const int closed = view.closed;
    // mayClose refuses during the work without closing; the close runs once the work ends, which
    // is why closed rises by one per phase.
    EXPECT_FALSE(c->mayClose()) << phase;
    EXPECT_EQ(view.closed, closed) << phase;
    ++tried[phase];
    inside = false;
  };
  phase = "load";
  c->formActivate();
  EXPECT_EQ(view.closed, 1);  // once, however often asked
  kitDatabase(KisoTanka, "a.NSD");
  phase = "search";
  c->researchInstallations();
  EXPECT_EQ(view.closed, 2);
  ASSERT_EQ(view.targetList.count(), 1);
  // Checks the searched target so the install has exactly one destination.
  view.targetList.setState(0, DBTools::CheckState::Checked);
  phase = "install";
  c->executeInstall();
  EXPECT_EQ(view.closed, 3);
  // Unhooked so the checks after the work run without trying the commands.
  busy.onMessage = {};
  EXPECT_TRUE(c->mayClose());
  EXPECT_EQ(view.closed, 3);
  // The load showed one busy message, the search at least two and the install at least three, and
  // every one of them tried all commands.
  EXPECT_EQ(tried["load"], 1);
  EXPECT_GE(tried["search"], 2);
  EXPECT_GE(tried["install"], 3);
  EXPECT_FALSE(c->working());
  EXPECT_EQ(texts(), (std::vector<std::string>{"インストールを実行しますか？", "全てのファイルのインストールが終了しました"}));
  EXPECT_EQ(cond.kinds[KisoTanka].text(0), "[済]　a.NSD");
  const auto log = plat::loadLinesFromFile(target + "/Brellmark.Log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("テストキット(01),", 0), 0u) << log[0];
  // Once the work is over the commands run again.
  c->setAllPending(false);
  EXPECT_EQ(core.calls.back(), "setOtherAllChecked 0");
  c->editConditions();
  EXPECT_EQ(cond.shown, 1);
  plat::setFolderChooser({});
  // Restores the drive enumeration overrides for later tests.
  plat::drives::setMountInfoForTest(std::nullopt);
  plat::drives::setSysfsRootForTest("");
}

}  // namespace

namespace {
// A kit load that fails with no box to show it still reaches the notice
// program's error list.
struct ThrowingCore : FakeCore {
  // Makes the kit load fail partway, after the kit information was read.
  void checkDirs(const std::string&) override { throw plat::EInOutError("Database: 読めません"); }
};

TEST_F(Controller, AutomaticModeRecordsAFailedKitLoad) {
  auto autoBox = std::make_shared<AutoModeMessageBox>();
  std::filesystem::create_directories(CVantrelExePathManager::folder());
  vt_test::writeFile(CVantrelExePathManager::folder() + "DBInstallPath.txt", "\"" + target + "\"\r\n");
  vt_test::writeFile(root.file("inst/dravolin/TriskErrorList.ini"), "");
  ThrowingCore failing;
  failing.cond = &cond;
  CMainController c(view, cond, failing, CMainController::Options{root.file("tool/Bin"), true, autoBox});
  c.formActivate();
  // Activation still counts as done, and the window closes.
  EXPECT_TRUE(c.activated());
  EXPECT_EQ(view.closed, 1);
  CIniFile ini(root.file("inst/dravolin/TriskErrorList.ini"));
  ini.load();
  // The error entry names the kit folder tool/Data and carries the exception text after ";;".
  EXPECT_EQ(ini.readString("テストキット(01)", "FileName1"), "≪エラー≫　" + root.file("tool/Data"));
  EXPECT_EQ(ini.readString("テストキット(01)", "Message1"), "インストールを実行できませんでした。;;Database: 読めません");
  // Outside the automatic mode the handler shows it.
  ThrowingCore shown;
  CMainController d(view, cond, shown, CMainController::Options{root.file("tool/Bin"), false, {}});
  // Without the automatic box the exception leaves formActivate for the caller.
  EXPECT_THROW(d.formActivate(), plat::EInOutError);
}
}  // namespace
