/*
 * The four KisoTanka table definitions, each a function-local static that the module's def_ keeps
 * referring to, plus the Datas hooks. Groups takes both of its definitions from the shared
 * group-tree builders, while Datas, Tanka and Locate are spelled out here. Datas binds LocateCode
 * as its last parameter, but reads Tanka and RetLocateCode in its place. Its finishRecord then
 * sets both locate fields from the module's getLocateCode().
 */
#include "dbtables/KisoTankaModules.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"

namespace VantrelDBModuleV2 {

namespace {

using P = ParamSource;

}  // namespace

const TableDef& CKisoTankaDBGroupsModule::tableDef() {
  static const TableDef def = groupTreeTableDef("KisoTanka", true);
  return def;
}

// Built with the same arguments as tableDef above.
const GroupDef& CKisoTankaDBGroupsModule::groupDef() {
  static const GroupDef def = groupTreeGroupDef("KisoTanka", true);
  return def;
}

const TableDef& CKisoTankaDBDatasModule::tableDef() {
  static const TableDef def = [] {
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode};
    // remove matches on the four keys alone, while exist and single also bind LocateCode.
    const std::vector<int> keysAndLocate = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode,
                                            fid::LocateCode};
    TableDef s;
    s.table = "Datas";
    s.dataType = 1;
    // The bind and read lists differ: 18 fields are bound, ending in UsingCount and LocateCode. 20
    // columns are read: ProductID, the first 17 bound fields, then Tanka and RetLocateCode.
    s.paramFields = {fid::GroupCodeL, fid::GroupCodeM,   fid::GroupCodeS, fid::DataCode,   fid::Meisyou,
                     fid::Kikaku,     fid::Tani,         fid::UpdateDate, fid::RowIndex,   fid::Attribute,
                     fid::Material,   fid::MarkupFlag,   fid::Confidence, fid::RefMemo,    fid::Script,
                     fid::Notes,      fid::UsingCount,   fid::LocateCode};
    s.readFields = {fid::ProductID,  fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode,
                    fid::Meisyou,    fid::Kikaku,     fid::Tani,       fid::UpdateDate, fid::RowIndex,
                    fid::Attribute,  fid::Material,   fid::MarkupFlag, fid::Confidence, fid::RefMemo,
                    fid::Script,     fid::Notes,      fid::UsingCount, fid::Tanka,      fid::RetLocateCode};
    s.append = {"AppendKisoTankaDBDatas", false, P::Params, {}};
    s.insert = {"InsertKisoTankaDBDatas", false, P::Params, {}};
    s.modify = {"ModifyKisoTankaDBDatasWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifyKisoTankaDBDatas", false, P::Params, {}};
    s.remove = {"DeleteKisoTankaDBDatas", false, P::ItemTrimmed, keys};
    s.exist = {"SelectKisoTankaDBDatasSingle", false, P::ItemAsIs, keysAndLocate};
    // multi binds the properties of the three group codes and LocateCode; DataCode is not bound.
    s.multi = {"SelectKisoTankaDBDatasMulti", true, P::Properties,
               {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::LocateCode}};
    s.all = {"SelectKisoTankaDBDatasAll", true, P::None, {}};
    s.single = {"SelectKisoTankaDBDatasSingle", true, P::Properties, keysAndLocate};
    // The caller's text runs with nothing bound.
    s.bySQL = {"", false, P::None, {}};
    return s;
  }();
  return def;
}

void CKisoTankaDBDatasModule::prepareRecord(CDataItem& item) {
  // A value that is blank after trimming, such as "  ", is stored as "SD". finishRecord repeats
  // the rule for rows that were stored blank.
  if (plat::cp932::trim(item.getFieldText(fid::Attribute)).empty()) item.setFieldText(fid::Attribute, "SD");
  // Script carries the record's own text into the row.
  item.setFieldText(fid::Script, item.getText());
}

void CKisoTankaDBDatasModule::finishRecord(CDataItem& item) {
  item.setText(item.getFieldText(fid::Script));
  // Both locate fields take the module's locate code, not a column of the row; the row's own code
  // arrives as RetLocateCode.
  item.setFieldText(fid::RefLocateCode, getLocateCode());
  item.setFieldText(fid::LocateCode, getLocateCode());
  item.setFieldText(fid::Rate, "1.0");
  if (plat::cp932::trim(item.getFieldText(fid::Attribute)).empty()) item.setFieldText(fid::Attribute, "SD");
}

const TableDef& CKisoTankaDBTankaModule::tableDef() {
  static const TableDef def = [] {
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode,
                                   fid::LocateCode};
    TableDef s;
    s.table = "Tanka";
    s.dataType = 2;
    // The bind list has no RowIndex: seven fields, read back as eight with ProductID first.
    s.paramFields = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode,
                     fid::LocateCode, fid::Tanka,      fid::RefMemo};
    s.readFields = s.paramFields;
    s.readFields.insert(s.readFields.begin(), fid::ProductID);
    s.insert = {"InsertKisoTankaDBTanka", false, P::Params, {}};  // also for a blank RowIndex
    // modify is empty, so a modify with a blank RowIndex also runs this statement.
    s.modifyRow = {"ModifyKisoTankaDBTanka", false, P::Params, {}};
    s.remove = {"DeleteKisoTankaDBTanka", false, P::ItemTrimmed, keys};
    s.exist = {"SelectKisoTankaDBTankaSingle", false, P::ItemAsIs, keys};
    s.multi = {"SelectKisoTankaDBTankaMulti", true, P::Properties,
               {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode}};
    s.all = {"", true, P::None, {}};  // selectMulti
    s.single = {"SelectKisoTankaDBTankaSingle", true, P::Properties, keys};
    // The empty statement is never run: bySQL runs the caller's text with the five key properties
    // bound.
    s.bySQL = {"", false, P::Properties, keys};
    return s;
  }();
  return def;
}

const TableDef& CKisoTankaDBLocateModule::tableDef() {
  static const TableDef def = [] {
    TableDef s;
    s.table = "Locate";
    s.dataType = 20;
    // RowIndex is bound last. The table is keyed by LocateCode alone, as remove, exist and single
    // show.
    s.paramFields = {fid::LocateCode, fid::LocateName, fid::UsingCount, fid::RowIndex};
    s.readFields = s.paramFields;
    s.readFields.insert(s.readFields.begin(), fid::ProductID);
    s.append = {"AppendKisoTankaDBLocate", false, P::Params, {}};
    s.insert = {"InsertKisoTankaDBLocate", false, P::Params, {}};
    s.modify = {"ModifyKisoTankaDBLocateWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifyKisoTankaDBLocate", false, P::Params, {}};
    s.remove = {"DeleteKisoTankaDBLocate", false, P::ItemTrimmed, {fid::LocateCode}};
    s.exist = {"SelectKisoTankaDBLocateSingle", false, P::ItemAsIs, {fid::LocateCode}};
    // multi opens the database and binds nothing, so it is not narrowed by any property.
    s.multi = {"SelectKisoTankaDBLocateMulti", true, P::None, {}};
    s.all = {"", true, P::None, {}};  // selectMulti
    s.single = {"SelectKisoTankaDBLocateSingle", true, P::Properties, {fid::LocateCode}};
    s.bySQL = {"", false, P::Properties, {fid::LocateCode}};
    return s;
  }();
  return def;
}

}  // namespace VantrelDBModuleV2
