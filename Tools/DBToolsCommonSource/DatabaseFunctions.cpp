#include "Tools/DBToolsCommonSource/DatabaseFunctions.h"

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CDBFileList.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "Tools/DBToolsCommonSource/private/InstallSupport.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/CAbstractDBModuleManager.h"
#include "foundation/CException.h"
#include "foundation/FileUtils.h"
#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace DBTools::DatabaseFunctions {

using VantrelDBModuleV2::CAbstractDBModuleManager;
using VantrelDBModuleV2::CDBInstallLog;
using VantrelDBModuleV2::CDatabaseModule;
namespace fp = plat::path;

namespace {

struct State {
  std::string workFolder;
  std::string user;
  std::string password;
};
State& state() {
  static State s;
  return s;
}

// The first candidate no listed record carries in the field.
std::string firstFree(int field, CAbstractDBModuleManager& manager,
                      const std::function<std::string(int)>& candidate) {
  VantrelDBModuleV2::CDBFileList* list = manager.getFileList();
  if (!list || list->isEmpty()) return candidate(0);
  for (int n = 0; n < kCandidateLimit; ++n) {
    const std::string c = candidate(n);
    bool taken = false;
    for (list->first(); !list->isEnd() && !taken; list->next()) taken = list->getCurrent()->getFieldText(field) == c;
    if (!taken) return c;
  }
  return {};
}

std::string copyTexts(const std::string& source, const std::string& destination) {
  return "\r\nコピー元：" + source + "\r\nコピー先：" + destination;
}

// Logs the connecter out whatever happens.
struct Logout {
  VantrelDBModuleV2::CDBConnecter& connecter;
  ~Logout() {
    try {
      connecter.logout();
    } catch (...) {
      // The failure that brought us here is the one to report.
    }
  }
};

// Stamps the system information and property records of the database the
// manager's connecter has open, each write committed.
void stamp(CAbstractDBModuleManager& manager, const std::string& name, const std::string& newID, int rowIndex) {
  for (const char* table : {"SysInfo", "Property"}) {
    CDatabaseModule* module = manager.getModule(table);
    if (!module) continue;
    module->runSelectMulti();
    if (module->eof()) continue;
    CStdData row;
    module->getCurrentData(row);
    row.setFieldText(fid::Name, name);
    row.setFieldText(fid::ProductID, newID);
    row.setFieldText(fid::RowIndex, std::to_string(rowIndex));
    if (std::string(table) == "SysInfo") {
      row.setFieldText(fid::InstallDate, plat::DateTime::today().toDateText());
      row.setFieldText(fid::SysInformation, "");
    }
    module->modifyItem(row);
    module->commitRetaining();
    if (module->lastWriteFailed())
      throw plat::EInOutError("データベースの書き換えに失敗しました。\r\n" + module->lastWriteError());
  }
}

// The copy's work name is ours: a failure met while the copy is open passes
// on naming the file the copy becomes, in our spelling (the engine names the
// file it opened as the system spells it).
template <class F>
void underFinalName(const std::string& copy, const std::string& destination, F&& work) {
  const auto rename = [&](const std::string& text) {
    const std::string ours = plat::cp932::replaceAll(text, copy, destination);
    return plat::cp932::replaceAll(ours, fp::toOsPath(copy).native(), destination);
  };
  try {
    work();
  } catch (CException& e) {
    e.setMessage(rename(e.getMessage()));
    throw;
  } catch (const plat::EPlatformError& e) {
    const std::string text = rename(e.what());
    if (text == e.what()) throw;
    throw plat::EInOutError(text);
  }
}

// The copy is in place: a log that cannot be saved is reported as such, not
// as a failed copy.
void saveLogRecord(LogEntry& entry) {
  entry.log.put(entry.record);
  entry.log.sort();
  try {
    entry.log.save();
  } catch (const plat::EPlatformError& e) {
    throw plat::EInOutError("データベースはインストールしましたが、インストールログを保存できません。\r\n" +
                            std::string(e.what()));
  }
  install::reachStep("db.logged");
}

}  // namespace

bool setWorkFolder(const std::string& folder) {
  state().workFolder = folder;
  return fp::forceDirectories(folder);
}
const std::string& getWorkFolder() { return state().workFolder; }
void setDatabaseUser(const std::string& name) { state().user = name; }
void setDatabasePassword(const std::string& password) { state().password = password; }

void setupDatabaseModule(VantrelDBModuleV2::CDBConnecter& connecter) {
  connecter.setUserName(state().user);
  connecter.setPassword(state().password);
}

std::string makeUniqueProductID(const std::string& id, CAbstractDBModuleManager& manager) {
  return firstFree(fid::ProductID, manager, [&](int n) { return n == 0 ? id : id + "-" + std::to_string(n); });
}

std::string makeUniqueName(const std::string& name, CAbstractDBModuleManager& manager) {
  return firstFree(fid::Name, manager,
                   [&](int n) { return n == 0 ? name : name + " ～ コピー(" + std::to_string(n) + ")"; });
}

void importDatabase(const std::string& folder, const CStdData& item, CAbstractDBModuleManager& manager,
                    std::string& oldID, std::string& newID, int rowIndex, const std::string& replacing,
                    LogEntry* logEntry) {
  const std::string kitName = item.getFieldText(fid::Name);
  oldID = item.getFieldText(fid::ProductID);
  const std::string source = item.getFieldText(fid::FileName);
  const std::string extension = fp::extension(fp::fileName(source));
  // The Name becomes a file name: it must stay one visible name inside the
  // folder.
  if (kitName.empty()) throw plat::EInOutError("データベース名がありません。\r\nコピー元：" + source);
  if (!install::isAcceptedName(kitName + extension))
    throw plat::EInOutError("データベース名をファイル名に使えません。\r\nデータベース名：" + kitName);
  const std::string name = makeUniqueName(kitName, manager);
  const std::string destination = fp::join(folder, name + extension);
  if (name.empty()) throw plat::EInOutError("空いているデータベース名がありません。" + copyTexts(source, destination));
  if (!install::isAcceptedName(name + extension))
    throw plat::EInOutError("データベース名をファイル名に使えません。\r\nデータベース名：" + name);
  if (newID.empty()) newID = makeUniqueProductID(oldID, manager);
  if (newID.empty()) throw plat::EInOutError("空いている製品IDがありません。" + copyTexts(source, destination));
  if (!replacing.empty() && fp::parent(replacing) != fp::parent(destination))
    throw plat::EInOutError("インストール先フォルダの外のデータベースは置き換えられません。\r\nファイル名：" + replacing);

  // First: a folder that cannot be written is the cause, whatever else
  // would fail after it.
  install::WorkFolder work(folder);
  if ((fp::fileExists(destination) || fp::directoryExists(destination)) && destination != replacing)
    throw plat::EInOutError("コピー先に同名のファイルがあります。データベースのコピーに失敗しました。" +
                            copyTexts(source, destination));
  // No box of the copy's own: the one failure of the item names the
  // system's reason (a full disk) once.
  if (int err = 0; !copyFile(source, work.newFile(), "", destination, &err)) {
    install::stopIfCancelled(err);
    throw plat::EInOutError("データベースのコピーに失敗しました。" + copyTexts(source, destination) +
                            (err ? "\r\n" + plat::systemErrorText(err) : std::string()));
  }
  install::reachStep("db.copied");
  setOwnerWritable(work.newFile());

  VantrelDBModuleV2::CDBFileList& files = *manager.getFileList();
  if (rowIndex == -1) rowIndex = files.getCodeMap().count() + 1;
  // One attachment stamps the copy and reads its record for the file list;
  // the file is closed, every write committed, before it takes its name.
  CStdData record;
  bool listed = false;
  try {
    underFinalName(work.newFile(), destination, [&] {
      auto connecter = manager.getConnecter();
      connecter->logout();
      connecter->setFileName(work.newFile());
      Logout release{*connecter};
      connecter->login();
      stamp(manager, name, newID, rowIndex);
      listed = files.readOpenDatabase(record);
      connecter->logout();
    });
  } catch (CException& e) {
    // The copy holds the kit file's bytes: a database the engine finds
    // damaged, or none at all, is the kit's broken file, named by its place
    // in the kit (the engine's own text would name the copy).
    if (VantrelDBModuleV2::classifyOpenFailure(e) != VantrelDBModuleV2::DBOpenFailure::Damaged) throw;
    throw plat::EInOutError("インストール元のデータベースが壊れているため、開けません。\r\nファイル名：" + source);
  }
  install::reachStep("db.stamped");

  install::WorkFolder::Placing placing;
  if (logEntry) {
    logEntry->record.productID = newID;
    placing.record = [logEntry] { saveLogRecord(*logEntry); };
  }
  placing.plan = {fp::fileName(destination), "", logEntry ? CDBInstallLog::toText(logEntry->record) : ""};
  if (!replacing.empty() && fp::fileExists(replacing)) placing.replacedFile = fp::fileName(replacing);
  placing.planned = "db.planned";
  placing.fileParked = "db.parked";
  placing.renamed = "db.renamed";
  placing.trashed = "db.trashed";
  placing.unparked = "db.unparked";
  const install::WorkFolder::Result placed = work.place(placing);
  switch (placed.placed) {
    case install::WorkFolder::Placed::Done:
      break;
    case install::WorkFolder::Placed::FileNotParked:
      throw plat::EInOutError("インストール済みのデータベースを移動できません。\r\nファイル名：" + replacing);
    case install::WorkFolder::Placed::NotTrashed:
    case install::WorkFolder::Placed::PartlyTrashed:
      throw plat::EInOutError("インストール済みのデータベースを「ごみ箱」へ移動できません。\r\nファイル名：" + replacing +
                              (placed.cause.empty() ? std::string() : "\r\n" + placed.cause));
    default:
      throw plat::EInOutError("データベースのコピーに失敗しました。" + copyTexts(source, destination));
  }
  // The file list learns the copy from the record read above, without
  // reopening the folder's databases.
  if (listed && !files.addStamped(std::move(record), destination)) manager.refreshFileList();
}

}  // namespace DBTools::DatabaseFunctions
