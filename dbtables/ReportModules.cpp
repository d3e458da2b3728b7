/*
 * Builds, on the first call only, the definition of the report layout table "Datas" and returns
 * that one cached copy on every later call. The definition lists the fields bound as statement
 * parameters and the fields read back, with ProductID first. For each operation it names a
 * statement and says where its parameters come from.
 */
#include "dbtables/ReportModules.h"

#include "dataitems/FieldIDs.h"

namespace VantrelDBModuleV2 {

const TableDef& CReportDBDatasModule::tableDef() {
  using P = ParamSource;
  static const TableDef def = [] {
    TableDef s;
    s.table = "Datas";
    s.dataType = 1;
    s.paramFields = {fid::DataCode,    fid::FormCode, fid::RowIndex, fid::FormName, fid::PaperSize, fid::Orientation,
                     fid::LMargin,     fid::RMargin,  fid::UMargin,  fid::BMargin,  fid::Format};
    s.readFields = s.paramFields;
    // A read row holds twelve values: ProductID, then the eleven parameter fields in the order
    // given above. Keep both lists in step when adding a column.
    s.readFields.insert(s.readFields.begin(), fid::ProductID);
    s.append = {"AppendReportDBDatas", false, P::Params, {}};
    s.insert = {"InsertReportDBDatas", false, P::Params, {}};
    s.modify = {"ModifyReportDBDatasWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifyReportDBDatas", false, P::Params, {}};
    // The delete binds DataCode trimmed, while the existence check binds it as it stands, so a key
    // with trailing blanks is matched differently by the two.
    s.remove = {"DeleteReportDBDatas", false, P::ItemTrimmed, {fid::DataCode}};
    s.exist = {"SelectReportDBDatasSingle", false, P::ItemAsIs, {fid::DataCode}};
    s.multi = {"SelectReportDBDatasMulti", true, P::None, {}};
    s.all = {"SelectReportDBDatasAll", true, P::None, {}};
    s.single = {"", true, P::None, {}};  // selectMulti
    s.bySQL = {"", false, P::Properties, {fid::DataCode}};
    return s;
  }();
  return def;
}

}  // namespace VantrelDBModuleV2
