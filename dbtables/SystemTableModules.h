#pragma once
// The two tables every database of every kind carries: the system
// information (one record naming the database) and the patch history.
// Managers register them as "SysInfo" and "PatchHistory"; they set no table
// name of their own.
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// modifyData rewrites: every row is deleted and the item appended
// ("AppendSysInformation" for a blank RowIndex, else "InsertSysInformation")
// in one transaction, on the database the connection has open. A failure
// is shown, rolled back as a whole and left in lastWriteFailed().
class CSysInformationDBModule : public CTableModule {
 public:
  explicit CSysInformationDBModule(std::shared_ptr<CSQLLibrary> library)
      : CTableModule(tableDef(), std::move(library)) {}
  CSysInformationDBModule(std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library)
      : CTableModule(tableDef(), std::move(connecter), std::move(library)) {}
  // Literal SQL only (no library): the kit catalogue's form.
  explicit CSysInformationDBModule(std::shared_ptr<CDBConnecter> connecter)
      : CTableModule(tableDef(), std::move(connecter)) {}
  std::unique_ptr<CDatabaseModule> clone() const override {
    return std::make_unique<CSysInformationDBModule>(getLibrary());
  }
  static const TableDef& tableDef();
};

class CPatchHistoryDBModule : public CTableModuleOf<CPatchHistoryDBModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

}  // namespace VantrelDBModuleV2
