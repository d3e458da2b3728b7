#include "estimate/CSekisanData.h"

#include <cmath>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "dataitems/CDataScriptRunner.h"
#include "dataitems/CGUIInitData.h"
#include "dataitems/CMacroHostScope.h"
#include "dataitems/CSplitData.h"
#include "dataitems/CSplitList.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "dataitems/ItemWalks.h"
#include "dataitems/KindCodes.h"
#include "estimate/CNormalSekisanDataImp.h"
#include "estimate/CSekisanDataCodeMap.h"
#include "estimate/CSekisanNodeData.h"
#include "estimate/EstimateRecords.h"
#include "estimate/EstimateWalks.h"
#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "foundation/OnScopeExit.h"
#include "foundation/TextUtils.h"
#include "macro/CScript.h"
#include "platform/cp932.h"
#include "platform/eventloop.h"
#include "platform/numtext.h"

using estimate_walks::forEachLine;
using estimate_walks::forEachLineNode;
using estimate_walks::OnPath;

namespace {

constexpr double kTolerance = 1e-7;

const char kFixedGUIDatas[] = "FixedGUIDatas";

const char kCalculationLoop[] = "シートのリンクが循環しているため、計算中のシートを再び計算することはできません。";

const CNormalSekisanData& sheetOf(const CDataObject& src) { return dynamic_cast<const CNormalSekisanData&>(src); }

const char kForeignLines[] = "引き継ぐ明細が別の工事の見積に属しているため、引き継げません。";

// The one rule of what lies below a sheet, for every loop check: the
// sheets its line nodes link, its lines that are sheets themselves and the
// sheets its breakdown lines stand for, and so on down, each sheet looked
// at once. hit(line, sheetBelow) is asked of
// every line of the lines and of each sheet below them (sheetBelow: the
// sheet the line leads into, or null); the first true answer ends the walk
// with true.
template <class Hit>
bool anyLineBelow(const CDataList& lines, Hit hit) {
  std::vector<const CSekisanData*> open;
  std::unordered_set<const CSekisanData*> seen;
  bool found = false;
  const auto look = [&](const CDataList& from) {
    forEachLine(from, [&](CDataItem& line) {
      if (found) return;
      const CSekisanData* sub = nullptr;
      if (auto* node = dynamic_cast<CSekisanNodeData*>(&line))
        sub = node->getSubSheet();
      else if (const auto* inner = dynamic_cast<const CSekisanData*>(&line))
        sub = inner;
      else
        sub = estimate_walks::sheetBehind(line);
      if (hit(static_cast<const CDataItem&>(line), sub)) found = true;
      else if (sub != nullptr && seen.insert(sub).second) open.push_back(sub);
    });
  };
  look(lines);
  while (!open.empty() && !found) {
    const CSekisanData* sheet = open.back();
    open.pop_back();
    look(sheet->getLines());
  }
  return found;
}

// A line of a walk down the tree that is no line node: a line that is a
// sheet leads down as it is, a breakdown line standing for a sheet has its
// own part done (own) and leads down into that sheet, and any other line
// takes the walk's whole step (whole) and leads nowhere.
template <class Own, class Whole>
CSekisanData* stepBelow(CDataItem& line, Own own, Whole whole) {
  if (auto* sheet = dynamic_cast<CNormalSekisanData*>(&line)) return sheet;
  if (CNormalSekisanData* behind = estimate_walks::sheetBehind(line)) {
    own(line);
    return behind;
  }
  whole(line);
  return nullptr;
}

// Whether a line of the lines leads into the wanted sheet or into a sheet
// that reaches it.
bool anyLineReaches(const CDataList& lines, const CSekisanData* wanted) {
  return anyLineBelow(lines, [wanted](const CDataItem&, const CSekisanData* sub) { return sub == wanted; });
}

// Dirtiness upwards from an item, each sheet's own step taken once per
// operation (climbed: the sheets done so far): the sheet's dirty flag, for
// an "ST" sheet its line nodes' own flags, then each node that links to
// it with the sheet that holds that node, and so on to the top. A holder
// that is no estimate sheet takes its own setDirty.
void climbDirty(CDataItem& start, std::unordered_set<const CDataItem*>& climbed) {
  std::vector<CDataItem*> open{&start};
  while (!open.empty()) {
    CDataItem* item = open.back();
    open.pop_back();
    auto* sheet = dynamic_cast<CNormalSekisanData*>(item);
    if (sheet == nullptr) {
      item->setDirty();
      continue;
    }
    if (!climbed.insert(sheet).second) continue;
    sheet->CDataItem::setDirty();
    if (sheet->getKind() == kinds::ST)
      forEachLineNode(sheet->getLines(), [](CSekisanNodeData& node) { node.CDataItem::setDirty(); });
    for (CLinkageInterface* linking : sheet->getLinkingNodes()) {
      auto* node = dynamic_cast<CNormalSekisanNodeData*>(linking);
      if (node == nullptr) {
        linking->setDirty();
        continue;
      }
      node->CDataItem::setDirty();
      if (CDataItem* holder = node->getParent()) open.push_back(holder);
    }
  }
}

}  // namespace

// ================================================================ CSekisanData

CSekisanData::CSekisanData() : lines_(this), decorator_(&lines_) {}

CSekisanData::CSekisanData(const CSekisanData& source)
    : CLinkageListInterface(source), IEstimateSheet(), books_(source.books_), lines_(this), decorator_(&lines_) {}

CSekisanData::~CSekisanData() = default;

void CSekisanData::clearAtoms() {
  CDataItem::clearAtoms();
  lines_.clear();
}

void CSekisanData::clearDeep() {
  clearAtoms();
  clearSplits();
}

bool CSekisanData::holdsLine(const CDataItem* line) const {
  return line != nullptr &&
         anyLineBelow(getLines(), [line](const CDataItem& each, const CSekisanData*) { return &each == line; });
}

// ============================================================= joined books

namespace {

// The books of a sheet or of a line node itself; 0 for none or another item.
std::uint64_t booksOf(const CDataItem* item) {
  if (const auto* sheet = dynamic_cast<const CSekisanData*>(item)) return sheet->books();
  if (const auto* node = dynamic_cast<const CSekisanNodeData*>(item)) return node->books();
  return 0;
}

// The books met so far: the first, and whether another came.
struct BooksMet {
  std::uint64_t first;
  bool mixed = false;

  void meet(const CDataItem* item) {
    const std::uint64_t books = booksOf(item);
    if (books == 0) return;
    if (first == 0)
      first = books;
    else if (books != first)
      mixed = true;
  }
};

// Up from `from` to the first item with books on each way: the sheets that
// hold it (its parent, and every sheet whose lines share it), the breakdown
// line that stands for it (a sheet behind a line is in the tree above the
// line), and, throughLinks, the nodes that link a sheet. `met` is given
// each item with books and answers whether the climb ends there; items in
// `seen` are not climbed again. The parent is tried first.
template <class Met>
void climbToBooks(const CDataItem* from, bool throughLinks, std::unordered_set<const CDataItem*>& seen, Met&& met) {
  std::vector<const CDataItem*> open{from};
  while (!open.empty()) {
    const CDataItem* item = open.back();
    open.pop_back();
    if (item == nullptr || !seen.insert(item).second) continue;
    if (booksOf(item) != 0) {
      if (met(item)) return;
      continue;
    }
    if (const auto* sheet = dynamic_cast<const CSekisanData*>(item); sheet != nullptr && throughLinks)
      for (CLinkageInterface* node : sheet->getLinkingNodes()) open.push_back(node);
    open.push_back(item->getHoldingLine());
    for (CDataItem* holder : item->rowHolders()) open.push_back(holder);
    open.push_back(item->getParent());
  }
}

}  // namespace

std::uint64_t booksAbove(const CDataItem* item) {
  std::uint64_t books = 0;
  std::unordered_set<const CDataItem*> seen;
  climbToBooks(item, false, seen, [&](const CDataItem* with) {
    books = booksOf(with);
    return true;
  });
  return books;
}

bool joinMixesBooks(const CDataItem* at, const CSekisanData* below, const CSekisanDataCodeMap* own,
                    std::uint64_t* found) {
  BooksMet met{own != nullptr ? own->booksId() : 0};
  std::unordered_set<const CDataItem*> climbed;
  const auto climb = [&](const CDataItem* from, bool throughLinks) {
    if (met.mixed) return;
    climbToBooks(from, throughLinks, climbed, [&](const CDataItem* with) {
      met.meet(with);
      return met.mixed;
    });
  };
  if (below != nullptr) {
    met.meet(below);
    anyLineBelow(below->getLines(), [&](const CDataItem& line, const CSekisanData* sub) {
      met.meet(&line);
      met.meet(line.getParent());
      met.meet(sub);
      return met.mixed;
    });
    // A sheet behind a breakdown line (or a line of a sheet) comes with the
    // tree above it.
    climb(below, false);
  }
  // Nothing below in books and no books of its own: the join adds none to
  // the tree above.
  if (met.first == 0 && found != nullptr) *found = 0;
  if (met.mixed || met.first == 0) return met.mixed;
  climb(at, true);
  if (found != nullptr) *found = met.first;
  return met.mixed;
}

// ========================================================== CNormalSekisanData

// ------------------------------------------------------------ construction

CNormalSekisanData::CNormalSekisanData() {
  setImp(std::make_unique<CNormalSekisanDataImp>(this));
  setDataType(kDataType);
  setGUIInitData(std::make_unique<CGUIInitData>());
  CNormalSekisanData::setDefaultValues();
}

CNormalSekisanData::CNormalSekisanData(const CNormalSekisanData& source) : CSekisanData(source) {
  setImp(std::make_unique<CNormalSekisanDataImp>(this, *source.getImp()));
  setGUIInitData(std::make_unique<CGUIInitData>());
  const CDataList& from = source.getLines();
  for (std::size_t i = 0; i < from.count(); ++i) getLines().addShared(from.sharedAt(i));
  getLines().first();
}

CNormalSekisanData::~CNormalSekisanData() {
  if (isDebugMarked()) debugHook();
  CMacroHostScope::leave(&getDecorator(), this);
  releaseLinks();
  CSekisanData::clearAtoms();
}

CNormalSekisanData* CNormalSekisanData::cloneImpl() const {
  auto* copy = new CNormalSekisanData(*this);
  copy->setModified();
  return copy;
}

std::unique_ptr<CNormalSekisanData> makeSheet() { return std::make_unique<CNormalSekisanData>(); }

std::unique_ptr<CNormalSekisanData> makeSheetCopy(const CDataItem* sheet) {
  const auto* source = dynamic_cast<const CNormalSekisanData*>(sheet);
  return source != nullptr ? std::make_unique<CNormalSekisanData>(*source) : nullptr;
}

std::unique_ptr<CSekisanData> CNormalSekisanData::createCopy() const {
  auto copy = std::make_unique<CNormalSekisanData>();
  copy->assignSheet(*this);
  return copy;
}

// ----------------------------------------------------------------- copying

void CNormalSekisanData::assignSekisanData(const CAbstractSekisanData& source) { assignSheet(sheetOf(source)); }

void CNormalSekisanData::assignSheet(const CNormalSekisanData& source) {
  if (&source == this) return;
  CDataItem::assignItem(source);
  CAbstractSekisanData::assignSekisanData(source);
}

void CNormalSekisanData::mergeItem(const CDataItem& other) {
  if (&other == this) return;
  mergeEstimateItem(*this, other, {fid::TanaCode, fid::DBCode, fid::DataCode, fid::Hash, fid::RowIndex});
  CAbstractSekisanData::mergeItem(other);
}

void CNormalSekisanData::copySekisanData(const CAbstractSekisanData& source) {
  const CNormalSekisanData& sheet = sheetOf(source);
  if (&sheet == this) return;
  // This sheet becomes the parent of the source's nodes: one that links
  // this sheet, or a sheet that reaches it, would close a loop.
  if (anyLineReaches(sheet.getLines(), this))
    throw RunTimeException(CNormalSekisanNodeData::cycleMessage(), "CNormalSekisanData::copySekisanData");
  std::uint64_t books = 0;
  if (joinMixesBooks(this, &sheet, nullptr, &books))
    throw RunTimeException(kForeignLines, "CNormalSekisanData::copySekisanData");
  getLines().assignLinked(sheet.getLines());
  // A sheet in no registry holds the lines of their books from here.
  if (registry() == nullptr && books != 0) setBooks(books);
  CDataItem::assignItem(sheet);
  clearSplits();
  auto& from = const_cast<CNormalSekisanData&>(sheet);
  for (int n = 0; n < 2; ++n)
    if (CSplitData* split = from.fetchSplit(n)) addSplit(split->clone());
}

// ------------------------------------------------------------------ fields

bool CNormalSekisanData::isEditRefusedBySheet() const { return isReadOnly() && !isForceEdit(); }

void CNormalSekisanData::putAtom(const CDataAtom* cell) {
  if (!isEditRefusedBySheet()) CAbstractSekisanData::putAtom(cell);
}

void CNormalSekisanData::putAtomAt(int id, const CDataAtom* cell) {
  if (!isEditRefusedBySheet()) CAbstractSekisanData::putAtomAt(id, cell);
}

void CNormalSekisanData::setFieldText(int id, const std::string& text) {
  if (!isEditRefusedBySheet()) CAbstractSekisanData::setFieldText(id, text);
}

void CNormalSekisanData::setFieldValue(int id, const CDataAtom* cell) {
  if (!isEditRefusedBySheet()) CAbstractSekisanData::setFieldValue(id, cell);
}

void CNormalSekisanData::setFieldSource(int id, const std::string& text) {
  if (!isEditRefusedBySheet()) CAbstractSekisanData::setFieldSource(id, text);
}

void CNormalSekisanData::setFieldSourceFromAtom(int id, const CDataAtom* cell) {
  if (!isEditRefusedBySheet()) CAbstractSekisanData::setFieldSourceFromAtom(id, cell);
}

void CNormalSekisanData::setFieldFromObject(int id, const CDataObject* object) {
  if (!isEditRefusedBySheet()) CDataItem::setFieldFromObject(id, object);
}

void CNormalSekisanData::copyField(int id, CDataItem* item) {
  if (!isEditRefusedBySheet()) CAbstractSekisanData::copyField(id, item);
}

CSplitData* CNormalSekisanData::fetchSplit(int index) {
  return stampHash(CAbstractSekisanData::fetchSplit(index), std::string());
}

void CNormalSekisanData::clearSplitValues(int index) {
  estimate_walks::checkWalkDepth(this, SheetWalk::SplitValues);
  clearSplitValuesBelow(*this, index);
}

void clearSplitValuesBelow(CSekisanData& top, int index) {
  estimate_walks::walkDown(
      top, SheetWalk::SplitValues,
      [&](CSekisanData& sheet, std::size_t) { sheet.CAbstractSekisanData::clearSplitValues(index); },
      [&](CDataItem& line, std::size_t) -> CSekisanData* {
        auto* node = dynamic_cast<CSekisanNodeData*>(&line);
        if (node == nullptr) return nullptr;
        node->CAbstractSekisanData::clearSplitValues(index);
        return node->getSubSheet();
      });
}

// ------------------------------------------------------------ other slots

void CNormalSekisanData::clear() {
  // Each sheet's own part, then its lines in order; a line that is a sheet
  // itself (which may lead back here), or the sheet a breakdown line stands
  // for once the line's own part is done, is walked as one. A line of
  // another class clears its own way, handing its walk over (item_walks).
  item_walks::run(item_walks::Kind::Clear, *this, [](CDataItem& top) {
    auto& sheet = static_cast<CNormalSekisanData&>(top);
    estimate_walks::checkWalkDepth(&sheet, SheetWalk::Clear);
    estimate_walks::walkDown(
        sheet, SheetWalk::Clear,
        [](CSekisanData& item, std::size_t) {
          if (auto* each = dynamic_cast<CNormalSekisanData*>(&item)) each->clearOwnPart();
        },
        [](CDataItem& line, std::size_t) -> CSekisanData* {
          if (line.getKind() == kinds::ZZ) return nullptr;
          return stepBelow(
              line, [](CDataItem& own) { own.CDataItem::clear(); }, [](CDataItem& whole) { whole.clear(); });
        });
  });
}

void CNormalSekisanData::clearOwnPart() {
  CAbstractSekisanData::clear();
  setFieldText(fid::GUIInitData, std::string());
  setFieldText(fid::GUIBinSource, std::string());
  setFieldText(fid::GUIScript, std::string());
}

void CNormalSekisanData::setDefaultValues() {
  for (int id : {fid::RowIndex, fid::WorksFlag, fid::MarkupFlag, fid::UserMarkupFlag, fid::FixedFlag,
                 fid::UserFixedFlag, fid::RptIndex})
    setFieldText(id, "0");
}

void CNormalSekisanData::prepareScriptEnvironment() {
  estimate_walks::checkWalkDepth(this, SheetWalk::ScriptEnvironment);
  // Sheets only pass it on: to the sheets their nodes link, the lines that
  // are sheets and the sheets breakdown lines stand for (which is all such
  // a line does), and to every other line.
  estimate_walks::walkDown(
      *this, SheetWalk::ScriptEnvironment, [](CSekisanData&, std::size_t) {},
      [](CDataItem& line, std::size_t) -> CSekisanData* {
        if (auto* node = dynamic_cast<CNormalSekisanNodeData*>(&line)) return node->getSubSheet();
        return stepBelow(
            line, [](CDataItem&) {}, [](CDataItem& whole) { whole.prepareScriptEnvironment(); });
      });
}

void CNormalSekisanData::clearStateText() {
  item_walks::run(item_walks::Kind::StateText, *this, [](CDataItem& top) {
    auto& sheet = static_cast<CNormalSekisanData&>(top);
    estimate_walks::checkWalkDepth(&sheet, SheetWalk::StateText);
    clearStateTextBelow(sheet);
  });
}

void clearStateTextBelow(CSekisanData& top) {
  // Sheets, their node lines and breakdown lines with the sheets they stand
  // for are walked here; any other line clears its own way.
  estimate_walks::walkDown(
      top, SheetWalk::StateText, [](CSekisanData& sheet, std::size_t) { sheet.CDataItem::clearStateText(); },
      [](CDataItem& line, std::size_t) -> CSekisanData* {
        if (auto* node = dynamic_cast<CNormalSekisanNodeData*>(&line)) {
          node->CDataItem::clearStateText();
          return node->getSubSheet();
        }
        return stepBelow(
            line, [](CDataItem& own) { own.CDataItem::clearStateText(); },
            [](CDataItem& whole) { whole.clearStateText(); });
      });
}

void CNormalSekisanData::sortRows() { getLines().sortByRowIndex(); }

bool CNormalSekisanData::isSameItem(const CDataItem* other) const {
  return compareSheets(dynamic_cast<const CNormalSekisanData*>(other));
}

bool CNormalSekisanData::isSameSheet(const CDataItem* sheet) const {
  return compareSheets(dynamic_cast<const CNormalSekisanData*>(sheet));
}

bool CNormalSekisanData::compareSheets(const CNormalSekisanData* other) const {
  if (other == nullptr || getKind() != other->getKind()) return false;
  for (int id : {fid::Meisyou, fid::Kikaku, fid::Tani})
    if (plat::cp932::trim(getFieldText(id)) != plat::cp932::trim(other->getFieldText(id))) return false;
  // Split by split, read from the blocks themselves: the blank split's
  // values count as well.
  const CSplitList& mine = splitList();
  for (unsigned n = 0; n < mine.count(); ++n) {
    const CDataItem* a = mine.at(n);
    const CDataItem* b = other->splitList().at(n);
    for (int id : {fid::TaniSuuryou, fid::Tanka}) {
      const double x = a != nullptr ? a->getFieldNumber(id) : 0.0;
      const double y = b != nullptr ? b->getFieldNumber(id) : 0.0;
      if (std::fabs(x - y) > kTolerance) return false;
    }
  }
  return true;
}

bool CNormalSekisanData::isFixedGUIDatas() const {
  if (isCalcEnabledForced()) return true;
  CExtDatas& work = getExtDatas();
  work.setText(getFieldText(fid::Datas));
  return work.getValue(kFixedGUIDatas) == "true";
}

void CNormalSekisanData::setFixedGUIDatas(bool on) {
  CExtDatas& work = getExtDatas();
  work.setText(getFieldText(fid::Datas));
  work.setValue(kFixedGUIDatas, on ? "true" : "");
  setFieldText(fid::Datas, work.getText());
}

std::unique_ptr<CDataItem> CNormalSekisanData::toRecord() { return sheetRecord(*this); }

// ------------------------------------------------------------- calculation

void CNormalSekisanData::installMacroHost() {
  setScriptMessageEnabled(getCalcLevel() < 2);
  setScriptDataListDecorator(&getDecorator());
  setScriptParentObject(this);
}

void CNormalSekisanData::installCalcHost(CDataListDecorator* decorator) {
  setScriptMessageEnabled(getCalcLevel() < 2);
  setScriptDataListDecorator(decorator);
  setScriptParentObject(this);
  clearScriptGlobalVariables();
  if (CGUIInitData* form = getGUIInitData()) form->loadScriptVariables(getFieldText(fid::GUIInitData));
}

std::string CNormalSekisanData::calculateRow(const std::string& context) {
  return isReadOnly() ? std::string() : evaluateText(context);
}

void CNormalSekisanData::recalculate() { recalcActiveSplit(); }

void CNormalSekisanData::recalcActiveSplit() {
  CSplitData* split = fetchSplitItem(getActiveSplit());
  if (split == nullptr) return;
  split->setQuantityRounding(getQuantityRounding());
  split->setAmountRounding(getAmountRounding());
  split->recalculate();
}

void CNormalSekisanData::storeUnitPrice(double total, double unitQuantity) {
  std::string unitPrice = "0.0";
  if (std::fabs(unitQuantity) > kTolerance) {
    // A unit quantity that its rounding makes 0 divides nothing.
    const double divisor = getQuantityRounding().round(unitQuantity);
    if (divisor != 0) unitPrice = floatToText(total / divisor);
  }
  const std::optional<double> price = plat::tryStrToFloat(unitPrice);
  setFieldText(fid::Tanka, price ? plat::floatToStr(getAmountRounding().round(*price)) : unitPrice);
}

void CNormalSekisanData::calculateLine(CDataItem& row, const std::string& context, CDataListDecorator* decorator) {
  const bool splitSwitch = getSplitSwitch();
  const std::uint8_t kind = row.getKind();
  const bool worksBit = (worksFlagValue(getFieldText(fid::WorksFlag)) & 1) != 0;
  const bool allowed = !isReadOnly() && !isEvaluationOff(0);
  if (isListKind(kind)) {
    if (allowed) {
      row.runRefScript(context);
      row.evaluateLine(context);
    }
    {
      pushScriptGlobalScope();
      OnScopeExit popScope([] { popScriptGlobalScope(); });
      row.calculateRow(context);
    }
    setScriptParentObject(this);
    setScriptDataListDecorator(decorator);
    if (allowed) row.executeAtoms(context);
  } else if (kind == kinds::ZZ || worksBit) {
    if (!splitSwitch) row.evaluateText(context);
  } else if (allowed) {
    row.evaluateText(context);
  }
  row.recalculate();
}

std::string CNormalSekisanData::evaluateText(const std::string& context) {
  if (isDebugMarked()) debugHook();
  if (!isEvaluationAvailable()) return std::string();
  // Held for the whole calculation: a macro may let the sheet go.
  const std::shared_ptr<CDataItem> keep = weak_from_this().lock();
  const bool locked = isReadOnly();
  if (!locked && !isActiveSplitCalcEnabled()) return std::string();
  // Links that loop back would bring the calculation here again without
  // end: refused before anything changes, and the calculations it is inside
  // put their state back on the way out.
  const OnPath step(*this, SheetWalk::Calculation);
  if (!step.entered())
    throw RunTimeException(std::string(kCalculationLoop) + "\r\n[" + plat::cp932::trim(getFieldText(fid::DataCode)) +
                               "] " + getFieldText(fid::Meisyou),
                           "CNormalSekisanData::evaluateText");
  if (locked) {
    setReadOnly(false);
    OnScopeExit lockAgain([this] { setReadOnly(true); });
    calculateLocked();
    return std::string();
  }

  CMacroHostScope host;
  std::string result;
  {
    beginCalculation();
    OnScopeExit finish([this] {
      clearScriptGlobalVariables();
      if (CDataItem::isAlive(this)) endCalculation();
    });
    CDataListDecorator& decorator = getDecorator();
    installCalcHost(&decorator);
    result = evaluateSplitRow(context);
    const CDataAtom* unitCell = findAtom(fid::TaniSuuryou);
    const double unitQuantity = unitCell != nullptr ? unitCell->getNumber() : 0.0;
    double total = 0;
    if (getLines().hasItems()) {
      total = DataItemFunctions::runSheetRows(
          this, getLines(), decorator, [&](CDataItem& row, const std::string& rowText) {
            calculateLine(row, rowText, &decorator);
            const CDataAtom* kingaku = row.findAtom(fid::Kingaku);
            const double amount = kingaku != nullptr ? kingaku->getNumber() : 0.0;
            if (!isEvaluationOff(0)) row.runTermMacro();
            return amount;
          });
      plat::processMessages();
      setFieldText(fid::Total, plat::floatToStr(total));
    }
    storeUnitPrice(total, unitQuantity);
    recalcActiveSplit();
    runFinallyMacro();
  }
  setCalculated(true);
  clearDirty();
  return result;
}

void CNormalSekisanData::calculateLocked() {
  const bool splitSwitch = getSplitSwitch();
  double unitQuantity = 0;
  const std::string unitText = plat::cp932::trim(getFieldText(fid::TaniSuuryou));
  if (!unitText.empty()) unitQuantity = plat::tryStrToFloat(unitText).value_or(0);
  double total = 0;
  {
    incrementCalcLevel();
    OnScopeExit lowerLevel([] { decrementCalcLevel(); });
    forEachLine(getLines(), [&](CDataItem& line) {
      plat::processMessages();
      if (line.getKind() == kinds::ZZ && !splitSwitch) line.evaluate();
      line.recalculate();
      const CDataAtom* kingaku = line.findAtom(fid::Kingaku);
      if (kingaku != nullptr && !line.getFieldText(fid::Kingaku).empty()) total += kingaku->getNumber();
    });
  }
  storeUnitPrice(total, unitQuantity);
  recalcActiveSplit();
}

void CNormalSekisanData::runFinallyMacro() {
  if (isReadOnly() || isEvaluationOff(0)) return;
  CDataScriptRunner* runner = getScriptRunner();
  if (runner == nullptr) return;
  try {
    if (runner->isVariableDefined("&Finally")) CDataObject::evaluateText("&Finally:");
  } catch (CScriptException& e) {
    DataItemFunctions::reportMacroError(e, DataItemFunctions::finallyErrorText(this, std::string()));
  }
}

// -------------------------------------------------------------------- tree

void CNormalSekisanData::setDirty() {
  std::unordered_set<const CDataItem*> climbed;
  climbDirty(*this, climbed);
}

void CNormalSekisanData::markTreeDirty() {
  // Each sheet below once, and each climb stops at a sheet an earlier one
  // took: the flags end as a walk of every path would leave them.
  std::unordered_set<const CDataItem*> climbed;
  std::unordered_set<const CSekisanData*> seen{this};
  std::vector<CSekisanData*> open{this};
  while (!open.empty()) {
    CSekisanData* sheet = open.back();
    open.pop_back();
    sheet->CDataItem::setDirty();
    forEachLineNode(sheet->getLines(), [&](CSekisanNodeData& node) {
      if (dynamic_cast<CNormalSekisanNodeData*>(&node) != nullptr) {
        node.CDataItem::setDirty();
        if (CDataItem* holder = node.getParent()) climbDirty(*holder, climbed);
      } else {
        node.setDirty();
      }
      if (CSekisanData* sub = node.getSubSheet(); sub != nullptr && seen.insert(sub).second) open.push_back(sub);
    });
  }
}

namespace {

// Whether a sheet's own splits take their backup prices in a tree
// recalculation.
bool takesBackupPrices(CNormalSekisanData& sheet) {
  return !sheet.isFixed(0) && !sheet.isEvaluationOff(0) && !isListKind(sheet.getKind());
}

}  // namespace

void recalcTreeBelow(CSekisanData& top, int index) {
  // A sheet takes its backup prices before its nodes; a node takes its own
  // before the tree below it and the linked sheet's values after.
  const SheetWalk walk = index < 0 ? SheetWalk::RecalcTree : SheetWalk::RecalcTreeSplit;
  estimate_walks::walkTree(
      top, walk,
      [&](CSekisanData& item, std::size_t) {
        auto* sheet = dynamic_cast<CNormalSekisanData*>(&item);
        if (sheet == nullptr || sheet->isReadOnly() || (index >= 0 && !estimate_walks::hasSplit(*sheet, index)))
          return false;
        if (sheet->needsRecalc() && takesBackupPrices(*sheet)) {
          if (index < 0) {
            CSplitList& splits = sheet->splitList();
            for (splits.first(); !splits.isEnd(); splits.next()) sheet->getCursorSplit()->applyBackupPrice();
          } else if (CSplitData* split = sheet->fetchSplitItem(index)) {
            split->applyBackupPrice();
          }
        }
        return true;
      },
      [&](CDataItem& line, std::size_t) -> CSekisanData* {
        auto* node = dynamic_cast<CNormalSekisanNodeData*>(&line);
        if (node == nullptr || (index >= 0 && !estimate_walks::hasSplit(*node, index))) return nullptr;
        return node->takeBackupPrices(index);
      },
      [&](CDataItem& line, std::size_t) {
        auto& node = static_cast<CNormalSekisanNodeData&>(line);
        if (index < 0)
          node.takeLinkedValues();
        else
          node.takeLinkedSplitValues(index);
      });
}

void CNormalSekisanData::recalcTree() {
  if (isReadOnly()) return;
  estimate_walks::checkWalkDepth(this, SheetWalk::RecalcTree);
  recalcTreeBelow(*this, -1);
}

void CNormalSekisanData::recalcTreeSplit(int index) {
  if (isReadOnly() || !estimate_walks::hasSplit(*this, index)) return;
  estimate_walks::checkWalkDepth(this, SheetWalk::RecalcTreeSplit);
  recalcTreeBelow(*this, index);
}

void CNormalSekisanData::recalcSplit(int index) {
  if (isReadOnly() || !takesBackupPrices(*this)) return;
  if (CSplitData* split = fetchSplitItem(index)) split->applyBackupPrice();
}

bool CNormalSekisanData::containsSheet(const CDataItem* sheet) const {
  const auto* wanted = dynamic_cast<const CNormalSekisanData*>(sheet);
  if (wanted == nullptr) return false;
  return wanted == this || anyLineReaches(getLines(), wanted);
}

namespace {

// A flag bit set or cleared on a sheet and on every sheet below it, except
// on sheets of the kinds "SU", "SZ" and "ZZ" (and below them); by a list of
// its own once the tree was measured, so no level of it is refused.
bool keepsItsFlags(const CSekisanData& sheet) {
  const std::uint8_t kind = sheet.getKind();
  return kind == kinds::SU || kind == kinds::SZ || kind == kinds::ZZ;
}

void setFlagOverTree(CNormalSekisanData& top, bool on, void (CDataItem::*setFlag)(bool, int), SheetWalk walk) {
  if (keepsItsFlags(top)) return;
  estimate_walks::checkWalkDepth(&top, walk);
  estimate_walks::walkDown(
      top, walk, [&](CSekisanData& sheet, std::size_t) { (sheet.*setFlag)(on, fid::FixedFlag); },
      [](CDataItem& line, std::size_t) -> CSekisanData* {
        auto* node = dynamic_cast<CSekisanNodeData*>(&line);
        CSekisanData* sub = node != nullptr ? node->getSubSheet() : nullptr;
        return sub != nullptr && !keepsItsFlags(*sub) ? sub : nullptr;
      });
}

}  // namespace

void CNormalSekisanData::setEvaluationOffTree(bool on) {
  setFlagOverTree(*this, on, &CDataItem::setEvaluationOff, SheetWalk::EvaluationOffTree);
}

void CNormalSekisanData::setFixedTree(bool on) {
  setFlagOverTree(*this, on, &CDataItem::setFixed, SheetWalk::FixedTree);
}
