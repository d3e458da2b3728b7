/*
 * Implements the breakdown line's lifetime, its slot overrides and its linking to an item.
 * setReference picks a path from the item's data type and kind (pathOf) and checks the item's
 * class for that path (fitsPath). It refuses an item to keep below which the line lies, keeps the
 * item on every path except the cell copy, and copies fields through tables of
 * line-field/item-field pairs inside runCopy, which decides which exceptions are shown and which
 * pass on. The reference is a shared_ptr: holdReference ties it to the line through its
 * holdingLine_, and letGoOfReference unties and releases it. Calculations copy that shared_ptr
 * first, so a macro that lets the reference go does not free it while it is still working.
 */
#include "dataitems/CLineData.h"

#include <typeinfo>
#include <utility>

#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/EstimateLinks.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemRelease.h"
#include "dataitems/KindCodes.h"
#include "foundation/CException.h"
#include "platform/errors.h"

namespace {

// Line field <- item field.
struct FieldPair {
  // The field ID written on the line; item below is the field ID read from the linked item.
  int line;
  int item;
};

// Data types that pathOf maps to a path; kKindST is a kind, and an estimate sheet of that kind
// passes no RefScript text.
constexpr std::uint8_t kRecordType = 1;
constexpr std::uint8_t kUnitSheetType = 3;
constexpr std::uint8_t kEntryType = 5;
constexpr std::uint8_t kEstimateSheetType = 6;
constexpr std::uint8_t kKindST = 2;

using namespace fid;

// The item's own keys fill the line's Ref keys, and BkupTanka is also set from the item's Tanka,
// so the backup price starts equal to the price.
constexpr FieldPair kRecordFields[] = {
    {RefProductID, ProductID}, {RefGroupCodeL, GroupCodeL}, {RefGroupCodeM, GroupCodeM},
    {RefGroupCodeS, GroupCodeS}, {RefDataCode, DataCode}, {MasterFlag, MasterFlag},
    {Meisyou, Meisyou}, {Kikaku, Kikaku}, {Tani, Tani}, {Tanka, Tanka}, {BkupTanka, Tanka},
    {RefMemo, RefMemo}, {Abstract, Abstract}, {UpdateDate, UpdateDate}, {TaniSuuryou, TaniSuuryou},
    {Rate, Rate}, {Attribute, Attribute}, {Material, Material}, {MarkupFlag, MarkupFlag},
    {Confidence, Confidence}};

// Unlike the record table, this one also copies DBCode and TreeLevel, and copies neither BkupTanka
// nor Confidence.
constexpr FieldPair kEntryFields[] = {
    {RefProductID, ProductID}, {RefDBCode, DBCode}, {RefGroupCodeL, GroupCodeL},
    {RefGroupCodeM, GroupCodeM}, {RefGroupCodeS, GroupCodeS}, {RefDataCode, DataCode},
    {TreeLevel, TreeLevel}, {MasterFlag, MasterFlag}, {Meisyou, Meisyou}, {Kikaku, Kikaku},
    {Tani, Tani}, {Tanka, Tanka}, {RefMemo, RefMemo}, {Abstract, Abstract},
    {UpdateDate, UpdateDate}, {TaniSuuryou, TaniSuuryou}, {Rate, Rate}, {Attribute, Attribute},
    {Material, Material}, {MarkupFlag, MarkupFlag}};

// Adds Kingaku and the two GUI fields to the record fields, so the line carries the sheet's form
// definition.
constexpr FieldPair kUnitSheetFields[] = {
    {MasterFlag, MasterFlag}, {Attribute, Attribute}, {RefProductID, ProductID},
    {RefDBCode, DBCode}, {RefGroupCodeL, GroupCodeL}, {RefGroupCodeM, GroupCodeM},
    {RefGroupCodeS, GroupCodeS}, {RefDataCode, DataCode}, {Meisyou, Meisyou}, {Kikaku, Kikaku},
    {Tani, Tani}, {Tanka, Tanka}, {BkupTanka, Tanka}, {Kingaku, Kingaku},
    {UpdateDate, UpdateDate}, {TaniSuuryou, TaniSuuryou}, {Rate, Rate}, {Material, Material},
    {MarkupFlag, MarkupFlag}, {Confidence, Confidence}, {RefMemo, RefMemo}, {Abstract, Abstract},
    {GUIScript, GUIScript}, {GUIBinSource, GUIBinSource}};

// After Layer, which is copied only when the sheet has one.
constexpr FieldPair kEstimateSheetTexts[] = {
    {MasterFlag, MasterFlag}, {Attribute, Attribute}, {RefProductID, ProductID},
    {RefDBCode, DBCode}, {RefGroupCodeL, GroupCodeL}, {RefGroupCodeM, GroupCodeM},
    {RefGroupCodeS, GroupCodeS}, {RefDataCode, DataCode}, {Meisyou, Meisyou}, {Kikaku, Kikaku},
    {Tani, Tani}, {Tanka, Tanka}, {BkupTanka, Tanka}, {Kingaku, Kingaku},
    {UpdateDate, UpdateDate}, {TaniSuuryou, TaniSuuryou}, {Rate, Rate}, {Material, Material},
    {MarkupFlag, MarkupFlag}, {Confidence, Confidence}, {RefMemo, RefMemo}};

// Cells keep their field ID, Ref keys included, except BkupTanka, which takes the item's Tanka
// cell.
constexpr FieldPair kCopiedCells[] = {
    {ProductID, ProductID}, {DBCode, DBCode}, {GroupCodeL, GroupCodeL}, {GroupCodeM, GroupCodeM},
    {GroupCodeS, GroupCodeS}, {DataCode, DataCode}, {RefDBCode, RefDBCode},
    {RefGroupCodeL, RefGroupCodeL}, {RefGroupCodeM, RefGroupCodeM}, {RefGroupCodeS, RefGroupCodeS},
    {RefDataCode, RefDataCode}, {RowIndex, RowIndex}, {Hash, Hash}, {Meisyou, Meisyou},
    {Kikaku, Kikaku}, {Rate, Rate}, {TaniSuuryou, TaniSuuryou}, {Suuryou, Suuryou}, {Tani, Tani},
    {Tanka, Tanka}, {BkupTanka, Tanka}, {Kingaku, Kingaku}, {Attribute, Attribute},
    {DataType, DataType}, {RefMemo, RefMemo}, {Abstract, Abstract}, {ExtFlag, ExtFlag},
    {Material, Material}, {RefScript, RefScript}, {Script, Script}, {CellScript, CellScript}};

// Each shown field's expression comes from the item's matching Script field; for example, the
// line's Meisyou source is the item's MeisyouScript source.
constexpr FieldPair kCopiedExpressions[] = {
    {Suuryou, Suuryou}, {RefMemo, RefMemo}, {Abstract, Abstract}, {Meisyou, MeisyouScript},
    {Kikaku, KikakuScript}, {Tani, TaniScript}, {TaniSuuryou, TaniSuuryouScript},
    {Rate, RateScript}, {Tanka, TankaScript}, {Kingaku, KingakuScript}};

// The reverse of kRecordFields: the record's own keys are taken from the line's Ref keys.
constexpr FieldPair kFilledFields[] = {
    {ProductID, RefProductID}, {DBCode, RefDBCode}, {GroupCodeL, RefGroupCodeL},
    {GroupCodeM, RefGroupCodeM}, {GroupCodeS, RefGroupCodeS}, {DataCode, RefDataCode},
    {Meisyou, Meisyou}, {Kikaku, Kikaku}, {Tani, Tani}, {Tanka, Tanka}, {BkupTanka, Tanka},
    {RefMemo, RefMemo}, {Abstract, Abstract}, {UpdateDate, UpdateDate},
    {TaniSuuryou, TaniSuuryou}, {Rate, Rate}, {Attribute, Attribute}, {Material, Material},
    {MarkupFlag, MarkupFlag}, {Confidence, Confidence}};

// Pairs are applied in array order; a throw from setFieldValue stops the remaining pairs and is
// handled by runCopy.
template <std::size_t N>
void copyValues(CDataItem& to, const CDataItem& from, const FieldPair (&pairs)[N]) {
  for (const FieldPair& p : pairs) to.setFieldValue(p.line, from.find(p.item));
}

bool isStandardRecord(const CDataItem& item) { return dynamic_cast<const CStdData*>(&item) != nullptr; }

// A unit-price sheet reports data type 3; of the classes that can report
// it, standard records (copied from a sheet) and lines are no sheets.
bool isUnitPriceSheet(const CDataItem& item) { return dynamic_cast<const CTankahyouData*>(&item) != nullptr; }

// Tests for the IEstimateSheet interface rather than for a concrete class.
bool isEstimateSheet(const CDataItem& item) { return dynamic_cast<const IEstimateSheet*>(&item) != nullptr; }

enum class LinkPath { Record, UnitSheet, Entry, EstimateSheet, Cells };

// The data type decides first; only types outside 1, 3, 5 and 6 fall back to the kind. For
// example, type 2 with kind 4 becomes Entry, while type 2 with kind 5 becomes Cells.
LinkPath pathOf(const CDataItem& item) {
  switch (item.getDataType()) {
    case kRecordType: return LinkPath::Record;
    case kUnitSheetType: return LinkPath::UnitSheet;
    case kEntryType: return LinkPath::Entry;
    case kEstimateSheetType: return LinkPath::EstimateSheet;
    default: break;
  }
  switch (item.getKind()) {
    case 3:  // SU
    case 4:  // SZ
    case 6:  // UT
    case 8:  // ZZ
      return LinkPath::Entry;
    default: return LinkPath::Cells;
  }
}

// Record, Entry and Cells all require a CStdData; a mismatch makes setReference hand the item back
// untouched.
bool fitsPath(LinkPath path, const CDataItem& item) {
  switch (path) {
    case LinkPath::UnitSheet: return isUnitPriceSheet(item);
    case LinkPath::EstimateSheet: return isEstimateSheet(item);
    default: return isStandardRecord(item);
  }
}

// Only the cell copy drops the item after copying; every other path makes it the line's reference.
bool keepsItem(LinkPath path) { return path != LinkPath::Cells; }

// A failing field ends the copy. The program's own exceptions show
// themselves on every path; price-table records and plain cell copies also
// report platform failures, in a warning box; anything else passes.
template <class Copy>
void runCopy(LinkPath path, Copy&& copy) {
  // On the UnitSheet, Entry and EstimateSheet paths a platform error is rethrown to setReference's
  // caller, by which time the item is already held.
  const bool boxPlatformErrors = path == LinkPath::Record || path == LinkPath::Cells;
  try {
    copy();
  } catch (CException& e) {
    e.show();
  } catch (const plat::EPlatformError& e) {
    if (!boxPlatformErrors) throw;
    plat::showPlatformException(e);
  }
}

}  // namespace

// ---------------------------------------------------------------- lifetime

CLineData::CLineData(const CLineData& other) : CDataItem(other) {
  // The other line's reference is untouched; the clone becomes this line's reference and knows
  // this line.
  if (other.reference_) holdReference(other.reference_->clone());
}

CLineData::~CLineData() {
  // The cells go first, then the reference is untied and released.
  clearAtoms();
  letGoOfReference();
}

void CLineData::holdReference(std::shared_ptr<CDataItem> item) {
  // The previous reference is let go before the new one is stored, so at most one item ever points
  // back to this line.
  letGoOfReference();
  reference_ = std::move(item);
  if (reference_) reference_->holdingLine_ = CItemRef(this);
}

void CLineData::letGoOfReference() {
  if (!reference_) return;
  // If the item has meanwhile been tied to another line, that link is left as it is.
  if (reference_->holdingLine_.get() == this) reference_->holdingLine_ = CItemRef();
  item_release::release(std::move(reference_));
}

CLineData* CLineData::cloneImpl() const { return new CLineData(*this); }

// ------------------------------------------------------------------ slots

std::string CLineData::evaluate() { return evaluateRow(std::string()); }

std::string CLineData::evaluateText(const std::string& context) { return evaluateRow(context); }

void CLineData::clear() {
  CDataItem::clear();
  if (reference_) reference_->clear();
}

void CLineData::recalculate() {
  // Only a reference whose Attribute text is a list code recalculates; any other reference leaves
  // Tanka as it is.
  if (reference_ && isListCode(reference_->getFieldText(fid::Attribute))) {
    const std::shared_ptr<CDataItem> keep = reference_;  // a macro may let it go
    keep->recalculate();
    setFieldValue(fid::Tanka, keep->findAtom(fid::Tanka));
  }
  // Runs even without a reference, so Kingaku always follows the line's current cells.
  calculateKingaku(*this);
}

bool CLineData::hasChildren() const { return reference_ && reference_->hasChildren(); }

void CLineData::clearDeep() {
  if (reference_) {
    reference_->clearDeep();
    // Cleared deeply first, so the reference's own rows are emptied before it is released.
    letGoOfReference();
  }
  clearAtoms();
}

void CLineData::prepareScriptEnvironment() {
  if (reference_) reference_->prepareScriptEnvironment();
}

void CLineData::clearStateText() {
  CDataItem::clearStateText();
  if (reference_) reference_->clearStateText();
}

// A reference of data type 1 or 5 adds nothing here; only sheets push their computed texts and
// price up to the line.
std::string CLineData::calculateRow(const std::string& context) {
  if (reference_) {
    // Held through its calculation: a macro there may let it go.
    const std::shared_ptr<CDataItem> keep = reference_;
    const std::uint8_t type = keep->getDataType();
    if (type == kUnitSheetType || type == kEstimateSheetType) {
      keep->evaluateText(context);
      for (int id : {fid::Meisyou, fid::Kikaku, fid::Tani, fid::Tanka}) setFieldValue(id, keep->findAtom(id));
    }
  }
  calculateKingaku(*this);
  return std::string();
}

// ---------------------------------------------------------------- linking

std::unique_ptr<CDataItem> CLineData::setReference(std::unique_ptr<CDataItem> item) {
  // A null item leaves the reference unchanged and hands nothing back.
  if (!item) return nullptr;
  CDataItem& source = *item;
  const LinkPath path = pathOf(source);
  // The very item the line holds: both owners are the line, so the handed
  // pointer is let go at once and nothing is freed below.
  const bool held = item.get() == reference_.get();
  // After release, item is null, so any later return item hands back null and never a second owner
  // of the reference.
  if (held) static_cast<void>(item.release());
  if (!fitsPath(path, source)) return item;
  // Only lists hold lines (no line is a kept item): a line in none lies
  // below nothing.
  if (keepsItem(path) && !held && rowHolds() > 0 && reachesBelow(source, *this)) return item;

  if (keepsItem(path) && !held) {
    // The old reference's rows are cleared deeply before holdReference lets it go.
    if (reference_) reference_->clearDeep();
    holdReference(std::move(item));  // the previous reference let go
  }
  // source stays valid during the copy: on keep paths reference_ owns it, and on the Cells path
  // item still does.
  runCopy(path, [&] {
    switch (path) {
      case LinkPath::Record: copyFromRecord(source); break;
      case LinkPath::Entry: copyFromEntry(source); break;
      case LinkPath::UnitSheet: copyFromUnitSheet(source); break;
      case LinkPath::EstimateSheet: copyFromEstimateSheet(source); break;
      case LinkPath::Cells: copyCells(source); break;
    }
  });
  // On keep paths item was moved out and is empty; on the Cells path the item is destroyed here.
  return nullptr;  // a copied-from item not kept dies with `item` here
}

void CLineData::copyFromRecord(CDataItem& item) {
  copyValues(*this, item, kRecordFields);
  // RefScript gets the item's text as both its shown text and its source.
  setFieldText(fid::RefScript, item.getText());
  setFieldSource(fid::RefScript, item.getText());
}

void CLineData::copyFromEntry(CDataItem& item) {
  copyValues(*this, item, kEntryFields);
  setFieldText(fid::RefScript, item.getText());
  setFieldSource(fid::RefScript, item.getText());
}

void CLineData::copyFromUnitSheet(CDataItem& item) {
  copyValues(*this, item, kUnitSheetFields);
  // Sheets pass an empty RefScript, clearing whatever an earlier link set.
  setFieldText(fid::RefScript, std::string());
  setFieldSource(fid::RefScript, std::string());
}

void CLineData::copyFromEstimateSheet(CDataItem& item) {
  // Without a Layer field on the sheet, the line's Layer keeps its previous value.
  if (item.hasField(fid::Layer)) setFieldText(fid::Layer, item.getFieldText(fid::Layer));
  for (const FieldPair& p : kEstimateSheetTexts) setFieldText(p.line, item.getFieldText(p.item));
  // Copies the digit and round sources. Only when the sheet has a round cell does it start from
  // the line's current rounding, read the round text into that copy and store it through the given
  // setter; otherwise the line's rounding stays unchanged.
  auto copyRounding = [&](int digitId, int roundId, CRoundDecorator rounding, auto store) {
    setFieldSourceFromAtom(digitId, item.find(digitId));
    const CDataAtom* round = item.find(roundId);
    setFieldSourceFromAtom(roundId, round);
    if (round != nullptr) {
      rounding.fromText(round->getValue());
      (this->*store)(rounding);
    }
  };
  copyRounding(fid::VDigit, fid::VRound, getQuantityRounding(), &CDataItem::setQuantityRounding);
  copyRounding(fid::MDigit, fid::MRound, getAmountRounding(), &CDataItem::setAmountRounding);
  setFieldText(fid::GUIScript, item.getFieldText(fid::GUIScript));
  setFieldText(fid::GUIBinSource, item.getFieldText(fid::GUIBinSource));
  const std::string refScript = item.getKind() == kKindST ? std::string() : item.getText();
  setFieldText(fid::RefScript, refScript);
  setFieldSource(fid::RefScript, refScript);
}

void CLineData::copyCells(CDataItem& item) {
  // A cell missing on the item is skipped, and the line keeps its own cell there.
  for (const FieldPair& p : kCopiedCells)
    if (const CDataAtom* cell = item.find(p.item)) putAtomAt(p.line, cell);
  // Expression sources are copied unconditionally, even when the item's source is empty.
  for (const FieldPair& p : kCopiedExpressions) setFieldSource(p.line, item.getFieldSource(p.item));
  setText(item.getText());
  setQuantityRounding(item.getQuantityRounding());
  setAmountRounding(item.getAmountRounding());
}

void CLineData::fillRecord(CStdData* record) const {
  // A null record is ignored.
  if (record != nullptr) copyValues(*record, *this, kFilledFields);
}
