/*
 * Start-up and shutdown around the main window. runStartup takes the single-instance mutex, sets
 * up the field registry, script engine and data functions, checks for a database engine, moves to
 * the start folder and runs the window hook. It then tears those pieces down and restores the
 * current folder. Helpers look for server processes, build the headless refusal text and write
 * one-line messages to standard error.
 */
#include "app/control/Startup.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "app/control/CMainController.h"
#include "app/control/CVantrelExePathManager.h"
#include "app/control/CaughtException.h"
#include "dataitems/CDataObject.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/CMacroScriptRunner.h"
#include "estimate/DataFunctions.h"
#include "foundation/CSysConfig.h"
#include "macro/CScript.h"
#include "macro/CScriptObject.h"
#include "platform/cp932.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/namedmutex.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/program.h"
#include "platform/stopsignals.h"

namespace cp = plat::cp932;
namespace fp = plat::path;

bool CProcessCheck::takeSnapshot() {
  names_.clear();
  auto names = plat::processNames(procRoot_);
  // A failed snapshot leaves the list empty and ok_ false, so contains then answers false for
  // every text.
  ok_ = names.has_value();
  if (ok_) names_ = std::move(*names);
  return ok_;
}

bool CProcessCheck::contains(const std::string& text) const {
  if (!ok_) return false;
  // The match is a substring match with ASCII case ignored, so "fbserver" matches a process named
  // "FBServer.exe".
  const std::string up = cp::toUpperAscii(text);
  for (const auto& n : names_)
    if (cp::toUpperAscii(n).find(up) != std::string::npos) return true;
  return false;
}

bool isLocalClientPresent() {
  try {
    // A program folder that cannot be converted is ignored, and the plugin check decides.
    if (plat::engine::clientLibraryIn(fp::toOsPath(plat::programFolder()).native())) return true;
  } catch (...) {
  }
  return plat::engine::enginePluginInstalled();
}

bool checkDatabaseEngine(const std::string& title, const std::string& procRoot) {
  using VantrelDBModuleV2::CDBConnecter;
  // A local client uses no server prefix; otherwise connections go through "localhost:" whether or
  // not a server process was seen.
  if (isLocalClientPresent()) {
    CDBConnecter::setServerPrefix("");
    return true;
  }
  bool goOn = false;
  {
    CProcessCheck processes(procRoot);
    for (const char* server : {"firebird", "fbserver", "fbguard", "ibserver"})
      if (processes.contains(server)) goOn = true;
  }
  // The box asks whether to stop, so goOn is true for every answer except Yes.
  if (!goOn)
    goOn = plat::showMessage(title,
                             "データベースエンジンが実行されていない可能性があります。\n"
                             "このまま実行を続行した場合、不具合が発生する場合があります。\n\n"
                             "実行を中止しますか？",
                             plat::MsgIcon::Warning, plat::MsgButtons::YesNo) != plat::MsgResult::Yes;
  CDBConnecter::setServerPrefix("localhost:");
  return goOn;
}

void prepareStartFolder(bool readOnly) {
  // Dates are always written and read as "yyyy/mm/dd" (plat::DateTime).
  const std::string folder = plat::programFolder();
  CSysConfig::getInstance(folder, readOnly);
  // The configuration is read from the program folder before the current folder changes. A chdir
  // failure raises, and runStartup catches it and shows it as fatal.
  const std::string start = resolveBinFolder(folder);
  if (::chdir(fp::toOsPath(start).c_str()) != 0)
    throw plat::EInOutError(start + ": cannot make it the current folder");
}

std::string headlessRefusal() {
  constexpr const char* kNoDisplay = "画面がありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。";
  if (!CMainController::noticeProgramRunning())
    return std::string(kNoDisplay) +
           "このツールのウィンドウには画面が必要です。画面なしで動くのは、データキット通知プログラムが"
           "インストール先を指定した自動モードだけです。";
  DBTools::CCheckList target;
  bool named = false;
  try {
    // Any error while reading the target file counts as no target, which gives the second refusal.
    named = CVantrelExePathManager(target).loadAutoTarget();
  } catch (...) {
  }
  if (!named)
    return std::string(kNoDisplay) +
           "自動モードですが、インストール先の指定（DBInstallPath.txt）がないため、ウィンドウを開いて待つことに"
           "なります。それには画面が必要です。";
  // An empty text means headless running is allowed: the notice program is running and a target is
  // named.
  return {};
}

void writeToolLine(const std::string& text) {
  std::string line = text;
  // CR LF is replaced first, so it becomes one blank rather than two, and the message stays on one
  // stderr line.
  for (const char* lineBreak : {"\r\n", "\r", "\n"}) line = cp::replaceAll(line, lineBreak, " ");
  std::fprintf(stderr, "Brellmark: %s\n", cp::toUtf8Lossy(line).c_str());
  std::fflush(stderr);
}

int runStartup(const StartupHooks& hooks) {
  // Held until the process ends.
  static std::unique_ptr<plat::NamedMutex> single;
  single = std::make_unique<plat::NamedMutex>("PelmoraVantrel");
  // A mutex that could not be made ends start-up silently with 0; one already held shows a warning
  // and also returns 0.
  if (single->state() == plat::NamedMutex::State::Failed) return 0;
  if (single->state() == plat::NamedMutex::State::AlreadyExists) {
    plat::showMessage(hooks.defaultTitle,
                      "『Vantrel』に関連するプログラムが起動中です。\r\n先に、それらのプログラムを終了してください。",
                      plat::MsgIcon::Warning);
    return 0;
  }
  std::error_code ec;
  // The folder at entry, restored at the end because prepareStartFolder changes it; on an error it
  // stays empty and nothing is restored.
  const auto savedFolder = std::filesystem::current_path(ec);

  Script::CScriptObject::resetCounters();
  initializeFieldRegistry();
  initializeScriptEngine();
  installMacroScriptRunner();
  installEstimateDataFunctions();
  int result = 0;
  // A termination request during start-up (one that closed its box among
  // them) opens no window.
  if (checkDatabaseEngine(hooks.defaultTitle, hooks.procRoot) && !plat::stopRequested()) {
    try {
      prepareStartFolder(true);
      if (hooks.runMainWindow) hooks.runMainWindow();
      // 1 means the window hook returned normally; a raise in the start folder or the window gives
      // 0 after the fatal box.
      result = 1;
    } catch (...) {
      showFatalException(classifyException());
      result = 0;
    }
  }
  // Teardown runs for every result, including when the engine check refused to start.
  uninstallEstimateDataFunctions();
  finalizeFieldRegistry();
  CDataObject::setScriptRunner(nullptr);
  finalizeScriptEngine();
  if (!savedFolder.empty()) std::filesystem::current_path(savedFolder, ec);
  return result;
}
