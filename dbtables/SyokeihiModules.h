#pragma once
// The lines of the miscellaneous-cost sheet of a Syokeihi database (kind 4).
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// "Sheets": keyed by Hash alone. The macro texts of ten cells travel packed
// in CellScript, the record's own text in Script; a row read gets Layer "1"
// when blank and Rate "1.0". selectSingle runs the Multi select.
class CSyokeihiDBSheetsModule : public CTableModuleOf<CSyokeihiDBSheetsModule> {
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
