#include "dataitems/CTankahyouData.h"

#include <cmath>
#include <typeinfo>

#include "dataitems/CDataStack.h"
#include "dataitems/CGUIInitData.h"
#include "dataitems/CLineData.h"
#include "dataitems/CMacroHostScope.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "dataitems/KindCodes.h"
#include "foundation/CException.h"
#include "foundation/OnScopeExit.h"
#include "foundation/TextUtils.h"
#include "macro/CScript.h"
#include "platform/cp932.h"
#include "platform/eventloop.h"
#include "platform/numtext.h"

namespace {

constexpr double kTolerance = 1e-7;

const CTankahyouData& sheetOf(const CDataObject& src) { return dynamic_cast<const CTankahyouData&>(src); }

// Whether the item is one of the rows or lies under one: a nested sheet's
// rows, the item a breakdown line stands for.
bool holds(const CDataList& rows, const CDataItem& item) {
  for (std::size_t i = 0; i < rows.count(); ++i) {
    for (const CDataItem* row = rows.at(i); row != nullptr;) {
      if (row == &item) return true;
      if (const auto* sheet = dynamic_cast<const CTankahyouData*>(row)) {
        if (holds(sheet->getRows(), item)) return true;
        break;
      }
      const auto* line = dynamic_cast<const CLineData*>(row);
      row = line != nullptr ? line->getReference() : nullptr;
    }
  }
  return false;
}

// TaniSuuryou as the number it reads (untrimmed, commas kept); 0 for a
// blank text or no number.
double unitQuantityOf(const CDataItem& sheet) {
  const std::string text = sheet.getFieldText(fid::TaniSuuryou);
  if (plat::cp932::trim(text).empty()) return 0;
  return plat::tryStrToFloat(text).value_or(0);
}

}  // namespace

// ------------------------------------------------------------ construction

CTankahyouData::CTankahyouData() : rows_(this), decorator_(&rows_) {
  setGUIInitData(std::make_unique<CGUIInitData>());
}

CTankahyouData::CTankahyouData(const CTankahyouData& other) : CDataItem(other), rows_(this), decorator_(&rows_) {
  setGUIInitData(std::make_unique<CGUIInitData>());
  assignSheet(other);
  setModified();
}

CTankahyouData::~CTankahyouData() {
  // A sheet left as the macro host (prepareScriptEnvironment outside a
  // calculation) must not outlive itself there.
  CMacroHostScope::leave(&decorator_, this);
  CTankahyouData::clearDeep();
}

CTankahyouData* CTankahyouData::cloneImpl() const { return new CTankahyouData(*this); }

// ----------------------------------------------------------------- copying

void CTankahyouData::assignSheet(const CTankahyouData& source) {
  if (&source == this) return;
  // A source this sheet holds dies or is emptied by the clearDeep below:
  // copy from a clone of it taken first.
  std::unique_ptr<CTankahyouData> kept;
  if (holds(rows_, source)) kept = source.clone();
  const CTankahyouData& other = kept ? *kept : source;
  clearDeep();
  CDataItem::assignItem(other);
  for (std::size_t i = 0; i < other.rows_.count(); ++i) {
    const CDataItem* row = other.rows_.at(i);
    rows_.add(row != nullptr ? std::shared_ptr<CDataItem>(row->clone()) : nullptr);
  }
  rows_.first();
}

void CTankahyouData::assign(const CDataObject& src) { assignSheet(sheetOf(src)); }

void CTankahyouData::assign(const CDataObject* src) {
  if (const auto* sheet = dynamic_cast<const CTankahyouData*>(src)) assignSheet(*sheet);
}

CTankahyouData& CTankahyouData::operator=(const CDataObject& src) {
  assignSheet(sheetOf(src));
  return *this;
}

CTankahyouData& CTankahyouData::operator=(const CDataItem& other) {
  assignSheet(sheetOf(other));
  return *this;
}

CTankahyouData& CTankahyouData::operator=(const CTankahyouData& other) {
  assignSheet(other);
  return *this;
}

void CTankahyouData::assignItem(const CDataItem& other) { assignSheet(sheetOf(other)); }

void CTankahyouData::assignFrom(const CDataItem* other) {
  if (const auto* sheet = dynamic_cast<const CTankahyouData*>(other)) assignSheet(*sheet);
}

// ------------------------------------------------------------------- rows

void CTankahyouData::clear() {
  CDataItem::clear();
  setFieldText(fid::GUIInitData, std::string());
  setFieldText(fid::GUIBinSource, std::string());
  setFieldText(fid::GUIScript, std::string());
  for (std::size_t i = 0; i < rows_.count(); ++i) {
    CDataItem* row = rows_.at(i);
    if (row != nullptr && row->getKind() != kinds::ZZ) row->clear();
  }
}

void CTankahyouData::clearAtoms() { clearDeep(); }

void CTankahyouData::clearDeep() {
  // Only this sheet's shares go: a row a caller or another list still
  // holds keeps its contents, and a row held here alone dies with its
  // share. The sheet is held for the step, should it be among its own rows.
  const std::shared_ptr<CDataItem> keep = weak_from_this().lock();
  rows_.clear();
  CDataItem::clearAtoms();
}

void CTankahyouData::clearStateText() {
  CDataItem::clearStateText();
  for (std::size_t i = 0; i < rows_.count(); ++i)
    if (CDataItem* row = rows_.at(i)) row->clearStateText();
}

void CTankahyouData::sortRows() { rows_.sortByRowIndex(); }

// ------------------------------------------------------------- calculation

void CTankahyouData::becomeHost() {
  setScriptDataListDecorator(&decorator_);
  setScriptParentObject(this);
}

void CTankahyouData::prepareScriptEnvironment() {
  setScriptMessageEnabled(getCalcLevel() < 2);
  becomeHost();
  clearScriptGlobalVariables();
  if (CGUIInitData* form = getGUIInitData()) {
    form->fromText(getFieldText(fid::GUIInitData));
    form->setAllMacroVariables();
  }
}

std::string CTankahyouData::evaluate() { return evaluateText(std::string()); }

std::string CTankahyouData::calculateRow(const std::string& context) { return evaluateText(context); }

void CTankahyouData::recalculate() { calculateKingaku(*this); }

void CTankahyouData::runRow(CDataItem& row, const std::string& rowText) {
  if (isListKind(row.getKind())) {
    row.runRefScript(rowText);
    row.evaluateLine(rowText);
    {
      pushScriptGlobalScope();
      OnScopeExit popScope([] { popScriptGlobalScope(); });
      row.calculateRow(rowText);
    }
    becomeHost();
    row.executeAtoms(rowText);
    row.recalculate();
  } else {
    row.evaluateText(rowText);
    row.recalculate();
  }
}

double CTankahyouData::runRows() {
  return DataItemFunctions::runSheetRows(this, rows_, decorator_, [this](CDataItem& row, const std::string& rowText) {
    runRow(row, rowText);
    const CDataAtom* kingaku = row.findAtom(fid::Kingaku);
    const double amount = kingaku != nullptr && !row.getFieldText(fid::Kingaku).empty() ? kingaku->getNumber() : 0.0;
    row.runTermMacro();
    return amount;
  });
}

std::string CTankahyouData::evaluateText(const std::string& context) {
  if (!isEvaluationAvailable()) return std::string();
  CMacroHostScope host;
  prepareScriptEnvironment();
  const std::string result = evaluateRow(context);
  const double unitQty = unitQuantityOf(*this);
  const double total = runRows();
  plat::processMessages();

  setFieldText(fid::Total, plat::floatToStr(total));
  std::string priceText = "0.0";
  if (std::fabs(unitQty) > kTolerance) {
    // A unit quantity that its rounding makes 0 divides nothing.
    const double divisor = getQuantityRounding().round(unitQty);
    if (divisor != 0) priceText = floatToText(total / divisor);
  }
  const double price = plat::tryStrToFloat(priceText).value_or(0);
  setFieldText(fid::Tanka, plat::floatToStr(getAmountRounding().round(price)));
  calculateKingaku(*this);
  return result;
}
