#include "macro/CScriptObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/CScriptException.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptNumeric.h"
#include "platform/numtext.h"
#include "platform/program.h"

namespace Script {

namespace {

std::int32_t liveCount = 0;
std::int32_t createdCount = 0;

// Copies of parsed elements in progress (CScriptParseCopy).
int copyingParse = 0;

// The object pool: one free list per 16-byte size class up to kPoolLimit;
// blocks are carved from chunks that live as long as the process. Under
// the address sanitizer every object takes the general heap, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kPoolStep = 16;
constexpr std::size_t kPoolLimit = 512;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Plain data with constant initialisation: usable before and after every
// other static, never destroyed. Chunks are chained through their first
// block and live as long as the process.
struct ObjectPool {
  FreeBlock* free[kPoolLimit / kPoolStep];
  char* chunkNext;
  char* chunkEnd;
  FreeBlock* chunks;

  void* take(std::size_t size) {
    const std::size_t cls = (size - 1) / kPoolStep;
    if (FreeBlock* block = free[cls]) {
      free[cls] = block->next;
      return block;
    }
    const std::size_t bytes = (cls + 1) * kPoolStep;
    if (static_cast<std::size_t>(chunkEnd - chunkNext) < bytes) {
      // What is left of the old chunk goes to the free lists.
      while (static_cast<std::size_t>(chunkEnd - chunkNext) >= kPoolStep) {
        const std::size_t rest = std::min<std::size_t>(chunkEnd - chunkNext, kPoolLimit);
        const std::size_t restCls = rest / kPoolStep - 1;
        give(chunkNext, restCls);
        chunkNext += (restCls + 1) * kPoolStep;
      }
      auto* chunk = static_cast<FreeBlock*>(::operator new(kChunkBytes));
      chunk->next = chunks;
      chunks = chunk;
      chunkNext = reinterpret_cast<char*>(chunk) + kPoolStep;
      chunkEnd = reinterpret_cast<char*>(chunk) + kChunkBytes;
    }
    void* block = chunkNext;
    chunkNext += bytes;
    return block;
  }
  void give(void* block, std::size_t cls) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free[cls];
    free[cls] = b;
  }
};

constinit ObjectPool pool{};

}  // namespace

void* CScriptObject::operator new(std::size_t size) {
  if (!kPooled || size > kPoolLimit) return ::operator new(size);
  return pool.take(size);
}

void CScriptObject::operator delete(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size > kPoolLimit) {
    ::operator delete(block, size);
    return;
  }
  pool.give(block, (size - 1) / kPoolStep);
}

CScriptObject::CScriptObject() {
  ++liveCount;
  ++createdCount;
}

CScriptObject::CScriptObject(const CScriptObject& other)
    : name_(other.name_),
      line_(other.line_),
      // The plain values' text is their own (kept number included). A copy
      // of a parse reads no variable, as the parse did not. A bracket
      // group's text is the inside of its brackets.
      value_(other.hasPlainText() || (copyingParse && other.kind_ == kindVariable) ? other.value_
             : other.isList()                                                     ? other.valueText()
                                                                                  : const_cast<CScriptObject&>(other).getValue()),
      valueClass_(other.valueClass_),
      classNamed_(other.classNamed_),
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
  if (nullResultPending_) --liveCount;
  // Operator chains can be thousands of nodes deep: take the subtree apart
  // iteratively instead of recursing through the destructors.
  if (!left_ && !right_) return;
  // Small trees stay on the stack; a list takes the rest. Each node is
  // stripped of its operands before it goes, so no destructor recurses.
  constexpr std::size_t kOnStack = 16;
  CScriptObject* near[kOnStack];
  std::size_t count = 0;
  std::vector<CScriptObject*> far;
  auto push = [&](CScriptObject* node) {
    if (count < kOnStack)
      near[count++] = node;
    else
      far.push_back(node);
  };
  if (left_) push(left_.release());
  if (right_) push(right_.release());
  while (count > 0 || !far.empty()) {
    CScriptObject* node;
    if (!far.empty()) {
      node = far.back();
      far.pop_back();
    } else {
      node = near[--count];
    }
    if (node->left_) push(node->left_.release());
    if (node->right_) push(node->right_.release());
    delete node;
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
  classNamed_ = false;
  setValueText(value);
  line_ = other.line_;
  note_ = other.note_;
  kind_ = other.kind_;
  category_ = other.category_;
  installChild(left_, std::move(left));
  installChild(right_, std::move(right));
}

void CScriptObject::prepare() {
  // A pending NULL result has nothing to prepare.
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
  classNamed_ = false;
  setValueText(std::string());
  note_.clear();
  line_ = 0;
  left_.reset();
  right_.reset();
}

// Numbers set the value text of every kind, PI's included (its text form
// ignores what it is given). A non-finite number has no text that reads
// back: it raises (the runner reports it).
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
  if (!classNamed_ || !other.classNamed_) copyUnlessSame(name_, other.name_);
  classNamed_ = other.classNamed_;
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
  textChanged_ = true;
  number_ = other.number_;
  numberKnown_ = other.numberKnown_;
  textPending_ = other.textPending_;
}

void CScriptObject::setNullResult() {
  result_.reset();
  if (nullResultPending_) return;
  nullResultPending_ = true;
  ++liveCount;
  ++createdCount;
}

void CScriptObject::makePendingResult() const {
  // The counts took the object when it became pending.
  nullResultPending_ = false;
  --liveCount;
  --createdCount;
  result_ = std::make_unique<CScriptNullObject>();
}

void CScriptObject::takeFreshResultOf(const CScriptObject& pristine) {
  if (pristine.nullResultPending_)
    setNullResult();
  else
    setResult(pristine.result_ ? pristine.result_->clone() : nullptr);
}

CScriptHeldResult::~CScriptHeldResult() {
  if (pending_) --liveCount;
}

void CScriptObject::dropPendingResult() {
  if (!nullResultPending_) return;
  nullResultPending_ = false;
  --liveCount;
}

std::uint8_t CScriptObject::heldResultKind() const {
  if (nullResultPending_) return kindNull;
  return result_ ? result_->getKind() : kindMissing;
}

void CScriptObject::setOperands(std::unique_ptr<CScriptObject> left, std::unique_ptr<CScriptObject> right) {
  installChild(left_, std::move(left));
  installChild(right_, std::move(right));
}

void CScriptObject::setRight(std::unique_ptr<CScriptObject> right) { installChild(right_, std::move(right)); }

std::string CScriptObject::dumpOperands() {
  std::string text = "演算子:" + name_ + "\n";
  // A pending NULL result's text is "".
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
