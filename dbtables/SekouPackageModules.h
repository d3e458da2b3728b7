#pragma once
// The data tables of a SekouPackage database (kind 8): the category tree,
// the chapter table, the package data and sheets, the condition tables,
// the parameters, the standard unit prices, the environment texts and the
// unit-price correspondence table. An append that fails rolls back and
// raises the platform's exception with the message, showing nothing; the
// other writes show their failure as the family does.
#include "dbtables/CGroupTableModule.h"
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// The category and chapter tables: their group copies read the source
// group's rows and write nothing (no copy statement exists for them).
class CSekouPackageDBGroupsLModule : public CTableModuleOf<CSekouPackageDBGroupsLModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
  void copyGroup(CDataItem& source, CDataItem& destination) override;
};

class CSekouPackageDBGroupsMModule : public CTableModuleOf<CSekouPackageDBGroupsMModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
  void copyGroup(CDataItem& source, CDataItem& destination) override;
};

class CSekouPackageDBDataCapterModule : public CTableModuleOf<CSekouPackageDBDataCapterModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
  void copyGroup(CDataItem& source, CDataItem& destination) override;
};

// "Datas": the package data. Nine cells' macro texts travel packed in
// CellScript; Attribute "SP" when written blank, "ST" when read blank;
// Rate "1.0" on reading. Binding and reading run with the active split 0
// and give the caller's split back afterwards, also on failure.
class CSekouPackageDBDatasModule : public CTableModuleOf<CSekouPackageDBDatasModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
  void setParams(CDataItem& item) override;
  void setFields(CDataItem& item) override;

 protected:
  void prepareRecord(CDataItem& item) override;
  void finishRecord(CDataItem& item) override;

 private:
  DataConverter::CScriptPackage package_;
};

// "Sheets": the package sheets; ten cells' macro texts packed in
// CellScript. No Attribute default; Rate is the row's.
class CSekouPackageDBSheetsModule : public CTableModuleOf<CSekouPackageDBSheetsModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();

 protected:
  void prepareRecord(CDataItem& item) override;
  void finishRecord(CDataItem& item) override;

 private:
  DataConverter::CScriptPackage package_;
};

// The condition tables: names, elements and the combination matrix.
class CSekouPackageDBJokenNameModule : public CTableModuleOf<CSekouPackageDBJokenNameModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

class CSekouPackageDBJokenElementModule : public CTableModuleOf<CSekouPackageDBJokenElementModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

class CSekouPackageDBJokenMatrixModule : public CTableModuleOf<CSekouPackageDBJokenMatrixModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

// "Parameters": deletes bind their keys as they are, with trailing blanks.
class CSekouPackageDBParametersModule : public CTableModuleOf<CSekouPackageDBParametersModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

// The standard unit prices, the environment texts and the unit-price
// correspondence table, keyed by DataCode.
class CSekouPackageDBStdTankaModule : public CTableModuleOf<CSekouPackageDBStdTankaModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

class CSekouPackageDBEnvironmentModule : public CTableModuleOf<CSekouPackageDBEnvironmentModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

class CSekouPackageDBTankaCorrTableModule : public CTableModuleOf<CSekouPackageDBTankaCorrTableModule> {
 public:
  using CTableModuleOf::CTableModuleOf;
  static const TableDef& tableDef();
};

}  // namespace VantrelDBModuleV2
