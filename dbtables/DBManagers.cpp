#include "dbtables/DBManagers.h"

#include "dbtables/CTankahyouDBSheetsModule.h"
#include "dbtables/KisoTankaModules.h"
#include "dbtables/KoujiKousyuModules.h"
#include "dbtables/PropertyModules.h"
#include "dbtables/ReportModules.h"
#include "dbtables/SekouPackageModules.h"
#include "dbtables/SyokeihiModules.h"
#include "dbtables/SystemTableModules.h"
#include "dbtables/TankahyouModules.h"

namespace VantrelDBModuleV2 {

namespace {
template <class Module>
std::unique_ptr<CDatabaseModule> make(const CAbstractDBModuleManager& manager) {
  return std::make_unique<Module>(manager.getConnecter(), CAbstractDBModuleManager::getSQLLibrary());
}
}  // namespace

void CKisoTankaDBManager::registerModules() {
  registerModule("Property", make<CKisoTankaDBPropertyModule>(*this));
  registerModule("Groups", make<CKisoTankaDBGroupsModule>(*this));
  registerModule("Datas", make<CKisoTankaDBDatasModule>(*this));
  registerModule("Tanka", make<CKisoTankaDBTankaModule>(*this));
  registerModule("Locate", make<CKisoTankaDBLocateModule>(*this));
}

void CKoujiKousyuDBManager::registerModules() {
  registerModule("Property", make<CKoujiKousyuDBPropertyModule>(*this));
  registerModule("Datas", make<CKoujiKousyuDBDatasModule>(*this));
}

void CTankahyouDBManager::registerModules() {
  registerModule("Property", make<CTankahyouDBPropertyModule>(*this));
  registerModule("Groups", make<CTankahyouDBGroupsModule>(*this));
  registerModule("Datas", make<CTankahyouDBDatasModule>(*this));
  registerModule("Sheets", make<CTankahyouDBSheetsModule>(*this));
}

void CSyokeihiDBManager::registerModules() {
  registerModule("Property", make<CSyokeihiDBPropertyModule>(*this));
  registerModule("Sheets", make<CSyokeihiDBSheetsModule>(*this));
}

void CReportDBManager::registerModules() {
  registerModule("Property", make<CReportDBPropertyModule>(*this));
  registerModule("Datas", make<CReportDBDatasModule>(*this));
}

void CSekouPackageDBManager::registerModules() {
  registerModule("SysInfo", make<CSysInformationDBModule>(*this));
  registerModule("Property", make<CSekouPackageDBPropertyModule>(*this));
  registerModule("GroupsL", make<CSekouPackageDBGroupsLModule>(*this));
  registerModule("GroupsM", make<CSekouPackageDBGroupsMModule>(*this));
  registerModule("DataCapter", make<CSekouPackageDBDataCapterModule>(*this));
  registerModule("JokenName", make<CSekouPackageDBJokenNameModule>(*this));
  registerModule("JokenElement", make<CSekouPackageDBJokenElementModule>(*this));
  registerModule("JokenMatrix", make<CSekouPackageDBJokenMatrixModule>(*this));
  registerModule("Datas", make<CSekouPackageDBDatasModule>(*this));
  registerModule("Sheets", make<CSekouPackageDBSheetsModule>(*this));
  registerModule("StdTanka", make<CSekouPackageDBStdTankaModule>(*this));
  registerModule("Environment", make<CSekouPackageDBEnvironmentModule>(*this));
  registerModule("TankaCorrTable", make<CSekouPackageDBTankaCorrTableModule>(*this));
  registerModule("Parameters", make<CSekouPackageDBParametersModule>(*this));
}

}  // namespace VantrelDBModuleV2
