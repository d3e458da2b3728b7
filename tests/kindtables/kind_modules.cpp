/*
 * Builds a new data table module from a kind word and a table name, on the given connecter and
 * statement library. The two words, joined by one space, key a fixed table of factories, and the
 * matching entry constructs that module class. An unknown pair throws invalid_argument. A built
 * module whose own name is not the table name throws logic_error.
 */
#include "tests/kindtables/kind_modules.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "dbtables/KisoTankaModules.h"
#include "dbtables/KoujiKousyuModules.h"
#include "dbtables/ReportModules.h"
#include "dbtables/SekouPackageModules.h"
#include "dbtables/SyokeihiModules.h"
#include "dbtables/TankahyouModules.h"

using namespace VantrelDBModuleV2;

namespace vt_kind_modules {

namespace {

using Connecter = std::shared_ptr<CDBConnecter>;
using Library = std::shared_ptr<CSQLLibrary>;
using Maker = std::function<std::unique_ptr<CDatabaseModule>(Connecter, Library)>;

// Wraps module class M's constructor, which takes a connecter and a library, in one common
// signature so that every class fits the same map.
template <class M>
Maker maker() {
  return [](Connecter c, Library l) { return std::make_unique<M>(std::move(c), std::move(l)); };
}

}  // namespace

std::unique_ptr<CDatabaseModule> make(const std::string& kind, const std::string& table, Connecter connecter,
                                      Library library) {
  // Built once, on the first call, and shared by every later call.
  static const std::map<std::string, Maker> makers = {
      {"KisoTanka Groups", maker<CKisoTankaDBGroupsModule>()},
      {"KisoTanka Datas", maker<CKisoTankaDBDatasModule>()},
      {"KisoTanka Tanka", maker<CKisoTankaDBTankaModule>()},
      {"KisoTanka Locate", maker<CKisoTankaDBLocateModule>()},
      {"KoujiKousyu Datas", maker<CKoujiKousyuDBDatasModule>()},
      {"Report Datas", maker<CReportDBDatasModule>()},
      {"Syokeihi Sheets", maker<CSyokeihiDBSheetsModule>()},
      {"Tankahyou Groups", maker<CTankahyouDBGroupsModule>()},
      {"Tankahyou Datas", maker<CTankahyouDBDatasModule>()},
      {"SekouPackage GroupsL", maker<CSekouPackageDBGroupsLModule>()},
      {"SekouPackage GroupsM", maker<CSekouPackageDBGroupsMModule>()},
      {"SekouPackage DataCapter", maker<CSekouPackageDBDataCapterModule>()},
      {"SekouPackage JokenName", maker<CSekouPackageDBJokenNameModule>()},
      {"SekouPackage JokenElement", maker<CSekouPackageDBJokenElementModule>()},
      {"SekouPackage JokenMatrix", maker<CSekouPackageDBJokenMatrixModule>()},
      {"SekouPackage Datas", maker<CSekouPackageDBDatasModule>()},
      {"SekouPackage Sheets", maker<CSekouPackageDBSheetsModule>()},
      {"SekouPackage StdTanka", maker<CSekouPackageDBStdTankaModule>()},
      {"SekouPackage Environment", maker<CSekouPackageDBEnvironmentModule>()},
      {"SekouPackage TankaCorrTable", maker<CSekouPackageDBTankaCorrTableModule>()},
      {"SekouPackage Parameters", maker<CSekouPackageDBParametersModule>()},
  };
  // For example, kind "KisoTanka" and table "Tanka" look up "KisoTanka Tanka".
  auto it = makers.find(kind + " " + table);
  if (it == makers.end()) throw std::invalid_argument("no module " + kind + " " + table);
  auto module = it->second(std::move(connecter), std::move(library));
  // The table part of the key must equal the module's getName(), so an entry paired with the wrong
  // class fails here instead of handing back a module for another table.
  if (module->getName() != table) throw std::logic_error("module names " + module->getName());
  return module;
}

}  // namespace vt_kind_modules
