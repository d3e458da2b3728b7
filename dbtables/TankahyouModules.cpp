/*
 * Supplies the table definitions for a Tankahyou database's group tree and its unit-price sheet
 * table, plus two hooks that reshape a sheet record. The group definitions come from the shared
 * group-tree builders. The Datas definition names a stored procedure for each operation, the
 * fields it passes and where their values come from. prepareRecord puts the record's text into
 * Script and packs the macro texts of nine cells into the module's script package. finishRecord
 * takes the text back from Script, unpacks the same nine cells and fills in the defaults.
 */
#include "dbtables/TankahyouModules.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"

namespace VantrelDBModuleV2 {

namespace {

using P = ParamSource;

// The nine fields whose cell macro texts are packed by packCellScripts and unpacked by
// unpackCellScripts; both hooks pass this same list, in the same order.
const std::vector<int> kPacked = {fid::Meisyou,  fid::Kikaku,  fid::Tani,    fid::Tanka,      fid::Kingaku,
                                  fid::Abstract, fid::RefMemo, fid::Suuryou, fid::TaniSuuryou};

}  // namespace

const TableDef& CTankahyouDBGroupsModule::tableDef() {
  // Built on the first call as a function-local static and shared by every later call; the same
  // name and flag are passed to the group definition below.
  static const TableDef def = groupTreeTableDef("Tankahyou", false);
  return def;
}

const GroupDef& CTankahyouDBGroupsModule::groupDef() {
  static const GroupDef def = groupTreeGroupDef("Tankahyou", false);
  return def;
}

const TableDef& CTankahyouDBDatasModule::tableDef() {
  // The lambda runs once; every later call returns the same definition.
  static const TableDef def = [] {
    // The three group codes and the data code: the key that remove, exist and single pass.
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode};
    TableDef s;
    s.table = "Datas";
    s.dataType = 3;
    s.paramFields = {fid::GroupCodeL,  fid::GroupCodeM,   fid::GroupCodeS, fid::DataCode,  fid::Meisyou,
                     fid::Kikaku,      fid::Tani,         fid::UpdateDate, fid::RowIndex,  fid::Attribute,
                     fid::Material,    fid::MarkupFlag,   fid::Confidence, fid::RefMemo,   fid::Abstract,
                     fid::Script,      fid::CellScript,   fid::Tanka,      fid::Kingaku,   fid::TaniSuuryou,
                     fid::SekouRyou,   fid::Total,        fid::GUIScript,  fid::GUIBinSource, fid::GUIInitData,
                     fid::VRound,      fid::MRound,       fid::Notes,      fid::UsingCount};
    // Reads return every parameter field with ProductID put in front, giving 30 read fields
    // against 29 parameters.
    s.readFields = s.paramFields;
    s.readFields.insert(s.readFields.begin(), fid::ProductID);
    s.append = {"AppendTankahyouDBDatas", false, P::Params, {}};
    s.insert = {"InsertTankahyouDBDatas", false, P::Params, {}};
    s.modify = {"ModifyTankahyouDBDatasWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifyTankahyouDBDatas", false, P::Params, {}};
    // Delete passes the key values trimmed, while exist passes them as they are; multi and single
    // take theirs from properties.
    s.remove = {"DeleteTankahyouDBDatas", false, P::ItemTrimmed, keys};
    s.exist = {"SelectTankahyouDBDatasSingle", false, P::ItemAsIs, keys};
    s.multi = {"SelectTankahyouDBDatasMulti", true, P::Properties, kGroupKeys};
    s.all = {"SelectTankahyouDBDatasAll", true, P::None, {}};
    s.single = {"SelectTankahyouDBDatasSingle", true, P::Properties, keys};
    s.bySQL = {"", true, P::None, {}};
    return s;
  }();
  return def;
}

void CTankahyouDBDatasModule::prepareRecord(CDataItem& item) {
  // A blank or all-space Attribute, trimmed as CP932 text, is written as "ST".
  if (plat::cp932::trim(item.getFieldText(fid::Attribute)).empty()) item.setFieldText(fid::Attribute, "ST");
  // The record's own text travels in the Script field; finishRecord puts it back.
  item.setFieldText(fid::Script, item.getText());
  packCellScripts(package_, item, kPacked);
}

void CTankahyouDBDatasModule::finishRecord(CDataItem& item) {
  item.setText(item.getFieldText(fid::Script));
  unpackCellScripts(package_, item, kPacked);
  // Rate is not among the read fields, so every record read gets "1.0" here.
  item.setFieldText(fid::Rate, "1.0");
  if (plat::cp932::trim(item.getFieldText(fid::Attribute)).empty()) item.setFieldText(fid::Attribute, "ST");
}

}  // namespace VantrelDBModuleV2
