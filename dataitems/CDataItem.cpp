/*
 * Implements the data item: cells held in a CAtomsList, three rounding rules held both as members
 * and as the VRound, MRound and PRound fields, flags, macro evaluation and copying. A process-wide
 * registry numbers each live item, so CItemRef can tell an item it saw from a new one at a reused
 * address. Field writes are refused by read-only state or fixed bit 2 unless force-edit is on.
 * Value writes then pass through mirror, which keeps the rounding members in step with their
 * fields. Evaluation runs the RefScript cell, the item's own text and the cells in execOrder_, and
 * reports script errors instead of letting them escape.
 */
#include "dataitems/CDataItem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "dataitems/CDataScriptRunner.h"
#include "dataitems/CDataStack.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/CDataList.h"
#include "dataitems/CLineData.h"
#include "dataitems/CMacroHostScope.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/EstimateLinks.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "dataitems/KindCodes.h"
#include "foundation/CScriptException.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

constexpr int kVRound = fid::VRound;
constexpr int kMRound = fid::MRound;
constexpr int kPRound = fid::PRound;
constexpr int kGUIInitData = fid::GUIInitData;
constexpr int kFixedFlag = fid::FixedFlag;
constexpr int kUserFixedFlag = fid::UserFixedFlag;
constexpr double kTolerance = 1e-7;

// Items alive right now, each with its registration number. Kept for the
// whole run (items may die during static destruction), so it is never
// destroyed.
struct LiveItems {
  // Registration numbers start at 1 and only grow, so 0 can stand for "not alive" in liveSerial.
  std::unordered_map<const CDataItem*, std::uint64_t> serials;
  std::uint64_t next = 0;
  void insert(const CDataItem* item) { serials[item] = ++next; }
  void erase(const CDataItem* item) { serials.erase(item); }
  std::size_t count(const CDataItem* item) const { return serials.count(item); }
};

LiveItems& liveItems() {
  static auto* items = new LiveItems();
  return *items;
}

// The two fixed-flag fields stay editable even on a fixed item (see isEditRefused).
bool isFixedFlagField(int id) { return id == kFixedFlag || id == kUserFixedFlag; }

}  // namespace

// ------------------------------------------------------------ construction

CDataItem::CDataItem() : atoms_(this), sender_(this) { liveItems().insert(this); }

// Registers the copy and copies the state without its state text, then the content. Inside a
// constructor the virtual calls made by copyContent run CDataItem's own versions. The copy ends up
// marked modified.
CDataItem::CDataItem(const CDataItem& other)
    : CDataObject(other), std::enable_shared_from_this<CDataItem>(), atoms_(this), parent_(other.parent_), sender_(this) {
  liveItems().insert(this);
  state_ = other.state_;
  state_.stateText.clear();
  copyContent(other, false);
  setModified();
}

CDataItem::~CDataItem() {
  liveItems().erase(this);
  // An item that goes is no longer a data function's object.
  CMacroHostScope::leave(nullptr, this);
  atoms_.clear();
  guiData_.reset();
}

// Records the item's registration number at creation; a null or dead item gives 0.
CItemRef::CItemRef(CDataItem* item) : item_(item), serial_(CDataItem::liveSerial(item)) {}

CDataItem* CItemRef::get() const {
  // Returns the item only while the same registration is alive. For example, an item numbered 5 is
  // freed and a new item numbered 9 takes its address; get() then compares 9 with 5 and returns
  // null.
  return item_ != nullptr && CDataItem::liveSerial(item_) == serial_ ? item_ : nullptr;
}

std::uint64_t CDataItem::liveSerial(const CDataItem* item) {
  auto it = liveItems().serials.find(item);
  return it == liveItems().serials.end() ? 0 : it->second;
}

// The highest number handed out so far. liveSince with this value later lists the items created
// since then.
std::uint64_t CDataItem::lastSerial() { return liveItems().next; }

// Items still alive whose number is above the given one, in creation order; numbers are unique, so
// sorting the pairs sorts by number.
std::vector<const CDataItem*> CDataItem::liveSince(std::uint64_t serial) {
  std::vector<std::pair<std::uint64_t, const CDataItem*>> found;
  for (const auto& [item, number] : liveItems().serials)
    if (number > serial) found.emplace_back(number, item);
  std::sort(found.begin(), found.end());
  std::vector<const CDataItem*> items;
  items.reserve(found.size());
  for (const auto& entry : found) items.push_back(entry.second);
  return items;
}

// Owners of the lists that hold this item as a row, firstIn_'s owner first; lists without an owner
// are skipped.
std::vector<CDataItem*> CDataItem::rowHolders() const {
  std::vector<CDataItem*> holders;
  if (firstIn_ != nullptr)
    if (CDataItem* owner = firstIn_->getOwner()) holders.push_back(owner);
  for (const CDataList* list : moreIn_)
    if (CDataItem* owner = list->getOwner()) holders.push_back(owner);
  return holders;
}

// Depth-first search through rows, line references and linked sheets. seen expands each item once,
// so cycles and shared items end the search. Rows are pushed in reverse so they are visited in
// order. top matches only if it is reached again from below.
bool CDataItem::reachesBelow(const CDataItem& top, const CDataItem& item) {
  std::vector<const CDataItem*> open;
  std::unordered_set<const CDataItem*> seen;
  const auto below = [&](const CDataItem& from) {
    if (const CDataList* rows = from.heldRows())
      for (std::size_t i = rows->count(); i-- > 0;)
        if (const CDataItem* row = rows->at(i)) open.push_back(row);
    if (const auto* line = dynamic_cast<const CLineData*>(&from))
      if (const CDataItem* reference = line->getReference()) open.push_back(reference);
    if (const auto* node = dynamic_cast<const IEstimateLineNode*>(&from))
      if (const CDataItem* linked = node->linkedSheet()) open.push_back(linked);
  };
  below(top);
  while (!open.empty()) {
    const CDataItem* next = open.back();
    open.pop_back();
    if (next == &item) return true;
    if (seen.insert(next).second) below(*next);
  }
  return false;
}

// Absent from the registry means dead. A registered item whose name read throws also counts as not
// alive.
bool CDataItem::isAlive(const CDataItem* item) {
  if (item == nullptr || liveItems().count(item) == 0) return false;
  try {
    item->getFieldText(fid::Meisyou);
    return true;
  } catch (...) {
    return false;
  }
}

// ------------------------------------------------------- data-object slots

void CDataItem::assign(const CDataObject& src) { assignItem(dynamic_cast<const CDataItem&>(src)); }

// forEach cannot stop early, so found skips the remaining checks once a match is seen.
bool CDataItem::contains(const std::string& text) const {
  if (CDataObject::contains(text)) return true;
  bool found = false;
  atoms_.forEach([&](const CDataAtom& cell) {
    if (!found && cell.contains(text)) found = true;
  });
  return found;
}

// A null or non-item source is ignored here, while the reference overloads throw std::bad_cast for
// a non-item.
void CDataItem::assign(const CDataObject* src) {
  if (const CDataItem* item = dynamic_cast<const CDataItem*>(src)) assignFrom(item);
}

CDataItem& CDataItem::operator=(const CDataObject& src) {
  return operator=(dynamic_cast<const CDataItem&>(src));
}

CDataItem& CDataItem::operator=(const CDataItem& other) {
  if (&other != this) assignItem(other);
  return *this;
}

std::string CDataItem::evaluate() { return evaluateText(std::string()); }

void CDataItem::setText(const std::string& text) {
  // Setting the same text again neither changes nor marks the item.
  if (text == expression_) return;
  expression_ = text;
  setModified();
}

void CDataItem::replace(const std::string& oldText, const std::string& newText) {
  CDataObject::replace(oldText, newText);
  // The walk moves the cell cursor and leaves it at the end.
  for (atoms_.first(); !atoms_.isEnd(); atoms_.next()) atoms_.current()->replace(oldText, newText);
}

void CDataItem::clear() {
  CDataObject::clear();
  for (atoms_.first(); !atoms_.isEnd(); atoms_.next()) atoms_.current()->clear();
  // Written through setFieldText, so these two cells are created if missing, and are left alone on
  // a refused item.
  setFieldText(fid::CellScript, "");
  setFieldText(fid::Script, "");
}

// ------------------------------------------------------------------ copying

void CDataItem::copyContent(const CDataItem& other, bool own) {
  parent_ = other.parent_;
  // With own set, CDataItem's setText and putAtomAt are called directly, skipping any subclass
  // overrides; assignOwnContent relies on this.
  if (own)
    CDataItem::setText(other.getText());
  else
    setText(other.getText());
  CForceEdit force;
  setAmountRule(other.getAmountRule());
  setQuantityRule(other.getQuantityRule());
  setPriceRule(other.getPriceRule());
  setAmountRounding(other.amountRounding_);
  setQuantityRounding(other.quantityRounding_);
  setPriceRounding(other.priceRounding_);
  // Cells go in ascending id order; each replaces this item's cell of the same id. Cells the other
  // item lacks survive unless cleared beforehand: assignItem clears them, mergeItem keeps them.
  other.atoms_.forEach([&](const CDataAtom& cell) {
    if (own)
      CDataItem::putAtomAt(cell.getID(), &cell);
    else
      putAtom(&cell);
  });
}

void CDataItem::assignItem(const CDataItem& other) {
  if (&other == this) return;
  CDataItem::clearAtoms();
  copyContent(other, false);
}

void CDataItem::assignOwnContent(const CDataItem& other) {
  if (&other == this) return;
  CDataItem::clearAtoms();
  copyContent(other, true);
}

void CDataItem::assignFrom(const CDataItem* other) {
  if (other != nullptr) assignItem(*other);
}

void CDataItem::mergeItem(const CDataItem& other) {
  if (&other == this) return;
  copyContent(other, false);
}

// Only values are taken, through the field writers. The RefScript cell is the exception and is
// copied whole, expression included. This item's expression, rules and roundings stay as they are.
void CDataItem::takeCellValues(const CDataItem& other) {
  if (&other == this) return;
  CForceEdit force;
  other.atoms_.forEach([&](const CDataAtom& cell) {
    if (cell.getID() == fid::RefScript)
      putAtom(&cell);
    else
      setFieldText(cell.getID(), cell.getValue());
  });
}

void CDataItem::setDirty() { state_.dirty = true; }
void CDataItem::notifyUpdated() {}
void CDataItem::setDataType(std::uint8_t) {}
void CDataItem::reservedHook() {}

// -------------------------------------------------------------------- cells

int CDataItem::currentID() const { return atoms_.currentID(); }
CDataAtom* CDataItem::currentAtom() const { return atoms_.current(); }

// Both finders leave the cursor on the found cell or at the end, which cuts short a walk in
// progress.
CDataAtom* CDataItem::findAtom(int id) { return atoms_.find(id) ? atoms_.current() : nullptr; }

CDataAtom* CDataItem::find(int id) { return atoms_.find(id) ? atoms_.current() : nullptr; }
const CDataAtom* CDataItem::find(int id) const { return atoms_.find(id) ? atoms_.current() : nullptr; }

void CDataItem::putAtom(const CDataAtom* cell) {
  if (cell != nullptr) putAtomAt(cell->getID(), cell);
}

void CDataItem::putAtomAt(int id, const CDataAtom* cell) {
  // A refused id is skipped without notice, and no cell is created.
  if (cell == nullptr || isEditRefused(id)) return;
  CDataAtom* target = atoms_.getOrCreate(id);
  if (target != cell) {
    *target = *cell;
    target->setID(id);  // the cell stays filed under its own id
  }
  mirror(id, target->getValue());
}

void CDataItem::firstAtom() { atoms_.first(); }
void CDataItem::nextAtom() { atoms_.next(); }
bool CDataItem::isAtomEnd() const { return atoms_.isEnd(); }

std::string CDataItem::currentName() const {
  return CFieldCaption::getInstance()->getName(atoms_.currentID());
}

int CDataItem::currentKey() const { return atoms_.currentID(); }

void CDataItem::clearAtoms() {
  expression_.clear();
  atoms_.clear();
}

void CDataItem::clearDeep() { clearAtoms(); }

bool CDataItem::hasField(const std::string& name) const {
  return hasField(CFieldCaption::getInstance()->getID(name));
}

// This check also moves the cell cursor.
bool CDataItem::hasField(int id) const { return atoms_.find(id); }

CDataAtom* CDataItem::atomOf(int id) { return findAtom(id); }

void CDataItem::removeAtom(int id) { atoms_.remove(id); }

// --------------------------------------------------------------- evaluation

namespace {

using DataItemFunctions::kMacroErrorTail;
using DataItemFunctions::reportMacroError;

std::string lineMacroMessage() {
  return CDataStack::getInstance()->traceText() + "←\r\n\r\n" + "\nの行マクロで、マクロの注意またはエラー発生";
}

// Sets a cell's expression without marking its item modified.
void setExpressionUnmarked(CDataAtom& cell, const std::string& text) {
  // The scope object keeps the item's modified mark unchanged for the duration of setText.
  CSuppressChangeMarking unmarked;
  cell.setText(text);
}

}  // namespace

std::string CDataItem::evaluateOwnText() { return evaluateExpression(); }

// Runs the RefScript, then the item's own text, then the cells; a script error stops the remaining
// steps and is reported. Returns empty when evaluation is unavailable or skipped, or when the own
// text was not reached. The stack entry makes error traces name this item.
std::string CDataItem::evaluateRow(const std::string& context) {
  if (!isEvaluationAvailable() || isEvaluationSkipped()) return std::string();
  std::string result;
  CDataStackEntry entry(this);
  try {
    runRefScript(context);
    result = evaluateOwnText();
    executeAtoms(context);
  } catch (CScriptException& e) {
    reportMacroError(e, lineMacroMessage());
  }
  return result;
}

// Evaluates the RefScript cell as an assignment to &This: "A+1" runs as "&This = (A+1):", and a
// blank script assigns "". &Term is set to an empty text first.
void CDataItem::runRefScript(const std::string&) {
  CDataScriptRunner* runner = getScriptRunner();
  if (runner == nullptr || isEvaluationSkipped()) return;
  CDataAtom* cell = findAtom(fid::RefScript);
  if (cell == nullptr) return;
  const std::string script = cell->getText();
  // The expression is put back on every way out.
  struct Restore {
    CDataAtom& cell;
    const std::string& script;
    ~Restore() { setExpressionUnmarked(cell, script); }
  };
  try {
    runner->setGlobalVariableFromScript("&Term", std::string());
    // Created after &Term is set, so a failure there leaves the cell untouched. From here on,
    // unwinding restores the expression before the catch block runs.
    Restore restore{*cell, script};
    if (plat::cp932::trim(script).empty())
      setExpressionUnmarked(*cell, "&This = \"\":");
    else
      setExpressionUnmarked(*cell, "&This = (" + script + "):");
    cell->evaluate();
  } catch (CScriptException& e) {
    std::shared_ptr<CDataStack> stack = CDataStack::getInstance();
    // The report shows the original script text, not the wrapped one.
    reportMacroError(e, stack->traceText() + "\r\n" +
                            CDataStack::traceLine(getFieldText(fid::Meisyou), stack->depth() + 1) + script +
                            "\n\n" + kMacroErrorTail);
  }
}

void CDataItem::runTermMacro() {
  CDataScriptRunner* runner = getScriptRunner();
  if (runner == nullptr || isEvaluationSkipped()) return;
  try {
    // &Term runs only if it is defined by then.
    if (runner->isVariableDefined("&Term")) CDataObject::evaluateText("&Term:");
  } catch (CScriptException& e) {
    reportMacroError(e, CDataStack::getInstance()->traceText() + "←\r\n\r\n" + "\nの &Term マクロ\n\n" +
                            "\n\n" + kMacroErrorTail);
  }
}

std::string CDataItem::evaluateLine(const std::string&) {
  if (!isEvaluationAvailable() || isEvaluationSkipped()) return std::string();
  try {
    return evaluateOwnText();
  } catch (CScriptException& e) {
    reportMacroError(e, lineMacroMessage());
  }
  return std::string();
}

// Cells run in execOrder_ order, and ids without a cell are skipped. Each cell's error is reported
// on its own, so later cells still run. The label map is built once.
void CDataItem::executeAtoms(const std::string&) {
  if (!isEvaluationAvailable() || isEvaluationSkipped()) return;
  static const CFieldLabelMap labels;
  for (int id : execOrder_.ids()) {
    CDataAtom* cell = findAtom(id);
    if (cell == nullptr) continue;
    try {
      cell->evaluate();
    } catch (CScriptException& e) {
      reportMacroError(e, CDataStack::getInstance()->traceText() + "←\r\n\r\n" + "\nセル[ " +
                              labels.resolve("*" + cell->getName()) + " ]\n" + kMacroErrorTail);
    }
  }
}

void CDataItem::executeAtoms() { executeAtoms(std::string()); }
void CDataItem::setDefaultValues() {}
void CDataItem::prepareScriptEnvironment() {}
void CDataItem::clearStateText() { state_.stateText.clear(); }
void CDataItem::sortRows() {}
void CDataItem::beginCalculation() {}
void CDataItem::endCalculation() {}

// ------------------------------------------------------------------- fields

std::string CDataItem::getFieldText(int id) const {
  // Rounding fields are read from the members, not from cells. GUIInitData comes from guiData_
  // when there is one, otherwise from its cell. A missing cell reads as empty.
  switch (id) {
    case kVRound: return quantityRounding_.toText();
    case kMRound: return amountRounding_.toText();
    case kPRound: return priceRounding_.toText();
    default: break;
  }
  if (id == kGUIInitData && guiData_) return guiData_->toText();
  const CDataAtom* cell = find(id);
  return cell != nullptr ? cell->getValue() : std::string();
}

// The cell's expression text, not its value.
std::string CDataItem::getFieldSource(int id) const {
  const CDataAtom* cell = find(id);
  return cell != nullptr ? cell->getText() : std::string();
}

void CDataItem::mirror(int id, const std::string& text, bool roundingsOnly) {
  switch (id) {
    case kVRound: quantityRounding_.fromText(text); break;
    case kMRound: amountRounding_.fromText(text); break;
    case kPRound: priceRounding_.fromText(text); break;
    case kGUIInitData:
      if (!roundingsOnly && guiData_) guiData_->fromText(text);
      break;
    default: break;
  }
}

void CDataItem::setFieldText(int id, const std::string& text) {
  // A refused write changes nothing and creates no cell.
  if (isEditRefused(id)) return;
  atoms_.getOrCreate(id)->setValue(text);
  mirror(id, text);  // also when the cell refused the value
}

void CDataItem::setFieldValue(int id, const CDataAtom* cell) {
  if (isEditRefused(id)) return;
  CDataAtom* target = atoms_.getOrCreate(id);
  // A null source clears the value without mirroring, so the rounding members keep their earlier
  // rules.
  if (cell == nullptr) {
    target->setValue(std::string());
    return;
  }
  std::string value = cell->getValue();
  target->setValue(value);
  mirror(id, value);
}

// Only the expression is written; nothing is mirrored, so a rounding field's source leaves its
// member alone.
void CDataItem::setFieldSource(int id, const std::string& text) {
  if (isEditRefused(id)) return;
  atoms_.getOrCreate(id)->setText(text);
}

void CDataItem::setFieldSourceFromAtom(int id, const CDataAtom* cell) {
  if (isEditRefused(id)) return;
  std::string text = cell != nullptr ? cell->getValue() : std::string();
  atoms_.getOrCreate(id)->setText(text);
}

void CDataItem::setFieldFromObject(int id, const CDataObject* object) {
  if (isEditRefused(id)) return;
  CDataAtom* target = atoms_.getOrCreate(id);
  if (object == nullptr) {
    target->setValue(std::string());
    return;
  }
  // The object's text becomes the value; only the roundings are mirrored, never the GUI data.
  std::string value = object->getText();
  target->setValue(value);
  mirror(id, value, true);
}

double CDataItem::getFieldNumber(int id) const {
  const std::string text = getFieldText(id);
  // A blank field counts as 0 rather than being parsed.
  return plat::cp932::trim(text).empty() ? 0.0 : valueTextNumber(text);
}

std::uint8_t CDataItem::getKind() const { return kindOfCode(getFieldText(fid::Attribute)); }

void CDataItem::setAmountRounding(const CRoundDecorator& rounding) {
  amountRounding_ = rounding;
  // Written back as text, so the field and the member's text form match; mirror parses it again.
  setFieldText(kMRound, amountRounding_.toText());
}

void CDataItem::setQuantityRounding(const CRoundDecorator& rounding) {
  quantityRounding_ = rounding;
  setFieldText(kVRound, quantityRounding_.toText());
}

void CDataItem::setPriceRounding(const CRoundDecorator& rounding) {
  priceRounding_ = rounding;
  setFieldText(kPRound, priceRounding_.toText());
}

// --------------------------------------------------------------- comparison

bool CDataItem::textEqual(const CDataItem& other, int id) const {
  // Compares trimmed texts, so " A" equals "A".
  return plat::cp932::trim(getFieldText(id)) == plat::cp932::trim(other.getFieldText(id));
}

bool CDataItem::numberEqual(const CDataItem& other, int id) const {
  // Equal within 1e-7: 100.00000001 equals 100.
  return std::fabs(getFieldNumber(id) - other.getFieldNumber(id)) <= kTolerance;
}

bool CDataItem::isSameItem(const CDataItem* other) const {
  return other != nullptr && textEqual(*other, fid::Attribute) && textEqual(*other, fid::Meisyou) &&
         textEqual(*other, fid::Kikaku) && textEqual(*other, fid::Tani) && numberEqual(*other, fid::Tanka) &&
         numberEqual(*other, fid::TaniSuuryou);
}

bool CDataItem::isSameEntry(const CDataItem* other) const {
  if (other == nullptr || !textEqual(*other, fid::Attribute) || !textEqual(*other, fid::Meisyou) ||
      !textEqual(*other, fid::Kikaku) || !textEqual(*other, fid::Tani))
    return false;
  // When the other item's kind code is 8, unit price and unit quantity are not compared.
  if (other->getKind() == 8) return true;
  return numberEqual(*other, fid::Tanka) && numberEqual(*other, fid::TaniSuuryou);
}

bool CDataItem::isSamePrice(const CDataItem* other) const {
  return other != nullptr && numberEqual(*other, fid::Tanka) && numberEqual(*other, fid::Suuryou) &&
         numberEqual(*other, fid::Kingaku);
}

// -------------------------------------------------------------------- flags

int CDataItem::flagValue(int flagId) const {
  // Flag id 0 ORs both fixed-flag fields and keeps the low 8 bits. Parsed values 2 and 4 give 6,
  // so isFixed(0) and isEvaluationOff(0) both hold.
  if (flagId == 0)
    return (fixedFlagValue(getFieldText(kFixedFlag)) | fixedFlagValue(getFieldText(kUserFixedFlag))) &
           0xFF;
  // Any other field id gives 0, so every bit test on it is false.
  if (isFixedFlagField(flagId)) return fixedFlagValue(getFieldText(flagId)) & 0xFF;
  return 0;
}

bool CDataItem::hasFixedBit1(int flagId) const { return hasFixedFlagBit(flagValue(flagId), 1); }
bool CDataItem::isFixed(int flagId) const { return hasFixedFlagBit(flagValue(flagId), 2); }
bool CDataItem::isEvaluationOff(int flagId) const { return hasFixedFlagBit(flagValue(flagId), 4); }
bool CDataItem::hasFixedFlag8(int flagId) const { return hasFixedFlagBit(flagValue(flagId), 8); }
bool CDataItem::isQuantityFixed(int flagId) const { return hasFixedFlagBit(flagValue(flagId), 16); }
bool CDataItem::isPriceFixed(int flagId) const { return hasFixedFlagBit(flagValue(flagId), 32); }

// Only the two fixed-flag fields can be changed here; each reads and writes its own field alone.
// Example: value 6 with bit 2 cleared becomes 4.
void CDataItem::setFlagBit(bool on, int flagId, int bit) {
  if (!isFixedFlagField(flagId)) return;
  CForceEdit force;
  int v = flagValue(flagId);
  v = on ? (v | bit) : (v & ~bit);
  setFieldText(flagId, flagText(v));
}

void CDataItem::setFixed(bool on, int flagId) { setFlagBit(on, flagId, 2); }
void CDataItem::setEvaluationOff(bool on, int flagId) { setFlagBit(on, flagId, 4); }
void CDataItem::setFixedBit8(bool on, int flagId) { setFlagBit(on, flagId, 8); }

std::int32_t CDataItem::getExtFlagValue() const {
  return (extFlagValue(getFieldText(fid::ExtFlag)) | extFlagValue(getFieldText(fid::UserExtFlag))) & 0xFF;
}

std::int32_t CDataItem::getMarkupFlagValue() const {
  return (markupFlagValue(getFieldText(fid::MarkupFlag)) | markupFlagValue(getFieldText(fid::UserMarkupFlag))) &
         0xFF;
}

bool CDataItem::isEditRefused(int id) const {
  if (isForceEdit()) return false;
  // Read-only refuses every field. A fixed item refuses all fields except the two fixed-flag
  // fields, so it can still be unfixed. Force-edit lifts both.
  return state_.readOnly || (isFixed(0) && !isFixedFlagField(id));
}

bool CDataItem::isEvaluationSkipped() const {
  if (isForceEdit()) return false;
  return state_.readOnly || isEvaluationOff(0);
}

bool CDataItem::isAnyModified() const { return isModified(); }
void CDataItem::setReadOnly(bool on) { state_.readOnly = on; }
bool CDataItem::isReadOnly() const { return state_.readOnly; }
void CDataItem::markSpare1(bool on) { state_.spare1 = on; }
bool CDataItem::isSpare1() const { return state_.spare1; }
bool CDataItem::isSpare2() const { return state_.spare2; }
void CDataItem::markSpare2(bool on) { state_.spare2 = on; }

bool CDataItem::needsRecalc() const { return state_.dirty || isRecalcForced(); }

// ------------------------------------------------------ amount calculations

namespace {

// "Set": the cell exists and its trimmed value is not empty.
bool isSet(const CDataItem& item, int id, double& number) {
  const CDataAtom* cell = item.find(id);
  if (cell == nullptr || plat::cp932::trim(cell->getValue()).empty()) {
    number = 0.0;
    return false;
  }
  // The cell's numeric reading of its value.
  number = cell->getNumber();
  return true;
}

}  // namespace

// Rounded Suuryou times Rate over TaniSuuryou, with missing fields taken as 0, so a missing Rate
// gives 0. Suuryou 10, Rate 1 and TaniSuuryou 4 give 2.5 if the rounding leaves 10. A TaniSuuryou
// near zero gives 0 instead of dividing.
double CDataItem::quantityPerUnit() {
  double t = 0, s = 0, r = 0;
  isSet(*this, fid::TaniSuuryou, t);
  isSet(*this, fid::Suuryou, s);
  isSet(*this, fid::Rate, r);
  if (std::fabs(t) < kTolerance) return 0.0;
  return quantityRounding_.round(s) * r / t;
}

bool CDataItem::isTankaEqualKingaku() {
  // The cursor position is saved and restored around the lookups, so a caller's cell walk carries
  // on where it was.
  pushAtomPosition();
  double tanka = 0, kingaku = 0;
  bool equal = isSet(*this, fid::Tanka, tanka) && isSet(*this, fid::Kingaku, kingaku) &&
               std::fabs(tanka - kingaku) < kTolerance;
  popAtomPosition();
  return equal;
}

bool CDataItem::isKingakuEmpty() {
  pushAtomPosition();
  const CDataAtom* cell = find(fid::Kingaku);
  bool empty = cell == nullptr || plat::cp932::trim(cell->getValue()).empty();
  popAtomPosition();
  return empty;
}

// Kingaku = amount-rounded(quantity-rounded Suuryou × Rate × Tanka), with a missing Rate taken as
// 1. Tanka 1200 and Suuryou 2.5 give 3000 when the roundings leave the values as they are. A
// Kingaku cell with an expression is never overwritten.
void calculateKingaku(CDataItem& item) {
  CForceEdit force;
  auto hasExpression = [](const CDataAtom* cell) {
    return cell != nullptr && !plat::cp932::trim(cell->getText()).empty();
  };
  // A blank Tanka or Suuryou empties an existing Kingaku unless it has an expression.
  if (plat::cp932::trim(item.getFieldText(fid::Tanka)).empty() ||
      plat::cp932::trim(item.getFieldText(fid::Suuryou)).empty()) {
    CDataAtom* kingaku = item.find(fid::Kingaku);
    if (hasExpression(kingaku)) return;  // the Kingaku expression rules
    if (kingaku != nullptr) item.setFieldText(fid::Kingaku, std::string());
  }
  double tanka = 0, suuryou = 0, rate = 1.0;
  bool tankaSet = isSet(item, fid::Tanka, tanka);
  bool suuryouSet = isSet(item, fid::Suuryou, suuryou);
  if (!isSet(item, fid::Rate, rate)) rate = 1.0;
  // Ensures a Kingaku cell exists, empty if just created, before any early return below.
  if (item.find(fid::Kingaku) == nullptr) item.setFieldText(fid::Kingaku, std::string());
  if (hasExpression(item.find(fid::Kingaku)) || !tankaSet || !suuryouSet) return;
  double q = item.getQuantityRounding().round(suuryou);
  double k = item.getAmountRounding().round(q * rate * tanka);
  item.setFieldText(fid::Kingaku, plat::floatToStr(k));
}
