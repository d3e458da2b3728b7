/*
 * Routes an estimate item's operations between the item's own cells and its split blocks. A field
 * listed in CSekisanSplitItemList is a split field. Its reads go to the split list's block
 * accessors, its value writes go to the effective split and its macro sources to every split. Any
 * other field goes straight to the owner's CDataItem base. Fetching a split refreshes it from the
 * owner, under force edit and without change marking, with identity stamps, the split number and
 * header cells. Copies clone the source's splits before this item's are freed. Evaluations first
 * copy the active split's text into the owner as a working copy.
 */
#include "estimate/CNormalSekisanDataImp.h"

#include <typeinfo>

#include "dataitems/CSekisanSplitItemList.h"
#include "dataitems/CSplitData.h"
#include "dataitems/CSplitList.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "platform/numtext.h"

namespace {

// The copy loops walk split indexes 0 and 1.
constexpr int kSplitCount = 2;
// In assignFrom, only a source of data type 6 or 14 that is also an estimate item has its splits
// carried over.
constexpr std::uint8_t kSheetType = 6;
constexpr std::uint8_t kNodeType = 14;

// Copied from the owner into a split every time it is fetched.
constexpr int kHeaderCopies[] = {fid::Meisyou, fid::Kikaku, fid::Tani, fid::Abstract, fid::RefMemo,
                                 fid::IndexCaption};
// Stamped from the owner into a split every time it is fetched or added.
constexpr int kStamped[] = {fid::TanaLCode, fid::TanaSCode, fid::ProductID, fid::DataCode, fid::Hash};
// Exchanged between the owner and the active split around an evaluation.
constexpr int kHeaderTexts[] = {fid::Meisyou, fid::Kikaku, fid::Tani, fid::Abstract, fid::RefMemo};
// Emptied by clearSplitValues, in this order.
constexpr int kSplitValues[] = {fid::Tanka, fid::Suuryou, fid::TaniSuuryou, fid::Rate, fid::Kingaku};

// Never destroyed: a sheet in a host's static dies after every local static
// made after it, and still sets fields (its nodes unlink) as it goes.
const CSekisanSplitItemList& splitItems() {
  static const CSekisanSplitItemList* const items = new CSekisanSplitItemList();
  return *items;
}

CNormalSekisanDataImp& normalImpOf(const CAbstractSekisanData& item) {
  return dynamic_cast<CNormalSekisanDataImp&>(*item.getImp());
}

}  // namespace

// ------------------------------------------------------------ construction

CNormalSekisanDataImp::CNormalSekisanDataImp(CAbstractSekisanData* owner) : CAbstractSekisanDataImp(owner) {
  // After createBlocks, the information sender of each of the two splits is given the owner as its
  // item.
  splits_->createBlocks();
  for (int n = 0; n < kSplitCount; ++n) reportOnOwner(splitAt(n));
}

CNormalSekisanDataImp::CNormalSekisanDataImp(CAbstractSekisanData* owner, CAbstractSekisanDataImp& source)
    : CAbstractSekisanDataImp(owner) {
  // Copy form: each of the source's splits is refreshed by its fetchSplit, cloned, bound to this
  // owner's roundings and ownership, and appended, all under force edit.
  CForceEdit force;
  for (int n = 0; n < kSplitCount; ++n) {
    CSplitData* from = source.fetchSplit(n);
    if (from == nullptr) continue;
    std::unique_ptr<CSplitData> copy = from->clone();
    bindSplit(copy.get());
    reportOnOwner(copy.get());
    splits_->add(std::move(copy));
  }
}

CNormalSekisanDataImp::~CNormalSekisanDataImp() {
  // The splits go first, then the owner's cells are emptied through the base class, so no override
  // routes back into this half-destroyed object.
  splits_->clear();
  owner_->CDataItem::clearAtoms();
}

// ------------------------------------------------------------------ splits

bool CNormalSekisanDataImp::isSplitField(int id) const { return splitItems().contains(id); }

CSplitData* CNormalSekisanDataImp::effectiveSplit() const { return splitAt(getEffectiveSplit()); }

void CNormalSekisanDataImp::reportOnOwner(CSplitData* split) const { split->getInformationSender()->setItem(owner_); }

CSplitData* CNormalSekisanDataImp::fetchSplit(int index) {
  // An index outside the list gives null here, instead of the exception splitAt would raise.
  if (index < 0 || index >= static_cast<int>(splits_->count())) return nullptr;
  CSplitData* split = splitAt(index);
  reportOnOwner(split);
  CForceEdit force;
  CSuppressChangeMarking unmarked;
  // Each fetch rewrites the stamped fields and the split number, then copies whichever of the
  // owner's header cells exist.
  stampSplit(split, index);
  for (int id : kHeaderCopies)
    if (const CDataAtom* cell = findAtom(id)) split->putAtomAt(id, cell);
  return split;
}

CSplitData* CNormalSekisanDataImp::fetchActiveSplit() { return fetchSplit(getActiveSplit()); }

CSplitData* CNormalSekisanDataImp::getCursorSplit() { return dynamic_cast<CSplitData*>(splits_->current()); }

void CNormalSekisanDataImp::stampSplit(CSplitData* split, int index) {
  // Example: the split at index 1 gets Split "1" and the owner's TanaLCode, TanaSCode, ProductID,
  // DataCode and Hash texts.
  for (int id : kStamped) split->setFieldText(id, getFieldText(id));
  split->setFieldText(fid::Split, plat::intToStr(index));
}

void CNormalSekisanDataImp::bindSplit(CSplitData* split) {
  split->setQuantityRounding(owner_->getQuantityRounding());
  split->setAmountRounding(owner_->getAmountRounding());
  split->setOwner(owner_);
}

void CNormalSekisanDataImp::addSplit(std::unique_ptr<CSplitData> split) {
  if (!split) return;
  reportOnOwner(split.get());
  {
    CForceEdit force;
    // The current count is the new index, so a split added to a list of one is stamped 1; unlike a
    // fetch, no header cells are copied and no roundings are bound.
    stampSplit(split.get(), static_cast<int>(splits_->count()));
  }
  split->setOwner(owner_);
  splits_->add(std::move(split));
}

void CNormalSekisanDataImp::replaceSplit(int index, const CDataItem* item) {
  if (index < 0 || index >= static_cast<int>(splits_->count()) || item == nullptr) return;
  CSplitData* split = splitAt(index);
  // Assigning a split to itself is skipped; the base CDataItem assignment is called, not the
  // split's own override.
  if (item != split) split->CDataItem::assignItem(*item);
  reportOnOwner(split);
  CForceEdit force;
  stampSplit(split, index);
}

// ---------------------------------------------------------------- copying

void CNormalSekisanDataImp::assignImp(CNormalSekisanDataImp& other) {
  // Without this check, the clear below would also empty the source before its splits are read.
  if (&other == this) return;
  splits_->clear();
  for (int n = 0; n < kSplitCount; ++n) {
    CSplitData* from = other.fetchSplit(n);
    if (from == nullptr) continue;
    std::unique_ptr<CSplitData> copy = from->clone();
    copy->setOwner(owner_);
    addSplit(std::move(copy));
  }
}

void CNormalSekisanDataImp::assign(const CDataObject& source) {
  // The reference forms throw std::bad_cast for non-estimate sources; the pointer form turns a
  // non-item into null, which assignFrom ignores.
  assign(dynamic_cast<const CAbstractSekisanData&>(source));
}

void CNormalSekisanDataImp::assign(const CDataItem& source) {
  assign(dynamic_cast<const CAbstractSekisanData&>(source));
}

void CNormalSekisanDataImp::assign(const CAbstractSekisanData& source) { assignImp(normalImpOf(source)); }

void CNormalSekisanDataImp::assign(const CDataObject* source) { assignFrom(dynamic_cast<const CDataItem*>(source)); }

void CNormalSekisanDataImp::assignFrom(const CDataItem* item) {
  // Null and self-assignment change nothing.
  if (item == nullptr || item == owner_) return;
  CForceEdit force;
  CPushPopActiveSplit keepSplit;
  // Into the owner's own cells and text: the splits change only below, and
  // only when the source has splits of its own.
  owner_->assignOwnContent(*item);
  const std::uint8_t type = item->getDataType();
  const auto* source = dynamic_cast<const CAbstractSekisanData*>(item);
  // Example: an estimate item of type 14 replaces both splits; a plain CDataItem of type 6, or an
  // item of any other type, changes only the owner's cells.
  if ((type != kSheetType && type != kNodeType) || source == nullptr) return;
  // Clones first: the source may share nothing with this item, but its
  // splits must be read before this item's are freed in any case.
  std::unique_ptr<CSplitData> copies[kSplitCount];
  for (int n = 0; n < kSplitCount; ++n)
    if (CSplitData* from = source->getImp()->fetchSplit(n)) copies[n] = from->clone();
  splits_->clear();
  for (auto& copy : copies) {
    if (!copy) continue;
    // Each clone takes this owner's roundings and ownership before addSplit stamps it with its new
    // index.
    bindSplit(copy.get());
    addSplit(std::move(copy));
  }
}

void CNormalSekisanDataImp::copySplits(const CAbstractSekisanData* source) {
  if (source == nullptr || source == owner_) return;
  CForceEdit force;
  CPushPopActiveSplit keepSplit;
  // Merges index by index instead of replacing; for every split the source has, this item needs
  // one at the same index, since splitAt raises otherwise.
  for (int n = 0; n < kSplitCount; ++n)
    if (CSplitData* from = source->getImp()->fetchSplit(n)) splitAt(n)->mergeItem(*from);
}

void CNormalSekisanDataImp::copyIntoSplits(const CDataItem* object) {
  if (object == nullptr) return;
  CForceEdit force;
  CPushPopActiveSplit keepSplit;
  // Walks with the list's cursor, which is left at the end afterwards.
  for (splits_->first(); !splits_->isEnd(); splits_->next()) splits_->current()->mergeItem(*object);
}

// ------------------------------------------------------------------ fields

std::string CNormalSekisanDataImp::getFieldText(int id) {
  // Non-split fields read the owner's own cell through the base class, bypassing this item's
  // overrides.
  if (!isSplitField(id)) return owner_->CDataItem::getFieldText(id);
  return splits_->getBlockFieldText(id);
}

std::string CNormalSekisanDataImp::getFieldSource(int id) {
  if (!isSplitField(id)) return owner_->CDataItem::getFieldSource(id);
  return splits_->getBlockFieldSource(id);
}

CDataAtom* CNormalSekisanDataImp::currentAtom() { return owner_->CDataItem::currentAtom(); }

CDataAtom* CNormalSekisanDataImp::findAtom(int id) {
  if (!isSplitField(id)) return owner_->CDataItem::findAtom(id);
  CDataAtom* cell = splits_->findBlockAtom(id);
  // A split field's cell lives in a block, so it is given the owner's information sender before
  // being returned.
  if (cell != nullptr) cell->setInformationSender(owner_->getInformationSender());
  return cell;
}

void CNormalSekisanDataImp::setFieldText(int id, const std::string& text) {
  // A refused write returns without any report.
  if (isEditBlocked(id)) return;
  if (!isSplitField(id)) {
    owner_->CDataItem::setFieldText(id, text);
    return;
  }
  // Only the effective split changes: an existing cell takes the text through setValue, and
  // otherwise the split's setFieldText is used.
  CSplitData* split = effectiveSplit();
  if (CDataAtom* cell = split->find(id))
    cell->setValue(text);
  else
    split->setFieldText(id, text);
}

void CNormalSekisanDataImp::setFieldValue(int id, const CDataAtom* cell) {
  if (cell == nullptr || isEditBlocked(id)) return;
  if (!isSplitField(id)) {
    owner_->CDataItem::setFieldValue(id, cell);
    return;
  }
  CSplitData* split = effectiveSplit();
  if (CDataAtom* target = split->find(id)) {
    target->setValue(cell->getValue());
    return;
  }
  split->setFieldText(id, cell->getValue());
  // A newly set split field also gets a macro source: its script field's source when one is
  // mapped, else empty.
  const int scriptField = splitItems().getScriptField(id);
  split->setFieldSource(id, scriptField != 0 ? getFieldSource(scriptField) : std::string());
}

void CNormalSekisanDataImp::setFieldSource(int id, const std::string& text) {
  if (isEditBlocked(id)) return;
  if (!isSplitField(id)) {
    owner_->CDataItem::setFieldSource(id, text);
    return;
  }
  // A field that is its own macro field (RefDataCode, RefLocateCode) has no
  // owner cell to mirror into: a value there would only be a stale copy
  // that whole-item copies carry into other items' splits.
  const int scriptField = splitItems().getScriptField(id);
  // Example: for a field mapped to another script field, the owner's script field takes the text
  // and the blocks take the source; for a field that is its own script field, or has none (0),
  // only the blocks change.
  if (scriptField != 0 && scriptField != id) owner_->CDataItem::setFieldText(scriptField, text);
  splits_->setBlockFieldSource(id, text);
}

void CNormalSekisanDataImp::setFieldSourceFromAtom(int id, const CDataAtom* cell) {
  if (isEditBlocked(id)) return;
  const std::string text = cell != nullptr ? cell->getValue() : std::string();
  if (!isSplitField(id)) {
    if (CDataAtom* own = owner_->CDataItem::find(id)) own->setText(text);
    return;
  }
  // Walks the splits in order and stops at the first one without the cell, leaving the later
  // splits as they were.
  for (int n = 0; n < static_cast<int>(splits_->count()); ++n) {
    CDataAtom* target = splitAt(n)->find(id);
    if (target == nullptr) break;
    target->setText(text);
  }
}

void CNormalSekisanDataImp::setFieldFromObject(int id, const CDataObject* object) {
  if (isEditBlocked(id)) return;
  const std::string value = object != nullptr ? object->getText() : std::string();
  // Only an existing cell is written; when the cell is missing, nothing changes.
  CDataAtom* cell = isSplitField(id) ? effectiveSplit()->find(id) : owner_->CDataItem::find(id);
  if (cell != nullptr) cell->setValue(value);
}

template <class PutCell>
void CNormalSekisanDataImp::putSplitCell(int id, const CDataAtom* cell, PutCell put) {
  if (cell == nullptr || isEditBlocked(id)) return;
  if (!isSplitField(id)) {
    owner_->CDataItem::putAtomAt(id, cell);
    return;
  }
  // The cell goes to the effective split only, but its text becomes the field's macro source in
  // every split, so both splits share one expression.
  put(*effectiveSplit());
  const std::string expression = cell->getText();
  for (int n = 0; n < static_cast<int>(splits_->count()); ++n) splitAt(n)->setFieldSource(id, expression);
}

void CNormalSekisanDataImp::putAtom(const CDataAtom* cell) {
  if (cell == nullptr) return;
  // The cell's own id selects the field.
  putSplitCell(cell->getID(), cell, [&](CSplitData& split) { split.putAtom(cell); });
}

void CNormalSekisanDataImp::putAtomAt(int id, const CDataAtom* cell) {
  putSplitCell(id, cell, [&](CSplitData& split) { split.putAtomAt(id, cell); });
}

void CNormalSekisanDataImp::copyField(int id, CDataItem* item) {
  // A null findAtom result is dropped by putSplitCell's null check.
  if (item != nullptr) putAtomAt(id, item->findAtom(id));
}

void CNormalSekisanDataImp::removeAtom(int id) {
  // The field is removed from the owner and from each split alike.
  owner_->CDataItem::removeAtom(id);
  for (int n = 0; n < static_cast<int>(splits_->count()); ++n) splitAt(n)->removeAtom(id);
}

// ------------------------------------------------------------------ state

void CNormalSekisanDataImp::setReadOnly(bool on) {
  owner_->CDataItem::setReadOnly(on);
  for (int n = 0; n < static_cast<int>(splits_->count()); ++n) splitAt(n)->setReadOnly(on);
}

double CNormalSekisanDataImp::quantityPerUnit() {
  // Reads the effective split through the list's at(); a null block gives 0.0.
  CDataItem* split = splits_->at(static_cast<unsigned>(getEffectiveSplit()));
  return split != nullptr ? split->quantityPerUnit() : 0.0;
}

bool CNormalSekisanDataImp::isTankaEqualKingaku() {
  CDataItem* split = splits_->at(static_cast<unsigned>(getEffectiveSplit()));
  return split != nullptr && split->isTankaEqualKingaku();
}

void CNormalSekisanDataImp::clearSplitValues(int index) {
  // Indexes above 1 do nothing; a negative index reaches splitAt and raises std::out_of_range.
  if (index > 1) return;
  CSplitData* split = splitAt(index);
  for (int id : kSplitValues) {
    // A fresh empty cell with the same id replaces each of the five value cells whole, instead of
    // writing text into them.
    const CDataAtom empty(id);
    split->putAtomAt(id, &empty);
  }
}

void CNormalSekisanDataImp::clear() {
  owner_->CDataItem::clear();
  for (int n = 0; n < static_cast<int>(splits_->count()); ++n) splitAt(n)->clear();
  // After the owner and every split are cleared, the three GUI fields are set to empty text on the
  // owner.
  for (int id : {fid::GUIBinSource, fid::GUIScript, fid::GUIInitData}) owner_->CDataItem::setFieldText(id, "");
}

void CNormalSekisanDataImp::setDefaultRates(int index) { splits_->setDefaultRates(index); }

void CNormalSekisanDataImp::resetModified() {
  // The owner's flag is reset through CDataObject, bypassing the item's override, then the list
  // resets its own.
  owner_->CDataObject::resetModified();
  splits_->resetModified();
}

// Modified when either the owner's own flag or the split list reports a change.
bool CNormalSekisanDataImp::isModified() { return owner_->CDataObject::isModified() || splits_->isModified(); }

void CNormalSekisanDataImp::beginCalculation() {
  CForceEdit force;
  CSplitData* split = fetchActiveSplit();
  if (split == nullptr) return;
  // Copies the active split's header macro sources into the owner's cells for the evaluation;
  // endCalculation writes them back, so the two are called as a pair.
  for (int id : kHeaderTexts) owner_->CDataItem::setFieldSource(id, split->getFieldSource(id));
}

void CNormalSekisanDataImp::endCalculation() {
  CForceEdit force;
  CSplitData* split = fetchActiveSplit();
  if (split == nullptr) return;
  // The owner's header sources, as the evaluation left them, go back into the active split under
  // force edit.
  for (int id : kHeaderTexts) split->setFieldSource(id, owner_->CDataItem::getFieldSource(id));
}

bool CNormalSekisanDataImp::isCalcEnabled() {
  CSplitData* split = fetchActiveSplit();
  return split != nullptr && split->isCalcEnabled();
}

void CNormalSekisanDataImp::setCalcEnabled(int index, bool on) {
  // The index is clamped into 0..1: -3 sets split 0 and 5 sets split 1.
  splitAt(index < 0 ? 0 : (index > 1 ? 1 : index))->setCalcEnabled(on);
}

// ------------------------------------------------------ own text, evaluation

void CNormalSekisanDataImp::setText(const std::string& text) {
  // With no active split, the text is dropped.
  if (CSplitData* split = fetchActiveSplit()) split->setText(text);
}

std::string CNormalSekisanDataImp::getText() {
  CSplitData* split = fetchActiveSplit();
  return split != nullptr ? split->getText() : std::string();
}

void CNormalSekisanDataImp::takeActiveText() {
  // A working copy, not a change of the item.
  const std::string text = getText();
  // Suppressed marking keeps the copy from flagging the owner as modified.
  CSuppressChangeMarking unmarked;
  owner_->CDataItem::setText(text);
}

std::string CNormalSekisanDataImp::evaluateText() {
  // The owner's base evaluation reads the owner's own text, so the active split's text is copied
  // there first.
  takeActiveText();
  return owner_->CDataItem::evaluateOwnText();
}

std::string CNormalSekisanDataImp::evaluateRow(const std::string& context) {
  // The row evaluation works the same way as evaluateText, with the context passed through.
  takeActiveText();
  return owner_->CDataItem::evaluateRow(context);
}
