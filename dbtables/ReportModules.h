#pragma once
// The report form layouts of a Report database (kind 5).
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// "Datas": one form layout per DataCode. selectSingle runs the Multi select
// (every row; the DataCode property is not bound).
class CReportDBDatasModule : public CTableModuleOf<CReportDBDatasModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

}  // namespace VantrelDBModuleV2
