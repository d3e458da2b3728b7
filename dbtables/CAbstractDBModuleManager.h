#pragma once
// Base of the per-kind module managers: the kind, its folder, one shared
// connection, the folder's database file list and one table module per
// table, found by table name.
//
// Use: the kind manager's getInstance (connecter, library), initialize(),
// setFolder (kind folder), refreshFileList(), then getModule (name) as
// often as needed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Src/DBModuleV2/CDBFileList.h"
#include "Src/DBModuleV2/CDatabaseModule.h"

class CSQLLibrary;

namespace VantrelDBModuleV2 {

class CDBConnecter;

class CAbstractDBModuleManager {
 public:
  CAbstractDBModuleManager(std::uint8_t kind, std::shared_ptr<CDBConnecter> connecter);
  CAbstractDBModuleManager(const CAbstractDBModuleManager&) = delete;
  CAbstractDBModuleManager& operator=(const CAbstractDBModuleManager&) = delete;

  // The library every manager builds its modules on; set before the first
  // manager is constructed so that its file list gets it.
  static void setSQLLibrary(std::shared_ptr<CSQLLibrary> library);
  static std::shared_ptr<CSQLLibrary> getSQLLibrary();

  virtual ~CAbstractDBModuleManager();
  // "SysInfo", "PatchHistory", then the kind's own tables; every module gets
  // the manager's file list. May run again: the new modules replace the
  // old ones under the same names.
  virtual void initialize();
  virtual void login();   // the connecter's login
  virtual void logout();  // the connecter's logout
  // The module registered under exactly that name; null when none is.
  virtual CDatabaseModule* getModule(const std::string& name) const;

  std::uint8_t getKind() const { return kind_; }
  void setFolder(const std::string& folder) { folder_ = folder; }
  const std::string& getFolder() const { return folder_; }
  std::shared_ptr<CDBConnecter> getConnecter() const { return connecter_; }
  CDBFileList* getFileList() const { return fileList_.get(); }
  // Hands kind and folder to the file list and rescans it.
  void refreshFileList();

 protected:
  // The kind's own tables, each made on getConnecter() and getSQLLibrary().
  virtual void registerModules() = 0;
  // Enters the module under the name, replacing an earlier one.
  void registerModule(const std::string& name, std::unique_ptr<CDatabaseModule> module);

 private:
  std::uint8_t kind_;
  std::string folder_;
  std::shared_ptr<CDBConnecter> connecter_;
  std::unique_ptr<CDBFileList> fileList_;
  std::map<std::string, std::unique_ptr<CDatabaseModule>> modules_;
};

}  // namespace VantrelDBModuleV2
