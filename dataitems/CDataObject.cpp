/*
 * Implements the expression-carrying data object and its cell subclass on one process-wide state:
 * the installed macro runner, the change-marking suppression flag and a stack of saved flags.
 * Every object evaluates through getScriptRunner, so all share one runner and get empty text while
 * none is installed. Changes from setText, replace and setValue go to markOwner, which calls the
 * owning item's setModified unless suppression is on. Pushes and pops of the suppression flag must
 * pair up, and CSuppressChangeMarking pairs them per scope.
 */
#include "dataitems/CDataObject.h"

#include <typeinfo>
#include <vector>

#include "dataitems/CDataItem.h"
#include "dataitems/CDataItemInformationSender.h"
#include "dataitems/CDataScriptRunner.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/FieldIDs.h"
#include "foundation/TModel.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

// Shared by every data object; resetForTest replaces it with a default-constructed one.
struct ObjectState {
  std::shared_ptr<CDataScriptRunner> runner;
  bool suppress = false;
  // Earlier suppress flags as 1 or 0, restored last-in first-out by popSuppressChangeMarking.
  std::vector<int> saved;
};

// A function-local static, so the state is built on first use whatever order other units
// initialise in.
ObjectState& objectState() {
  static ObjectState s;
  return s;
}

}  // namespace

void notifyModel(TModel* model) {
  if (model != nullptr) model->Notify();
}

// ---------------------------------------------------------------- CDataObject

CDataObject::CDataObject(const CDataObject& other) : expression_(other.getText()) {}

CDataObject::~CDataObject() = default;

void CDataObject::assign(const CDataObject& src) { expression_ = src.getText(); }

bool CDataObject::contains(const std::string& text) const {
  if (text.empty() || expression_.empty()) return false;
  return plat::cp932::contains(expression_, text);
}

void CDataObject::assign(const CDataObject* src) {
  if (src != nullptr) expression_ = src->getText();
}

// Goes through the virtual assign, so a derived override runs; self-assignment is skipped.
CDataObject& CDataObject::operator=(const CDataObject& src) {
  if (&src != this) assign(src);
  return *this;
}

std::string CDataObject::evaluate() { return evaluateExpression(); }

std::string CDataObject::evaluateText(const std::string& text) {
  CDataScriptRunner* runner = getScriptRunner();
  return runner != nullptr ? runner->execToText(text) : std::string();
}

std::string CDataObject::evaluateExpression() {
  CDataScriptRunner* runner = getScriptRunner();
  return runner != nullptr ? runner->execToText(expression_) : std::string();
}

// A replace that finds nothing leaves the text equal and the owner unmarked; replacing "a" by "b"
// in "cab" gives "cbb" and marks it.
void CDataObject::replace(const std::string& oldText, const std::string& newText) {
  std::string changed = ::replaceAll(expression_, oldText, newText);
  if (changed == expression_) return;
  expression_ = std::move(changed);
  markOwner();
}

void CDataObject::clear() { expression_.clear(); }

bool CDataObject::isModified() const { return modified_; }

// While suppressed the flag stays as it is, so a reset inside a suppressed scope keeps an earlier
// modification.
void CDataObject::resetModified() {
  if (!isChangeMarkingSuppressed()) modified_ = false;
}

void CDataObject::setModified() {
  if (isChangeMarkingSuppressed()) return;
  modified_ = true;
  notifyModel(notifier_);
}

void CDataObject::markOwner() {
  if (owner_ != nullptr && !isChangeMarkingSuppressed()) owner_->setModified();
}

void CDataObject::setScriptRunner(std::shared_ptr<CDataScriptRunner> runner) {
  objectState().runner = std::move(runner);
}

CDataScriptRunner* CDataObject::getScriptRunner() { return objectState().runner.get(); }

void CDataObject::setSuppressChangeMarking(bool on) { objectState().suppress = on; }

bool CDataObject::isChangeMarkingSuppressed() { return objectState().suppress; }

// Saves only the current flag; the caller sets the new one, as CSuppressChangeMarking does right
// after.
void CDataObject::pushSuppressChangeMarking() {
  objectState().saved.push_back(objectState().suppress ? 1 : 0);
}

// An unbalanced pop leaves the flag unchanged instead of failing.
void CDataObject::popSuppressChangeMarking() {
  ObjectState& s = objectState();
  if (s.saved.empty()) return;
  s.suppress = s.saved.back() == 1;
  s.saved.pop_back();
}

void CDataObject::resetForTest() { objectState() = ObjectState(); }

// ------------------------------------------------------------------ CDataAtom

CDataAtom::CDataAtom(const CDataAtom& other) : CDataObject(other), id_(other.id_), value_(other.value_) {}

// Owner, notifier, sender and modified flag stay this cell's own.
void CDataAtom::copyCellFields(const CDataAtom& src) {
  expression_ = src.expression_;
  id_ = src.id_;
  value_ = src.value_;
}

// The reference cast throws std::bad_cast for a non-cell source; the pointer overload gets null
// and ignores the call.
void CDataAtom::assign(const CDataObject& src) {
  const CDataAtom& cell = dynamic_cast<const CDataAtom&>(src);
  if (&cell != this) copyCellFields(cell);
}

void CDataAtom::assign(const CDataObject* src) {
  const CDataAtom* cell = dynamic_cast<const CDataAtom*>(src);
  if (cell != nullptr && cell != this) copyCellFields(*cell);
}

CDataAtom& CDataAtom::operator=(const CDataObject& src) {
  const CDataAtom& cell = dynamic_cast<const CDataAtom&>(src);
  if (&cell != this) copyCellFields(cell);
  return *this;
}

CDataAtom& CDataAtom::operator=(const CDataAtom& src) {
  if (&src != this) copyCellFields(src);
  return *this;
}

CDataAtom* CDataAtom::cloneImpl() const { return new CDataAtom(*this); }

std::string CDataAtom::getName() const { return CFieldCaption::getInstance()->getName(id_); }

// Commas go before trimming: " 1,234.5 " gives 1234.5; text that does not parse gives 0.
double valueTextNumber(const std::string& text) {
  return plat::tryStrToFloat(plat::cp932::trim(removeCommas(text))).value_or(0.0);
}

double CDataAtom::getNumber() const { return valueTextNumber(value_); }

// A cell without a sender accepts every value; the item-wide flag refuses every field, the other
// two only their own field.
bool CDataAtom::isValueRefused() const {
  if (sender_ == nullptr) return false;
  if (sender_->isItemFixed()) return true;
  if (id_ == fid::Suuryou && sender_->isItemQuantityFixed()) return true;
  if (id_ == fid::Tanka && sender_->isItemPriceFixed()) return true;
  return false;
}

void CDataAtom::setValue(const std::string& value) {
  if (isValueRefused()) return;
  // Only a real change on an owned cell marks and notifies; the value is stored even while
  // suppressed.
  if (value != value_ && !isChangeMarkingSuppressed() && getOwner() != nullptr) {
    markOwner();
    notifyModel(getNotifier());
  }
  value_ = value;
}

void CDataAtom::setText(const std::string& text) {
  if (text != expression_) markOwner();
  expression_ = text;
}

// The blank check is on the stored expression even when macroText differs, so evaluateText does
// nothing for a cell without one.
std::string CDataAtom::storeResultOf(const std::string& macroText) {
  CDataScriptRunner* runner = getScriptRunner();
  if (runner == nullptr) return std::string();
  if (sender_ != nullptr && sender_->isItemEvaluationOff()) return std::string();
  if (plat::cp932::trim(expression_).empty()) return std::string();
  std::string result = runner->execToText(macroText);
  // "NULL" keeps the old value; other text passes setValue's refusal rules, and an exception from
  // the runner leaves the value unchanged.
  if (result != "NULL") setValue(result);
  return std::string();
}

std::string CDataAtom::evaluate() { return storeResultOf(expression_); }

std::string CDataAtom::evaluateText(const std::string& text) { return storeResultOf(text); }
