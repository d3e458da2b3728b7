/*
 * Implements the estimate line node: a two-split item that may link one sub-sheet and moves data
 * across that link. linkSheet first calls refuseLink, which throws for a fixed sheet, a cycle or
 * mixed books, and then linkMadeSheet, which takes the sheet over through takeSource. sendValues
 * and the take methods carry header, reference and price cells down to the sub-sheet or up from
 * it, and SplitView routes split fields to each split's block. Evaluation wraps calculateNode
 * between beginCalculation and endCalculation. recalculate and the recalcTree methods choose by
 * kind whether to pull the sub-sheet's price up or push the node's values down, and every flag
 * query is forwarded to the sub-sheet.
 */
#include "estimate/CSekisanNodeData.h"

#include <exception>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "dataitems/CDataStack.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/CSekisanSplitItemList.h"
#include "dataitems/CSplitData.h"
#include "dataitems/CSplitList.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "dataitems/ItemWalks.h"
#include "dataitems/KindCodes.h"
#include "estimate/CNormalSekisanDataImp.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanDataComplex.h"
#include "estimate/EstimateRecords.h"
#include "estimate/EstimateWalks.h"
#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "foundation/OnScopeExit.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"

using estimate_walks::shareOf;

namespace {

// A node carries two splits, indices 0 and 1, and every per-split copy loop below runs over both.
constexpr int kSplitCount = 2;

const char kCycleMessage[] = "リンク先のシートがこの明細を含むシートか、その上位のシートのため、リンクできません。";
const char kFixedSheetMessage[] = "トップノードまたはゴミ箱のシートにはリンクできません。";
const char kForeignMessage[] = "リンク先のシートが別の工事の見積に属しているため、リンクできません。";
const char kLinkWhere[] = "CNormalSekisanNodeData::linkSheet";

// Throws std::bad_cast for an object of any other class, before the caller has changed anything.
const CNormalSekisanNodeData& nodeOf(const CAbstractSekisanData& src) {
  return dynamic_cast<const CNormalSekisanNodeData&>(src);
}

// One split of an item. For an estimate item a split field is read and
// written on the split's block itself, so the blank split's values are
// copied as they are rather than read as blanks; other fields, and items
// of other kinds, are the item's own.
class SplitView {
 public:
  // The block is looked up once, at construction. For a non-estimate item it stays null, and every
  // field then goes to the item itself.
  SplitView(CDataItem& item, int split) : item_(item), block_(blockOf(item, split)) {}

  std::string get(int id) const {
    if (block_ != nullptr && isSplitField(id)) return block_->getFieldText(id);
    return item_.getFieldText(id);
  }
  void set(int id, const std::string& text) {
    if (block_ != nullptr && isSplitField(id))
      block_->setFieldText(id, text);
    else
      item_.setFieldText(id, text);
  }

 private:
  static bool isSplitField(int id) {
    // Built on first use and shared by every view; it tells which field ids are stored on a
    // split's block.
    static const CSekisanSplitItemList items;
    return items.contains(id);
  }
  static CDataItem* blockOf(CDataItem& item, int split) {
    auto* estimate = dynamic_cast<CAbstractSekisanData*>(&item);
    return estimate != nullptr ? estimate->splitList().at(static_cast<unsigned>(split)) : nullptr;
  }

  CDataItem& item_;
  CDataItem* block_;
};

// Copies one id at a time in the order given, so a throw part way through leaves the earlier ids
// already written.
void copyFields(SplitView& to, const SplitView& from, std::initializer_list<int> ids) {
  for (int id : ids) to.set(id, from.get(id));
}

void copyFields(CDataItem& to, const CDataItem& from, std::initializer_list<int> ids) {
  for (int id : ids) to.setFieldText(id, from.getFieldText(id));
}

// A failure while values are copied ends the copy; what was written stays.
// The program's exceptions and the platform's are shown.
template <class Copy>
void copyShowingFailures(Copy copy) {
  try {
    copy();
  } catch (CException& e) {
    // The failure is shown and not rethrown, so the caller carries on as though the copy had
    // finished.
    e.show();
  } catch (const std::exception& e) {
    plat::showPlatformException(e);
  }
}

}  // namespace

const char* CSekisanNodeData::cycleMessage() { return kCycleMessage; }

CDataItem* CSekisanNodeData::linkedSheet() const { return getLinkedSheet(); }

std::unique_ptr<CDataItem> CSekisanNodeData::refreshFrom(std::unique_ptr<CDataItem> item) {
  CSekisanDataComplex* complex = getSekisanDataComplex();
  // Without a container the item is handed straight back, so the caller keeps ownership of it.
  return complex != nullptr ? complex->refreshNode(*this, std::move(item)) : std::move(item);
}

void CSekisanNodeData::refreshFrom(const CDataItem& item) {
  if (CSekisanDataComplex* complex = getSekisanDataComplex()) complex->refreshNode(*this, item);
}

// ------------------------------------------------------------ construction

CNormalSekisanNodeData::CNormalSekisanNodeData() {
  setImp(std::make_unique<CNormalSekisanDataImp>(this));
  setDataType(kDataType);
  // The qualified call runs this class's own setDefaultValues; inside a constructor, virtual
  // dispatch could reach no further anyway.
  CNormalSekisanNodeData::setDefaultValues();
}

CNormalSekisanNodeData::CNormalSekisanNodeData(const CNormalSekisanNodeData& source) : CSekisanNodeData(source) {
  // The copy's imp copies the source's imp but is bound to this node. Clearing the parent means
  // the copy starts on no sheet, even though the base copy may have carried the source's parent.
  setImp(std::make_unique<CNormalSekisanDataImp>(this, *source.getImp()));
  setParent(nullptr);
}

CNormalSekisanNodeData::~CNormalSekisanNodeData() {
  // Leaves the sub-sheet's link list before the cells are cleared, so the sheet keeps no pointer
  // to a node being destroyed.
  unlinkChecked();
  CDataItem::clearAtoms();
}

CNormalSekisanNodeData* CNormalSekisanNodeData::cloneImpl() const {
  auto* copy = new CNormalSekisanNodeData(*this);
  // A clone is marked modified; a plain copy construction is not.
  copy->setModified();
  return copy;
}

std::unique_ptr<CNormalSekisanNodeData> makeNode() { return std::make_unique<CNormalSekisanNodeData>(); }

std::unique_ptr<CNormalSekisanNodeData> makeNodeCopy(const CDataItem* item) {
  const auto* source = dynamic_cast<const CNormalSekisanNodeData*>(item);
  return source != nullptr ? std::make_unique<CNormalSekisanNodeData>(*source) : nullptr;
}

// ----------------------------------------------------------------- copying

void CNormalSekisanNodeData::assignSekisanData(const CAbstractSekisanData& source) { assignNode(nodeOf(source)); }

namespace {

// Cells of another object that identify an item, place a node or name the
// sheet it links: a node copying or assigned from the object keeps its own
// (two lines of a sheet never share a Hash, and a node names only the
// sheet it links itself).
constexpr std::initializer_list<int> kNodeIdentity = {fid::TanaLCode, fid::TanaSCode, fid::ProductID,
                                                      fid::DataCode,  fid::Hash,      fid::Layer,
                                                      fid::RowIndex,  fid::ChdDataCode};

}  // namespace

void CNormalSekisanNodeData::assignNode(const CNormalSekisanNodeData& source) {
  // Self-assignment would relink the node to its own sub-sheet and rewrite its own cells, so it
  // returns early.
  if (&source == this) return;
  // The link comes first: if refuseLink throws, no cell of the node has changed yet.
  linkSheet(source.getSubSheet());
  // The source's content and link, not its place: the node stays on its
  // own sheet with its own identity cells.
  CDataItem* const parent = getParent();
  // Each identity cell is saved with its text, or as nullopt when the node has no such cell, so
  // the restore below can remove a cell the source brought in.
  std::vector<std::pair<int, std::optional<std::string>>> own;
  for (int id : kNodeIdentity)
    own.emplace_back(id, hasField(id) ? std::optional<std::string>(getFieldText(id)) : std::nullopt);
  CDataItem::assignItem(source);
  CAbstractSekisanData::assignSekisanData(source);
  // assignItem brings along the source's parent, so the node's own parent is put back.
  setParent(parent);
  // Forced, so that the identity cells can be restored even when the newly linked sub-sheet is
  // fixed.
  CForceEdit force;
  for (const auto& [id, text] : own) {
    if (text)
      setFieldText(id, *text);
    else
      CDataItem::removeAtom(id);
  }
}

void CNormalSekisanNodeData::mergeItem(const CDataItem& other) {
  if (&other == this) return;
  mergeEstimateItem(*this, other, kNodeIdentity);
  CAbstractSekisanData::mergeItem(other);
}

void CNormalSekisanNodeData::copySekisanData(const CAbstractSekisanData& source) {
  if (&source == this) return;
  // Forced, because a node under a fixed sub-sheet would otherwise refuse the merged cells.
  CForceEdit force;
  mergeEstimateItem(*this, source, kNodeIdentity);
  CAbstractSekisanData::copySekisanData(source);
}

// -------------------------------------------------------------- evaluation

void CNormalSekisanNodeData::reportNodeError(CScriptException& e, const std::string& what) {
  const std::shared_ptr<CDataStack> stack = CDataStack::getInstance();
  // The message is built as the stack's trace, then the node's Meisyou traced one level deeper
  // than the stack, an arrow, and finally the label of the part that failed.
  DataItemFunctions::reportMacroError(e, stack->traceText() + "\r\n" +
                                             CDataStack::traceLine(getFieldText(fid::Meisyou), stack->depth() + 1) +
                                             "←\r\n\r\n" + what + DataItemFunctions::kMacroErrorTail);
}

std::string CNormalSekisanNodeData::evaluateText(const std::string& context) {
  if (isDebugMarked()) debugHook();
  // Returns the empty text without calculating when evaluation is unavailable, the active split is
  // not calculable, or nothing needs recalculation.
  if (!isEvaluationAvailable() || !isActiveSplitCalcEnabled() || !needsRecalc()) return std::string();
  // If a shared_ptr owns the node, this share keeps it alive through the calculation. Otherwise
  // the lock is empty, which is why endCalculation is guarded by isAlive.
  const std::shared_ptr<CDataItem> keep = weak_from_this().lock();
  beginCalculation();
  OnScopeExit finish([this] {
    if (CDataItem::isAlive(this)) endCalculation();
  });
  return calculateNode(context);
}

std::string CNormalSekisanNodeData::calculateNode(const std::string& context) {
  // The kind is read before any script runs, so the push below follows the kind the node had on
  // entry.
  const std::uint8_t kind = getKind();
  CNormalSekisanNodeData::runRefScript(context);
  std::string result;
  try {
    result = evaluateSplitText();
  } catch (CScriptException& e) {
    // A line-macro failure is reported but does not stop the cell macros or the push; the result
    // stays empty.
    reportNodeError(e, "\n行マクロ\n");
  }
  CNormalSekisanNodeData::executeAtoms(context);
  if (CSekisanData* sub = getSubSheet()) {
    // ZZ pushes only its amount, other non-list kinds push quantity and unit price, and list kinds
    // push nothing here.
    if (kind == kinds::ZZ)
      copyFields(*sub, *this, {fid::Kingaku});
    else if (!isListKind(kind))
      copyFields(*sub, *this, {fid::Suuryou, fid::Tanka});
  }
  return result;
}

void CNormalSekisanNodeData::runRefScript(const std::string& context) {
  if (!isReadOnly()) CDataItem::runRefScript(context);
}

std::string CNormalSekisanNodeData::evaluateLine(const std::string& context) {
  if (isReadOnly()) return std::string();
  // An evaluation-off sub-sheet turns off the node's line evaluation.
  if (const CSekisanData* sub = getSubSheet(); sub != nullptr && sub->isEvaluationOff(0)) return std::string();
  return evaluateSplitRow(context);
}

void CNormalSekisanNodeData::executeAtoms(const std::string&) {
  if (isDebugMarked()) debugHook();
  if (!isEvaluationAvailable() || isReadOnly()) return;
  if (const CSekisanData* sub = getSubSheet(); sub != nullptr && sub->isEvaluationOff(0)) return;
  static const CFieldLabelMap labels;
  // Ids without a cell are skipped, and a failing cell reports its caption and lets the loop go on
  // to the next cell.
  for (int id : getExecutableAtoms().ids()) {
    CDataAtom* cell = findAtom(id);
    if (cell == nullptr) continue;
    try {
      cell->evaluate();
    } catch (CScriptException& e) {
      const std::string name = CFieldCaption::getInstance()->getName(id);
      // The label map is asked for the caption's name with a '*' in front of it.
      reportNodeError(e, "\nセル[ " + labels.resolve("*" + name) + " ]\n");
    }
  }
}

std::string CNormalSekisanNodeData::calculateRow(const std::string& context) {
  // A writable sub-sheet of kind UT, MS or ST is evaluated first, so that its header and Tanka are
  // current when they are taken up.
  if (CSekisanData* sub = getSubSheet(); sub != nullptr && !sub->isReadOnly()) {
    const std::uint8_t kind = sub->getKind();
    if (kind == kinds::UT || kind == kinds::MS || kind == kinds::ST) {
      // shareOf keeps the sub-sheet alive while it is evaluated.
      const std::shared_ptr<CDataItem> keep = shareOf(sub);
      sub->evaluateText(context);
      takeHeaderFromLinked();
    }
  }
  recalculate();
  return std::string();
}

void CNormalSekisanNodeData::recalculate() {
  if (isDebugMarked()) debugHook();
  const std::uint8_t kind = getKind();
  const bool listKind = isListKind(kind);
  // For a read-only node nothing crosses the link in either direction.
  if (CSekisanData* sub = getSubSheet(); sub != nullptr && !isReadOnly()) {
    const std::shared_ptr<CDataItem> keep = shareOf(sub);
    // List kinds pull: the sub-sheet recalculates unless it is read-only, then its Tanka comes up.
    // ZZ pushes Kingaku down, and every other kind pushes Suuryou and Tanka down.
    if (listKind) {
      if (!sub->isReadOnly()) sub->recalculate();
      copyFields(*this, *sub, {fid::Tanka});
    } else if (kind == kinds::ZZ) {
      copyFields(*sub, *this, {fid::Kingaku});
    } else {
      copyFields(*sub, *this, {fid::Suuryou, fid::Tanka});
    }
  }
  // The active split is given the node's current roundings before it recalculates, so its sums use
  // them.
  if (CSplitData* split = fetchSplitItem(getActiveSplit())) {
    split->setQuantityRounding(getQuantityRounding());
    split->setAmountRounding(getAmountRounding());
    split->recalculate();
  }
  // Non-list kinds then send the active split's header, reference and price cells down to the
  // sub-sheet.
  if (!listKind) sendSplitToLinked(getActiveSplit());
}

void CNormalSekisanNodeData::prepareScriptEnvironment() {
  if (CSekisanData* sub = getSubSheet()) sub->prepareScriptEnvironment();
}

void CNormalSekisanNodeData::clearStateText() {
  item_walks::run(item_walks::Kind::StateText, *this, [](CDataItem& item) {
    auto& node = static_cast<CNormalSekisanNodeData&>(item);
    // Before each step the walk depth is checked, because a sub-sheet's lines can be nodes with
    // sub-sheets of their own.
    estimate_walks::checkWalkDepth(node.getSubSheet(), SheetWalk::StateText);
    // Calls the base class's clearStateText, not this override, so the walk does not re-enter
    // itself for the same node.
    node.CDataItem::clearStateText();
    if (CSekisanData* sub = node.getSubSheet()) clearStateTextBelow(*sub);
  });
}

// ---------------------------------------------------------------- the rest

void CNormalSekisanNodeData::setDirty() {
  CDataItem::setDirty();
  if (CDataItem* sheet = getParent()) sheet->setDirty();
}

bool CNormalSekisanNodeData::hasChildren() const {
  const CSekisanData* sub = getSubSheet();
  return sub != nullptr && sub->hasChildren();
}

void CNormalSekisanNodeData::clearDeep() {
  if (getLinkedSheet() != nullptr) link(nullptr);
  CDataItem::clearDeep();
}

void CNormalSekisanNodeData::setDefaultValues() {
  setFieldText(fid::RowIndex, "0");
  setFieldText(fid::Layer, "1");
}

void CNormalSekisanNodeData::setFieldFromObject(int id, const CDataObject* object) {
  CDataItem::setFieldFromObject(id, object);
}

CSplitData* CNormalSekisanNodeData::fetchSplit(int index) {
  return stampHash(CAbstractSekisanData::fetchSplit(index), getFieldText(fid::Hash));
}

void CNormalSekisanNodeData::clearSplitValues(int index) {
  // The depth is checked before going down, since the sub-sheet's lines may lead further down.
  estimate_walks::checkWalkDepth(getSubSheet(), SheetWalk::SplitValues);
  CAbstractSekisanData::clearSplitValues(index);
  if (CSekisanData* sub = getSubSheet()) clearSplitValuesBelow(*sub, index);
}

std::unique_ptr<CDataItem> CNormalSekisanNodeData::toRecord() { return nodeRecord(*this); }

// ------------------------------------------------------------------- flags

template <class Query>
bool CNormalSekisanNodeData::subSheetFlag(Query query) const {
  const CSekisanData* sub = getSubSheet();
  // Whatever flag id the caller passed, the sub-sheet is always asked with 0.
  return sub != nullptr && (sub->*query)(0);
}

bool CNormalSekisanNodeData::hasFixedBit1(int) const { return subSheetFlag(&CDataItem::hasFixedBit1); }
bool CNormalSekisanNodeData::isFixed(int) const { return subSheetFlag(&CDataItem::isFixed); }
bool CNormalSekisanNodeData::isEvaluationOff(int) const { return subSheetFlag(&CDataItem::isEvaluationOff); }
bool CNormalSekisanNodeData::isQuantityFixed(int) const { return subSheetFlag(&CDataItem::isQuantityFixed); }
bool CNormalSekisanNodeData::isPriceFixed(int) const { return subSheetFlag(&CDataItem::isPriceFixed); }
bool CNormalSekisanNodeData::hasFixedFlag8(int) const {
  // The cast selects the one-argument overload of hasFixedBit8 from its overload set.
  return subSheetFlag(static_cast<bool (CDataItem::*)(int) const>(&CDataItem::hasFixedFlag8));
}

// -------------------------------------------------------------------- link

CSekisanData* CNormalSekisanNodeData::getSubSheet() const { return dynamic_cast<CSekisanData*>(getLinkedSheet()); }

void CNormalSekisanNodeData::refuseLink(const CSekisanData* sheet) const {
  if (sheet == nullptr) return;
  // Fixed sheets are refused first, before any tree search.
  if (CSekisanDataCodeMap::isFixedSheet(*sheet)) throw RunTimeException(kFixedSheetMessage, kLinkWhere);
  // The parent names the sheet dirtiness climbs to; the node may stand on
  // other sheets as well (copies share lines, a sheet takes another's lines
  // over, an assignment takes another node's parent), so the sheet's tree
  // is searched for the node itself.
  const CDataItem* holder = getParent();
  // A sheet is refused when it is the parent or contains the parent. For example, if sheet A holds
  // the line linking sheet B and this node stands on B, then linking the node to A would close a
  // loop.
  const bool aboveParent = holder != nullptr && (sheet == holder || sheet->containsSheet(holder));
  if (aboveParent || sheet->holdsLine(this)) throw RunTimeException(kCycleMessage, kLinkWhere);
  // Mixed books are checked last, only once no cycle has been found.
  if (joinMixesBooks(this, sheet)) throw RunTimeException(kForeignMessage, kLinkWhere);
}

const char* CSekisanNodeData::foreignMessage() { return kForeignMessage; }

void CNormalSekisanNodeData::linkSheet(CSekisanData* sheet) {
  refuseLink(sheet);
  linkMadeSheet(sheet);
}

void CNormalSekisanNodeData::linkMadeSheet(CSekisanData* sheet) {
  // Callers that skip refuseLink still meet the fixed-sheet refusal here.
  if (sheet != nullptr && CSekisanDataCodeMap::isFixedSheet(*sheet))
    throw RunTimeException(kFixedSheetMessage, kLinkWhere);
  link(sheet);
  // From here the node's flags are the new sheet's: a fixed sheet would
  // refuse the node its take-over and the name of its link.
  CForceEdit force;
  // Linking to null empties ChdDataCode; otherwise takeSource copies the sheet's cells and
  // ChdDataCode is set again from the sheet's DataCode.
  if (CLinkageListInterface* linked = getLinkedSheet()) {
    takeSource(linked);
    setFieldText(fid::ChdDataCode, linked->getFieldText(fid::DataCode));
  } else {
    setFieldText(fid::ChdDataCode, std::string());
  }
}

void CNormalSekisanNodeData::setLinkOnly(CSekisanData* sheet) {
  refuseLink(sheet);
  link(sheet);
}

void CNormalSekisanNodeData::unlinkChecked() {
  CLinkageListInterface* linked = getLinkedSheet();
  // The sheet is asked to drop the node only while the sheet is still alive, so a node destroyed
  // after its sheet never calls into freed memory.
  if (linked != nullptr && CDataItem::isAlive(linked)) linked->removeLink(this);
  link(nullptr);
}

void CNormalSekisanNodeData::unlinkNode() { link(nullptr); }

// Runs linkSheet again on the current sheet, so the refusals are rechecked and the sheet's cells
// are taken over anew.
void CNormalSekisanNodeData::relink() { linkItem(getLinkedSheet()); }

void CNormalSekisanNodeData::linkItem(CDataItem* item) {
  // Null and items of other data types are ignored; the existing link stays.
  if (item == nullptr || item->getDataType() != CNormalSekisanData::kDataType) return;
  if (auto* sheet = dynamic_cast<CSekisanData*>(item)) linkSheet(sheet);
}

void CNormalSekisanNodeData::retakeSource() { takeSource(getLinkedSheet()); }

void CNormalSekisanNodeData::takeSource(CDataItem* item) {
  if (item == nullptr) return;
  copyShowingFailures([&] {
    setFieldText(fid::ChdDataCode, item->getFieldText(fid::DataCode));
    const std::uint8_t kind = item->getKind();
    // An ST, MS or UT source gives the node no reference macro. Any other source gives its text,
    // written both as the cell text and as its source.
    const std::string refScript = kind == kinds::ST || kind == kinds::MS || kind == kinds::UT ? std::string() : item->getText();
    setFieldText(fid::RefScript, refScript);
    setFieldSource(fid::RefScript, refScript);
    copyFields(*this, *item,
               {fid::MasterFlag, fid::Attribute, fid::Meisyou, fid::Kikaku, fid::Tani, fid::UpdateDate, fid::Material,
                fid::MarkupFlag, fid::Confidence, fid::RefMemo, fid::Abstract, fid::GUIScript, fid::GUIBinSource,
                fid::IndexCaption, fid::WorksFlag});
    // Reference and price cells go through SplitView, so an estimate item's split block is read
    // and written directly.
    for (int n = 0; n < kSplitCount; ++n) {
      SplitView to(*this, n);
      const SplitView from(*item, n);
      copyFields(to, from,
                 {fid::RefProductID, fid::RefGroupCodeL, fid::RefGroupCodeM, fid::RefGroupCodeS, fid::RefDataCode,
                  fid::Tanka, fid::BkupTanka, fid::Rate});
      // Only non-list kinds also take Kingaku and TaniSuuryou.
      if (!isListKind(kind)) copyFields(to, from, {fid::Kingaku, fid::TaniSuuryou});
    }
  });
}

void CNormalSekisanNodeData::sendValues(CDataItem* item, int splitIndex) {
  if (item == nullptr) return;
  const std::uint8_t kind = getKind();
  copyShowingFailures([&] {
    copyFields(*item, *this,
               {fid::MasterFlag, fid::Meisyou, fid::Kikaku, fid::Tani, fid::Abstract, fid::RefMemo, fid::UpdateDate,
                fid::Material, fid::MarkupFlag, fid::IndexCaption});
    // Only an LL node sends WorksFlag.
    if (kind == kinds::LL) copyFields(*item, *this, {fid::WorksFlag});
    for (int n = 0; n < kSplitCount; ++n) {
      // A splitIndex of -1 sends both splits, 0 or 1 sends just that split, and any other value
      // sends neither.
      if (splitIndex != -1 && splitIndex != n) continue;
      SplitView to(*item, n);
      const SplitView from(*this, n);
      // A ZZ node sends no reference codes, and list kinds send no prices, since recalculate pulls
      // their Tanka up instead.
      if (kind != kinds::ZZ)
        copyFields(to, from,
                   {fid::RefProductID, fid::RefGroupCodeL, fid::RefGroupCodeM, fid::RefGroupCodeS, fid::RefDataCode});
      if (!isListKind(kind)) copyFields(to, from, {fid::Tanka, fid::Rate, fid::TaniSuuryou, fid::Kingaku});
    }
  });
}

void CNormalSekisanNodeData::sendToLinked() { sendValues(getSubSheet(), -1); }

void CNormalSekisanNodeData::sendSplitToLinked(int index) { sendValues(getSubSheet(), index); }

void CNormalSekisanNodeData::refreshLinked() {
  CSekisanData* sub = getSubSheet();
  if (sub == nullptr) return;
  sendValues(sub, -1);
  // After sendValues, Tanka and Kingaku go down for both splits whatever the node's kind, so the
  // kind rules of sendValues are overridden for these two cells.
  for (int n = 0; n < kSplitCount; ++n) {
    SplitView to(*sub, n);
    copyFields(to, SplitView(*this, n), {fid::Tanka, fid::Kingaku});
  }
}

void CNormalSekisanNodeData::takeLinkedValues() {
  CSekisanData* sub = getSubSheet();
  if (sub == nullptr) return;
  copyFields(*this, *sub, {fid::Meisyou, fid::Kikaku, fid::Tani, fid::IndexCaption, fid::Abstract, fid::RefMemo});
  // Split 1 is copied before split 0, so split 0 is written last.
  for (int n : {1, 0}) {
    SplitView to(*this, n);
    copyFields(to, SplitView(*sub, n), {fid::Tanka});
  }
  // List kinds stop after the unit price; the other kinds also take TaniSuuryou and Rate.
  if (isListKind(getKind())) return;
  for (int n : {1, 0}) {
    SplitView to(*this, n);
    copyFields(to, SplitView(*sub, n), {fid::TaniSuuryou, fid::Rate});
  }
}

void CNormalSekisanNodeData::takeLinkedSplitValues(int index) {
  CSekisanData* sub = getSubSheet();
  if (sub == nullptr) return;
  // The index is clamped into the range 0 to 1: -1 gives 0 and 3 gives 1.
  const int n = index < 0 ? 0 : (index > 1 ? 1 : index);
  copyFields(*this, *sub, {fid::Meisyou, fid::Kikaku, fid::Tani, fid::IndexCaption});
  SplitView to(*this, n);
  const SplitView from(*sub, n);
  copyFields(to, from, {fid::Tanka});
  if (!isListKind(getKind())) copyFields(to, from, {fid::TaniSuuryou, fid::Rate});
}

CSekisanData* CNormalSekisanNodeData::takeBackupPrices(int index) {
  CSekisanData* sub = getSubSheet();
  // A fixed or read-only sub-sheet locks the node: no backup prices are applied and null comes
  // back, so the caller does not go down.
  const bool locked = sub != nullptr && (sub->isFixed(0) || sub->isReadOnly());
  if (!locked && needsRecalc() && !isListKind(getKind())) {
    if (index < 0) {
      CSplitList& splits = splitList();
      // An index below 0 walks every split with the split list's cursor, which getCursorSplit
      // follows.
      for (splits.first(); !splits.isEnd(); splits.next()) getCursorSplit()->applyBackupPrice();
    } else if (CSplitData* split = fetchSplitItem(index)) {
      split->applyBackupPrice();
    }
  }
  return locked ? nullptr : sub;
}

void CNormalSekisanNodeData::recalcTree() {
  estimate_walks::checkWalkDepth(getSubSheet(), SheetWalk::RecalcTree);
  if (CSekisanData* sub = takeBackupPrices(-1)) {
    const std::shared_ptr<CDataItem> keep = shareOf(sub);
    // The tree below is recalculated before its values are taken up, so the node receives the
    // fresh results.
    recalcTreeBelow(*sub, -1);
    takeLinkedValues();
  }
}

void CNormalSekisanNodeData::recalcTreeSplit(int index) {
  // An index the node has no split for does nothing at all, not even the depth check.
  if (!estimate_walks::hasSplit(*this, index)) return;
  estimate_walks::checkWalkDepth(getSubSheet(), SheetWalk::RecalcTreeSplit);
  if (CSekisanData* sub = takeBackupPrices(index)) {
    const std::shared_ptr<CDataItem> keep = shareOf(sub);
    recalcTreeBelow(*sub, index);
    takeLinkedSplitValues(index);
  }
}

void CNormalSekisanNodeData::recalcLinkedSplit(int index) {
  if (!estimate_walks::hasSplit(*this, index)) return;
  if (CSekisanData* sub = takeBackupPrices(index)) {
    const std::shared_ptr<CDataItem> keep = shareOf(sub);
    // Only the sub-sheet's own split is recalculated, not the tree below it.
    sub->recalcSplit(index);
    takeLinkedSplitValues(index);
  }
}

void CNormalSekisanNodeData::setLayer(int level) {
  estimate_walks::checkWalkDepth(getSubSheet(), SheetWalk::Layer);
  // Layer text is one-based: level 0 gives "1".
  setFieldText(fid::Layer, plat::intToStr(level + 1));
  // Each node line below one more than the node above it.
  if (CSekisanData* sub = getSubSheet())
    estimate_walks::walkDown(
        *sub, SheetWalk::Layer, [](CSekisanData&, std::size_t) {},
        [&](CDataItem& line, std::size_t depth) -> CSekisanData* {
          auto* node = dynamic_cast<CNormalSekisanNodeData*>(&line);
          if (node == nullptr) return nullptr;
          // Each line gets level + depth + 2. With level 0, this node is 1, its sub-sheet's own
          // lines are 2 at depth 0, and the lines one sheet further down are 3.
          node->setFieldText(fid::Layer, plat::intToStr(level + static_cast<int>(depth) + 2));
          // Returning the sub-sheet lets the walk go into it; a line that is not a node returns
          // null and ends that branch.
          return node->getSubSheet();
        });
}

bool CNormalSekisanNodeData::containsSheet(const CDataItem* sheet) const {
  const CSekisanData* sub = getSubSheet();
  return sub != nullptr && sub->containsSheet(sheet);
}

void CNormalSekisanNodeData::takeHeaderFromLinked() {
  if (CSekisanData* sub = getSubSheet()) copyFields(*this, *sub, {fid::Meisyou, fid::Kikaku, fid::Tani, fid::Tanka});
}
