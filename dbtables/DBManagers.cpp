/*
 * Fills each kind's manager with its table modules, registered by name. Every module is built on
 * the manager's connecter and on the one SQL library that the first getInstance stored.
 */
#include "dbtables/DBManagers.h"

#include "dbtables/CTankahyouDBSheetsModule.h"
#include "dbtables/PropertyModules.h"
#include "dbtables/SystemTableModules.h"

namespace VantrelDBModuleV2 {

namespace {
// Uses the connecter-and-library constructor of CTableModuleOf. getSQLLibrary is static, so every
// manager hands out the same library.
template <class Module>
std::unique_ptr<CDatabaseModule> make(const CAbstractDBModuleManager& manager) {
  return std::make_unique<Module>(manager.getConnecter(), CAbstractDBModuleManager::getSQLLibrary());
}
}  // namespace

void CKisoTankaDBManager::registerModules() { registerModule("Property", make<CKisoTankaDBPropertyModule>(*this)); }

void CKoujiKousyuDBManager::registerModules() {
  registerModule("Property", make<CKoujiKousyuDBPropertyModule>(*this));
}

void CTankahyouDBManager::registerModules() {
  registerModule("Property", make<CTankahyouDBPropertyModule>(*this));
  registerModule("Sheets", make<CTankahyouDBSheetsModule>(*this));
}

void CSyokeihiDBManager::registerModules() { registerModule("Property", make<CSyokeihiDBPropertyModule>(*this)); }

void CReportDBManager::registerModules() { registerModule("Property", make<CReportDBPropertyModule>(*this)); }

void CSekouPackageDBManager::registerModules() {
  registerModule("SysInfo", make<CSysInformationDBModule>(*this));
  registerModule("Property", make<CSekouPackageDBPropertyModule>(*this));
}

}  // namespace VantrelDBModuleV2
