/*
 * Builds the cached definition of the Syokeihi "Sheets" table and converts each record on its way
 * to and from the database. Before a write, the ten cell macro texts are packed into CellScript
 * and the item's text is copied to Script. After a read, the text is restored from Script and the
 * cells are unpacked. Layer and Rate then receive their defaults.
 */
#include "dbtables/SyokeihiModules.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"

namespace VantrelDBModuleV2 {

namespace {

// The same list is passed to packing and unpacking. Its order differs from the SekouPackage lists,
// so the packed CellScript of one table should not be assumed to unpack under another table's
// list.
const std::vector<int> kPacked = {fid::Meisyou, fid::Kikaku,      fid::Tani,     fid::Tanka,   fid::Kingaku,
                                  fid::Suuryou, fid::TaniSuuryou, fid::Abstract, fid::RefMemo, fid::RefScript};

}  // namespace

const TableDef& CSyokeihiDBSheetsModule::tableDef() {
  using P = ParamSource;
  static const TableDef def = [] {
    TableDef s;
    s.table = "Sheets";
    s.dataType = 16;
    // There are 27 parameter fields. With ProductID prepended, a read row holds 28 values.
    s.paramFields = {fid::Hash,          fid::RowIndex,      fid::Layer,         fid::Attribute,  fid::Material,
                     fid::Meisyou,       fid::Kikaku,        fid::Tani,          fid::RefMemo,    fid::Abstract,
                     fid::Tanka,         fid::Kingaku,       fid::Suuryou,       fid::TaniSuuryou, fid::VRound,
                     fid::MRound,        fid::Script,        fid::CellScript,    fid::DataType,   fid::MarkupFlag,
                     fid::ExtFlag,       fid::Notes,         fid::RefProductID,  fid::RefGroupCodeL,
                     fid::RefGroupCodeM, fid::RefGroupCodeS, fid::RefDataCode};
    s.readFields = s.paramFields;
    s.readFields.insert(s.readFields.begin(), fid::ProductID);
    s.append = {"AppendSyokeihiDBSheets", false, P::Params, {}};
    s.insert = {"InsertSyokeihiDBSheets", false, P::Params, {}};
    s.modify = {"ModifySyokeihiDBSheetsWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifySyokeihiDBSheets", false, P::Params, {}};
    // Hash alone is the key: the delete binds it trimmed, and the existence check binds it as it
    // stands.
    s.remove = {"DeleteSyokeihiDBSheets", false, P::ItemTrimmed, {fid::Hash}};
    s.exist = {"SelectSyokeihiDBSheetsSingle", false, P::ItemAsIs, {fid::Hash}};
    s.multi = {"SelectSyokeihiDBSheetsMulti", true, P::None, {}};
    s.all = {"SelectSyokeihiDBSheetsAll", false, P::None, {}};
    s.single = {"", true, P::None, {}};  // selectMulti
    s.bySQL = {"", false, P::Properties, {fid::Hash}};
    return s;
  }();
  return def;
}

void CSyokeihiDBSheetsModule::prepareRecord(CDataItem& item) {
  // The cells are packed before the text is copied into Script.
  packCellScripts(package_, item, kPacked);
  item.setFieldText(fid::Script, item.getText());
}

void CSyokeihiDBSheetsModule::finishRecord(CDataItem& item) {
  item.setText(item.getFieldText(fid::Script));
  unpackCellScripts(package_, item, kPacked);
  // Only a blank Layer, after the cp932 trim, is replaced with "1". Rate is not a stored column
  // here, so it is always set to "1.0".
  if (plat::cp932::trim(item.getFieldText(fid::Layer)).empty()) item.setFieldText(fid::Layer, "1");
  item.setFieldText(fid::Rate, "1.0");
}

}  // namespace VantrelDBModuleV2
