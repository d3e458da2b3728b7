/*
 * Window logic behind the main form: loading a kit folder, finding target installations, editing
 * the two conflict rules and installing the kit into the single checked target. Each user action
 * returns early while working_ is set and runs under a WorkMark, with controls disabled through a
 * Finally guard, so actions do not overlap and the controls come back on any exit. An install
 * locks the target's bin folder, checks the kit log for this kit or a newer one, installs each
 * kind that has pending items and then the other files, and records the kit only if the error list
 * stays empty. In automatic mode, failures go to the target's error list file instead of boxes. A
 * close asked for during work is remembered in closeAsked_ and carried out by workEnded.
 */
#include "app/control/CMainController.h"

#include <filesystem>
#include <functional>

#include "Src/DBModuleV2/CInstallerKitLog.h"
#include "app/control/AutoModeMessageBox.h"
#include "app/control/CTriskErrorManager.h"
#include "app/control/CaughtException.h"
#include "app/control/Startup.h"
#include "foundation/CException.h"
#include "foundation/CSysConfig.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/folderlock.h"
#include "platform/ui.h"
#include "platform/msgbox.h"
#include "platform/namedmutex.h"
#include "platform/numtext.h"
#include "platform/paths.h"
#include "platform/stopsignals.h"

namespace cp = plat::cp932;
namespace fp = plat::path;
using VantrelDBModuleV2::CInstallerKitLog;

namespace {

// One row per kind. A row's index is the kind number k used for cond_.kindList(k), and name is
// what installKind receives.
struct KindStep {
  const char* name;
  const char* progress;
  const char* entry;  // the error list's name for a kind that failed as a whole
};
constexpr KindStep kKinds[KindCount] = {
    {"KisoTanka", "基礎単価データベースをインストール中......", "基礎単価データベース"},
    {"KoujiKousyu", "工事工種データベースをインストール中......", "工事工種データベース"},
    {"Tankahyou", "積算基準データベースをインストール中......", "積算基準データベース"},
    {"Syokeihi", "諸経費データベースをインストール中......", "諸経費データベース"},
    {"Report", "帳票データベースをインストール中......", "帳票データベース"},
    {"SekouPackage", "施工パッケージデータベースをインストール中......", "施工パッケージデータベース"},
};

constexpr const char kInstallCaption[] = "インストールの実行";
constexpr const char kResultCaption[] = "データベースのインストール";

// Runs on every way out of a scope.
template <class F>
struct Finally {
  F f;
  ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;

}  // namespace

CMainController::CMainController(IMainView& view, IConditionsView& conditions, IInstallerCore& core,
                                 Options options)
    : view_(view), cond_(conditions), core_(core), options_(std::move(options)), paths_(view.targets()) {
  view_.setResourcePath(defaultKitFolder(options_.programFolder));
  core_.setAutoMode(options_.autoMode);
  setDefaultModes();
}

std::string CMainController::defaultKitFolder(const std::string& programFolder) {
  return fp::join(resolveBinFolder(programFolder), "Data");
}

// True only when the named mutex already existed; any other state counts as not running.
bool CMainController::noticeProgramRunning() {
  return plat::NamedMutex("MorvelinAutoNotice").state() == plat::NamedMutex::State::AlreadyExists;
}

// Both rules start at 2 when the marker file is found in the parent of the program folder,
// otherwise at 1; for example, program folder /a/b looks for /a/SetForceOverWriteMode.ini.
void CMainController::setDefaultModes() {
  const std::string marker = fp::join(fp::expand(fp::join(options_.programFolder, "..")), "SetForceOverWriteMode.ini");
  const int mode = fp::fileExists(marker) ? 2 : 1;
  importRule_ = fileRule_ = mode;
}

// Outside work the close is allowed; during work it is refused and remembered, so that workEnded
// can close later.
bool CMainController::mayClose() {
  if (!working_) return true;
  closeAsked_ = true;
  return false;
}

void CMainController::stopRequested() {
  if (mayClose()) view_.closeWindow();
}

// Does nothing unless a close was refused during work or a stop signal has arrived.
void CMainController::workEnded() {
  // The work under way may have been the first to see the request.
  if (!closeAsked_ && !plat::stopRequested()) return;
  closeAsked_ = false;
  view_.closeWindow();
}

void CMainController::formActivate() {
  // activated_ makes this run once; activating_ and working_ stop a second entry while the load
  // runs.
  if (activated_ || activating_ || working_) return;
  if (plat::stopRequested()) {
    activated_ = true;
    view_.closeWindow();
    return;
  }
  activating_ = true;
  bool loaded = false;
  std::string failure;
  try {
    loaded = loadKit();
  } catch (...) {
    activated_ = true;
    activating_ = false;
    if (!options_.autoMode) throw;
    failure = describeException(classifyException());
    view_.closeWindow();
  }
  activated_ = true;
  activating_ = false;
  if (!loaded) {
    // Nobody reads a box in the automatic mode: the notice program learns
    // of the failed kit load from the error list of its target.
    if (options_.autoMode && paths_.loadAutoTarget() && view_.targets().count() > 0) {
      std::string reason = options_.autoBox ? options_.autoBox->textsSince(0) : std::string();
      if (!failure.empty()) reason += (reason.empty() ? "" : "\r\n") + failure;
      recordAutoFailure(view_.resourcePath(), reason, view_.targets().text(0));
    }
    return;
  }
  // Automatic mode installs to the loaded target and then closes; without a target it closes only
  // when headless; interactive mode restores the saved target choice.
  if (options_.autoMode) {
    if (paths_.loadAutoTarget()) {
      executeInstall();
      view_.closeWindow();
    } else if (options_.headless) {
      view_.closeWindow();
    }
    return;
  }
  paths_.restore();
}

// Returns false when the kit information is missing or the resource check fails, and both cases
// close the window. kit_ is replaced only after a successful read, so a failed reload keeps the
// earlier kit's identity.
bool CMainController::loadKit() {
  const WorkMark work(*this);
  view_.setPanelEnabled(false);
  view_.setKitFolderEnabled(false);
  view_.setWaitCursor(true);
  Finally restore{[&] {
    view_.setPanelEnabled(true);
    view_.setKitFolderEnabled(true);
    view_.setWaitCursor(false);
  }};
  const std::string kitFolder = cp::trim(view_.resourcePath());
  try {
    KitIdentity kit;
    if (!core_.readKitInformation(kitFolder, kit))
      throw RunTimeException(std::string("この更新キットには ") + "Information.file" + " がありません",
                             "TMainForm::loadInformationFile");
    kit_ = kit;
    view_.setKitName(kit_.kitName);
    // The busy indicator lasts until the try block ends.
    auto busy = plat::createBusyIndicator(true);
    busy->setMessage("コンピュータの環境とインストールデータを調査中......");
    busy->show();
    if (!core_.checkToolResources()) {
      view_.closeWindow();
      return false;
    }
    core_.checkDirs(fp::join(kitFolder, "Database"));
    core_.fillKindLists();
    core_.setOtherKitFolder(fp::join(kitFolder, "OtherData"));
    searchInstallations();
    // After every load, all pending items of every kind and other-file group start checked.
    checkAllPending(true);
    return true;
  } catch (const RunTimeException& e) {
    plat::showMessage("", e.getMessage() + "\r\nアプリケーションを終了します", plat::MsgIcon::Warning);
    view_.closeWindow();
    return false;
  }
}

void CMainController::prepareEnvSearch() {
  // The search object is created once and reused; each call sets its generation and empties its
  // earlier results.
  if (!search_) search_ = std::make_unique<CVantrelEnvSearch>(view_.targets());
  search_->setExeGeneration(1);
  search_->clear();
}

void CMainController::searchInstallations() {
  const WorkMark work(*this);
  view_.setPanelEnabled(false);
  Finally enable{[&] { view_.setPanelEnabled(true); }};
  prepareEnvSearch();
  search_->searchPath(core_.defaultSearchPath());
  // Extra search paths 1 to 9 are read until the first empty one; if 1 and 2 are set and 3 is
  // empty, paths 4 to 9 are never read.
  for (int n = 1; n <= 9; ++n) {
    const std::string p = core_.searchPath(n);
    if (p.empty()) break;
    search_->searchPath(p);
  }
  if (view_.targets().count() > 0) view_.targets().setState(0, DBTools::CheckState::Checked);
  core_.buildOtherInstallers();
  // The other-file installers report into the dialog's lists, which executeInstall empties before
  // each run.
  core_.attachOtherLists(&cond_.errorList(), &cond_.reasonList(), &cond_.skipList());
}

void CMainController::researchInstallations() {
  if (working_) return;
  const WorkMark work(*this);
  view_.setPanelEnabled(false);
  view_.setKitFolderEnabled(false);
  Finally enable{[&] {
    view_.setPanelEnabled(true);
    view_.setKitFolderEnabled(true);
  }};
  prepareEnvSearch();
  search_->searchAll();
  if (view_.targets().count() == 0)
    plat::showMessage("『Vantrel』の検索", "Vantrelのインストール先は見つかりませんでした", plat::MsgIcon::Information);
}

void CMainController::selectKitFolder() {
  if (working_) return;
  const std::string chosen = plat::chooseFolder("インストールするデータベース,ファイルがあるフォルダを選択してください");
  // An empty choice (cancelled) or the same folder keeps the loaded kit; only a different folder
  // reloads.
  if (chosen.empty() || chosen == view_.resourcePath()) return;
  view_.setResourcePath(chosen);
  loadKit();
}

void CMainController::addInstallationByHand() {
  if (working_) return;
  const std::string chosen = plat::chooseFolder("データのインストールを行うVantrelV2が存在するフォルダを選択してください。");
  if (chosen.empty()) return;
  if (!holdsProductExe(chosen)) {
    plat::showMessage("インストール先の選択",
                      "選択されたフォルダに\r\nVantrelがインストールされていません。\r\n確認した後、再度選択してください。",
                      plat::MsgIcon::Warning, plat::MsgButtons::Ok, true);
    return;
  }
  auto& t = view_.targets();
  // The folder picked by hand becomes the only checked target, and the choice is saved.
  for (int i = 0; i < t.count(); ++i) t.setState(i, DBTools::CheckState::Unchecked);
  t.setState(t.add(chosen), DBTools::CheckState::Checked);
  paths_.save();
}

void CMainController::editConditions() {
  if (working_) return;
  cond_.setImportMode(importRule_);
  cond_.setInstallMode(fileRule_);
  cond_.showModal();
  // Read back once the modal dialog returns, however it was closed.
  importRule_ = cond_.importMode();
  fileRule_ = cond_.installMode();
}

void CMainController::setAllPending(bool checked) {
  if (working_) return;
  checkAllPending(checked);
}

void CMainController::checkAllPending(bool checked) {
  core_.setAllChecked(checked);
  core_.setOtherAllChecked(checked);
}

bool CMainController::hasPendingItem(const DBTools::ICheckList& list) { return DBTools::hasPendingChecked(list); }

// Strips a trailing "(NN)": it finds the last '(', takes up to two characters after it (counting
// multi-byte characters as one), and cuts at '(' if they parse as an integer other than -1. For
// example, "Kit(12)" gives "Kit".
std::string CMainController::normalizeKitName(const std::string& name) {
  const std::size_t open = cp::rfindChar(name, '(');
  if (open == std::string::npos) return name;
  std::string digits;
  std::size_t at = open + 1;
  for (int n = 0; n < 2 && at < name.size(); ++n) {
    const std::size_t len = cp::charLen(name, at);
    digits += name.substr(at, len);
    at += len;
  }
  const auto value = plat::tryStrToInt(digits);
  if (value && *value != -1) return name.substr(0, open);
  return name;
}

void CMainController::executeInstall() {
  if (working_ || plat::stopRequested()) return;
  const WorkMark work(*this);
  cond_.skipList().clear();
  cond_.errorList().clear();
  cond_.reasonList().clear();
  // The import rule is set on the core before each run; runInstall may raise it to 2.
  core_.setImportMode(importRule_);
  view_.setPanelEnabled(false);
  Finally enable{[&] { view_.setPanelEnabled(true); }};
  auto& t = view_.targets();
  if (t.count() == 0) {
    plat::showMessage(kInstallCaption, "Vantrelのインストール先が見つかっていません", plat::MsgIcon::Warning);
    return;
  }
  // Exactly one checked target is required; the loop below then installs only to that one.
  int checked = 0;
  for (int i = 0; i < t.count(); ++i) checked += t.state(i) == DBTools::CheckState::Checked ? 1 : 0;
  if (checked == 0) {
    plat::showMessage(kInstallCaption, "インストール先のVantrelを選択していません", plat::MsgIcon::Warning);
    return;
  }
  if (checked > 1) {
    plat::showMessage(kInstallCaption, "インストール先は１つだけ選択してください", plat::MsgIcon::Warning);
    return;
  }
  if (!options_.autoMode &&
      plat::showMessage(kInstallCaption, "インストールを実行しますか？", plat::MsgIcon::Question,
                        plat::MsgButtons::YesNo) != plat::MsgResult::Yes)
    return;
  for (int i = 0; i < t.count(); ++i)
    if (t.state(i) == DBTools::CheckState::Checked) installTo(t.text(i));
  // The target choice is saved whatever the install's outcome.
  paths_.save();
}

void CMainController::installTo(const std::string& target) {
  // Marks where this target's box texts begin, so that a failure reason holds only the boxes shown
  // during this install.
  boxMark_ = options_.autoBox ? options_.autoBox->mark() : 0;
  try {
    runInstall(target);
  } catch (...) {
    const CaughtException c = classifyException();
    if (!options_.autoMode) {
      showHandledException(c);
      return;
    }
    std::string reason = options_.autoBox ? options_.autoBox->textsSince(boxMark_) : std::string();
    if (!reason.empty()) reason += "\r\n";
    recordAutoFailure(target, reason + describeException(c), target);
  }
}

void CMainController::runInstall(const std::string& target) {
  // One writer per installation, whoever runs the other tool and wherever
  // its lock files live: the installation folder itself stays locked from
  // the kit-log check to the kit-log record.
  // The kit this run installs and records, whatever the window holds later.
  const KitIdentity kit = kit_;
  plat::FolderLock lock(resolveBinFolder(target));
  // Goes on without the lock only when the lock is not busy and the target folder does not exist;
  // a busy lock, or an existing folder that cannot be locked, stops with a box or an error list
  // entry.
  if (!lock.owned() && (lock.state() == plat::FolderLock::State::Busy || fp::directoryExists(target))) {
    const std::string text =
        lock.state() == plat::FolderLock::State::Busy
            ? target + "\r\nには、ほかのデータ更新ツールがインストールしています。\r\n"
                       "しばらく待ってから、もう一度実行してください。"
            : target + "\r\nをロックできないため、インストールできません。";
    if (options_.autoMode)
      recordAutoFailure(target, text, target);
    else
      plat::showMessage(kInstallCaption, text, plat::MsgIcon::Warning);
    return;
  }

  auto log = CInstallerKitLog::getInstance(target);
  log->load();

  std::string question;
  CInstallerKitLog::ST_LogData probe;
  probe.kitName = kit.kitName;
  // A record with this exact kit name asks about overwriting. Otherwise, a record with the same
  // normalized half-width name, the same part2 and a larger part3 counts as newer: own part3 5
  // against a record's 7 asks, naming the first such record.
  if (log->find(probe)) {
    question = "本更新キットはすでに適用済みです。上書き更新しますか？\r\n\r\n";
  } else {
    const std::string own = toHalfWidth(normalizeKitName(kit.kitName));
    for (log->first(); !log->isEnd(); log->next()) {
      const auto rec = log->getCurrent();
      if (toHalfWidth(normalizeKitName(rec.kitName)) == own && rec.kitIdPart2 == kit.part2 &&
          rec.kitIdPart3 > kit.part3) {
        question = "すでにこの更新キットよりも新しいキットが適用されています。\r\n\r\n"
                   "適用されている、本キットより新しい更新キット\r\n[ " +
                   rec.kitName +
                   " ]\r\n\r\nデータ更新を実施すると、古いデータベースに置き換わります。\r\n"
                   "データ更新を実施しますか？\r\n\r\n";
        break;
      }
    }
  }
  if (!question.empty()) {
    question += "[はい] → 強制的に上書き\r\n[いいえ] →「条件設定」の内容に従い更新\r\n[キャンセル] → 更新作業を中止";
    const auto answer = plat::showMessage("Brellmarkの重複", question, plat::MsgIcon::Information,
                                          plat::MsgButtons::YesNoCancel);
    // Cancel stops the run; Yes sets rule 2 in importRule_, so later runs keep it; No leaves the
    // rules as they are.
    if (answer == plat::MsgResult::Cancel) return;
    if (answer == plat::MsgResult::Yes) {
      importRule_ = 2;
      core_.setImportMode(2);
    }
  }

  cond_.showDatabasePage();
  core_.clearChangedProductIDs();
  {
    auto busy = plat::createBusyIndicator(true);
    busy->setMessage("データベースの準備中......");
    busy->show();
    // A failed preparation installs nothing; automatic mode reports it unless a stop was asked
    // for.
    if (!core_.prepareTarget(target)) {
      if (options_.autoMode && !plat::stopRequested()) {
        // The preparation told its reason in a box nobody saw.
        const std::string reason = options_.autoBox ? options_.autoBox->textsSince(boxMark_) : std::string();
        recordAutoFailure(target, reason, target);
      }
      return;
    }
    // A kind that raises (its folder or log cannot be written, ...) is an
    // error of that kind like an item's, and the run goes on with the next.
    const auto step = [&](const std::string& entry, const char* headline, const std::function<void()>& run) {
      try {
        run();
      } catch (...) {
        const CaughtException c = classifyException();
        if (!options_.autoMode) showHandledException(c);
        addFailure(entry, headline + describeException(c));
      }
    };
    // A stop is checked before each kind, and kinds with no pending item are skipped without
    // switching pages.
    for (int k = 0; k < KindCount; ++k) {
      if (plat::stopRequested()) break;
      auto& list = cond_.kindList(k);
      if (!hasPendingItem(list)) continue;
      busy->setMessage(kKinds[k].progress);
      cond_.showKindPage(k);
      step(kKinds[k].entry, "データベース操作中に問題が発生しました。;;", [&] { core_.installKind(list, kKinds[k].name); });
    }
    if (!plat::stopRequested()) {
      busy->setMessage("その他ファイルをインストール中......");
      step("その他ファイル", "インストールに失敗しました。;;", [&] { installOtherFiles(target); });
    }
  }

  // Asked to end: the kit is not applied (the items may have been cut
  // short anywhere). What was tried and failed is told as after any run;
  // the items never tried stay pending, named nowhere, for the next run,
  // which also records the kit should nothing have been left after all.
  if (plat::stopRequested()) {
    removeVersionMarker(target);
    if (options_.autoMode && cond_.errorList().count() > 0) writeErrorList(target);
    return;
  }
  // Any entry, from one item or from a whole kind, removes the marker file, and the kit is not
  // recorded.
  if (cond_.errorList().count() > 0) {
    removeVersionMarker(target);
    if (options_.autoMode)
      writeErrorList(target);
    else
      plat::showMessage(kResultCaption, "一部のファイルのインストールに失敗しました", plat::MsgIcon::Warning);
    cond_.showErrorPage();
    return;
  }
  // The record carries a date and time, or only the date when the time is exactly midnight.
  const plat::DateTime now = plat::DateTime::now();
  int h = 0, m = 0, s = 0;
  now.decodeTime(h, m, s);
  CInstallerKitLog::ST_LogData rec{kit.kitName, (h || m || s) ? now.toDateTimeText() : now.toDateText(),
                                   kit.part4, kit.part1, kit.part2, kit.part3};
  // The record is added in memory; save() below can still fail.
  log->add(rec);
  // The record first: a success box is shown only once the kit is recorded.
  try {
    log->save();
  } catch (const plat::EPlatformError& e) {
    // Every file is in place; the kit counts as not applied.
    const std::string headline = "ファイルはインストールしましたが、更新キットの適用記録を保存できません。";
    addFailure(log->getLogPath(), headline + ";;" + e.what());
    removeVersionMarker(target);
    if (options_.autoMode)
      writeErrorList(target, log->getLogPath(), e.what());
    else
      plat::showMessage(kResultCaption, headline + "\r\n" + e.what(), plat::MsgIcon::Warning);
    cond_.showErrorPage();
    return;
  }
  if (!options_.autoMode)
    plat::showMessage(kResultCaption, "全てのファイルのインストールが終了しました", plat::MsgIcon::Information);
}

void CMainController::installOtherFiles(const std::string& target) {
  // Maps rules 0, 1 and 2 to other-file modes 0, 2 and 1, and passes other values on as they are;
  // for example, fileRule_ 1 becomes mode 2.
  static constexpr int kMap[3] = {0, 2, 1};
  core_.setOtherMode(fileRule_ >= 0 && fileRule_ <= 2 ? kMap[fileRule_] : fileRule_);
  core_.setOtherTarget(target);
  core_.installOtherFiles();
}

void CMainController::removeVersionMarker(const std::string& target) {
  std::string name;
  // Each group named "triskversion", compared in lower case, overwrites name, so the last such
  // group's first file is used.
  for (const auto& [group, list] : core_.otherGroups())
    if (cp::toLowerAscii(group) == "triskversion" && list && list->count() > 0) name = list->text(0);
  if (name.empty()) return;
  // Only the last 11 characters are kept as the marker's file name.
  name = cp::lastChars(name, 11);
  // Only a plain name inside the marker folder is ever deleted.
  if (name == "." || name == ".." || cp::findChar(name, '/') != std::string::npos) return;
  const std::string file =
      fp::join(fp::expand(fp::join(target, "..")), "dravolin", "morvelin_version", name);
  std::error_code ec;
  try {
    const auto os = fp::toOsPath(file);
    // Only a regular file is removed; a symbolic link is not followed, and any error is ignored.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(os, ec))) std::filesystem::remove(os, ec);
  } catch (...) {
  }
}

void CMainController::recordAutoFailure(const std::string& entry, const std::string& reason,
                                        const std::string& target) {
  // The entry goes into the dialog's lists, and then the whole list is written to the target's
  // error file.
  addFailure(entry, "インストールを実行できませんでした。;;" + reason);
  writeErrorList(target);
}

// An error entry and its reason at the same place of their lists.
void CMainController::addFailure(const std::string& entry, const std::string& reason) {
  cond_.errorList().add(DBTools::kErrorMark + entry);
  while (cond_.reasonList().count() < cond_.errorList().count() - 1) cond_.reasonList().add("");
  cond_.reasonList().add(reason);
}

bool CMainController::writeErrorList(const std::string& target, const std::string& kitLog,
                                     const std::string& kitLogFailure) {
  CTriskErrorManager errors(fp::includeTrailingDelimiter(target));
  // The section is the kit name, or the kit folder's last path part when no kit name has been
  // read.
  errors.setSection(kit_.kitName.empty() ? fp::fileName(fp::excludeTrailingDelimiter(view_.resourcePath()))
                                         : kit_.kitName);
  errors.setKitName(options_.programFolder);
  errors.setErrorList(&cond_.errorList());
  errors.setReasonList(&cond_.reasonList());
  if (errors.write()) return true;
  // The notice program reads nothing else: the failure would pass unheard.
  // One line tells whoever started us, and the process ends with a failure
  // status.
  failureUntold_ = true;
  std::string line = "自動モードのインストールに失敗しましたが、エラーリスト " + errors.path() + " を書き込めません（" +
                     errors.failure() + "）。";
  if (!kitLog.empty()) {
    line += "更新キットの適用記録 " + kitLog + " も保存できません（" + plat::reasonAfterPath(kitLogFailure, kitLog) + "）。";
  }
  writeToolLine(line);
  return false;
}
