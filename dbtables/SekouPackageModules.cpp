/*
 * Defines the cached table definitions of the SekouPackage tables. Each one is built once through
 * a lambda on the first call and returned by reference. sekouDef fills the parts they share: table
 * name, data type, parameter field order, read field order and raising on append failure. The
 * category and chapter modules also describe a group copy and hand it to copyGroupRows. The Datas
 * and Sheets modules rewrite each record around the database: prepareRecord runs before a write
 * and finishRecord after a read, each module with its own CScriptPackage. Datas also holds active
 * split 0 while binding and reading.
 */
#include "dbtables/SekouPackageModules.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "platform/cp932.h"

namespace VantrelDBModuleV2 {

namespace {

using P = ParamSource;
using Failure = CDatabaseModule::WriteFailure;

// These five fields identify one chapter row. DataCapter uses them for its delete, existence
// check, single select and bySQL, but its multi select binds only the two category keys, so it
// returns every chapter under one CategoryL/CategoryM pair.
const std::vector<int> kChapterKeys = {fid::CategoryL, fid::CategoryM, fid::GroupCodeL, fid::GroupCodeM,
                                       fid::GroupCodeS};

// Every SekouPackage table: an append failure is raised, not shown; reads
// deliver ProductID first unless the table says otherwise.
TableDef sekouDef(const char* table, std::uint8_t dataType, std::vector<int> fields, bool readsProductID = true) {
  // The defaults of every member not set here come from TableDef itself. Each caller then fills in
  // the statements its own table needs.
  TableDef s;
  s.table = table;
  s.dataType = dataType;
  // fields is taken by value, so moving it avoids a second copy. readFields below is copied from
  // paramFields after the move, not from fields.
  s.paramFields = std::move(fields);
  s.readFields = s.paramFields;
  // With the default, GroupsL reads six values: ProductID, CategoryL, GroupName, RowIndex,
  // Visible, ETB. Datas and Sheets pass false, so their read order is exactly their parameter
  // order.
  if (readsProductID) s.readFields.insert(s.readFields.begin(), fid::ProductID);
  // This applies to every table built through sekouDef, which is why the header describes append
  // failures for the whole family at once.
  s.appendFailure = Failure::Raise;
  return s;
}

}  // namespace

// ---- category and chapter tables

const TableDef& CSekouPackageDBGroupsLModule::tableDef() {
  static const TableDef def = [] {
    // GroupsL and GroupsM share data type 9. Its key is CategoryL alone.
    TableDef s = sekouDef("GroupsL", 9, {fid::CategoryL, fid::GroupName, fid::RowIndex, fid::Visible, fid::ETB});
    s.append = {"AppendSekouPackageDBGroupsLByGroupL", false, P::Params, {}};
    s.insert = {"InsertSekouPackageDBGroupsL", false, P::Params, {}};
    s.modify = {"ModifySekouPackageDBGroupsLWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBGroupsL", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBGroupsL", false, P::ItemTrimmed, {fid::CategoryL}};
    s.exist = {"SelectSekouPackageDBGroupsLSingle", false, P::ItemAsIs, {fid::CategoryL}};
    // multi and all name the same statement. multi binds CategoryL from the module's properties;
    // all binds nothing.
    s.multi = {"SelectSekouPackageDBGroupsL", true, P::Properties, {fid::CategoryL}};
    s.all = {"SelectSekouPackageDBGroupsL", false, P::None, {}};
    s.single = {"SelectSekouPackageDBGroupsLSingle", true, P::Properties, {fid::CategoryL}};
    s.bySQL = {"", false, P::Properties, {fid::CategoryL}};
    return s;
  }();
  return def;
}

void CSekouPackageDBGroupsLModule::copyGroup(CDataItem& source, CDataItem& destination) {
  // Static, so the description is built once. The base SELECT is followed by one clause naming the
  // :CategoryL parameter, paired with the field fid::CategoryL that feeds it.
  static const GroupCopyDef copy = {"SELECT CategoryL, GroupName, RowIndex, ETB FROM GroupsL ",
                                     {{fid::CategoryL, "WHERE CategoryL = :CategoryL ", false}},
                                     {fid::CategoryL},
                                     ""};
  copyGroupRows(*this, copy, source, destination);
}

const TableDef& CSekouPackageDBGroupsMModule::tableDef() {
  static const TableDef def = [] {
    // A GroupsM row is identified by the pair CategoryL and CategoryM. The same pair drives the
    // delete, existence check, multi and single selects.
    const std::vector<int> keys = {fid::CategoryL, fid::CategoryM};
    TableDef s = sekouDef("GroupsM", 9,
                            {fid::CategoryL, fid::CategoryM, fid::GroupName, fid::RowIndex, fid::Visible, fid::ETB});
    s.append = {"AppendSekouPackageDBGroupsMByGroupL", false, P::Params, {}};
    s.insert = {"InsertSekouPackageDBGroupsM", false, P::Params, {}};
    s.modify = {"ModifySekouPackageDBGroupsMWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBGroupsM", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBGroupsM", false, P::ItemTrimmed, keys};
    s.exist = {"SelectSekouPackageDBGroupsMSingle", false, P::ItemAsIs, keys};
    s.multi = {"SelectSekouPackageDBGroupsM", true, P::Properties, keys};
    s.all = {"SelectSekouPackageDBGroupsM", false, P::None, {}};
    s.single = {"SelectSekouPackageDBGroupsMSingle", true, P::Properties, keys};
    s.bySQL = {"", false, P::Properties, keys};
    return s;
  }();
  return def;
}

void CSekouPackageDBGroupsMModule::copyGroup(CDataItem& source, CDataItem& destination) {
  // The WHERE clause is listed before the AND clause. Reordering the entries would place AND ahead
  // of WHERE in the assembled text.
  static const GroupCopyDef copy = {
      "SELECT CategoryL, CategoryM, GroupName, RowIndex, ETB, GroupCodeL, GroupCodeM, GroupCodeS FROM GroupsM ",
      {{fid::CategoryL, "WHERE CategoryL = :CategoryL ", false},
       {fid::CategoryM, "AND CategoryM = :CategoryM ", true}},
      {fid::CategoryL, fid::CategoryM},
      ""};
  copyGroupRows(*this, copy, source, destination);
}

const TableDef& CSekouPackageDBDataCapterModule::tableDef() {
  static const TableDef def = [] {
    // DataCapter uses data type 25 and has seven fields. With ProductID prepended, a read row
    // holds eight values.
    TableDef s = sekouDef("DataCapter", 25,
                            {fid::CategoryL, fid::CategoryM, fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS,
                             fid::Meisyou, fid::RowIndex});
    s.append = {"AppendSekouPackageDBDataCapter", false, P::Params, {}};
    s.insert = {"InsertSekouPackageDBDataCapter", false, P::Params, {}};
    s.modify = {"ModifySekouPackageDBDataCapterWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBDataCapter", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBDataCapter", false, P::ItemTrimmed, kChapterKeys};
    s.exist = {"SelectSekouPackageDBDataCapterSingle", false, P::ItemAsIs, kChapterKeys};
    s.multi = {"SelectSekouPackageDBDataCapter", true, P::Properties, {fid::CategoryL, fid::CategoryM}};
    s.all = {"SelectSekouPackageDBDataCapterAll", false, P::None, {}};
    s.single = {"SelectSekouPackageDBDataCapterSingle", true, P::Properties, kChapterKeys};
    s.bySQL = {"", false, P::Properties, kChapterKeys};
    return s;
  }();
  return def;
}

void CSekouPackageDBDataCapterModule::copyGroup(CDataItem& source, CDataItem& destination) {
  // Five clauses narrow the rows to one chapter key in kChapterKeys order, starting with WHERE and
  // continuing with AND. Unlike the two category tables, the third member here is an empty list.
  static const GroupCopyDef copy = {
      "SELECT CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS, Meisyou, RowIndex FROM DataCapter ",
      {{fid::CategoryL, "WHERE CategoryL = :categoryL ", false},
       {fid::CategoryM, "AND CategoryM = :CategoryM ", false},
       {fid::GroupCodeL, "AND GroupCodeL = :GroupCodeL ", false},
       {fid::GroupCodeM, "AND GroupCodeM = :GroupCodeM ", false},
       {fid::GroupCodeS, "AND GroupCodeS = :GroupCodeS ", false}},
      {},
      ""};
  copyGroupRows(*this, copy, source, destination);
}

// ---- package data and sheets

namespace {

// These lists name the cells whose macro texts travel packed in CellScript: nine for Datas, and
// ten for Sheets, which adds RefScript. Each list is passed to both the pack and the unpack call,
// so a change to a list alters what is stored and what is restored alike.
const std::vector<int> kDatasPacked = {fid::Meisyou,  fid::Kikaku,  fid::Tani,    fid::Tanka,      fid::Kingaku,
                                       fid::Abstract, fid::RefMemo, fid::Suuryou, fid::TaniSuuryou};
const std::vector<int> kSheetsPacked = {fid::Meisyou,  fid::Kikaku,  fid::Tani,      fid::Tanka,   fid::Kingaku,
                                        fid::Abstract, fid::RefMemo, fid::RefScript, fid::Suuryou, fid::TaniSuuryou};

}  // namespace

const TableDef& CSekouPackageDBDatasModule::tableDef() {
  static const TableDef def = [] {
    // A package data row is identified by the three group codes plus DataCode.
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode};
    // This table passes false, so ProductID is not read. A read row holds these 23 values in
    // exactly this order.
    TableDef s = sekouDef("Datas", 21,
                            {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode,   fid::Meisyou,
                             fid::Kikaku,     fid::Tani,       fid::Tanka,      fid::LTanka,     fid::UpdateDate,
                             fid::Attribute,  fid::Material,   fid::Confidence, fid::RefMemo,    fid::Abstract,
                             fid::Script,     fid::CellScript, fid::VRound,     fid::MRound,     fid::PRound,
                             fid::Notes,      fid::SnowFlag,   fid::HSekouFlag},
                            false);
    // Only insert and modifyRow are set; append and modify keep the TableDef defaults.
    s.insert = {"InsertSekouPackageDBDatas", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBDatas", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBDatas", false, P::ItemTrimmed, keys};
    s.exist = {"SelectSekouPackageDBDatasSingle", false, P::ItemAsIs, keys};
    // The multi select binds the shared group keys from properties, not the four-part row key, so
    // it returns every DataCode in one group.
    s.multi = {"SelectSekouPackageDBDatasMulti", true, P::Properties, kGroupKeys};
    s.all = {"SelectSekouPackageDBDatasAll", true, P::None, {}};
    s.single = {"SelectSekouPackageDBDatasSingle", true, P::Properties, keys};
    // Unlike the other tables in this file, bySQL binds nothing.
    s.bySQL = {"", true, P::None, {}};
    return s;
  }();
  return def;
}

void CSekouPackageDBDatasModule::setParams(CDataItem& item) {
  // The guard is declared before the split changes, so it restores the caller's split on every
  // exit path, including an exception thrown by the base call.
  CPushPopActiveSplit keepCallersSplit;
  // Split 0 must be active before delegating, so that the base binds against split 0 whatever
  // split the caller had selected.
  setActiveSplit(0);
  CTableModuleOf::setParams(item);
}

// Reading mirrors setParams: split 0 is pinned for the base field reader and restored afterwards.
void CSekouPackageDBDatasModule::setFields(CDataItem& item) {
  CPushPopActiveSplit keepCallersSplit;
  setActiveSplit(0);
  CTableModuleOf::setFields(item);
}

void CSekouPackageDBDatasModule::prepareRecord(CDataItem& item) {
  // The trim decides blankness, so an Attribute of only spaces counts as blank and is stored as
  // "SP". Rows written through this module therefore never store a blank Attribute.
  if (plat::cp932::trim(item.getFieldText(fid::Attribute)).empty()) item.setFieldText(fid::Attribute, "SP");
  // The item's own text is stored in the Script column, and finishRecord reads it back from there.
  item.setFieldText(fid::Script, item.getText());
  packCellScripts(package_, item, kDatasPacked);
}

// finishRecord reverses prepareRecord. The text is restored from Script first, then the nine cells
// are unpacked from CellScript.
void CSekouPackageDBDatasModule::finishRecord(CDataItem& item) {
  item.setText(item.getFieldText(fid::Script));
  unpackCellScripts(package_, item, kDatasPacked);
  // Rate is not a column of this table, so every row read gets the fixed "1.0".
  item.setFieldText(fid::Rate, "1.0");
  // "ST" is applied only when the stored Attribute is blank. A row written here as "SP" reads back
  // as "SP".
  if (plat::cp932::trim(item.getFieldText(fid::Attribute)).empty()) item.setFieldText(fid::Attribute, "ST");
}

const TableDef& CSekouPackageDBSheetsModule::tableDef() {
  static const TableDef def = [] {
    // A sheet line adds Hash to the four-part data key. The multi select drops Hash, so it returns
    // every line of one DataCode.
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode, fid::Hash};
    // This table has 21 fields and no ProductID on reading. Rate is a stored column here, so
    // finishRecord leaves it as read.
    TableDef s = sekouDef("Sheets", 16,
                            {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode, fid::Hash,
                             fid::RowIndex,   fid::Attribute,  fid::RefDataCode, fid::DataType, fid::Meisyou,
                             fid::Tanka,      fid::Tani,       fid::LTanka,     fid::Suuryou,  fid::Rate,
                             fid::Percentage, fid::VRound,     fid::MRound,     fid::PRound,   fid::Script,
                             fid::CellScript},
                            false);
    s.append = {"AppendSekouPackageDBSheets", false, P::Params, {}};
    s.insert = {"InsertSekouPackageDBSheets", false, P::Params, {}};
    s.modify = {"ModifySekouPackageDBSheetsWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBSheets", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBSheets", false, P::ItemTrimmed, keys};
    s.exist = {"SelectSekouPackageDBSheetsSingle", false, P::ItemAsIs, keys};
    s.multi = {"SelectSekouPackageDBSheets", true, P::Properties,
               {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode}};
    s.all = {"SelectSekouPackageDBSheetsAll", true, P::None, {}};
    s.single = {"SelectSekouPackageDBSheetsSingle", true, P::Properties, keys};
    s.bySQL = {"", false, P::Properties, keys};
    return s;
  }();
  return def;
}

void CSekouPackageDBSheetsModule::prepareRecord(CDataItem& item) {
  // The cells are packed before the text is copied to Script, which is the reverse of the order
  // Datas uses. There is no Attribute default here.
  packCellScripts(package_, item, kSheetsPacked);
  item.setFieldText(fid::Script, item.getText());
}

void CSekouPackageDBSheetsModule::finishRecord(CDataItem& item) {
  // The text is restored first and the ten cells are unpacked afterwards, mirroring Datas on the
  // read side.
  item.setText(item.getFieldText(fid::Script));
  unpackCellScripts(package_, item, kSheetsPacked);
}

// ---- condition tables

const TableDef& CSekouPackageDBJokenNameModule::tableDef() {
  static const TableDef def = [] {
    // A condition name is identified by the group codes plus JokenCode. The multi select lists
    // every name of one group.
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::JokenCode};
    TableDef s = sekouDef("JokenName", 26,
                            {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::JokenCode, fid::RowIndex,
                             fid::Meisyou, fid::DataType, fid::Visible});
    // The condition tables set only insert and modifyRow among the writes; append and modify keep
    // the TableDef defaults.
    s.insert = {"InsertSekouPackageDBJokenName", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBJokenName", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBJokenName", false, P::ItemTrimmed, keys};
    s.exist = {"SelectSekouPackageDBJokenNameSingle", false, P::ItemAsIs, keys};
    s.multi = {"SelectSekouPackageDBJokenName", true, P::Properties, kGroupKeys};
    s.all = {"SelectSekouPackageDBJokenNameAll", false, P::None, {}};
    s.single = {"SelectSekouPackageDBJokenNameSingle", true, P::Properties, keys};
    s.bySQL = {"", false, P::Properties, keys};
    return s;
  }();
  return def;
}

const TableDef& CSekouPackageDBJokenElementModule::tableDef() {
  static const TableDef def = [] {
    // An element adds ItemCode to the condition name's key.
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::JokenCode, fid::ItemCode};
    TableDef s = sekouDef("JokenElement", 27,
                            {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::JokenCode, fid::ItemCode,
                             fid::Meisyou});
    s.insert = {"InsertSekouPackageDBJokenElement", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBJokenElement", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBJokenElement", false, P::ItemTrimmed, keys};
    s.exist = {"SelectSekouPackageDBJokenElementSingle", false, P::ItemAsIs, keys};
    s.multi = {"SelectSekouPackageDBJokenElement", true, P::Properties, kGroupKeys};
    s.all = {"SelectSekouPackageDBJokenElementAll", false, P::None, {}};
    s.single = {"SelectSekouPackageDBJokenElementSingle", true, P::Properties, keys};
    s.bySQL = {"", false, P::Properties, keys};
    return s;
  }();
  return def;
}

const TableDef& CSekouPackageDBJokenMatrixModule::tableDef() {
  static const TableDef def = [] {
    // A matrix row is keyed by the group codes plus Combination. DataCode is stored as a plain
    // field and is not part of the key.
    const std::vector<int> keys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::Combination};
    TableDef s = sekouDef("JokenMatrix", 28,
                            {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::Combination, fid::DataCode});
    s.insert = {"InsertSekouPackageDBJokenMatrix", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBJokenMatrix", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBJokenMatrix", false, P::ItemTrimmed, keys};
    s.exist = {"SelectSekouPackageDBJokenMatrixSingle", false, P::ItemAsIs, keys};
    s.multi = {"SelectSekouPackageDBJokenMatrix", true, P::Properties, kGroupKeys};
    s.all = {"SelectSekouPackageDBJokenMatrixAll", false, P::None, {}};
    s.single = {"SelectSekouPackageDBJokenMatrixSingle", true, P::Properties, keys};
    s.bySQL = {"", false, P::Properties, keys};
    return s;
  }();
  return def;
}

// ---- parameters and code tables

const TableDef& CSekouPackageDBParametersModule::tableDef() {
  static const TableDef def = [] {
    TableDef s = sekouDef("Parameters", 31,
                            {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode, fid::Hash,
                             fid::Attribute, fid::ItemCode, fid::Section, fid::Meisyou, fid::Tani, fid::Value1});
    s.insert = {"InsertSekouPackageDBParameters", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBParameters", false, P::Params, {}};
    // The delete binds five keys as they stand, without trimming. The existence check binds the
    // same five plus ItemCode, so the two do not use the same key.
    s.remove = {"DeleteSekouPackageDBParameters", false, P::ItemAsIs,
                {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode, fid::Hash}};
    s.exist = {"SelectSekouPackageDBParametersSingle", false, P::ItemAsIs,
               {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::DataCode, fid::Hash, fid::ItemCode}};
    // The multi select binds nothing, and the single select binds only DataCode from properties.
    s.multi = {"SelectSekouPackageDBParametersMulti", true, P::None, {}};
    s.all = {"", true, P::None, {}};  // selectMulti
    s.single = {"SelectSekouPackageDBParameters", true, P::Properties, {fid::DataCode}};
    s.bySQL = {"", false, P::Properties, {fid::DataCode}};
    return s;
  }();
  return def;
}

const TableDef& CSekouPackageDBStdTankaModule::tableDef() {
  static const TableDef def = [] {
    // StdTanka uses data type 2 and has twelve fields. With ProductID prepended, a read row holds
    // thirteen values.
    TableDef s = sekouDef("StdTanka", 2, {fid::DataCode, fid::Attribute, fid::Meisyou, fid::Kikaku, fid::Tani, fid::Tanka, fid::BTanka,
                             fid::KTanka, fid::MRound, fid::ExtFlag, fid::UpdateDate, fid::Datas});
    s.insert = {"InsertSekouPackageDBStdTanka", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBStdTanka", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBStdTanka", false, P::ItemTrimmed, {fid::DataCode}};
    s.exist = {"SelectSekouPackageDBStdTankaSingle", false, P::ItemAsIs, {fid::DataCode}};
    s.multi = {"SelectSekouPackageDBStdTankaMulti", true, P::None, {}};
    s.all = {"", true, P::None, {}};  // selectMulti
    s.single = {"SelectSekouPackageDBStdTanka", true, P::Properties, {fid::DataCode}};
    s.bySQL = {"", false, P::Properties, {fid::DataCode}};
    return s;
  }();
  return def;
}

const TableDef& CSekouPackageDBEnvironmentModule::tableDef() {
  static const TableDef def = [] {
    // Rows are written with RowIndex and Source only; the DataCode that the
    // delete and the code selects name is not among them.
    TableDef s = sekouDef("Environment", 32, {fid::RowIndex, fid::Source});
    s.insert = {"InsertSekouPackageDBEnvironment", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBEnvironment", false, P::Params, {}};
    // The delete and existence check bind DataCode trimmed and as it stands respectively,
    // following the family pattern.
    s.remove = {"DeleteSekouPackageDBEnvironment", false, P::ItemTrimmed, {fid::DataCode}};
    s.exist = {"SelectSekouPackageDBEnvironmentSingle", false, P::ItemAsIs, {fid::DataCode}};
    s.multi = {"SelectSekouPackageDBEnvironmentMulti", true, P::None, {}};
    s.all = {"", true, P::None, {}};  // selectMulti
    s.single = {"SelectSekouPackageDBEnvironment", true, P::Properties, {fid::DataCode}};
    s.bySQL = {"", false, P::Properties, {fid::DataCode}};
    return s;
  }();
  return def;
}

const TableDef& CSekouPackageDBTankaCorrTableModule::tableDef() {
  static const TableDef def = [] {
    // Six fields are stored; the three Ref group codes and RefDataCode point at another row. The
    // delete, existence check and single select all key on DataCode alone.
    TableDef s = sekouDef("TankaCorrTable", 33, {fid::DataCode, fid::Attribute, fid::RefGroupCodeL, fid::RefGroupCodeM,
                             fid::RefGroupCodeS, fid::RefDataCode});
    s.insert = {"InsertSekouPackageDBTankaCorrTable", false, P::Params, {}};
    s.modifyRow = {"ModifySekouPackageDBTankaCorrTable", false, P::Params, {}};
    s.remove = {"DeleteSekouPackageDBTankaCorrTable", false, P::ItemTrimmed, {fid::DataCode}};
    s.exist = {"SelectSekouPackageDBTankaCorrTableSingle", false, P::ItemAsIs, {fid::DataCode}};
    s.multi = {"SelectSekouPackageDBTankaCorrTableMulti", true, P::None, {}};
    s.all = {"", true, P::None, {}};  // selectMulti
    s.single = {"SelectSekouPackageDBTankaCorrTable", true, P::Properties, {fid::DataCode}};
    s.bySQL = {"", false, P::Properties, {fid::DataCode}};
    return s;
  }();
  return def;
}

}  // namespace VantrelDBModuleV2
