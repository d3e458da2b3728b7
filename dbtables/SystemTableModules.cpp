/*
 * Defines the system information table and the patch history table. Each definition is built by a
 * helper and cached in a function-local static on the first call. Neither helper sets a table name
 * or data type. Both read the same fields they bind, in the same order, and both route bySQL
 * through the multi select.
 */
#include "dbtables/SystemTableModules.h"

#include "dataitems/FieldIDs.h"

namespace VantrelDBModuleV2 {

namespace {

TableDef makeSysInformationDef() {
  const std::vector<int> fields = {fid::DBVersion, fid::ExeVersion, fid::Attribute, fid::BuildDate,
                                   fid::InstallDate, fid::ProductID, fid::RowIndex, fid::Name,
                                   fid::SysInformation, fid::SysData};
  TableDef s;
  s.paramFields = fields;
  s.readFields = fields;
  s.append = {"AppendSysInformation", false, ParamSource::Params, {}};
  s.insert = {"InsertSysInformation", false, ParamSource::Params, {}};
  // The delete takes no parameters. This table also sets rewrite, with rewriteSelectsDB off.
  s.remove = {"DeleteSysInformation", false, ParamSource::None, {}};
  s.rewrite = true;
  s.rewriteSelectsDB = false;
  s.multi = {"SelectSysInformation", false, ParamSource::None, {}};
  // bySQL is served by running the multi select.
  s.bySQLRunsMulti = true;
  return s;
}

TableDef makePatchHistoryDef() {
  const std::vector<int> fields = {fid::UpdateDate, fid::Messages, fid::ExeVersion, fid::PatchNumber,
                                   fid::Memo};
  TableDef s;
  s.paramFields = fields;
  s.readFields = fields;
  s.insert = {"InsertPatchHistory", false, ParamSource::Params, {}};
  s.modifyRow = {"ModifyPatchHistory", false, ParamSource::Params, {}};
  // The delete binds the full parameter list, while the existence check binds only UpdateDate as
  // it stands.
  s.remove = {"DeletePatchHistory", false, ParamSource::Params, {}};
  s.exist = {"SelectPatchHistorySingle", false, ParamSource::ItemAsIs, {fid::UpdateDate}};
  s.multi = {"SelectPatchHistory", false, ParamSource::None, {}};
  s.bySQLRunsMulti = true;
  return s;
}

}  // namespace

const TableDef& CSysInformationDBModule::tableDef() {
  // Built on the first call; every later call returns the same object.
  static const TableDef def = makeSysInformationDef();
  return def;
}

const TableDef& CPatchHistoryDBModule::tableDef() {
  static const TableDef def = makePatchHistoryDef();
  return def;
}

}  // namespace VantrelDBModuleV2
