/*
 * Supplies the table tests with the six kit kinds and the field-database kind, the statement
 * library from the resources folder, a manager for each kit kind on its own new connecter, and
 * ready-made kind databases. makeKindDatabase creates the folder, names the file by the kind's
 * extension, builds it from the kind's reference schema, and then seeds it. It always adds one
 * SysInformation row, then adds a property row when the kind names a property table, or a FieldDB
 * row for the field-database kind.
 */
#include "tests/dbtables/tables_fixture.h"

#include "Src/DBModuleV2/CDBConnecter.h"
#include "dbtables/DBManagers.h"
#include "platform/paths.h"

using namespace VantrelDBModuleV2;

namespace tables_test {

const std::vector<Kind>& kitKinds() {
  // Built once, on the first call; the returned reference stays valid for the whole process.
  static const std::vector<Kind> kinds = {
      {"KisoTanka", kKisoTanka, "KisoTankaProperty", "SD"},
      {"KoujiKousyu", kKoujiKousyu, "KoujiKousyuProperty", "ZZ"},
      {"Tankahyou", kTankahyou, "TankahyouProperty", "ST"},
      {"Syokeihi", kSyokeihi, "SyokeihiProperty", "SK"},
      {"Report", kReport, "ReportProperty", "RP"},
      {"SekouPackage", kSekouPackage, "Property", "SP"},
  };
  return kinds;
}

const Kind& fieldDBKind() {
  // No property table, so makeKindDatabase adds a FieldDB row instead of a property row.
  static const Kind kind{"FieldDB", kFieldDB, "", "JB"};
  return kind;
}

std::shared_ptr<CSQLLibrary> shippedLibrary() {
  return CSQLLibrary::getInstance(std::string(VT_RESOURCES_DIR) + "/Resources/SQLLib");
}

std::unique_ptr<CAbstractDBModuleManager> makeManager(int kind) {
  // The library is set on the manager class before any manager is built.
  CAbstractDBModuleManager::setSQLLibrary(shippedLibrary());
  auto c = CDBConnecter::create();
  switch (kind) {
    case kKisoTanka: return std::make_unique<CKisoTankaDBManager>(c);
    case kKoujiKousyu: return std::make_unique<CKoujiKousyuDBManager>(c);
    case kTankahyou: return std::make_unique<CTankahyouDBManager>(c);
    case kSyokeihi: return std::make_unique<CSyokeihiDBManager>(c);
    case kReport: return std::make_unique<CReportDBManager>(c);
    case kSekouPackage: return std::make_unique<CSekouPackageDBManager>(c);
    // The field-database kind and unknown codes get no manager.
    default: return nullptr;
  }
}

std::string makeKindDatabase(const std::string& folder, const Kind& kind, const std::string& name,
                             const std::string& productID, const std::string& rowIndex) {
  // Creates every missing level, for example root/0001 in the field-database test.
  plat::path::forceDirectories(folder);
  const std::string path = plat::path::join(folder, name + "." + getDBExtension(kind.code));
  dbtest::createDatabase(path, kind.name);
  dbtest::SysRow row;
  row.attribute = kind.attribute;
  // These pointers point into the caller's strings, which outlive the inserts below.
  row.productID = productID.c_str();
  row.name = name.c_str();
  row.rowIndex = rowIndex.c_str();
  dbtest::insertSysInformation(path, row);
  if (*kind.propertyTable)
    dbtest::run(path, std::string("INSERT INTO ") + kind.propertyTable +
                          " (ProductID, Name, UpdateDate, RowIndex) VALUES (:ProductID, :Name, '2009/04/01', :RowIndex)",
                {{"ProductID", productID.c_str()}, {"Name", name.c_str()}, {"RowIndex", rowIndex.c_str()}});
  // The FieldDB row reuses the name and row index, with the caption "field".
  if (kind.code == kFieldDB)
    dbtest::run(path, "INSERT INTO FieldDB (RowIndex, Name, Caption) VALUES (:RowIndex, :Name, 'field')",
                {{"Name", name.c_str()}, {"RowIndex", rowIndex.c_str()}});
  return path;
}

}  // namespace tables_test
