/*
 * Keeps one SQL library shared by every manager, and per manager a connection, a database file
 * list and the modules by name. The constructor gives the file list the connection, the library as
 * it stands at that moment and the scan readers. initialize registers the two system modules, then
 * the kind's own through registerModules, then hands each module the file list. refreshFileList
 * pushes the kind and folder into the list before it scans.
 */
#include "dbtables/CAbstractDBModuleManager.h"

#include "Src/DBModuleV2/CDBConnecter.h"
#include "dbtables/ScanReaders.h"
#include "dbtables/SystemTableModules.h"

namespace VantrelDBModuleV2 {

namespace {
std::shared_ptr<CSQLLibrary>& managersLibrary() {
  // A function-local static exists before any manager whatever the order in which static objects
  // of other files are built; it stays empty until setSQLLibrary is called.
  static std::shared_ptr<CSQLLibrary> library;
  return library;
}
}  // namespace

void CAbstractDBModuleManager::setSQLLibrary(std::shared_ptr<CSQLLibrary> library) {
  managersLibrary() = std::move(library);
}

std::shared_ptr<CSQLLibrary> CAbstractDBModuleManager::getSQLLibrary() { return managersLibrary(); }

CAbstractDBModuleManager::CAbstractDBModuleManager(std::uint8_t kind, std::shared_ptr<CDBConnecter> connecter)
    : kind_(kind), connecter_(std::move(connecter)), fileList_(std::make_unique<CDBFileList>()) {
  fileList_->setConnecter(connecter_);
  fileList_->setSQLLibrary(getSQLLibrary());
  fileList_->setReaders(scanReaders());
}

CAbstractDBModuleManager::~CAbstractDBModuleManager() {
  // Modules are dropped first, while the file list they were given as a raw pointer still exists.
  modules_.clear();
  fileList_.reset();
}

void CAbstractDBModuleManager::registerModule(const std::string& name, std::unique_ptr<CDatabaseModule> module) {
  modules_[name] = std::move(module);
}

void CAbstractDBModuleManager::initialize() {
  registerModule("SysInfo", std::make_unique<CSysInformationDBModule>(connecter_, getSQLLibrary()));
  registerModule("PatchHistory", std::make_unique<CPatchHistoryDBModule>(connecter_, getSQLLibrary()));
  registerModules();
  for (auto& [name, module] : modules_) module->setFileList(fileList_.get());
}

void CAbstractDBModuleManager::login() { connecter_->login(); }

void CAbstractDBModuleManager::logout() { connecter_->logout(); }

CDatabaseModule* CAbstractDBModuleManager::getModule(const std::string& name) const {
  auto it = modules_.find(name);
  return it == modules_.end() ? nullptr : it->second.get();
}

void CAbstractDBModuleManager::refreshFileList() {
  fileList_->setKind(kind_);
  fileList_->setFolder(folder_);
  fileList_->scan();
}

}  // namespace VantrelDBModuleV2
