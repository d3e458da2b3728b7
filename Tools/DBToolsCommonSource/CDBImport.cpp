#include "Tools/DBToolsCommonSource/CDBImport.h"

#include <optional>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CDBInstallLog.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "Tools/DBToolsCommonSource/DatabaseFunctions.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "Tools/DBToolsCommonSource/private/InstallSupport.h"
#include "dataitems/CExtDatas.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/DBManagers.h"
#include "foundation/CException.h"
#include "foundation/CSysConfig.h"
#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/stopsignals.h"

namespace DBTools {

using namespace VantrelDBModuleV2;
namespace fp = plat::path;
namespace cp = plat::cp932;

namespace {

constexpr char kDatabaseTrouble[] = "データベース操作中に問題が発生しました。;;";

std::shared_ptr<CAbstractDBModuleManager> kindManager(int index, std::shared_ptr<CDBConnecter> c,
                                                      std::shared_ptr<CSQLLibrary> lib) {
  switch (index) {
    case 0: return CKisoTankaDBManager::getInstance(std::move(c), std::move(lib));
    case 1: return CKoujiKousyuDBManager::getInstance(std::move(c), std::move(lib));
    case 2: return CTankahyouDBManager::getInstance(std::move(c), std::move(lib));
    case 3: return CSyokeihiDBManager::getInstance(std::move(c), std::move(lib));
    case 4: return CReportDBManager::getInstance(std::move(c), std::move(lib));
    default: return CSekouPackageDBManager::getInstance(std::move(c), std::move(lib));
  }
}

// A configured database folder the tool can install into: an absolute
// path of this system. An empty one would name the filesystem root, a
// Windows drive or a relative one folders under the current folder.
bool isUsableDatabasePath(const std::string& configured) {
  const std::string p = fp::fromConfigured(cp::trim(configured));
  return !p.empty() && fp::isAbsolute(p) && p != "/";
}

}  // namespace

// ---- lifetime ----

std::shared_ptr<CDBImport> CDBImport::getInstance(const std::string& dataFolder) {
  static std::shared_ptr<CDBImport> inst;
  if (!inst) {
    try {
      inst = std::make_shared<CDBImport>(dataFolder);
    } catch (const std::exception&) {
      throw OtherFileException("オブジェクトの生成に失敗しました。", "CDBImport::getInstance");
    }
  }
  return inst;
}

CDBImport::CDBImport(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)), changes_(CChangedProductIDList::getInstance()) {}

CDBImport::~CDBImport() = default;

// ---- kit load ----

bool CDBImport::checkToolResources() {
  const std::string path = fp::join(dataFolder_, "Resources", "SQLLib");
  if (fp::directoryExists(path)) return true;
  plat::showMessage("", path + "\r\nがデータ更新ツールにありません。\r\nインストールを中止します。");
  return false;
}

void CDBImport::checkDirs(const std::string& folder) {
  if (folder.empty()) return;
  try {
    catalogue_.clear();
    checkDirsCore(folder);
  } catch (const plat::EPlatformError& e) {
    plat::showMessage("", std::string("CDBImport::checkDirs\r\n例外：") + e.what());
  }
}

void CDBImport::checkDirsCore(const std::string& folder) {
  try {
    for (const install::DirEntry& e : install::listFolder(folder)) {
      plat::processMessages();
      const std::string path = fp::join(folder, e.name);
      if (e.isFolder)
        checkDirsCore(path);
      else
        catalogue_.examineFile(path);
    }
  } catch (const plat::EPlatformError& e) {
    plat::showMessage("", std::string("CDBImport::checkDirsCore\r\n例外：") + e.what());
  }
}

void CDBImport::fillKindLists() {
  for (std::size_t k = 0; k < kKinds.size(); ++k)
    if (lists_[k]) fillKindList(*lists_[k], kKinds[k].extension);
}

void CDBImport::fillKindList(ICheckList& list, const std::string& extension) {
  list.clear();
  catalogue_.setFilter("." + extension);
  for (catalogue_.first(); !catalogue_.eof(); catalogue_.next())
    list.add(fp::fileName(catalogue_.currentFile()), catalogue_.current());
}

void CDBImport::setAllChecked(bool checked) {
  for (ICheckList* list : lists_)
    if (list) setPendingChecked(*list, checked);
}

int CDBImport::kindIndex(const std::string& kindName) {
  const std::string upper = cp::toUpperAscii(kindName);
  for (std::size_t k = 0; k < kKinds.size(); ++k)
    if (upper == cp::toUpperAscii(kKinds[k].name)) return static_cast<int>(k);
  return -1;
}

ICheckList* CDBImport::getKindList(const std::string& kindName) const {
  const int k = kindIndex(kindName);
  return k < 0 ? nullptr : lists_[k];
}

// ---- target ----

bool CDBImport::prepareTarget(const std::string& target) {
  target_ = target;
  if (!loadTargetConfig(target)) return false;
  // The folders of the configuration (the sandbox among them) are settled
  // before the managers' scans may move files there.
  config_->resolvePaths(target);
  return createModuleManagers();
}

bool CDBImport::loadTargetConfig(const std::string& target) {
  if (!CSysConfig::existsIn(target)) {
    plat::showMessage("環境設定ファイルが見つからない",
                      target + "\r\nにある『Vantrel』の環境設定が行われていません。\r\n『Vantrel』を先に起動して下さい。",
                      plat::MsgIcon::Warning);
    return false;
  }
  CSysConfig::releaseInstance();
  config_ = CSysConfig::getInstance(target, true);
  const std::string dbPath = config_->readString("Database", "DBPath");
  if (!isUsableDatabasePath(dbPath)) {
    plat::showMessage("環境設定の誤り",
                      target + "\r\nにある『Vantrel』の環境設定で、データベースの場所が正しくありません。\r\nDBPath=" +
                          dbPath + "\r\nインストールを中止します。",
                      plat::MsgIcon::Warning);
    return false;
  }
  DatabaseFunctions::setDatabaseUser(config_->getUserName());
  try {
    DatabaseFunctions::setDatabasePassword(config_->getPassWord());
  } catch (const plat::EPlatformError& e) {
    plat::showMessage("環境設定の誤り",
                      std::string("データベース管理者のパスワード設定を使えません。\r\n") + e.what(),
                      plat::MsgIcon::Warning);
    return false;
  }
  // In memory only: the statement library is always the tool's own.
  config_->overrideValue("Other", "ResourcesPath", fp::join(dataFolder_, "Resources"));
  config_->overrideValue("Other", "SQLLibPath", fp::join(dataFolder_, "Resources", "SQLLib"));
  DatabaseFunctions::setWorkFolder(config_->getWorkSpacePath());
  return true;
}

bool CDBImport::createModuleManagers() {
  try {
    library_ = CSQLLibrary::getInstance(config_->getSQLLibPath());
    if (!library_) return false;
    plat::processMessages();
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
      if (plat::stopRequested()) return false;
      const std::string folder = destinationFolder(kKinds[k].name);
      if (!fp::directoryExists(folder)) fp::forceDirectories(folder);
      // Before the scan: a database an earlier run left parked goes back
      // under its name, so that the scan lists it.
      recoverKindFolder(folder);
      connecters_[k] = CDBConnecter::create();
      DatabaseFunctions::setupDatabaseModule(*connecters_[k]);
      managers_[k] = kindManager(static_cast<int>(k), connecters_[k], library_);
      managers_[k]->initialize();
      managers_[k]->setFolder(folder);
      managers_[k]->getFileList()->setProgress(plat::processMessages);
      managers_[k]->refreshFileList();
      plat::processMessages();
    }
    return true;
  } catch (CException& e) {
    e.show();
  } catch (const plat::EPlatformError& e) {
    plat::showMessage("CDBImport::createModuleManagers", e.what(), plat::MsgIcon::Error);
  }
  return false;
}

std::shared_ptr<CAbstractDBModuleManager> CDBImport::getModuleManager(const std::string& kindName) const {
  const int k = kindIndex(kindName);
  return k < 0 ? nullptr : managers_[k];
}

std::string CDBImport::destinationFolder(const std::string& kindName) const {
  if (!config_) return {};
  switch (kindIndex(kindName)) {
    case 0: return config_->getKisoTankaPath();
    case 1: return config_->getKoujiKousyuPath();
    case 2: return config_->getTankahyouPath();
    case 3: return config_->getSyokeihiPath();
    case 4: return config_->getReportPath();
    case 5: return config_->getSekouPackagePath();
    default: return {};
  }
}

bool CDBImport::findInstalledByProductID(CAbstractDBModuleManager& manager, const std::string& productID,
                                         CStdData& item) {
  CStdData* record = manager.getFileList()->find(fid::ProductID, productID);
  if (!record) return false;
  item.assignItem(*record);
  return true;
}

// ---- install ----

// The work an earlier run left in the kind folder (killed, or a failure
// after a commit): each database whose commit was done gets its
// "Installed.Log" record from the plan, the rest is rolled back.
// One that cannot be settled is a failed item of the run.
void CDBImport::recoverKindFolder(const std::string& folder) {
  std::optional<CDBInstallLog> log;
  const auto left = install::WorkFolder::recoverFolder(folder, [&](const install::WorkFolder::Plan& plan) {
    if (plan.record.empty()) return;
    if (!log) {
      log.emplace(folder);
      log->load();
    }
    log->put(CDBInstallLog::convToStruct(plan.record));
    log->sort();
    log->save();
  });
  for (const install::WorkFolder::Unsettled& u : left) {
    if (errorList_) errorList_->add(kErrorMark + u.item);
    if (autoMode_) {
      if (reasonList_) reasonList_->add(kDatabaseTrouble + u.text());
    } else {
      plat::showMessage("", u.text(), plat::MsgIcon::Error);
    }
  }
}

void CDBImport::reportFailure(const std::string& text, bool& reasonGiven) {
  if (autoMode_) {
    if (reasonList_) reasonList_->add(text);
    reasonGiven = true;
  }
}

void CDBImport::installKind(ICheckList& list, const std::string& kindName) {
  const std::string folder = destinationFolder(kindName);
  const std::shared_ptr<CAbstractDBModuleManager> manager = getModuleManager(kindName);
  if (!manager || folder.empty()) return;
  CDBFileList& files = *manager->getFileList();
  CDBInstallLog log(folder);
  log.load();
  bool installedAny = false;

  for (int i = 0; i < list.count(); ++i) {
    plat::processMessages();
    // Asked to end: no further item starts, and those left stay pending.
    if (plat::stopRequested()) break;
    if (list.state(i) != CheckState::Checked) continue;
    const CStdData* entry = list.object(i);
    if (!entry) continue;
    list.select(i);
    bool ok = true;
    bool skipped = false;
    bool reasonGiven = false;
    bool stopped = false;
    try {
      const std::string source = entry->getFieldText(fid::FileName);
      if (const std::string* problem = catalogue_.problemOf(entry)) throw plat::EInOutError(*problem);
      if (!fp::fileExists(source))
        throw plat::EInOutError((install::present(source) ? "インストール元のデータベースが通常のファイルではありません。"
                                                          : "インストール元のデータベースが見つかりません。") +
                                std::string("\r\nファイル名：") + source);
      CStdData work(*entry);
      bool proceed = mode_ == kNewProductID;
      CStdData installed;
      bool found = false;
      if (mode_ == kReplaceIfNewer || mode_ == kReplace) {
        found = findInstalledByProductID(*manager, entry->getFieldText(fid::ProductID), installed);
        if (!found)
          proceed = true;
        else if (mode_ == kReplaceIfNewer)
          proceed = entry->getFieldText(fid::BuildDate) > installed.getFieldText(fid::BuildDate);
        else
          proceed = true;
        skipped = found && !proceed;
      }
      std::string replacing;
      if (found && proceed) {
        // Names and ProductIDs are chosen as if the installed one were gone;
        // its file leaves only for a complete copy.
        replacing = files.getFileOfItem(installed);
        files.remove(installed.getFieldText(fid::ProductID));
      }
      if (!proceed) {
        ok = false;
      } else {
        if (int err = 0; !fp::forceDirectories(folder, err))
          throw plat::EInOutError("インストール先フォルダの作成に失敗しました。\r\nインストール先フォルダ：" + folder +
                                  "\r\n" + plat::systemErrorText(err));
        // The record follows the file: the import saves it right after the
        // copy has taken its name (its ProductID is the copy's).
        CExtDatas sysData;
        sysData.setText(entry->getFieldText(fid::SysData));
        DatabaseFunctions::LogEntry record{
            log,
            {plat::DateTime::today().toDateText(), entry->getFieldText(fid::BuildDate), "",
             entry->getFieldText(fid::Name), sysData.getValue("InstallInfo"),
             mode_ == kReplaceIfNewer || mode_ == kReplace}};
        std::string oldID, newID;
        DatabaseFunctions::importDatabase(folder, work, *manager, oldID, newID, -1, replacing, &record);
        if (oldID != newID) changes_->add(oldID, newID);
      }
    } catch (const install::Stopped&) {
      // Taken back whole: neither installed nor failed, still pending.
      ok = false;
      stopped = true;
    } catch (CException& e) {
      ok = false;
      if (autoMode_)
        reportFailure(kDatabaseTrouble + std::string("< メッセージ >\r\n") + e.getMessage() + "\r\n\r\n< 場所 >\r\n" +
                          e.getLocation(),
                      reasonGiven);
      else
        e.show();
    } catch (const plat::EPlatformError& e) {
      ok = false;
      if (autoMode_)
        reportFailure(kDatabaseTrouble + std::string(e.what()), reasonGiven);
      else
        plat::showMessage("", e.what(), plat::MsgIcon::Error);
    }

    // A failed import may leave the list short of a database (the one it
    // was to replace stays) or the folder holding one the list does not
    // name yet (a failure after the rename): the list is read again, its
    // cache first brought up to date so that only those are opened. A
    // rescan that fails here fails again, and is reported, at the end.
    if (!ok && !skipped) {
      try {
        files.saveCache();
        manager->refreshFileList();
      } catch (const CException&) {
      } catch (const plat::EPlatformError&) {
      }
    }
    if (stopped) break;
    if (ok) {
      installedAny = true;
      markInstalled(list, i);
      plat::processMessages();
    } else if (skipped) {
      if (skipList_) skipList_->add(kSkipMark + list.text(i));
    } else {
      if (errorList_) errorList_->add(kErrorMark + list.text(i));
      if (autoMode_ && !reasonGiven && reasonList_) reasonList_->add("");
    }
  }

  // Each import has saved the log with its record already: this save only
  // repeats that (and drops lines that did not read), so one that fails
  // here (a read-only installation) loses nothing and is no error. A kind
  // that installed nothing makes no log where there was none.
  if (installedAny || fp::fileExists(log.getLogPath())) {
    try {
      log.sort();
      log.save();
    } catch (const plat::EPlatformError&) {
    }
  }
  // Every import has listed its copy, with the date and size the file has:
  // the cache is written once for the kind, and the rescan below, the
  // check, reopens only what changed since instead of every database of
  // the kind, as it would after deleting the cache.
  files.saveCache();
  manager->refreshFileList();
}

}  // namespace DBTools
