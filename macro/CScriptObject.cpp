#include "macro/CScriptObject.h"

#include <cmath>
#include <vector>

#include "foundation/CScriptException.h"
#include "macro/ops/ScriptNumeric.h"
#include "platform/numtext.h"
#include "platform/program.h"

namespace Script {

namespace {

std::int32_t liveCount = 0;
std::int32_t createdCount = 0;

// Copies of parsed elements in progress (CScriptParseCopy).
int copyingParse = 0;

}  // namespace

CScriptObject::CScriptObject() {
  ++liveCount;
  ++createdCount;
}

CScriptObject::CScriptObject(const CScriptObject& other)
    : name_(other.name_),
      line_(other.line_),
      // The plain values' text is their own (kept number included). A copy
      // of a parse reads no variable, as the parse did not.
      value_(other.hasPlainText() || (copyingParse && other.kind_ == kindVariable)
                 ? other.value_
                 : const_cast<CScriptObject&>(other).getValue()),
      note_(other.note_),
      kind_(other.kind_),
      category_(other.category_) {
  ++liveCount;
  ++createdCount;
  if (other.hasPlainText()) {
    number_ = other.number_;
    numberKnown_ = other.numberKnown_;
    textPending_ = other.textPending_;
  }
  if (other.left_) installChild(left_, other.left_->clone());
  if (other.right_) installChild(right_, other.right_->clone());
}

CScriptObject::~CScriptObject() {
  --liveCount;
  // Operator chains can be thousands of nodes deep: take the subtree apart
  // iteratively instead of recursing through the destructors.
  if (!left_ && !right_) return;
  // Small trees stay on the stack; a list takes the rest.
  constexpr std::size_t kOnStack = 16;
  std::unique_ptr<CScriptObject> near[kOnStack];
  std::size_t count = 0;
  std::vector<std::unique_ptr<CScriptObject>> far;
  auto push = [&](std::unique_ptr<CScriptObject> node) {
    if (count < kOnStack)
      near[count++] = std::move(node);
    else
      far.push_back(std::move(node));
  };
  if (left_) push(std::move(left_));
  if (right_) push(std::move(right_));
  while (count > 0 || !far.empty()) {
    std::unique_ptr<CScriptObject> node;
    if (!far.empty()) {
      node = std::move(far.back());
      far.pop_back();
    } else {
      node = std::move(near[--count]);
    }
    if (node->left_) push(std::move(node->left_));
    if (node->right_) push(std::move(node->right_));
  }
}

void CScriptObject::installChild(std::unique_ptr<CScriptObject>& slot, std::unique_ptr<CScriptObject> child) {
  if (child.get() == slot.get()) {
    child.release();  // the same object: already in place
    return;
  }
  if (child) child->parent_ = this;
  slot = std::move(child);
}

void CScriptObject::assign(CScriptObject& other) {
  if (&other == this) return;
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
  if (result_ && result_.get() != this) result_->prepare();
  if (right_) right_->prepare();
  if (left_) left_->prepare();
}

std::string CScriptObject::getFormula() {
  switch (kind_) {
    case kindNumber:
    case kindBool:
    case kindString:
      return getValue();
    case kindVariable: {
      CScriptObject* value = getResult();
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
  std::string op = name_;
  if (kind_ == kindMultiply) op = "×";
  if (kind_ == kindDivide) op = "÷";
  std::string left = left_ ? left_->getFormula() : std::string();
  std::string right = right_ ? right_->getFormula() : std::string();
  return left + op + right;
}

void CScriptObject::clear() {
  name_.clear();
  setValueText(std::string());
  note_.clear();
  line_ = 0;
  left_.reset();
  right_.reset();
}

// Numbers set the value text of every kind, PI's included (its text form
// ignores what it is given). A non-finite number has no text that reads
// back: it raises (the runner reports it).
void CScriptObject::setValue(double value) {
  // Whole numbers below 2^53 are written as their digits, which read back
  // exactly (zero of either sign as "0").
  if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0) {
    number_ = value == 0 ? 0.0 : value;
    numberKnown_ = true;
    textPending_ = true;
    return;
  }
  setFractionText(value);
}

void CScriptObject::setFractionText(double value) { setValueText(ops::numberText(value)); }
void CScriptObject::setValue(long value) { setValueText(plat::intToStr(static_cast<std::int32_t>(value))); }
void CScriptObject::setValue(int value) { setValueText(plat::intToStr(value)); }

void CScriptObject::writePendingText() const {
  value_ = plat::intToStr(static_cast<std::int64_t>(number_));
  textPending_ = false;
}

double CScriptObject::readNumberOfText() const {
  number_ = readNumberText(value_);
  numberKnown_ = true;
  return number_;
}

namespace {

[[gnu::noinline]] void copyText(std::string& to, const std::string& from) { to = from; }

// Copies a text unless it is the same already (short names and notes,
// mostly equal: comparing is cheaper than copying).
inline void copyUnlessSame(std::string& to, const std::string& from) {
  if (to.size() != from.size() || (!to.empty() && to.compare(from) != 0)) copyText(to, from);
}

}  // namespace

void CScriptObject::takeValueOf(const CScriptObject& other) {
  if (&other == this) return;
  copyUnlessSame(name_, other.name_);
  line_ = other.line_;
  takeTextOf(other);
  copyUnlessSame(note_, other.note_);
  kind_ = other.kind_;
  category_ = other.category_;
}

void CScriptObject::takeTextOf(const CScriptObject& other) {
  if (&other == this) return;
  // A pending text is written from the number when asked for.
  if (!other.textPending_) value_ = other.value_;
  number_ = other.number_;
  numberKnown_ = other.numberKnown_;
  textPending_ = other.textPending_;
}

void CScriptObject::setOperands(std::unique_ptr<CScriptObject> left, std::unique_ptr<CScriptObject> right) {
  installChild(left_, std::move(left));
  installChild(right_, std::move(right));
}

void CScriptObject::setRight(std::unique_ptr<CScriptObject> right) { installChild(right_, std::move(right)); }

std::string CScriptObject::dumpOperands() {
  std::string text = "演算子:" + name_ + "\n";
  text += "自身の値：" + (result_ ? result_->getValue() : std::string()) + "\n";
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

CScriptParseCopy::CScriptParseCopy() { ++copyingParse; }
CScriptParseCopy::~CScriptParseCopy() { --copyingParse; }

void CScriptObject::resetCounters() {
  liveCount = 0;
  createdCount = 0;
}
std::int32_t CScriptObject::getLiveCount() { return liveCount; }
std::int32_t CScriptObject::getCreatedCount() { return createdCount; }

std::string dumpOperands(CScriptObject* object) { return object ? object->dumpOperands() : std::string(); }

double readNumberText(const std::string& text) { return ops::numberOrZero(text); }

std::ptrdiff_t CScriptDepthGuard::stackLeftAt(const char* frame) { return plat::stackLeft(frame); }

void CScriptDepthGuard::tripped(std::int32_t line, const char* location) {
  throw ScriptDepthExceededException(line > 0 ? line : lineRun_, location);
}

ScriptDepthExceededException::ScriptDepthExceededException(std::int32_t line, std::string location)
    : ScriptRuntimeErrorException("マクロの評価の入れ子が深すぎます（自分自身を参照していませんか）", line,
                                  std::move(location)) {}

}  // namespace Script
