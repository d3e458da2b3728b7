/*
 * Runs table operations described by a TableDef. Each TableOp names a library statement, says
 * whether the database is opened first and says where its parameters come from; bindFrom fills the
 * parameters before runRead or runWrite executes the statement. The write paths choose append or
 * insert, modify or modifyRow, or delete then insert, by whether the item's RowIndex is blank. The
 * read paths fall back to selectMulti when an operation has no statement.
 */
#include "dbtables/CTableModule.h"

#include "dataitems/CDataItem.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"

namespace VantrelDBModuleV2 {

CTableModule::CTableModule(const TableDef& def, std::shared_ptr<CSQLLibrary> library)
    : CDatabaseModule(std::move(library)), def_(def) {
  setName(def.table);
}

CTableModule::CTableModule(const TableDef& def, std::shared_ptr<CDBConnecter> connecter,
                           std::shared_ptr<CSQLLibrary> library)
    : CDatabaseModule(std::move(connecter), std::move(library)), def_(def) {
  setName(def.table);
}

CTableModule::CTableModule(const TableDef& def, std::shared_ptr<CDBConnecter> connecter)
    : CDatabaseModule(std::move(connecter)), def_(def) {
  setName(def.table);
}

// Trimming counts a RowIndex of only spaces as blank.
bool CTableModule::isRowIndexBlank(const CDataItem& item) {
  return plat::cp932::trim(item.getFieldText(fid::RowIndex)).empty();
}

std::string CTableModule::propertyText(int fieldID) const {
  switch (fieldID) {
    case fid::GroupCodeL: return getGroupCodeL();
    case fid::GroupCodeM: return getGroupCodeM();
    case fid::GroupCodeS: return getGroupCodeS();
    case fid::DataCode: return getDataCode();
    case fid::LocateCode: return getLocateCode();
    case fid::TreeLevel: return std::to_string(getTreeLevel());
    case fid::Hash: return getHash();
    case fid::TanaLCode: return getTanaLCode();
    case fid::TanaSCode: return getTanaSCode();
    case fid::JokenCode: return getJokenCode();
    case fid::ItemCode: return getElementItemCode();
    case fid::Combination: return getCombination();
    case fid::CategoryL: return getCategoryL();
    case fid::CategoryM: return getCategoryM();
    default: return std::string();
  }
}

void CTableModule::bindFrom(const TableOp& op, CDataItem* item) {
  switch (op.source) {
    // Calls that pass a null item rely on the op's source being None or Properties, the only two
    // that leave item untouched.
    case ParamSource::None:
      return;
    case ParamSource::Params:
      setParams(*item);
      return;
    case ParamSource::ItemAsIs:
      for (int id : op.fields) setParam(id, item->getFieldText(id));
      return;
    case ParamSource::ItemTrimmed:
      for (int id : op.fields) setParamFromItem(id, *item);
      return;
    case ParamSource::Properties:
      for (int id : op.fields) setParam(id, propertyText(id));
      return;
  }
}

bool CTableModule::runReadOp(const TableOp& op, CDataItem* item) {
  // An operation with no statement, such as exist in a property table, falls back to selectMulti,
  // and the answer is whether that select returned a row.
  if (op.statement.empty()) {
    selectMulti();
  } else {
    if (op.opensDB) openDB(getDBCode());
    runRead(op.statement, [&] { bindFrom(op, item); });
  }
  return !eof();
}

const TableOp& CTableModule::appendOpFor(const CDataItem& item) const {
  const bool blank = isRowIndexBlank(item);
  // When only one of append and insert has a statement, it is used whatever RowIndex holds. With
  // both, RowIndex "" appends and "3" inserts.
  if (def_.append.statement.empty()) return def_.insert;
  if (def_.insert.statement.empty()) return def_.append;
  return blank ? def_.append : def_.insert;
}

void CTableModule::appendData(CDataItem& item) {
  const TableOp& op = appendOpFor(item);
  runWriteSteps([&] { runRead(op.statement, [&] { bindFrom(op, &item); }); }, def_.appendFailure);
}

void CTableModule::rewriteData(CDataItem& item) {
  if (def_.rewriteSelectsDB) selectDBOfItem(item);
  // The delete runs before the add, and both sit in one set of write steps, so the item replaces
  // its earlier row as a single write.
  runWriteSteps(
      [&] {
        runRead(def_.remove.statement, [&] { bindFrom(def_.remove, &item); });
        const TableOp& add = appendOpFor(item);
        runRead(add.statement, [&] { bindFrom(add, &item); });
      },
      def_.appendFailure);
}

void CTableModule::modifyData(CDataItem& item) {
  if (def_.rewrite) {
    rewriteData(item);
    return;
  }
  const bool blank = isRowIndexBlank(item);
  // A blank RowIndex prefers modify and a set one prefers modifyRow; each falls back to the other
  // when it has no statement.
  const TableOp* op = blank ? &def_.modify : &def_.modifyRow;
  if (op->statement.empty()) op = blank ? &def_.modifyRow : &def_.modify;
  runWrite(op->statement, [&] { bindFrom(*op, &item); });
}

void CTableModule::deleteData(CDataItem& item) {
  runWrite(def_.remove.statement, [&] { bindFrom(def_.remove, &item); });
}

void CTableModule::writeData(CDataItem& item, bool overwrite) {
  // Existence decides the case: a present record changes only when overwrite is set, and an absent
  // one is appended.
  if (existData(item)) {
    if (overwrite) modifyData(item);
  } else {
    appendData(item);
  }
}

bool CTableModule::existData(CDataItem& item) { return runReadOp(def_.exist, &item); }

void CTableModule::selectMulti() {
  if (def_.multi.opensDB) openDB(getDBCode());
  runRead(def_.multi.statement, [&] { bindFrom(def_.multi, nullptr); });
}

void CTableModule::selectAll() { runReadOp(def_.all, nullptr); }

bool CTableModule::selectSingle() { return runReadOp(def_.single, nullptr); }

void CTableModule::selectBySQL(std::string sql) {
  const TableOp& op = def_.bySQL;
  // With bySQLRunsMulti set, the SQL text passed in is not used at all.
  if (def_.bySQLRunsMulti) {
    selectMulti();
    return;
  }
  if (op.opensDB) openDB(getDBCode());
  runReadSQL(sql, [&] { bindFrom(op, nullptr); });
}

void CTableModule::setParams(CDataItem& item) {
  // prepareRecord runs before any field is read, so whatever it changes in the item is what gets
  // bound.
  prepareRecord(item);
  for (int id : def_.paramFields) setParamFromItem(id, item);
}

void CTableModule::setFields(CDataItem& item) {
  for (int id : def_.readFields) getField(id, item);
  finishRecord(item);
}

std::unique_ptr<CDataItem> CTableModule::newRecord() const { return std::make_unique<CStdData>(def_.dataType); }

std::unique_ptr<CDataItem> CTableModule::createData() {
  std::unique_ptr<CDataItem> item = newRecord();
  setFields(*item);
  return item;
}

TableDef propertyTableDef(const std::string& kindWord, std::uint8_t dataType, std::vector<int> fields) {
  const std::string name = kindWord + "DBProperty";
  TableDef s;
  s.table = "Property";
  s.dataType = dataType;
  s.paramFields = fields;
  s.readFields = std::move(fields);
  s.insert = {"Insert" + name, false, ParamSource::Params, {}};
  s.remove = {"Delete" + name, false, ParamSource::None, {}};
  s.rewrite = true;
  s.multi = {"Select" + name, true, ParamSource::None, {}};
  s.bySQLRunsMulti = true;  // exist, all and single too: empty statements
  return s;
}

void packCellScripts(DataConverter::CScriptPackage& package, CDataItem& item, const std::vector<int>& fields) {
  package.clear();
  // The package is cleared first so that scripts of an earlier item do not leak in. Each listed
  // field's source is stored under its field id, and the packed text goes into CellScript.
  for (int id : fields) package.setScript(id, item.getFieldSource(id));
  item.setFieldText(fid::CellScript, package.pack());
}

void unpackCellScripts(DataConverter::CScriptPackage& package, CDataItem& item, const std::vector<int>& fields) {
  package.clear();
  package.unpack(item.getFieldText(fid::CellScript));
  // Only the listed fields get their source set, whatever else the packed text holds.
  for (int id : fields) item.setFieldSource(id, package.getScript(id));
}

}  // namespace VantrelDBModuleV2
