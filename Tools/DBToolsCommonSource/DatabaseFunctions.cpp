#include "Tools/DBToolsCommonSource/DatabaseFunctions.h"

#include "Src/DBModuleV2/CDBConnecter.h"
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

// Stamps the copy's system information and property records.
void stamp(CAbstractDBModuleManager& manager, const std::string& copy, const std::string& name,
           const std::string& newID, int rowIndex) {
  auto connecter = manager.getConnecter();
  connecter->logout();
  connecter->setFileName(copy);
  Logout logout{*connecter};
  connecter->login();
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

// The copy's temporary name is ours: a failure met while the copy is open
// passes on naming the file the copy becomes.
template <class F>
void underFinalName(const std::string& copy, const std::string& destination, F&& work) {
  const auto rename = [&](const std::string& text) {
    const std::string full = plat::cp932::replaceAll(text, copy, destination);
    return plat::cp932::replaceAll(full, fp::fileName(copy), fp::fileName(destination));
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
                    std::string& oldID, std::string& newID, int rowIndex, const std::string& replacing) {
  const std::string name = makeUniqueName(item.getFieldText(fid::Name), manager);
  oldID = item.getFieldText(fid::ProductID);
  const std::string source = item.getFieldText(fid::FileName);
  const std::string extension = fp::extension(fp::fileName(source));
  const std::string destination = fp::join(folder, name + extension);
  if (name.empty()) throw plat::EInOutError("空いているデータベース名がありません。" + copyTexts(source, destination));
  // The Name becomes a file name: it must stay one name inside the folder.
  if (!install::isSafeComponent(name + extension))
    throw plat::EInOutError("データベース名をファイル名に使えません。\r\nデータベース名：" + name);
  if (newID.empty()) newID = makeUniqueProductID(oldID, manager);
  if (newID.empty()) throw plat::EInOutError("空いている製品IDがありません。" + copyTexts(source, destination));
  if ((fp::fileExists(destination) || fp::directoryExists(destination)) && destination != replacing)
    throw plat::EInOutError("コピー先に同名のファイルがあります。データベースのコピーに失敗しました。" +
                            copyTexts(source, destination));

  // The copy is made and stamped under a temporary name beside the
  // installed files; it takes its name only when complete.
  std::string copy = install::temporarySibling(destination);
  struct RemoveCopy {
    std::string& path;
    ~RemoveCopy() {
      if (!path.empty()) install::removeTree(path);
    }
  } removeCopy{copy};
  if (!copyFileReportingAs(source, copy, destination, "DatabaseFunctions::importDatabase"))
    throw plat::EInOutError("データベースのコピーに失敗しました。" + copyTexts(source, destination));
  setOwnerWritable(copy);

  if (rowIndex == -1) rowIndex = manager.getFileList()->getCodeMap().count() + 1;
  // The copy stays attached until the file list has read it under its
  // final name: the engine opens and closes the file once for the whole
  // import instead of once per step.
  auto holder = VantrelDBModuleV2::CDBConnecter::create();
  setupDatabaseModule(*holder);
  holder->setFileName(copy);
  Logout release{*holder};
  underFinalName(copy, destination, [&] {
    holder->login();
    stamp(manager, copy, name, newID, rowIndex);
  });

  if (!replacing.empty() && fp::fileExists(replacing) && !moveFileToDustBox(replacing, ""))
    throw plat::EInOutError("インストール済みのデータベースを「ごみ箱」へ移動できません。\r\nファイル名：" + replacing);
  if (!install::renameTo(copy, destination))
    throw plat::EInOutError("データベースのコピーに失敗しました。" + copyTexts(source, destination));
  copy.clear();
  manager.refreshFileList();
}

}  // namespace DBTools::DatabaseFunctions
