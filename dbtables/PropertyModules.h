#pragma once
// The Property table of each kit database kind: the one record that names
// the database, of the property type. modifyData rewrites it (delete every
// row, insert the item) in one transaction after selecting the item's
// database (its ProductID); a failure is rolled back as a whole and left in
// lastWriteFailed(). The SekouPackage module raises it instead
// (plat::EPlatformError with the failure's message), showing nothing.
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// ProductID, Name, UpdateDate, Memo, RowIndex (no AuthorityCode).
class CKisoTankaDBPropertyModule : public CTableModuleOf<CKisoTankaDBPropertyModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

// ProductID, AuthorityCode, Name, UpdateDate, Memo, RowIndex.
class CKoujiKousyuDBPropertyModule : public CTableModuleOf<CKoujiKousyuDBPropertyModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

class CTankahyouDBPropertyModule : public CTableModuleOf<CTankahyouDBPropertyModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

class CReportDBPropertyModule : public CTableModuleOf<CReportDBPropertyModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

class CSekouPackageDBPropertyModule : public CTableModuleOf<CSekouPackageDBPropertyModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

// The six fields and the sheet's own macro and form: Script, GUIScript,
// GUIBinSource, GUIInitData, ETB. The record's own text travels as Script.
// Its records are sheet records (data type 3).
class CSyokeihiDBPropertyModule : public CTableModuleOf<CSyokeihiDBPropertyModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();

 protected:
  void prepareRecord(CDataItem& item) override;
  void finishRecord(CDataItem& item) override;
};

}  // namespace VantrelDBModuleV2
