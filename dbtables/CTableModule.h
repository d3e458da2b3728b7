#pragma once
// The table-module family: one class per table, each a small declarative
// table of its operations (which statement, whether it opens its database
// first, where the parameters come from) over one shared implementation.
// A table class names its definition and, where its rows need it, adjusts a
// record before binding or after reading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CDatabaseModule.h"
#include "dataitems/CScriptPackage.h"

namespace VantrelDBModuleV2 {

// Where the parameters of a statement come from.
enum class ParamSource {
  None,        // no parameters
  Params,      // setParams (item): the table's binding list
  ItemAsIs,    // the listed fields of the item, unchanged
  ItemTrimmed, // the listed fields of the item, right-trimmed
  Properties,  // the module's key properties of the listed fields
};

struct TableOp {
  std::string statement;  // empty: the operation runs the module's selectMulti
  bool opensDB = false;   // openDB (the module's DB code) first
  ParamSource source = ParamSource::None;
  std::vector<int> fields;
};

struct TableDef {
  std::string table;            // the table name; "" for none
  std::uint8_t dataType = 21;   // the record createData makes
  std::vector<int> paramFields; // setParams: bound right-trimmed, in order
  std::vector<int> readFields;  // setFields: read in order
  // Writes. append/modify are used when the item's RowIndex is blank,
  // insert/modifyRow when it is set; an empty statement falls back on the
  // other form.
  TableOp append, insert, modify, modifyRow, remove;
  // The one-record tables rewrite instead of modifying: the rows are
  // deleted and the item appended, in one transaction.
  bool rewrite = false;
  // Whether the rewrite first selects the item's database (openDB with its
  // ProductID).
  bool rewriteSelectsDB = true;
  // How appends and rewrites report a failure after their rollback.
  CDatabaseModule::WriteFailure appendFailure = CDatabaseModule::WriteFailure::Show;
  // Reads; exist and single give whether a row came back. bySQL runs the
  // caller's text (its statement is not used).
  TableOp exist, multi, all, single, bySQL;
  // The caller's text is ignored and selectMulti runs instead.
  bool bySQLRunsMulti = false;
};

class CTableModule : public CDatabaseModule {
 public:
  using WriteFailure = CDatabaseModule::WriteFailure;

  CTableModule(const TableDef& def, std::shared_ptr<CSQLLibrary> library);
  CTableModule(const TableDef& def, std::shared_ptr<CDBConnecter> connecter,
               std::shared_ptr<CSQLLibrary> library);
  CTableModule(const TableDef& def, std::shared_ptr<CDBConnecter> connecter);

  const TableDef& def() const { return def_; }

  void getData(CDataItem& item) override { setFields(item); }
  void appendData(CDataItem& item) override;
  void modifyData(CDataItem& item) override;
  void deleteData(CDataItem& item) override;
  void writeData(CDataItem& item, bool overwrite) override;
  bool existData(CDataItem& item) override;
  void selectMulti() override;
  void selectAll() override;
  bool selectSingle() override;
  void selectBySQL(std::string sql) override;
  // prepareRecord, then the binding list from the item, right-trimmed.
  void setParams(CDataItem& item) override;
  // The read list from the current row, then finishRecord.
  void setFields(CDataItem& item) override;
  std::unique_ptr<CDataItem> createData() override;

  // The text of a key property named by its field id ("" for a field that
  // is no property); the tree level as decimal text.
  std::string propertyText(int fieldID) const;
  static bool isRowIndexBlank(const CDataItem& item);

 protected:
  // Before binding: the table's own preparation of the item (defaults,
  // packed macro texts). Nothing by default.
  virtual void prepareRecord(CDataItem& item) { (void)item; }
  // After reading a row into the item. Nothing by default.
  virtual void finishRecord(CDataItem& item) { (void)item; }
  virtual std::unique_ptr<CDataItem> newRecord() const;

  // Binds the parameters of an operation from its source.
  void bindFrom(const TableOp& op, CDataItem* item);
  // Runs a read operation (opening the database where it says so); true
  // when a row came back.
  bool runReadOp(const TableOp& op, CDataItem* item);
  // The rows deleted and the item appended in one transaction.
  void rewriteData(CDataItem& item);
  const TableOp& appendOpFor(const CDataItem& item) const;

 private:
  const TableDef& def_;
};

// The library-only and connecter-and-library constructors and clone() of a
// table class over its static definition.
template <class Self>
class CTableModuleOf : public CTableModule {
 public:
  explicit CTableModuleOf(std::shared_ptr<CSQLLibrary> library)
      : CTableModule(Self::tableDef(), std::move(library)) {}
  CTableModuleOf(std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library)
      : CTableModule(Self::tableDef(), std::move(connecter), std::move(library)) {}
  std::unique_ptr<CDatabaseModule> clone() const override {
    return std::make_unique<Self>(getLibrary());
  }
};

// The description of a property-type table: the one record that names a database of
// the kind; Insert, Delete (every row) and a plain Select, each after
// opening the database; modify rewrites.
TableDef propertyTableDef(const std::string& kindWord, std::uint8_t dataType,
                            std::vector<int> fields);

// The packing tables keep the macro texts of a row's cells in its CellScript
// column. pack: the package is cleared, the expression texts of the fields
// are stored in it and CellScript := the packed text. unpack: the package
// is cleared and filled from CellScript, and every field's expression text
// := the package's text for it (empty when none).
void packCellScripts(DataConverter::CScriptPackage& package, CDataItem& item, const std::vector<int>& fields);
void unpackCellScripts(DataConverter::CScriptPackage& package, CDataItem& item, const std::vector<int>& fields);

}  // namespace VantrelDBModuleV2
