/*
 * Presents a CDataList to the macro data functions while keeping its own row number row_ apart
 * from the list's cursor. Labels resolve to field ids through one shared CFieldLabelMap. Cell
 * reads and writes go through cellOf and the row's quantity or amount rounding, and they never
 * create a cell. The input-form path loads the GUIInitData text of the current row's target into a
 * cached CGUIInitData, changes one control and writes the text back. The sum helpers turn labels,
 * flag numbers and keys into calls to the list's Kingaku sums.
 */
#include "dataitems/CDataListDecorator.h"

#include "dataitems/CDataItem.h"
#include "dataitems/CDataList.h"
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/CGUIInitData.h"
#include "dataitems/CLineData.h"
#include "dataitems/CMacroHostScope.h"
#include "dataitems/EstimateLinks.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

const CFieldLabelMap& labels() {
  // The map is a function-local static, built on first use and shared by every decorator.
  static const CFieldLabelMap map;
  return map;
}

// A label the map does not know is taken as no field (id 0) by cellOf and by the finds and sums
// that check it.
int fieldIdOf(const std::string& label) { return labels().getFieldID(label); }

// The item's cell of the field; null for no item, no field or no cell.
CDataAtom* cellOf(CDataItem* item, int id) { return item == nullptr || id == 0 ? nullptr : item->findAtom(id); }

// The field a label's read or write reaches; the write checks ask the same.
int reachedFieldOf(const std::string& label) { return labels().getReachedFieldID(label); }

// The rounding a field's value passes through on read and on write: the
// quantity rounding for Suuryou and TaniSuuryou, the amount rounding for
// Kingaku; other values pass unchanged.
std::string roundedFor(const CDataItem& item, int id, const std::string& value) {
  if (id == fid::Suuryou || id == fid::TaniSuuryou) return item.getQuantityRounding().roundText(value);
  if (id == fid::Kingaku) return item.getAmountRounding().roundText(value);
  return value;
}

}  // namespace

// The form starts empty, so its zero count forces a load on the first send.
CDataListDecorator::CDataListDecorator(CDataList* list) : list_(list), form_(std::make_unique<CGUIInitData>()) {}

// A decorator that goes is no longer the data functions' rows.
CDataListDecorator::~CDataListDecorator() { CMacroHostScope::leave(this, nullptr); }

// ------------------------------------------------------------- navigation

void CDataListDecorator::first() {
  row_ = 0;
  // Both the row number and the list's cursor go back to the first row.
  list_->first();
}

void CDataListDecorator::next() {
  // The row number grows on every call, while the list's cursor stops at the end.
  ++row_;
  list_->next();
}

bool CDataListDecorator::isEnd() const { return list_->isEnd(); }

int CDataListDecorator::count() const { return list_ != nullptr ? static_cast<int>(list_->count()) : 0; }

// With a count of 3, setRow(5) lands on row 2 and setRow(-1) on row 0, both returning false. With
// an empty list, setRow(0) gives row -1.
bool CDataListDecorator::setRow(int r) {
  bool inside = true;
  if (r < 0) {
    r = 0;
    inside = false;
  } else if (r > count() - 1) {
    r = count() - 1;
    inside = false;
  }
  row_ = r;
  // A position outside the list (an empty list's -1) puts the cursor at the end.
  list_->seek(r < 0 ? list_->count() : static_cast<std::size_t>(r));
  return inside;
}

bool CDataListDecorator::setRowByDataType(const std::string& dataType) {
  // A found row is always inside the list, so setRow then returns true.
  const int r = findRowByLabel("DataType", dataType);
  if (r < 0) return false;
  return setRow(r);
}

void CDataListDecorator::pushPosition() {
  if (list_ != nullptr) list_->pushPosition();
}

void CDataListDecorator::popPosition() {
  if (list_ != nullptr) list_->popPosition();
}

CDataItem* CDataListDecorator::getOwner() const { return list_->getOwner(); }

// ------------------------------------------------------------------- rows

CDataItem* CDataListDecorator::currentItem() const { return list_ != nullptr ? list_->current() : nullptr; }

CDataItem* CDataListDecorator::itemAt(int i) {
  if (list_ == nullptr || i < 0 || i >= count()) return nullptr;
  // Only the list's cursor moves; row_ keeps its value.
  list_->seek(static_cast<std::size_t>(i));
  return list_->current();
}

CDataItem* CDataListDecorator::findItem(int fieldId, const std::string& text) {
  if (list_ == nullptr || fieldId == 0) return nullptr;
  // The text is right-trimmed here because the list trims only the row's field text.
  return list_->findByFieldText(fieldId, plat::cp932::trimRight(text));
}

CDataItem* CDataListDecorator::findItemByLabel(const std::string& label, const std::string& text) {
  return findItem(fieldIdOf(label), text);
}

int CDataListDecorator::findRowByLabel(const std::string& label, const std::string& text) {
  // The list leaves its index on the row it found.
  if (findItemByLabel(label, text) == nullptr) return -1;
  return static_cast<int>(list_->getIndex());
}

std::unique_ptr<CDataItem> CDataListDecorator::updateCurrent(std::unique_ptr<CDataItem> item) {
  if (list_ == nullptr) return item;
  return list_->updateCurrent(std::move(item));
}

bool CDataListDecorator::updateCurrent(const CDataItem* item) {
  return list_ != nullptr && list_->updateCurrent(item);
}

CDataItem* CDataListDecorator::rowOfDataType(const std::string& dataType) {
  // The list's search keeps its cursor, so this neither moves the cursor nor changes row_.
  return findItemByLabel("DataType", dataType);
}

// ------------------------------------------------------------ cell values

namespace {

std::string readCellOfField(CDataItem* item, int id) {
  CDataAtom* cell = cellOf(item, id);
  if (cell == nullptr) return std::string();
  // An expression cell gives its source text, unrounded. Every other cell gives its value, rounded
  // according to the cell's own id.
  if (cell->getID() == fid::RefScript) return cell->getText();
  return roundedFor(*item, cell->getID(), cell->getValue());
}

void writeCellOfField(CDataItem* item, int id, const std::string& value) {
  CDataAtom* cell = cellOf(item, id);
  if (cell == nullptr) return;  // never creates a cell
  cell->setValue(roundedFor(*item, cell->getID(), value));
}

void setCellSourceOfField(CDataItem* item, int id, const std::string& text) {
  // The expression text is set as given, with no rounding.
  if (CDataAtom* cell = cellOf(item, id)) cell->setText(text);
}

}  // namespace

std::string CDataListDecorator::readCellValue(CDataItem* item, const std::string& fieldName) {
  return readCellOfField(item, fieldIdOf(fieldName));
}

std::string CDataListDecorator::getCellOf(CDataItem* item, const std::string& label) {
  if (item == nullptr) return std::string();
  const std::string name = labels().resolve(label);
  // VR and MR are checked on the resolved name before any field lookup, so they reach the
  // roundings rather than a cell.
  if (name == "VR") return item->getQuantityRounding().toText();
  if (name == "MR") return item->getAmountRounding().toText();
  return readCellOfField(item, reachedFieldOf(label));
}

void CDataListDecorator::writeCellValue(CDataItem* item, const std::string& fieldName, const std::string& value) {
  writeCellOfField(item, fieldIdOf(fieldName), value);
}

void CDataListDecorator::setCellOf(CDataItem* item, const std::string& label, const std::string& value) {
  if (item == nullptr) return;
  const std::string name = labels().resolve(label);
  if (name == "VR" || name == "MR") {
    // The new rounding is built from the text alone and replaces the item's whole rounding.
    CRoundDecorator rounding(0);
    rounding.fromText(value);
    if (name == "VR")
      item->setQuantityRounding(rounding);
    else
      item->setAmountRounding(rounding);
    return;
  }
  writeCellOfField(item, reachedFieldOf(label), value);
}

void CDataListDecorator::setCellSourceOf(CDataItem* item, const std::string& fieldName, const std::string& text) {
  setCellSourceOfField(item, fieldIdOf(fieldName), text);
}

// The row comes from row_, not from the list's cursor, and itemAt then moves the cursor to that
// row.
std::string CDataListDecorator::getCell(const std::string& label) { return getCellAt(row_, label); }

std::string CDataListDecorator::getCellAt(int i, const std::string& label) { return getCellOf(itemAt(i), label); }

std::string CDataListDecorator::getCellOfDataType(const std::string& dataType, const std::string& label) {
  return getCellOf(rowOfDataType(dataType), label);
}

void CDataListDecorator::setCell(const std::string& label, const std::string& value) { setCellAt(row_, label, value); }

void CDataListDecorator::setCellAt(int i, const std::string& label, const std::string& value) {
  setCellOf(itemAt(i), label, value);
}

void CDataListDecorator::setCellOfDataType(const std::string& dataType, const std::string& label,
                                           const std::string& value) {
  setCellOf(rowOfDataType(dataType), label, value);
}

std::string CDataListDecorator::readCell(const std::string& label) { return readCellAt(row_, label); }

std::string CDataListDecorator::readCellAt(int i, const std::string& label) {
  // Unlike getCellAt, this does not check for VR or MR; those labels go through the field lookup.
  return readCellOfField(itemAt(i), reachedFieldOf(label));
}

std::string CDataListDecorator::readCellOfDataType(const std::string& dataType, const std::string& label) {
  return readCellOfField(rowOfDataType(dataType), reachedFieldOf(label));
}

// ------------------------------------------------------- cell expressions

void CDataListDecorator::setCellMacro(const std::string& label, const std::string& text) {
  setCellMacroAt(row_, label, text);
}

void CDataListDecorator::setCellMacroAt(int i, const std::string& label, const std::string& text) {
  // This sets the cell's expression text, not its value.
  setCellSourceOfField(itemAt(i), reachedFieldOf(label), text);
}

void CDataListDecorator::setCellMacroOfDataType(const std::string& dataType, const std::string& label,
                                                const std::string& text) {
  setCellSourceOfField(rowOfDataType(dataType), reachedFieldOf(label), text);
}

// ------------------------------------------------------------- input form

template <class PickControl>
bool CDataListDecorator::sendGUIValueTo(const std::string& value, PickControl pick) {
  // This also seeks the list's cursor to row_.
  CDataItem* row = itemAt(row_);
  if (row == nullptr) return false;
  CDataItem* target = nullptr;
  // A row is tried as a line node before it is tried as a breakdown line.
  if (auto* node = dynamic_cast<IEstimateLineNode*>(row))
    target = node->linkedSheet();
  else if (auto* line = dynamic_cast<CLineData*>(row))
    target = line->getReference();
  else
    return true;  // a row of another kind has no form to write
  if (target == nullptr) return false;  // a node or line that links nothing

  const std::string text = target->getFieldText(fid::GUIInitData);
  if (plat::cp932::trim(text).empty()) return false;
  // The form is parsed again only when the target's text differs from the cached text or the form
  // is empty. Since the written text is cached at the end, repeated sends to one target reuse the
  // parsed form.
  if (text != lastFormText_ || form_->count() == 0) {
    form_->fromText(text);
    lastFormText_ = text;
  }
  CGUIInitItem* control = pick(*form_);
  if (control == nullptr) return false;
  // The exception comes before any write, so the form and the target stay as they were.
  if (!control->isValidValue(value)) throw GUIListIndexException(std::string(), std::string());
  // Both sides are trimmed, so a value of "5 " matches a control holding "5" and nothing is
  // written.
  if (plat::cp932::trim(value) == plat::cp932::trim(control->getValue())) return true;

  control->setValue(value);
  // Caching the written text stops the next send from parsing it again. Afterwards the row is
  // notified, not the target.
  lastFormText_ = form_->toText();
  target->setFieldText(fid::GUIInitData, lastFormText_);
  row->notifyUpdated();
  return true;
}

bool CDataListDecorator::sendGUIValueAt(int position, const std::string& value) {
  if (list_ == nullptr) return false;
  return sendGUIValueTo(value, [position](CGUIInitData& form) -> CGUIInitItem* {
    // Positions outside the form's controls give no control, so the send returns false.
    return position >= 0 && position < form.count() ? form.getItem_Ptr(position) : nullptr;
  });
}

bool CDataListDecorator::sendGUIValue(const std::string& name, const std::string& value) {
  if (list_ == nullptr) return false;
  return sendGUIValueTo(value, [&name](CGUIInitData& form) -> CGUIInitItem* {
    return form.contains(name) ? form.getItem(name) : nullptr;
  });
}

// ------------------------------------------------------------ amount sums

double CDataListDecorator::sumKingaku() {
  if (list_ == nullptr) return 0.0;
  // No row with an amount gives the empty text.
  return plat::tryStrToFloat(list_->sumKingaku()).value_or(0.0);
}

double CDataListDecorator::sumKingakuUpTo(int i) {
  if (list_ == nullptr) return 0.0;
  // A negative i converts to a huge size that no position equals, so every row is summed; -1 sums
  // the whole list.
  return list_->sumKingakuThrough(static_cast<std::size_t>(i));
}

double CDataListDecorator::sumKingakuWhere(const std::string& label, const std::string& text) {
  const int id = fieldIdOf(label);
  if (list_ == nullptr || id == 0) return 0.0;
  return list_->sumKingakuWhere(id, text);
}

double CDataListDecorator::sumKingakuByFlag(const std::string& label, int n) {
  const int id = fieldIdOf(label);
  if (list_ == nullptr || id == 0 || n < 1 || n > 8) return 0.0;
  // Flag n selects bit n-1, so n = 3 gives mask 4.
  return list_->sumKingakuFlagged(id, 1u << (n - 1));
}

double CDataListDecorator::sumKingakuByAttribute(const std::string& code) { return sumKingakuWhere("Attribute", code); }

double CDataListDecorator::sumKingakuByMaterial(const std::string& material) {
  return sumKingakuWhere("Material", material);
}

double CDataListDecorator::sumKingakuMarkup1() { return sumKingakuByFlag("MarkupFlag", 1); }

double CDataListDecorator::sumKingakuMarkup2() { return sumKingakuByFlag("MarkupFlag", 2); }

double CDataListDecorator::sumKingakuExt1() { return sumKingakuByFlag("ExtFlag", 1); }

double CDataListDecorator::sumKingakuExt(int n) { return sumKingakuByFlag("ExtFlag", n); }

double CDataListDecorator::sumKingakuOfKey(const std::string& key) {
  if (key.empty()) return 0.0;
  if (key == "*") return sumKingaku();
  // Row 0 gives 0 here, because sumKingakuUpTo(-1) would sum every row.
  if (key == "!") return row_ >= 1 ? sumKingakuUpTo(row_ - 1) : 0.0;
  if (key == "=M") return sumKingakuMarkup1();
  if (key == "=S") return sumKingakuMarkup2();
  if (key == "=E") return sumKingakuExt1();
  if (key == "=E1") return sumKingakuExt(1);
  if (key == "=E2") return sumKingakuExt(2);
  if (key == "=E3") return sumKingakuExt(3);
  // The character after the prefix starts the Attribute code, or the Material for "%".
  if (key[0] == '#') return sumKingakuByAttribute(key.substr(1));
  if (key[0] == '%') return sumKingakuByMaterial(key.substr(1));
  // A plain decimal number: a grouped "1,000" or any other text counts 0.
  return plat::tryStrToFloat(plat::cp932::trim(getCellOfDataType(key, "Kingaku"))).value_or(0.0);
}
