/*
 * The "Sheets" table's definition, built once, and the two hooks CTableModule runs around it.
 * Before setParams binds, prepareRecord packs the ten cells' macro texts into CellScript and
 * copies the record's text to Script. After setFields reads a row, finishRecord does the reverse.
 * Both hooks work through the module's one package_, which each pack or unpack clears first.
 */
#include "dbtables/CTankahyouDBSheetsModule.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"

namespace VantrelDBModuleV2 {

namespace {

// pack and unpack walk this same list, so a cell added here is both stored into CellScript and
// restored from it.
const std::vector<int> kPacked = {fid::Meisyou, fid::Kikaku,   fid::Tani,      fid::Tanka,   fid::Kingaku,
                                  fid::Abstract, fid::RefMemo, fid::RefScript, fid::Suuryou, fid::TaniSuuryou};

TableDef makeDef() {
  // The five key columns: remove binds them right-trimmed, exist binds them as the item has them,
  // and single and bySQL bind the module's key properties of them.
  const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode, fid::Hash};
  TableDef s;
  s.table = "Sheets";
  s.dataType = 16;
  // All four write statements bind these 37 fields right-trimmed in this order. RowIndex is among
  // them.
  s.paramFields = {fid::GroupCodeL,    fid::GroupCodeM,    fid::GroupCodeS,    fid::DataCode,    fid::Hash,
                   fid::Meisyou,       fid::Kikaku,        fid::Tani,          fid::UpdateDate,  fid::RowIndex,
                   fid::Attribute,     fid::Material,      fid::MarkupFlag,    fid::Confidence,  fid::RefMemo,
                   fid::Abstract,      fid::Script,        fid::CellScript,    fid::Tanka,       fid::Kingaku,
                   fid::TaniSuuryou,   fid::Suuryou,       fid::SekouRyou,     fid::Total,       fid::GUIScript,
                   fid::GUIBinSource,  fid::GUIInitData,   fid::VRound,        fid::MRound,      fid::DataType,
                   fid::ExtFlag,       fid::RefProductID,  fid::RefGroupCodeL, fid::RefGroupCodeM, fid::RefGroupCodeS,
                   fid::RefDataCode,   fid::Notes};
  // The read list is the bound list with ProductID in front: 38 columns, read in order.
  s.readFields = s.paramFields;
  s.readFields.insert(s.readFields.begin(), fid::ProductID);
  s.append = {"AppendTankahyouDBSheets", false, ParamSource::Params, {}};
  s.insert = {"InsertTankahyouDBSheets", false, ParamSource::Params, {}};
  s.modify = {"ModifyTankahyouDBSheetsWithoutRowIndex", false, ParamSource::Params, {}};
  s.modifyRow = {"ModifyTankahyouDBSheets", false, ParamSource::Params, {}};
  s.remove = {"DeleteTankahyouDBSheets", false, ParamSource::ItemTrimmed, keys};
  s.exist = {"SelectTankahyouDBSheetsSingle", false, ParamSource::ItemAsIs, keys};
  // multi opens the database first and binds the properties of the three group codes and DataCode,
  // but not Hash.
  s.multi = {"SelectTankahyouDBSheetsMulti", true, ParamSource::Properties,
             {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode}};
  s.all = {"SelectTankahyouDBSheetsAll", true, ParamSource::None, {}};
  s.single = {"SelectTankahyouDBSheetsSingle", true, ParamSource::Properties, keys};
  // The empty statement is never run. bySQL runs the caller's text, binding the key properties.
  s.bySQL = {"", false, ParamSource::Properties, keys};
  return s;
}

}  // namespace

// The function-local static is built on first use and lives for the whole process. That matters
// because CTableModule keeps only a reference (def_) to it, which would dangle if it were a
// temporary.
const TableDef& CTankahyouDBSheetsModule::tableDef() {
  static const TableDef def = makeDef();
  return def;
}

void CTankahyouDBSheetsModule::prepareRecord(CDataItem& item) {
  packCellScripts(package_, item, kPacked);
  // The record's own text goes to Script after packing, so Script is bound with the rest of
  // paramFields.
  item.setFieldText(fid::Script, item.getText());
}

void CTankahyouDBSheetsModule::finishRecord(CDataItem& item) {
  item.setText(item.getFieldText(fid::Script));
  unpackCellScripts(package_, item, kPacked);
  // Rate is not in the read list, so every row read gets "1.0" here.
  item.setFieldText(fid::Rate, "1.0");
}

}  // namespace VantrelDBModuleV2
