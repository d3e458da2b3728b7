#pragma once
// The work-type tree of a KoujiKousyu database (kind 2).
#include "dbtables/CGroupTableModule.h"

namespace VantrelDBModuleV2 {

// "Datas": the tree's rows (group type), copied by "CopyKoujiKousyuDatas".
// A row stores no DataCode: reading makes it from the three group codes;
// Rate "1.0".
class CKoujiKousyuDBDatasModule : public CGroupTableModuleOf<CKoujiKousyuDBDatasModule> {
 public:
  using CGroupTableModuleOf::CGroupTableModuleOf;
  static const TableDef& tableDef();
  static const GroupDef& groupDef();

 protected:
  void prepareRecord(CDataItem& item) override;
  void finishRecord(CDataItem& item) override;
};

}  // namespace VantrelDBModuleV2
