#pragma once
// The "Sheets" table of a Tankahyou database: the breakdown lines of the
// unit-price sheets, keyed by GroupCodeL, GroupCodeM, GroupCodeS, DataCode
// and Hash. The macro texts of ten cells travel packed in CellScript, the
// record's own text in Script; every row read has Rate "1.0".
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

class CTankahyouDBSheetsModule : public CTableModuleOf<CTankahyouDBSheetsModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();

 protected:
  void prepareRecord(CDataItem& item) override;
  void finishRecord(CDataItem& item) override;

 private:
  DataConverter::CScriptPackage package_;
};

}  // namespace VantrelDBModuleV2
