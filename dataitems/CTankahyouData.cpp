#include "dataitems/CTankahyouData.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dataitems/CDataStack.h"
#include "dataitems/CGUIInitData.h"
#include "dataitems/CLineData.h"
#include "dataitems/CMacroHostScope.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemPath.h"
#include "dataitems/ItemState.h"
#include "dataitems/ItemWalks.h"
#include "dataitems/KindCodes.h"
#include "foundation/CException.h"
#include "foundation/OnScopeExit.h"
#include "foundation/TextUtils.h"
#include "macro/CScript.h"
#include "macro/CScriptObject.h"
#include "platform/cp932.h"
#include "platform/eventloop.h"
#include "platform/numtext.h"
#include "platform/program.h"

namespace {

constexpr double kTolerance = 1e-7;

const CTankahyouData& sheetOf(const CDataObject& src) { return dynamic_cast<const CTankahyouData&>(src); }

const char kCalculationLoop[] = "単価表の明細が循環しているため、計算中の単価表を再び計算することはできません。";
const char kCopyLoop[] = "単価表の明細が循環しているため、単価表を複写できません。";
const char kTooDeep[] = "シートの階層が深すぎるため、処理できません。";

// Unit-price calculations under way on this thread, and the frame of the
// outermost one.
thread_local unsigned calculationDepth = 0;
thread_local const char* outermostFrame = nullptr;

// Whether a calculation nested at this frame would leave its macros less
// stack than the macro language keeps for itself on this thread, with room for the
// macros of the level: some levels' worth (a level takes what the levels
// above took on average), at least 64 KB.
bool stackTooShortFor(const char* frame) {
  const std::ptrdiff_t perLevel = (outermostFrame - frame) / static_cast<std::ptrdiff_t>(calculationDepth);
  const std::ptrdiff_t room = std::max<std::ptrdiff_t>(64 * 1024, 16 * perLevel);
  return plat::stackLeft(frame) < plat::stackReserve(Script::CScriptDepthGuard::stackReserve) + room;
}

// The sheet as a loop's message names it.
std::string loopText(const char* what, const CDataItem& sheet) {
  return std::string(what) + "\r\n[" + plat::cp932::trim(sheet.getFieldText(fid::DataCode)) + "] " +
         sheet.getFieldText(fid::Meisyou);
}

// Whether the item is one of the rows or lies under one: a nested sheet's
// rows, the item a breakdown line stands for. Each item is looked at once:
// rows may hold a sheet above them.
bool holds(const CDataList& rows, const CDataItem& item) {
  std::vector<const CDataList*> open{&rows};
  std::unordered_set<const CDataItem*> seen;
  while (!open.empty()) {
    const CDataList& list = *open.back();
    open.pop_back();
    for (std::size_t i = 0; i < list.count(); ++i) {
      for (const CDataItem* row = list.at(i); row != nullptr && seen.insert(row).second;) {
        if (row == &item) return true;
        if (const auto* sheet = dynamic_cast<const CTankahyouData*>(row)) {
          open.push_back(&sheet->getRows());
          break;
        }
        const auto* line = dynamic_cast<const CLineData*>(row);
        row = line != nullptr ? line->getReference() : nullptr;
      }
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

// ------------------------------------------------------------------- walks

namespace {

// The classes whose levels the walks take apart themselves; a subclass
// may do more in its own slots and is handed its row whole.
CTankahyouData* plainSheet(CDataItem* item) {
  return item != nullptr && typeid(*item) == typeid(CTankahyouData) ? static_cast<CTankahyouData*>(item) : nullptr;
}

CLineData* plainLine(CDataItem* item) {
  return item != nullptr && typeid(*item) == typeid(CLineData) ? static_cast<CLineData*>(item) : nullptr;
}

}  // namespace

template <class Visit>
void CTankahyouData::walkDown(Walk walk, Visit& visit) {
  struct Level {
    CTankahyouData* sheet;
    std::size_t next;
    std::unique_ptr<OnItemPath> step;
  };
  std::vector<Level> levels;
  auto enter = [&](CTankahyouData& sheet) {
    auto step = std::make_unique<OnItemPath>(sheet, sheet.onPath_, static_cast<unsigned>(walk));
    if (!step->entered()) return;
    visit.sheet(sheet);
    levels.push_back(Level{&sheet, 0, std::move(step)});
  };
  auto down = [&](CDataItem& item) {
    if (CTankahyouData* sheet = plainSheet(&item))
      enter(*sheet);
    else
      visit.other(item);
  };
  enter(*this);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.sheet->rows_.count()) {
      levels.pop_back();
      continue;
    }
    CDataItem* row = level.sheet->rows_.at(level.next++);
    if (row == nullptr || visit.skips(*row)) continue;
    if (CLineData* line = plainLine(row)) {
      visit.line(*line);
      if (line->reference_) down(*line->reference_);
    } else {
      down(*row);
    }
  }
}

// ---------------------------------------------------------------- lifetime

CTankahyouData::CTankahyouData(const CTankahyouData& other, WithoutRows)
    : CDataItem(other), rows_(this), decorator_(&rows_) {
  setGUIInitData(std::make_unique<CGUIInitData>());
  CDataItem::clearAtoms();
  CDataItem::assignItem(other);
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

std::vector<std::shared_ptr<CDataItem>> CTankahyouData::cloneRows() const {
  // Each copied sheet is linked into its copied parent as soon as it is
  // made, so a copy that raises half-way frees everything it made with
  // `copies`.
  std::vector<std::shared_ptr<CDataItem>> copies;
  struct Level {
    const CTankahyouData* source;
    CTankahyouData* copy;  // null for this sheet: its rows go to `copies`
    std::size_t next;
    std::unique_ptr<OnItemPath> step;
  };
  std::vector<Level> levels;
  auto enter = [&](const CTankahyouData& source, CTankahyouData* copy) {
    auto step = std::make_unique<OnItemPath>(source, source.onPath_, static_cast<unsigned>(Walk::Copy));
    if (!step->entered()) throw RunTimeException(loopText(kCopyLoop, source), "CTankahyouData::assignSheet");
    levels.push_back(Level{&source, copy, 0, std::move(step)});
  };
  enter(*this, nullptr);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.source->rows_.count()) {
      if (level.copy != nullptr) level.copy->rows_.first();
      levels.pop_back();
      continue;
    }
    CTankahyouData* into = level.copy;
    CDataItem* row = level.source->rows_.at(level.next++);
    std::shared_ptr<CDataItem> copy;
    const CTankahyouData* below = nullptr;  // a sheet whose rows come next
    CTankahyouData* belowCopy = nullptr;
    if (const CTankahyouData* sheet = plainSheet(row)) {
      auto sheetCopy = std::shared_ptr<CTankahyouData>(new CTankahyouData(*sheet, WithoutRows{}));
      below = sheet;
      belowCopy = sheetCopy.get();
      copy = std::move(sheetCopy);
    } else if (const CLineData* line = plainLine(row)) {
      auto lineCopy = std::shared_ptr<CLineData>(new CLineData(*line, CLineData::WithoutReference{}));
      if (const CTankahyouData* sheet = plainSheet(line->reference_.get())) {
        lineCopy->holdReference(std::shared_ptr<CDataItem>(new CTankahyouData(*sheet, WithoutRows{})));
        below = sheet;
        belowCopy = static_cast<CTankahyouData*>(lineCopy->reference_.get());
      } else if (line->reference_) {
        lineCopy->holdReference(line->reference_->clone());
      }
      copy = std::move(lineCopy);
    } else if (row != nullptr) {
      copy = std::shared_ptr<CDataItem>(row->clone());
    }
    if (into != nullptr)
      into->rows_.add(std::move(copy));
    else
      copies.push_back(std::move(copy));
    if (below != nullptr) enter(*below, belowCopy);
  }
  return copies;
}

void CTankahyouData::assignSheet(const CTankahyouData& source) {
  if (&source == this) return;
  // A source this sheet holds dies or is emptied by the clearDeep below:
  // copy from a clone of it taken first.
  std::unique_ptr<CTankahyouData> kept;
  if (holds(rows_, source)) kept = source.clone();
  const CTankahyouData& other = kept ? *kept : source;
  // The rows are copied before anything changes: a copy that cannot end
  // (a sheet among its own rows) raises here.
  std::vector<std::shared_ptr<CDataItem>> copies = other.cloneRows();
  clearDeep();
  CDataItem::assignItem(other);
  for (std::shared_ptr<CDataItem>& row : copies) rows_.add(std::move(row));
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
  // A sheet among its own rows (or below them) is cleared once; an item of
  // another class clears its own way, handing its walk over (item_walks).
  item_walks::run(item_walks::Kind::Clear, *this, [](CDataItem& top) {
    struct Clearing {
      static void sheet(CTankahyouData& sheet) {
        sheet.CDataItem::clear();
        sheet.setFieldText(fid::GUIInitData, std::string());
        sheet.setFieldText(fid::GUIBinSource, std::string());
        sheet.setFieldText(fid::GUIScript, std::string());
      }
      static bool skips(const CDataItem& row) { return row.getKind() == kinds::ZZ; }
      static void line(CLineData& line) { line.CDataItem::clear(); }
      static void other(CDataItem& item) { item.clear(); }
    } clearing;
    static_cast<CTankahyouData&>(top).walkDown(Walk::Clear, clearing);
  });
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
  item_walks::run(item_walks::Kind::StateText, *this, [](CDataItem& top) {
    struct Clearing {
      static void sheet(CTankahyouData& sheet) { sheet.CDataItem::clearStateText(); }
      static bool skips(const CDataItem&) { return false; }
      static void line(CLineData& line) { line.CDataItem::clearStateText(); }
      static void other(CDataItem& item) { item.clearStateText(); }
    } clearing;
    static_cast<CTankahyouData&>(top).walkDown(Walk::StateText, clearing);
  });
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
  // Rows that hold the sheet itself would bring the calculation here again
  // without end: refused before anything changes, and the calculations it
  // is inside put their state back on the way out.
  const OnItemPath step(*this, onPath_, static_cast<unsigned>(Walk::Calculation));
  if (!step.entered()) throw RunTimeException(loopText(kCalculationLoop, *this), "CTankahyouData::evaluateText");
  // A level too deep raises before its macros could meet the macro
  // language's own guard: at every row of every level on the way out, each
  // a report of its own.
  const char* frame = static_cast<const char*>(__builtin_frame_address(0));
  if (calculationDepth >= kMaxCalculationDepth || (calculationDepth > 0 && stackTooShortFor(frame)))
    throw SheetTooDeepException(loopText(kTooDeep, *this), "CTankahyouData::evaluateText");
  if (calculationDepth == 0) outermostFrame = frame;
  ++calculationDepth;
  OnScopeExit leaveLevel([] { --calculationDepth; });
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
