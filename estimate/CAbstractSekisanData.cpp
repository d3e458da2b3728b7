/*
 * Implements the estimate item as a thin front over its implementation object. Nearly every slot
 * forwards to imp_, which holds the two splits and decides whether a field lives in the item or in
 * a split. The read slots getText, currentAtom, findAtom, getFieldText, getFieldSource and
 * isAnyModified fall back to plain CDataItem behaviour while imp_ is null. They therefore keep
 * answering before a concrete class installs an implementation with setImp, and while it is being
 * freed. The write slots need imp_ to be set. The last section holds the shared part of the
 * implementation object: the split list, the index check and the edit guard.
 */
#include "estimate/CAbstractSekisanData.h"

#include <stdexcept>
#include <typeinfo>

#include "dataitems/CSplitData.h"
#include "dataitems/CSplitList.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"

// ------------------------------------------------------------ construction

CAbstractSekisanData::CAbstractSekisanData() = default;

// Copies the item part and the data type only; imp_ stays null, so the concrete copy has to
// install its own implementation before any write slot is used.
CAbstractSekisanData::CAbstractSekisanData(const CAbstractSekisanData& source)
    : CDataItem(source), dataType_(source.getDataType()) {}

// Resetting here frees the splits while the item's members are still whole, because the
// implementation's destructor reaches back into this item to clear its cells.
CAbstractSekisanData::~CAbstractSekisanData() { imp_.reset(); }

// The old object is destroyed as the pointer is replaced; for a CNormalSekisanDataImp, that clears
// this item's own cells.
void CAbstractSekisanData::setImp(std::unique_ptr<CAbstractSekisanDataImp> imp) { imp_ = std::move(imp); }

// ------------------------------------------------------------------- slots

CAbstractSekisanData& CAbstractSekisanData::operator=(const CDataObject& src) {
  // The reference dynamic_cast throws std::bad_cast for a non-estimate source before imp_ is
  // touched.
  assignSekisanData(dynamic_cast<const CAbstractSekisanData&>(src));
  return *this;
}

CAbstractSekisanData& CAbstractSekisanData::operator=(const CDataItem& other) {
  assignSekisanData(dynamic_cast<const CAbstractSekisanData&>(other));
  return *this;
}

void CAbstractSekisanData::assignItem(const CDataItem& other) {
  assignSekisanData(dynamic_cast<const CAbstractSekisanData&>(other));
}

// The pointer cast yields null for anything but an item, and assignFrom returns at once on null.
void CAbstractSekisanData::assign(const CDataObject* src) { assignFrom(dynamic_cast<const CDataItem*>(src)); }

void CAbstractSekisanData::setText(const std::string& text) { imp_->setText(text); }

// Reads keep working while the implementation object is being replaced or
// freed (a liveness check reads Meisyou at any time).
std::string CAbstractSekisanData::getText() const { return imp_ ? imp_->getText() : CDataItem::getText(); }

void CAbstractSekisanData::clear() { imp_->clear(); }

void CAbstractSekisanData::assignFrom(const CDataItem* other) { imp_->assignFrom(other); }

// Every split merges the object through the implementation's copyIntoSplits.
void CAbstractSekisanData::mergeItem(const CDataItem& other) { imp_->copyIntoSplits(&other); }

CDataAtom* CAbstractSekisanData::currentAtom() const { return imp_ ? imp_->currentAtom() : CDataItem::currentAtom(); }

CDataAtom* CAbstractSekisanData::findAtom(int id) { return imp_ ? imp_->findAtom(id) : CDataItem::findAtom(id); }

void CAbstractSekisanData::putAtom(const CDataAtom* cell) { imp_->putAtom(cell); }

void CAbstractSekisanData::putAtomAt(int id, const CDataAtom* cell) { imp_->putAtomAt(id, cell); }

std::string CAbstractSekisanData::getFieldText(int id) const {
  return imp_ ? imp_->getFieldText(id) : CDataItem::getFieldText(id);
}

std::string CAbstractSekisanData::getFieldSource(int id) const {
  return imp_ ? imp_->getFieldSource(id) : CDataItem::getFieldSource(id);
}

void CAbstractSekisanData::setFieldText(int id, const std::string& text) { imp_->setFieldText(id, text); }

void CAbstractSekisanData::setFieldValue(int id, const CDataAtom* cell) { imp_->setFieldValue(id, cell); }

void CAbstractSekisanData::setFieldSource(int id, const std::string& text) { imp_->setFieldSource(id, text); }

void CAbstractSekisanData::setFieldSourceFromAtom(int id, const CDataAtom* cell) {
  imp_->setFieldSourceFromAtom(id, cell);
}

void CAbstractSekisanData::removeAtom(int id) { imp_->removeAtom(id); }

double CAbstractSekisanData::quantityPerUnit() { return imp_->quantityPerUnit(); }

bool CAbstractSekisanData::isTankaEqualKingaku() { return imp_->isTankaEqualKingaku(); }

void CAbstractSekisanData::beginCalculation() { imp_->beginCalculation(); }

void CAbstractSekisanData::endCalculation() { imp_->endCalculation(); }

// With no implementation installed, only the object's own flag is reported.
bool CAbstractSekisanData::isAnyModified() const { return imp_ ? imp_->isModified() : CDataObject::isModified(); }

void CAbstractSekisanData::resetModified() { imp_->resetModified(); }

void CAbstractSekisanData::setReadOnly(bool on) { imp_->setReadOnly(on); }

// ------------------------------------------------------------------- added

void CAbstractSekisanData::assignSekisanData(const CAbstractSekisanData& source) { imp_->assign(source); }

void CAbstractSekisanData::copySekisanData(const CAbstractSekisanData& source) { imp_->copySplits(&source); }

void CAbstractSekisanData::addSplit(std::unique_ptr<CSplitData> split) { imp_->addSplit(std::move(split)); }

void CAbstractSekisanData::replaceSplit(int index, const CDataItem* item) { imp_->replaceSplit(index, item); }

CSplitData* CAbstractSekisanData::fetchSplit(int index) { return imp_->fetchSplit(index); }

// Goes through the virtual fetchSplit, so a sheet's or node's override applies here as well.
CSplitData* CAbstractSekisanData::fetchActiveSplit() { return fetchSplit(getActiveSplit()); }

void CAbstractSekisanData::copyField(int id, CDataItem* item) { imp_->copyField(id, item); }

void CAbstractSekisanData::clearSplitValues(int index) { imp_->clearSplitValues(index); }

// ------------------------------------------------------------ non-virtual

CSplitData* CAbstractSekisanData::stampHash(CSplitData* split, const std::string& hash) {
  if (split != nullptr) {
    // Force edit lifts the edit guard (see isEditBlocked), and the suppression keeps the stamp
    // from marking the split modified.
    CForceEdit force;
    CSuppressChangeMarking unmarked;
    split->setFieldText(fid::Hash, hash);
  }
  return split;
}

CSplitList& CAbstractSekisanData::splitList() const { return imp_->splitList(); }

void CAbstractSekisanData::clearSplits() { imp_->clearSplits(); }

CSplitData* CAbstractSekisanData::getCursorSplit() const { return imp_->getCursorSplit(); }

// Calls the implementation directly, so no override of fetchSplit in this item is involved.
CSplitData* CAbstractSekisanData::fetchSplitItem(int index) { return imp_->fetchSplit(index); }

CSplitData* CAbstractSekisanData::splitAt(int index) const { return imp_->splitAt(index); }

std::string CAbstractSekisanData::evaluateSplitText() { return imp_->evaluateText(); }

std::string CAbstractSekisanData::evaluateSplitRow(const std::string& context) { return imp_->evaluateRow(context); }

bool CAbstractSekisanData::isActiveSplitCalcEnabled() { return imp_->isCalcEnabled(); }

// --------------------------------------------------- implementation object

CAbstractSekisanDataImp::CAbstractSekisanDataImp(CAbstractSekisanData* owner)
    : owner_(owner), splits_(std::make_unique<CSplitList>(owner)) {
  // The list starts without blocks; a concrete implementation creates or adds its splits
  // afterwards.
  splits_->clear();
}

CAbstractSekisanDataImp::~CAbstractSekisanDataImp() = default;

void CAbstractSekisanDataImp::clearSplits() { splits_->clear(); }

CSplitData* CAbstractSekisanDataImp::splitAt(int index) const {
  // A negative index is refused before the cast to unsigned, where -1 would become a very large
  // index.
  if (index < 0) throw std::out_of_range("CAbstractDataBlockList::item");
  CSplitData* split = dynamic_cast<CSplitData*>(splits_->at(static_cast<unsigned>(index)));
  // A null block, or a block that is not a CSplitData, raises the same error as a negative index.
  if (split == nullptr) throw std::out_of_range("CAbstractDataBlockList::item");
  return split;
}

bool CAbstractSekisanDataImp::isEditBlocked(int id) const {
  if (isForceEdit()) return false;
  if (owner_->isReadOnly()) return true;
  // Example: while the owner is fixed, a write to Tanka is refused but one to FixedFlag passes;
  // under CForceEdit both pass, even on a read-only owner.
  return owner_->isFixed(0) && id != fid::FixedFlag && id != fid::UserFixedFlag;
}
