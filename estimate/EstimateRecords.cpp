/*
 * Turns estimate sheets and line nodes into new flat records, and merges another object's cells
 * into an estimate item. Small helpers copy whole cells, value texts, flag fields and an item's
 * own text. sheetRecord picks the record class by the sheet's kind, begins the sheet's
 * calculation, and then fills the date, header cells, text, flags, reference codes and price
 * cells, then the fields of its kind. nodeRecord follows the same order for a line node.
 * mergeEstimateItem takes the text, rules and roundings first and the cells after them, leaving
 * the fixed flags to the end.
 */
#include "estimate/EstimateRecords.h"

#include <cstdint>
#include <string>

#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/KindCodes.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "platform/datetime.h"
#include "platform/numtext.h"

namespace {

// Data types handed to CStdData: 1 for an "SD" sheet, 9 for any other sheet kind except "ST" and
// "LL", 16 for a node record.
constexpr std::uint8_t kRecordType = 1;
constexpr std::uint8_t kOtherSheetRecordType = 9;
constexpr std::uint8_t kNodeRecordType = 16;

// Whole cells, as far as the source has them.
void copyCells(CDataItem& to, CDataItem& from, std::initializer_list<int> ids) {
  for (int id : ids) to.putAtomAt(id, from.findAtom(id));
}

// Value texts, field to field.
void copyValues(CDataItem& to, const CDataItem& from, std::initializer_list<std::pair<int, int>> pairs) {
  for (const auto& [toId, fromId] : pairs) to.setFieldText(toId, from.getFieldText(fromId));
}

// The flag fields as the record keeps them: MarkupFlag, ExtFlag and
// WorksFlag as signed 8-bit numbers (128 to 255 become negative), Confidence
// at full width; a text that is no number counts as 0.
void copyFlags(CDataItem& to, const CDataItem& from) {
  for (int id : {fid::MarkupFlag, fid::ExtFlag, fid::WorksFlag}) {
    // The value is cut to its low byte and read as signed. For example, "200" becomes -56 and
    // "300" becomes 44.
    const auto narrow = static_cast<std::int8_t>(static_cast<std::uint8_t>(flagValue(from.getFieldText(id))));
    to.setFieldText(id, plat::intToStr(narrow));
  }
  to.setFieldText(fid::Confidence, plat::intToStr(flagValue(from.getFieldText(fid::Confidence))));
}

void copyOwnText(CDataItem& to, const CDataItem& from) {
  const std::string text = from.getText();
  to.setFieldText(fid::Script, text);
  to.setText(text);
}

// The number of group codes set, counted from GroupCodeL.
int treeLevelOf(const CDataItem& record) {
  // Counting stops at the first empty code. With L "01", M empty and S "05", the level is 1.
  int level = 0;
  for (int id : {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS}) {
    if (record.getFieldText(id).empty()) break;
    ++level;
  }
  return level;
}

}  // namespace

void mergeEstimateItem(CAbstractSekisanData& target, const CDataItem& object, std::initializer_list<int> skipped) {
  auto isSkipped = [&](int id) {
    // The fixed flags never go through the ordered pass. They are put after every other cell.
    if (id == fid::FixedFlag || id == fid::UserFixedFlag) return true;
    for (int s : skipped)
      if (s == id) return true;
    return false;
  };
  target.setText(object.getText());
  target.setAmountRule(object.getAmountRule());
  target.setQuantityRule(object.getQuantityRule());
  target.setAmountRounding(object.getAmountRounding());
  target.setQuantityRounding(object.getQuantityRounding());
  object.forEachAtom([&](const CDataAtom& cell) {
    if (!isSkipped(cell.getID())) target.putAtom(&cell);
  });
  // A fixed flag goes in only where the object has that cell.
  for (int id : {fid::FixedFlag, fid::UserFixedFlag})
    if (const CDataAtom* cell = object.find(id)) target.putAtom(cell);
}

std::unique_ptr<CDataItem> sheetRecord(CNormalSekisanData& sheet) {
  const std::uint8_t kind = sheet.getKind();
  std::unique_ptr<CDataItem> record;
  // An "LL" sheet gives an empty pointer, and its calculation is never begun.
  if (kind == kinds::LL) return record;
  if (kind == kinds::SD)
    record = std::make_unique<CStdData>(kRecordType);
  else if (kind == kinds::ST)
    record = std::make_unique<CTankahyouData>();
  else
    record = std::make_unique<CStdData>(kOtherSheetRecordType);

  // The calculation is begun before any field of the sheet is read.
  sheet.beginCalculation();
  record->setFieldText(fid::UpdateDate, plat::DateTime::today().toDateText());
  copyCells(*record, sheet,
            {fid::Meisyou, fid::Kikaku, fid::Tani, fid::Abstract, fid::RefMemo, fid::Attribute, fid::Material,
             fid::DataType, fid::RefScript});
  copyOwnText(*record, sheet);
  copyFlags(*record, sheet);
  // The sheet's reference codes become the record's own codes.
  copyValues(*record, sheet,
             {{fid::DBCode, fid::RefDBCode},
              {fid::ProductID, fid::RefProductID},
              {fid::GroupCodeL, fid::RefGroupCodeL},
              {fid::GroupCodeM, fid::RefGroupCodeM},
              {fid::GroupCodeS, fid::RefGroupCodeS},
              {fid::DataCode, fid::RefDataCode},
              {fid::LocateCode, fid::RefLocateCode}});
  copyCells(*record, sheet, {fid::Suuryou, fid::TaniSuuryou, fid::Tanka, fid::Kingaku, fid::Rate});
  if (kind == kinds::SD) {
    // An "SD" record's unit quantity is set to "1.0" after the copied cell, so the sheet's value
    // never reaches the record.
    record->setFieldText(fid::TaniSuuryou, "1.0");
  } else if (kind == kinds::ST) {
    copyCells(*record, sheet, {fid::GUIInitData, fid::GUIScript, fid::GUIBinSource, fid::CellScript});
  } else {
    // These fields are read from the record's codes, which were just copied. With L "A", M "B" and
    // S empty, the level is 2 and DataCode is "AB".
    record->setFieldText(fid::TreeLevel, plat::intToStr(treeLevelOf(*record)));
    record->setFieldText(fid::DataCode, record->getFieldText(fid::GroupCodeL) +
                                            record->getFieldText(fid::GroupCodeM) +
                                            record->getFieldText(fid::GroupCodeS));
    record->setFieldText(fid::Suuryou, "1.0");
    record->setFieldText(fid::TaniSuuryou, "1.0");
  }
  return record;
}

std::unique_ptr<CDataItem> nodeRecord(CNormalSekisanNodeData& node) {
  auto record = std::make_unique<CStdData>(kNodeRecordType);
  node.beginCalculation();
  copyValues(*record, node,
             {{fid::RefProductID, fid::RefProductID},
              {fid::RefGroupCodeL, fid::RefGroupCodeL},
              {fid::RefGroupCodeM, fid::RefGroupCodeM},
              {fid::RefGroupCodeS, fid::RefGroupCodeS},
              {fid::RefDataCode, fid::RefDataCode},
              {fid::RefLocateCode, fid::RefDataCode},
              {fid::Hash, fid::Hash}});
  copyCells(*record, node,
            {fid::RowIndex, fid::WorksFlag, fid::Meisyou, fid::Kikaku, fid::Tani, fid::Abstract, fid::RefMemo,
             fid::Attribute, fid::Material, fid::DataType, fid::RefScript, fid::CellScript});
  // The text goes into the Script field and the record's text after the header cells, and before
  // the flags.
  copyOwnText(*record, node);
  copyFlags(*record, node);
  copyCells(*record, node, {fid::Suuryou, fid::TaniSuuryou, fid::Tanka, fid::Kingaku, fid::Rate});
  // The backup unit price comes from the node's current Tanka text.
  record->setFieldText(fid::BkupTanka, node.getFieldText(fid::Tanka));
  return record;
}
