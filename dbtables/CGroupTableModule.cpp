/*
 * Builds the statement tables of group trees and runs the operations that depend on the level.
 * groupTreeTableDef and groupTreeGroupDef name every statement after the kind, and byLevel makes
 * the three per-level variants. CGroupTableModule picks an entry by the TreeLevel of the item or
 * of the property, then hands it to the base module's read and write runners. copyGroupRows lists
 * every row of the source group first, then writes one copy per row in a second transaction.
 */
#include "dbtables/CGroupTableModule.h"

#include <optional>

#include "Src/DBModuleV2/CSQLAccess.h"
#include "dataitems/CDataItem.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "platform/numtext.h"

namespace VantrelDBModuleV2 {

namespace {

int treeLevelOf(const CDataItem& item) {
  // A TreeLevel that is empty or not a number reads as 0, which appendData treats as out of range
  // and the level lookups treat as level 3.
  return static_cast<int>(plat::tryStrToInt(item.getFieldText(fid::TreeLevel)).value_or(0));
}

}  // namespace

void copyGroupRows(CDatabaseModule& module, const GroupCopyDef& copy, CDataItem& source,
                   CDataItem& destination) {
  std::string select = copy.select;
  for (const auto& c : copy.conditions) {
    // Required conditions always join the select, and optional ones only when the source has a
    // value. For a source with GroupCodeL set and GroupCodeM and GroupCodeS empty, only the WHERE
    // on GroupCodeL is added, so every row under that large code is listed.
    if (!c.optional || !source.getFieldText(c.field).empty()) select += c.text;
  }
  // Every row is listed before the first copy runs: the copies use the
  // module's one statement, which ends the select.
  std::vector<std::unique_ptr<CDataItem>> rows;
  module.close();
  module.startTransaction();
  module.setSQL(select);
  module.prepare();
  for (const auto& c : copy.conditions) module.setParam(c.field, source.getFieldText(c.field));
  module.execSQL();
  for (; !module.eof(); module.next()) rows.push_back(module.createItem());
  module.close();
  if (copy.copyStatement.empty()) {
    // Nothing to write: the listed rows stay where they are.
    module.commitRetaining();
    return;
  }
  try {
    module.startTransaction();
    CStdData work;
    CSQLAccess& sql = module.getSQLAccess();
    for (const auto& row : rows) {
      work.clearAtoms();
      // Each row starts from a cleared work record, so no field of the previous row carries over.
      // The destination's non-empty keys then overwrite the row's: a row L=01, M=02, S=03 copied
      // to a destination with L=05 and M, S empty becomes L=05, M=02, S=03.
      work.assignFrom(row.get());
      for (int id : copy.destinationFields) {
        const std::string value = destination.getFieldText(id);
        if (!value.empty()) work.setFieldText(id, value);
      }
      // The named statement is set and prepared again for each row before its seven parameters are
      // bound. The S_ names take the row's own keys; the D_ names take the rewritten keys and the
      // row's RowIndex.
      module.setSQLByName(copy.copyStatement);
      module.prepare();
      sql.setParamByName("S_GroupCodeL", row->getFieldText(fid::GroupCodeL));
      sql.setParamByName("S_GroupCodeM", row->getFieldText(fid::GroupCodeM));
      sql.setParamByName("S_GroupCodeS", row->getFieldText(fid::GroupCodeS));
      sql.setParamByName("D_GroupCodeL", work.getFieldText(fid::GroupCodeL));
      sql.setParamByName("D_GroupCodeM", work.getFieldText(fid::GroupCodeM));
      sql.setParamByName("D_GroupCodeS", work.getFieldText(fid::GroupCodeS));
      sql.setParamByName("D_RowIndex", work.getFieldText(fid::RowIndex));
      module.execSQL();
    }
    module.commitRetaining();
  } catch (...) {
    // A copy is whole or not at all: the rows copied so far go back.
    try {
      module.rollback();
    } catch (const CException&) {
      // The first failure is the one the caller needs.
    }
    throw;
  }
}

std::array<TableOp, 3> byLevel(const std::string& large, const std::string& middle, const std::string& small,
                               bool opensDB, ParamSource source, const std::vector<int>& fields) {
  return {{{large, opensDB, source, fields}, {middle, opensDB, source, fields}, {small, opensDB, source, fields}}};
}

TableDef groupTreeTableDef(const std::string& kind, bool selectAllOpensDB) {
  using P = ParamSource;
  const std::string name = kind + "DBGroups";
  TableDef s;
  s.table = "Groups";
  s.dataType = 9;
  s.paramFields = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::GroupName,
                   fid::TreeLevel,  fid::RowIndex,   fid::ETB};
  s.readFields = s.paramFields;
  // ProductID is only read back; it goes first in readFields and is never bound as a parameter.
  s.readFields.insert(s.readFields.begin(), fid::ProductID);
  s.insert = {"Insert" + name, false, P::Params, {}};
  s.modify = {"Modify" + name + "WithoutRowIndex", false, P::Params, {}};
  s.modifyRow = {"Modify" + name, false, P::Params, {}};
  s.remove = {"Delete" + name, false, P::ItemTrimmed, kGroupKeys};
  s.all = {"Select" + name, selectAllOpensDB, P::None, {}};
  // Single and by-SQL selects bind the module's group-code and tree-level properties, not the
  // fields of an item.
  s.single = {"Select" + name + "Single", true, P::Properties, kGroupKeysAndLevel};
  s.bySQL = {"", false, P::Properties, kGroupKeysAndLevel};
  return s;
}

GroupDef groupTreeGroupDef(const std::string& kind, bool existOpensDB) {
  using P = ParamSource;
  const std::string append = "Append" + kind + "DBGroupsByGroup";
  const std::string select = "Select" + kind + "DBGroupsByGroup";
  return {
      byLevel(append + "L", append + "M", append + "S", false, P::Params),
      byLevel(select + "L", select + "M", select + "S", existOpensDB, P::ItemAsIs, kGroupKeysAndLevel),
      byLevel(select + "L", select + "M", select + "S", true, P::Properties, kGroupKeysAndLevel),
      {"SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB FROM " + kind + "Groups ",
       {{fid::GroupCodeL, "WHERE GroupCodeL = :GroupCodeL ", false},
        {fid::GroupCodeM, "AND GroupCodeM = :GroupCodeM ", true},
        {fid::GroupCodeS, "AND GroupCodeS = :GroupCodeS ", true}},
       kGroupKeys,
       "Copy" + kind + "Groups"},
  };
}

CGroupTableModule::CGroupTableModule(const TableDef& def, const GroupDef& group,
                                     std::shared_ptr<CSQLLibrary> library)
    : CTableModule(def, std::move(library)), group_(group) {}

CGroupTableModule::CGroupTableModule(const TableDef& def, const GroupDef& group,
                                     std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library)
    : CTableModule(def, std::move(connecter), std::move(library)), group_(group) {}

void CGroupTableModule::appendData(CDataItem& item) {
  // With RowIndex blank and TreeLevel 2, for example, the Append...M statement runs with every
  // parameter. Level 0 or 4 instead sets RowIndex to "1" and falls through to the base append. A
  // group table def has no append statement, so that call takes Insert.
  if (isRowIndexBlank(item)) {
    const int level = treeLevelOf(item);
    if (level >= 1 && level <= 3) {
      const TableOp& op = group_.appendByLevel[levelIndex(level)];
      runWrite(op.statement, [&] { setParams(item); });
      return;
    }
    item.setFieldText(fid::RowIndex, "1");
  }
  CTableModule::appendData(item);  // RowIndex set: the Insert
}

bool CGroupTableModule::existData(CDataItem& item) {
  // levelIndex maps every level other than 1 and 2 to index 2, so an item with no TreeLevel is
  // checked with the S statement.
  return runReadOp(group_.existByLevel[levelIndex(treeLevelOf(item))], &item);
}

void CGroupTableModule::selectMulti() { runReadOp(group_.multiByLevel[levelIndex(getTreeLevel())], nullptr); }

void CGroupTableModule::copyGroup(CDataItem& source, CDataItem& destination) {
  copyGroupRows(*this, group_.copy, source, destination);
}

}  // namespace VantrelDBModuleV2
