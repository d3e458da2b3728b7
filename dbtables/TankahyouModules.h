#pragma once
// The group tree and the unit-price sheets of a Tankahyou database (kind 3);
// the sheets' breakdown lines are the "Sheets" module.
#include "dbtables/CGroupTableModule.h"
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// "Groups": the group tree (group type), copied by "CopyTankahyouGroups".
class CTankahyouDBGroupsModule : public CGroupTableModuleOf<CTankahyouDBGroupsModule> {
 public:
  using CGroupTableModuleOf::CGroupTableModuleOf;
  static const TableDef& tableDef();
  static const GroupDef& groupDef();
};

// "Datas": the unit-price sheets. The macro texts of nine cells travel
// packed in CellScript, the record's own text in Script; Attribute "ST"
// when blank, Rate "1.0" on reading.
class CTankahyouDBDatasModule : public CTableModuleOf<CTankahyouDBDatasModule> {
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
