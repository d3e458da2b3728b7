/*
 * The Property definitions of the six kinds, all built by propertyTableDef. They differ only in
 * kind word, record type and field list. SekouPackage additionally switches its write-failure mode
 * to Raise, and Syokeihi adds its macro and form fields and carries the record's text in Script.
 */
#include "dbtables/PropertyModules.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"

namespace VantrelDBModuleV2 {

namespace {

// The six-field list shared by four kinds. Syokeihi appends five fields to it; KisoTanka passes
// its own list without AuthorityCode.
const std::vector<int> kNamingFields = {fid::ProductID, fid::AuthorityCode, fid::Name,
                                        fid::UpdateDate, fid::Memo, fid::RowIndex};

// Data type of a sheet record; the Syokeihi property names a sheet.
constexpr std::uint8_t kSheetDataType = 3;
// The record type that createData makes for every property table except Syokeihi's.
constexpr std::uint8_t kPropertyDataType = 15;

}  // namespace

const TableDef& CKisoTankaDBPropertyModule::tableDef() {
  static const TableDef def = propertyTableDef(
      "KisoTanka", kPropertyDataType, {fid::ProductID, fid::Name, fid::UpdateDate, fid::Memo, fid::RowIndex});
  return def;
}

const TableDef& CKoujiKousyuDBPropertyModule::tableDef() {
  static const TableDef def = propertyTableDef("KoujiKousyu", kPropertyDataType, kNamingFields);
  return def;
}

const TableDef& CTankahyouDBPropertyModule::tableDef() {
  static const TableDef def = propertyTableDef("Tankahyou", kPropertyDataType, kNamingFields);
  return def;
}

const TableDef& CReportDBPropertyModule::tableDef() {
  static const TableDef def = propertyTableDef("Report", kPropertyDataType, kNamingFields);
  return def;
}

const TableDef& CSekouPackageDBPropertyModule::tableDef() {
  static const TableDef def = [] {
    // A copy of the common definition in which only appendFailure changes. The lambda runs once,
    // when the static is first initialised.
    TableDef s = propertyTableDef("SekouPackage", kPropertyDataType, kNamingFields);
    s.appendFailure = CDatabaseModule::WriteFailure::Raise;
    return s;
  }();
  return def;
}

const TableDef& CSyokeihiDBPropertyModule::tableDef() {
  static const TableDef def = [] {
    std::vector<int> fields = kNamingFields;
    // The five extra fields follow the six naming fields in the list that propertyTableDef
    // receives.
    fields.insert(fields.end(), {fid::Script, fid::GUIScript, fid::GUIBinSource, fid::GUIInitData, fid::ETB});
    return propertyTableDef("Syokeihi", kSheetDataType, std::move(fields));
  }();
  return def;
}

// Script carries the record's own text in both directions: the text is set into Script before
// binding, and the item's text is set from Script after reading.
void CSyokeihiDBPropertyModule::prepareRecord(CDataItem& item) { item.setFieldText(fid::Script, item.getText()); }

void CSyokeihiDBPropertyModule::finishRecord(CDataItem& item) { item.setText(item.getFieldText(fid::Script)); }

}  // namespace VantrelDBModuleV2
