#include "macro/CScriptObject.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "foundation/CScriptException.h"
#include "macro/CScriptState.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptNumeric.h"
#include "platform/numtext.h"
#include "platform/program.h"

namespace Script {

CScriptObject::CScriptObject() {
  ++liveCount_;
  ++createdCount_;
}

CScriptObject::CScriptObject(const CScriptObject& other)
    : name_(other.name_),
      line_(other.line_),
      number_(other.number_),
      numberKnown_(other.numberKnown_),
      textPending_(other.textPending_),
      valueType_(other.valueType_),
      runGivesResult_(other.runGivesResult_),
      note_(other.note_),
      kind_(other.kind_),
      category_(other.category_) {
  ++liveCount_;
  ++createdCount_;
  if (textPending_ == PendingText::none) value_ = other.value_;
  if (valueType_ == ValueType::none)
    ++roomsTaken_;
  else
    noteRoom();
  if (other.left_) installChild(left_, other.left_->clone());
  if (other.right_) installChild(right_, other.right_->clone());
}

CScriptObject::~CScriptObject() {
  --liveCount_;
  if (framed_) CScriptTreeFrames::drop(this);
  // Operator chains can be thousands of nodes deep: take the subtree apart
  // iteratively instead of recursing through the destructors.
  if (!left_ && !right_) return;
  std::vector<std::unique_ptr<CScriptObject>> pending;
  if (left_) pending.push_back(std::move(left_));
  if (right_) pending.push_back(std::move(right_));
  while (!pending.empty()) {
    std::unique_ptr<CScriptObject> node = std::move(pending.back());
    pending.pop_back();
    if (node->left_) pending.push_back(std::move(node->left_));
    if (node->right_) pending.push_back(std::move(node->right_));
  }
}

void CScriptObject::checkChangeable() const {
  if (frozen_) throw std::logic_error("a parsed text's code does not change");
}

CScriptObject* CScriptObject::root() {
  CScriptObject* at = this;
  while (at->parent_) at = at->parent_;
  return at;
}

// The frames of the tree `top` roots, numbered when first asked for; none
// for a tree that keeps nothing.
static CScriptTreeFrames::Entry* framesOf(CScriptObject* top) {
  CScriptTreeFrames::Entry* entry = CScriptTreeFrames::peek(top);
  return entry ? entry : &CScriptTreeFrames::make(top, top->numberSlots(0));
}

CScriptState& CScriptObject::ownState() {
  // A kept parse's objects run in their copy's record; read outside a run
  // they have only what needs none.
  if (frozen_) return CScriptState::empty();
  CScriptObject* top = root();
  // A lone object that keeps nothing needs no numbering.
  if (!top->left_ && !top->right_ && !top->usesSlot()) return CScriptState::empty();
  top->framed_ = true;
  CScriptTreeFrames::Entry* entry = framesOf(top);
  if (entry->slots == 0) return CScriptState::empty();
  if (!entry->resting) entry->resting = std::make_unique<CScriptState>(entry->slots);
  return *entry->resting;
}

void CScriptObject::treeChanged() {
  checkChangeable();
  CScriptObject* top = root();
  if (top->framed_) CScriptTreeFrames::drop(top);
  top->framed_ = false;
}

std::uint32_t CScriptObject::numberSlots(std::uint32_t next, bool inLoop) {
  // A lone leaf (most list elements) without the walk's stack.
  if (!left_ && !right_) {
    slot_ = usesSlot() ? next++ : kNoSlot;
    repeats_ = inLoop;
    return next;
  }
  // Iteratively, for the deep operator chains.
  std::vector<std::pair<CScriptObject*, bool>> pending{{this, inLoop}};
  while (!pending.empty()) {
    auto [node, looped] = pending.back();
    pending.pop_back();
    node->slot_ = node->usesSlot() ? next++ : kNoSlot;
    node->repeats_ = looped;
    // A loop runs its condition and its body again and again.
    const bool below = looped || node->kind_ == kindDo;
    if (node->right_) pending.emplace_back(node->right_.get(), below);
    if (node->left_) pending.emplace_back(node->left_.get(), below);
  }
  return next;
}

namespace {
// Digits without a leading zero (or "0"), few enough to stay exact.
bool isPlainDigits(const std::string& text) {
  if (text.empty() || text.size() > 15 || (text[0] == '0' && text.size() > 1)) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

void CScriptObject::freeze() {
  // The walk's stack is made only for a tree with operands.
  std::vector<CScriptObject*> pending;
  for (CScriptObject* node = this; node;) {
    node->frozen_ = true;
    // The number a literal reads as is read now, once for every run. A
    // literal written as the digits of its number keeps the number alone,
    // as a computed one does: its copies take no text.
    if (node->readsAsNumber()) {
      node->numberOfText();
      if (node->valueType_ == ValueType::number && node->textPending_ == PendingText::none &&
          isPlainDigits(node->value_))
        node->textPending_ = PendingText::digits;
    }
    if (node->right_) pending.push_back(node->right_.get());
    if (node->left_) pending.push_back(node->left_.get());
    if (pending.empty()) break;
    node = pending.back();
    pending.pop_back();
  }
}

void CScriptObject::installChild(std::unique_ptr<CScriptObject>& slot, std::unique_ptr<CScriptObject> child) {
  if (child.get() == slot.get()) {
    child.release();  // the same object: already in place
    return;
  }
  if (child) {
    child->parent_ = this;
    if (child->framed_) CScriptTreeFrames::drop(child.get());
    child->framed_ = false;
  }
  slot = std::move(child);
}

void CScriptObject::assign(CScriptObject& other) {
  if (&other == this) return;
  treeChanged();
  // Take the copies first: other may be a child of this object.
  std::string value = other.getValue();
  std::unique_ptr<CScriptObject> left = other.left_ ? other.left_->clone() : nullptr;
  std::unique_ptr<CScriptObject> right = other.right_ ? other.right_->clone() : nullptr;
  name_ = other.name_;
  setValueText(value);
  line_ = other.line_;
  note_ = other.note_;
  kind_ = other.kind_;
  category_ = other.category_;
  installChild(left_, std::move(left));
  installChild(right_, std::move(right));
}

void CScriptObject::prepare() {
  if (right_) right_->prepare();
  if (left_) left_->prepare();
}

std::string CScriptObject::formulaIn(CScriptState& state) {
  switch (kind_) {
    case kindNumber:
    case kindBool:
    case kindString:
      return getValue();
    case kindVariable: {
      CScriptObject* value = resultIn(state);
      return value ? value->getFormula() : std::string();
    }
    case kindNull:
    case kindTerminal:
      return std::string();
    default:
      break;
  }
  if (category_ != categoryOperator) return std::string();
  CScriptDepthGuard guard(line_, "CScriptObject::getFormula()");
  std::string op = getName();
  if (kind_ == kindMultiply) op = "×";
  if (kind_ == kindDivide) op = "÷";
  std::string left = left_ ? left_->formulaIn(state) : std::string();
  std::string right = right_ ? right_->formulaIn(state) : std::string();
  return left + op + right;
}

void CScriptObject::clear() {
  checkChangeable();
  // The object's held result stays; what its text made (a group's
  // elements) goes with the text. Its operands' slots go unused.
  const CScriptTreeFrames::Entry* entry = root()->framed_ ? CScriptTreeFrames::peek(root()) : nullptr;
  if (CScriptState* own = entry ? entry->resting.get() : nullptr; own && slot_ != kNoSlot) {
    CScriptSlot& kept = own->slot(slot_);
    releaseState(std::move(kept.inner));
    kept.extra.reset();
  }
  name_ = stx::ansistring_symbol();
  setValueText(std::string());
  note_ = stx::ansistring_symbol();
  line_ = 0;
  left_.reset();
  right_.reset();
}

void CScriptObject::setName(const std::string& name) {
  checkChangeable();
  if (name != name_.str()) name_ = stx::ansistring_symbol(name);
}

void CScriptObject::setLine(std::int32_t line) {
  checkChangeable();
  line_ = line;
}

void CScriptObject::setNote(const std::string& note) {
  checkChangeable();
  if (note != note_.str()) note_ = stx::ansistring_symbol(note);
}

void CScriptObject::setValue(const std::string& text) {
  checkChangeable();
  setValueText(text);
}

// Numbers set the value text of every kind, PI's included (its text form
// ignores what it is given). A non-finite number has no text that reads
// back: it raises (the runner reports it).
void CScriptObject::setValue(double value) {
  checkChangeable();
  setNumberValue(value);
}
void CScriptObject::setValue(long value) {
  checkChangeable();
  setValueText(plat::intToStr(static_cast<std::int32_t>(value)));
}
void CScriptObject::setValue(int value) {
  checkChangeable();
  setValueText(plat::intToStr(value));
}

void CScriptObject::setBool(bool flag) {
  checkChangeable();
  // "1" or "0": the digits of the number, written when asked for.
  number_ = flag ? 1.0 : 0.0;
  numberKnown_ = true;
  textPending_ = PendingText::digits;
}

bool CScriptObject::getBool() {
  // A pending text of digits is "1" for 1 only.
  if (textPending_ == PendingText::digits) return number_ == 1.0;
  const std::string& text = valueText();
  return text.size() == 1 && text[0] == '1';
}

double CScriptObject::setFractionValue(double value) {
  // The canonical text of the number, or of the number it reads back as.
  if (std::optional<double> canonical = ops::canonicalNumber(value)) {
    // Near a whole number the canonical text is its digits (beyond 2^53
    // the canonical text writes them).
    const double number = *canonical;
    const bool whole = std::fabs(number) < 9007199254740992.0 &&
                       number == static_cast<double>(static_cast<std::int64_t>(number));
    number_ = number == 0.0 ? 0.0 : number;
    numberKnown_ = true;
    textPending_ = whole ? PendingText::digits : PendingText::number;
    return number_;
  }
  return setUncanonicalValue(value);
}

double CScriptObject::setUncanonicalValue(double value) {
  setValueText(ops::numberText(value));
  return numberOfText();
}

void CScriptObject::setValueText(const std::string& text) {
  value_ = text;
  numberKnown_ = false;
  textPending_ = PendingText::none;
  noteRoom();
}

void CScriptObject::setFreshNumberText() {
  number_ = 0.0;
  numberKnown_ = true;
  textPending_ = PendingText::freshNumber;
}

void CScriptObject::writePendingText() const {
  switch (textPending_) {
    case PendingText::freshNumber: value_.assign("0.0"); break;
    case PendingText::digits: value_ = plat::intToStr(static_cast<std::int64_t>(number_)); break;
    case PendingText::number: value_ = ops::numberText(number_); break;
    case PendingText::none: break;
  }
  textPending_ = PendingText::none;
  noteRoom();
}

double CScriptObject::readNumberOfText() const {
  number_ = readNumberText(value_);
  numberKnown_ = true;
  return number_;
}

std::unique_ptr<CScriptObject> CScriptObject::freshResult() const { return std::make_unique<CScriptNullObject>(); }

void CScriptObject::makeFreshHeld(CScriptSlot& slot) const {
  slot.fresh = false;
  // A number or truth value of the fresh class is made fresh in place; a
  // NULL is as fresh as a new one (a held NULL never has a line).
  const ValueType fresh = freshType();
  if (slot.held && slot.held->valueType() == fresh) {
    if (fresh == ValueType::number) {
      slot.held->takeValueOf(CScriptNumberObject());
      return;
    }
    if (fresh == ValueType::truth) {
      slot.held->takeValueOf(CScriptBoolObject());
      return;
    }
    if (fresh == ValueType::null) return;
  }
  slot.held = freshResult();
}

CScriptObject* CScriptObject::run(CScriptState& state) { return resultIn(state); }

CScriptObject* CScriptObject::exec() {
  // A list whose elements are made runs nothing: it needs no frame.
  if (keptElements()) return this;
  CScriptState& rest = ownState();
  if (&rest == &CScriptState::empty()) return run(rest);
  // This run's own frame, whatever another run of the tree (one it
  // reaches, or one that reaches it) does meanwhile.
  CScriptObject* top = root();
  CScriptTreeFrames::Run frame(top);
  CScriptState& state = frame.frame();
  CScriptObject* outcome = run(state);
  // An object of the tree that stands for its result (what "=" yields) is
  // read in this frame: no one else can.
  if (outcome && outcome != this && outcome->slot_ != kNoSlot && !outcome->frozen_ && outcome->root() == top)
    outcome = outcome->resultIn(state);
  return outcome;
}
CScriptObject* CScriptObject::resultIn(CScriptState&) { return nullptr; }
void CScriptObject::writeIn(CScriptState&, CScriptObject*) {}
void CScriptObject::storeIn(CScriptState&, CScriptObject*) {}

void CScriptObject::setOperands(std::unique_ptr<CScriptObject> left, std::unique_ptr<CScriptObject> right) {
  treeChanged();
  installChild(left_, std::move(left));
  installChild(right_, std::move(right));
}

void CScriptObject::setRight(std::unique_ptr<CScriptObject> right) {
  treeChanged();
  installChild(right_, std::move(right));
}

std::string CScriptObject::dumpOperandsIn(CScriptState& state) {
  std::string text = "演算子:" + getName() + "\n";
  CScriptObject* own = heldIn(state);
  text += "自身の値：" + (own ? own->getValue() : std::string()) + "\n";
  if (left_)
    text += "左辺値[ " + left_->getName() + " ]: " + left_->getValue() + "\n";
  else
    text += "左辺値[ null_p ]: null_p\n";
  if (right_)
    text += "右辺値[ " + right_->getName() + " ]: " + right_->getValue();
  else
    text += "右辺値[ null_p ]: null_p\n";
  return text;
}

void CScriptObject::resetCounters() {
  liveCount_ = 0;
  createdCount_ = 0;
}

std::string dumpOperands(CScriptObject* object) { return object ? object->dumpOperands() : std::string(); }

double readNumberText(const std::string& text) { return ops::numberOrZero(text); }

bool CScriptDepthGuard::stackShortFirst(const char* frame) {
  // No frame is at the highest address: the limit is still unknown.
  if (stackLimit_ == UINTPTR_MAX)
    stackLimit_ = reinterpret_cast<std::uintptr_t>(frame - plat::stackLeft(frame)) + plat::stackReserve(stackReserve);
  return reinterpret_cast<std::uintptr_t>(frame) < stackLimit_;
}

void CScriptDepthGuard::tripped(std::int32_t line, const char* location) {
  throw ScriptDepthExceededException(line > 0 ? line : lineRun_, location);
}

ScriptDepthExceededException::ScriptDepthExceededException(std::int32_t line, std::string location)
    : ScriptRuntimeErrorException("マクロの評価の入れ子が深すぎます（自分自身を参照していませんか）", line,
                                  std::move(location)) {}

}  // namespace Script
