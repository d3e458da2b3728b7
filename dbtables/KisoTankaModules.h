#pragma once
// The data tables of a KisoTanka database (kind 1): the group tree, the
// price data, the unit prices per locate code and the locate codes.
#include "dbtables/CGroupTableModule.h"
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// "Groups": the group tree (group type), copied by "CopyKisoTankaGroups".
class CKisoTankaDBGroupsModule : public CGroupTableModuleOf<CKisoTankaDBGroupsModule> {
 public:
  using CGroupTableModuleOf::CGroupTableModuleOf;
  static const TableDef& tableDef();
  static const GroupDef& groupDef();
};

// "Datas": the price data. A row read carries the unit price of the
// LocateCode property (Tanka, RetLocateCode) and that locate code as
// RefLocateCode and LocateCode; Attribute "SD" when blank, Rate "1.0".
// The companion statement on a second KisoTanka database is never linked
// in this tool, so the row and transaction hooks stay the base's
// pass-through ones (isSubModuleEof true).
class CKisoTankaDBDatasModule : public CTableModuleOf<CKisoTankaDBDatasModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();

 protected:
  void prepareRecord(CDataItem& item) override;
  void finishRecord(CDataItem& item) override;
};

// "Tanka": unit prices by locate code; Insert and Modify only. RefMemo is
// a column from library version 2.01 on.
class CKisoTankaDBTankaModule : public CTableModuleOf<CKisoTankaDBTankaModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

// "Locate": the locate (region) codes.
class CKisoTankaDBLocateModule : public CTableModuleOf<CKisoTankaDBLocateModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

}  // namespace VantrelDBModuleV2
