#include "dbtables/PropertyModules.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"

namespace VantrelDBModuleV2 {

namespace {

const std::vector<int> kNamingFields = {fid::ProductID, fid::AuthorityCode, fid::Name,
                                        fid::UpdateDate, fid::Memo, fid::RowIndex};

// Data type of a sheet record; the Syokeihi property names a sheet.
constexpr std::uint8_t kSheetDataType = 3;
constexpr std::uint8_t kPropertyDataType = 15;

}  // namespace

const TableSpec& CKisoTankaDBPropertyModule::tableSpec() {
  static const TableSpec spec = propertyTableSpec(
      "KisoTanka", kPropertyDataType, {fid::ProductID, fid::Name, fid::UpdateDate, fid::Memo, fid::RowIndex});
  return spec;
}

const TableSpec& CKoujiKousyuDBPropertyModule::tableSpec() {
  static const TableSpec spec = propertyTableSpec("KoujiKousyu", kPropertyDataType, kNamingFields);
  return spec;
}

const TableSpec& CTankahyouDBPropertyModule::tableSpec() {
  static const TableSpec spec = propertyTableSpec("Tankahyou", kPropertyDataType, kNamingFields);
  return spec;
}

const TableSpec& CReportDBPropertyModule::tableSpec() {
  static const TableSpec spec = propertyTableSpec("Report", kPropertyDataType, kNamingFields);
  return spec;
}

const TableSpec& CSekouPackageDBPropertyModule::tableSpec() {
  static const TableSpec spec = [] {
    TableSpec s = propertyTableSpec("SekouPackage", kPropertyDataType, kNamingFields);
    s.appendFailure = CDatabaseModule::WriteFailure::Raise;
    return s;
  }();
  return spec;
}

const TableSpec& CSyokeihiDBPropertyModule::tableSpec() {
  static const TableSpec spec = [] {
    std::vector<int> fields = kNamingFields;
    fields.insert(fields.end(), {fid::Script, fid::GUIScript, fid::GUIBinSource, fid::GUIInitData, fid::ETB});
    return propertyTableSpec("Syokeihi", kSheetDataType, std::move(fields));
  }();
  return spec;
}

void CSyokeihiDBPropertyModule::prepareRecord(CDataItem& item) { item.setFieldText(fid::Script, item.getText()); }

void CSyokeihiDBPropertyModule::finishRecord(CDataItem& item) { item.setText(item.getFieldText(fid::Script)); }

}  // namespace VantrelDBModuleV2
