#include "dbtables/SystemTableModules.h"

#include "dataitems/FieldIDs.h"

namespace VantrelDBModuleV2 {

namespace {

TableSpec makeSysInformationSpec() {
  const std::vector<int> fields = {fid::DBVersion, fid::ExeVersion, fid::Attribute, fid::BuildDate,
                                   fid::InstallDate, fid::ProductID, fid::RowIndex, fid::Name,
                                   fid::SysInformation, fid::SysData};
  TableSpec s;
  s.paramFields = fields;
  s.readFields = fields;
  s.append = {"AppendSysInformation", false, ParamSource::Params, {}};
  s.insert = {"InsertSysInformation", false, ParamSource::Params, {}};
  s.remove = {"DeleteSysInformation", false, ParamSource::None, {}};
  s.rewrite = true;
  s.rewriteSelectsDB = false;
  s.multi = {"SelectSysInformation", false, ParamSource::None, {}};
  s.bySQLRunsMulti = true;
  return s;
}

TableSpec makePatchHistorySpec() {
  const std::vector<int> fields = {fid::UpdateDate, fid::Messages, fid::ExeVersion, fid::PatchNumber,
                                   fid::Memo};
  TableSpec s;
  s.paramFields = fields;
  s.readFields = fields;
  s.insert = {"InsertPatchHistory", false, ParamSource::Params, {}};
  s.modifyRow = {"ModifyPatchHistory", false, ParamSource::Params, {}};
  s.remove = {"DeletePatchHistory", false, ParamSource::Params, {}};
  s.exist = {"SelectPatchHistorySingle", false, ParamSource::ItemAsIs, {fid::UpdateDate}};
  s.multi = {"SelectPatchHistory", false, ParamSource::None, {}};
  s.bySQLRunsMulti = true;
  return s;
}

}  // namespace

const TableSpec& CSysInformationDBModule::tableSpec() {
  static const TableSpec spec = makeSysInformationSpec();
  return spec;
}

const TableSpec& CPatchHistoryDBModule::tableSpec() {
  static const TableSpec spec = makePatchHistorySpec();
  return spec;
}

}  // namespace VantrelDBModuleV2
