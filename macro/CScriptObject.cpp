#include "macro/CScriptObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

#include "foundation/CScriptException.h"
#include "macro/ScriptValues.h"
#include "macro/private/SmallStack.h"
#include "macro/ops/ScriptNumeric.h"
#include "platform/numtext.h"
#include "platform/program.h"

namespace Script {

namespace {

// Copies of parsed elements in progress (CScriptParseCopy).
int copyingParse = 0;

// Where blocks are carved from: chunks chained through their first block.
// Plain data with constant initialisation: usable before and after every
// other static, never destroyed.
constexpr std::size_t kChunkBytes = 64 * 1024;
struct PoolChunks {
  char* next;
  char* end;
  detail::PoolBlock* chunks;
};
constinit PoolChunks pool{};

// Texts shorter than a held result's room (kTextRoom), moved whole: a
// text's buffer has room for 15 characters and the end mark at least.
constexpr std::size_t kShortRoom = 16;
bool roomy(const std::string& text) { return text.capacity() + 1 >= kShortRoom; }
void copyShortText(char* to, const std::string& text) {
  if (roomy(text))
    std::memcpy(to, text.data(), kShortRoom);
  else
    std::memcpy(to, text.data(), text.size());
}
// Whether a text of the same length as `kept` holds the same characters.
bool sameShortText(const std::string& text, const char* kept) {
  const std::size_t size = text.size();
  if (std::endian::native != std::endian::little || size > 8 || !roomy(text))
    return std::memcmp(text.data(), kept, size) == 0;
  std::uint64_t a, b;
  std::memcpy(&a, text.data(), 8);
  std::memcpy(&b, kept, 8);
  const std::uint64_t mask = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
  return ((a ^ b) & mask) == 0;
}

void giveBlock(void* block, std::size_t sizeClass) {
  auto* freed = static_cast<detail::PoolBlock*>(block);
  freed->next = detail::poolFree[sizeClass];
  detail::poolFree[sizeClass] = freed;
}

}  // namespace

void* detail::poolCarve(std::size_t sizeClass) {
  const std::size_t bytes = (sizeClass + 1) * kPoolStep;
  if (static_cast<std::size_t>(pool.end - pool.next) < bytes) {
    // What is left of the old chunk goes to the free lists.
    while (static_cast<std::size_t>(pool.end - pool.next) >= kPoolStep) {
      const std::size_t rest = std::min<std::size_t>(pool.end - pool.next, kPoolLimit);
      const std::size_t restClass = rest / kPoolStep - 1;
      giveBlock(pool.next, restClass);
      pool.next += (restClass + 1) * kPoolStep;
    }
    auto* chunk = static_cast<PoolBlock*>(::operator new(kChunkBytes));
    chunk->next = pool.chunks;
    pool.chunks = chunk;
    pool.next = reinterpret_cast<char*>(chunk) + kPoolStep;
    pool.end = reinterpret_cast<char*>(chunk) + kChunkBytes;
  }
  void* block = pool.next;
  pool.next += bytes;
  return block;
}

CScriptObject::CScriptObject(const CScriptObject& other)
    : name_(other.name_),
      line_(other.line_),
      // The plain values' text is their own (kept number included). A copy
      // of a parse reads no variable, as the parse did not. A bracket
      // group's text is the inside of its brackets; every other class's
      // getValue is its value text.
      value_(other.hasPlainText() || (copyingParse && other.kind_ == kindVariable) ? other.value_
             : other.valueRead_ ? const_cast<CScriptObject&>(other).getValue()
                                : other.valueText()),
      valueClass_(other.valueClass_),
      valueRead_(other.valueRead_),
      note_(other.note_),
      kind_(other.kind_),
      category_(other.category_) {
  share(name_);
  share(note_);
  ++liveCount_;
  ++createdCount_;
  if (other.hasPlainText()) {
    number_ = other.number_;
    numberKnown_ = other.numberKnown_;
    textPending_ = other.textPending_;
  }
  if (other.left_ || other.right_) copyOperands(other);
}

void CScriptObject::copyOperands(const CScriptObject& other) {
  // Fresh operands: nothing to replace.
  if (other.left_) {
    left_ = other.left_->clone();
    if (left_) left_->parent_ = this;
  }
  if (other.right_) {
    right_ = other.right_->clone();
    if (right_) right_->parent_ = this;
  }
}

void CScriptObject::destroyOperands() {
  // Operator chains can be thousands of nodes deep: take the subtree apart
  // iteratively instead of recursing through the destructors. Small trees
  // stay on the stack; a list takes the rest. Each node is stripped of its
  // operands before it goes, so no destructor recurses.
  detail::SmallStack<CScriptObject*, 16> pending;
  if (left_) pending.push(left_.release());
  if (right_) pending.push(right_.release());
  while (!pending.empty()) {
    CScriptObject* node = pending.pop();
    if (node->left_) pending.push(node->left_.release());
    if (node->right_) pending.push(node->right_.release());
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
  share(other.name_);
  drop(name_);
  name_ = other.name_;
  setValueText(value);
  line_ = other.line_;
  share(other.note_);
  drop(note_);
  note_ = other.note_;
  kind_ = other.kind_;
  category_ = other.category_;
  installChild(left_, std::move(left));
  installChild(right_, std::move(right));
}

void CScriptObject::prepare() {
  // A pending NULL result has nothing to prepare (nor a spare beside it).
  if (!nullResultPending_ && result_ && result_.get() != this) result_->prepare();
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
  std::string op = getName();
  if (kind_ == kindMultiply) op = "×";
  if (kind_ == kindDivide) op = "÷";
  std::string left = left_ ? left_->getFormula() : std::string();
  std::string right = right_ ? right_->getFormula() : std::string();
  return left + op + right;
}

void CScriptObject::clear() {
  drop(name_);
  name_ = nullptr;
  setValueText(std::string());
  drop(note_);
  note_ = nullptr;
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
  if (textPending_ == PendingText::freshNumber)
    value_.assign("0.0");
  else
    value_ = plat::intToStr(static_cast<std::int64_t>(number_));
  textPending_ = PendingText::none;
}

double CScriptObject::readNumberOfText() const {
  number_ = readNumberText(value_);
  numberKnown_ = true;
  return number_;
}

detail::SharedText* CScriptObject::classText(const char* name) {
  // Held by the class for the process's life, counted from high up so that
  // a holder can tell it never goes.
  return new detail::SharedText{kLastingRefs, name};
}

// Texts come from the object pool too.
void CScriptObject::freeText(detail::SharedText* text) {
  text->~SharedText();
  CScriptObject::operator delete(text, sizeof(detail::SharedText));
}

void CScriptObject::setText(detail::SharedText*& slot, const std::string& text) {
  if (slot && slot->text == text) return;  // stays shared (named as its prototype)
  if (slot && slot->refs == 1 && !text.empty()) {
    slot->text = text;  // its own: changed in place
    return;
  }
  drop(slot);
  slot = nullptr;
  if (!text.empty())
    slot = new (CScriptObject::operator new(sizeof(detail::SharedText))) detail::SharedText{1, text};
}

void CScriptObject::dropResult() { result_.reset(); }

void CScriptObject::makePendingResult() const {
  // The counts took the object when it became pending.
  ++pendingNullsMade_;
  nullResultPending_ = false;
  --liveCount_;
  --createdCount_;
  if (result_) liveCount_ += 2;  // a spare, dropped here
  result_ = std::make_unique<CScriptNullObject>();
}

constinit const std::type_info* const CScriptObject::keptTypes_[keptText + 1] = {
    nullptr, &typeid(CScriptNullObject), &typeid(CScriptNumberObject), &typeid(CScriptBoolObject),
    &typeid(CScriptStringObject)};

// The classes whose whole contents are the fields takeValueOf copies:
// without operands, with the result their constructor gives (a pending
// NULL, or none for NULL itself).
inline std::uint8_t CScriptObject::keptClassOf(const CScriptObject& value) {
  if (value.valueClass_ == ValueClass::none || value.left_ || value.right_) return keptNone;
  const std::type_info& type = typeid(value);
  if (!value.nullResultPending_) {
    return !value.result_ && &type == &typeid(CScriptNullObject) ? keptNull : keptNone;
  }
  if (value.result_) return keptNone;
  if (&type == &typeid(CScriptNumberObject)) return keptNumber;
  if (&type == &typeid(CScriptBoolObject)) return keptTruth;
  if (&type == &typeid(CScriptStringObject)) return keptText;
  return keptNone;
}

inline bool CScriptObject::holdsKeptClass(std::uint8_t kept) const {
  const CScriptObject* value = result_.get();
  if (!value || !isOfKeptClass(*value, kept)) return false;
  if (nullResultPending_) useSpare();
  return true;
}

void CScriptObject::holdObjectFor(const CScriptHeldResult& held) {
  std::unique_ptr<CScriptObject> value;
  switch (held.plainClass_) {
    case keptNull: value = std::make_unique<CScriptNullObject>(); break;
    case keptNumber: value = std::make_unique<CScriptNumberObject>(); break;
    case keptTruth: value = std::make_unique<CScriptBoolObject>(); break;
    default: value = std::make_unique<CScriptStringObject>(); break;
  }
  setResult(std::move(value));
}

inline void CScriptObject::takeKeptContents(const CScriptHeldResult& held) noexcept {
  CScriptObject& value = *result_;
  value.line_ = held.line_;
  value.kind_ = held.kind_;
  value.category_ = held.category_;
  value.number_ = held.number_;
  value.numberKnown_ = held.numberKnown_;
  value.textPending_ = static_cast<PendingText>(held.textPending_);
  value.textChanged_ = true;
  if (held.textPending_ != static_cast<std::uint8_t>(PendingText::none)) return;
  value.takeKeptText(held);
}

void CScriptObject::takeKeptText(const CScriptHeldResult& held) noexcept {
  // Mostly the text it has already (a fresh result's); a kept text fits
  // the room every text has, so nothing is allocated.
  const std::size_t size = held.textSize_;
  if (value_.size() == size && sameShortText(value_, held.text_)) return;
  value_.assign(held.text_, size);
}

inline bool CScriptObject::keptTextTooLong(const CScriptObject& value) noexcept {
  return value.textPending_ == PendingText::none && value.value_.size() >= CScriptHeldResult::kTextRoom;
}

inline void CScriptObject::keepContents(const CScriptObject& value, CScriptHeldResult& held) noexcept {
  held.line_ = value.line_;
  held.kind_ = value.kind_;
  held.category_ = value.category_;
  held.number_ = value.number_;
  held.numberKnown_ = value.numberKnown_;
  held.textPending_ = static_cast<std::uint8_t>(value.textPending_);
  if (value.textPending_ == PendingText::none) {
    held.textSize_ = static_cast<std::uint8_t>(value.value_.size());
    copyShortText(held.text_, value.value_);
  }
}

bool CScriptObject::keepHeldObject(CScriptHeldResult& held) noexcept {
  using Form = CScriptHeldResult::Form;
  CScriptObject& value = *result_;
  const std::uint8_t kept = keptClassOf(value);
  if (kept == 0 || keptTextTooLong(value)) {
    held.form_ = Form::object;
    held.object_ = result_.release();
    return true;
  }
  held.form_ = Form::plain;
  held.plainClass_ = kept;
  held.name_ = value.name_;
  held.note_ = value.note_;
  // A class's own name (and no note) is kept without counting; other
  // texts' references go with the contents, the object being filled again
  // before anyone reads it.
  held.ownsTexts_ = !lasting(value.name_) || !lasting(value.note_);
  if (held.ownsTexts_) {
    value.name_ = nullptr;
    value.note_ = nullptr;
  }
  keepContents(value, held);
  return held.ownsTexts_;
}

void CScriptObject::readyObjectFor(const CScriptHeldResult& held) {
  if (!holdsKeptClass(held.plainClass_)) holdObjectFor(held);
}

void CScriptObject::putBackHeldObject(CScriptHeldResult& held) noexcept {
  using Form = CScriptHeldResult::Form;
  const Form form = held.form_;
  held.form_ = Form::none;
  switch (form) {
    case Form::none:
    case Form::pending:
    case Form::clone: setResult(nullptr); return;
    case Form::object: setResult(std::unique_ptr<CScriptObject>(held.object_)); return;
    case Form::plain: break;
  }
  CScriptObject& value = *result_;
  if (held.ownsTexts_) {
    drop(value.name_);
    drop(value.note_);
    value.name_ = held.name_;
    value.note_ = held.note_;
  } else {
    takeText(value.name_, held.name_);
    takeText(value.note_, held.note_);
  }
  takeKeptContents(held);
}

void CScriptObject::keepFreshResult(CScriptHeldResult& fresh) const {
  using Form = CScriptHeldResult::Form;
  fresh.clear();
  if (nullResultPending_) {
    fresh.form_ = Form::pending;
    return;
  }
  if (!result_) {
    fresh.form_ = Form::none;
    return;
  }
  const CScriptObject& value = *result_;
  const std::uint8_t kept = keptClassOf(value);
  if (kept == keptNull) {
    // A clone of NULL is a new NULL, not its contents: kept as a new
    // one's contents, so that a NULL held already is filled in place.
    const std::unique_ptr<CScriptObject> blank = value.clone();
    --createdCount_;  // made only to be read
    if (keptClassOf(*blank) == keptNull) {
      keepFreshContents(*blank, keptNull, fresh);
      return;
    }
  }
  if (kept < keptNumber || keptTextTooLong(value)) {
    fresh.form_ = Form::clone;
    fresh.object_ = result_.get();
    return;
  }
  keepFreshContents(value, kept, fresh);
}

void CScriptObject::keepFreshContents(const CScriptObject& value, std::uint8_t kept, CScriptHeldResult& fresh) {
  fresh.form_ = CScriptHeldResult::Form::plain;
  fresh.plainClass_ = kept;
  fresh.ownsTexts_ = true;
  share(value.name_);
  share(value.note_);
  fresh.name_ = value.name_;
  fresh.note_ = value.note_;
  keepContents(value, fresh);
}

void CScriptObject::takeFreshObject(const CScriptHeldResult& fresh) {
  using Form = CScriptHeldResult::Form;
  switch (fresh.form_) {
    case Form::none:
    case Form::pending:
    case Form::object: setResult(nullptr); return;
    case Form::clone: setResult(fresh.object_->clone()); return;
    case Form::plain: break;
  }
  if (!holdsKeptClass(fresh.plainClass_)) holdObjectFor(fresh);
  result_->takeFreshContents(fresh);
}

void CScriptHeldResult::clearContents() noexcept {
  if (form_ == Form::plain && ownsTexts_) {
    CScriptObject::drop(name_);
    CScriptObject::drop(note_);
  } else if (form_ == Form::object) {
    delete object_;
  }
}

void CScriptObject::setOperands(std::unique_ptr<CScriptObject> left, std::unique_ptr<CScriptObject> right) {
  installChild(left_, std::move(left));
  installChild(right_, std::move(right));
}

void CScriptObject::setRight(std::unique_ptr<CScriptObject> right) { installChild(right_, std::move(right)); }

std::string CScriptObject::dumpOperands() {
  std::string text = "演算子:" + getName() + "\n";
  // A pending NULL result's text is "".
  text += "自身の値：" + (result_ && !nullResultPending_ ? result_->getValue() : std::string()) + "\n";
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

std::string dumpOperands(CScriptObject* object) { return object ? object->dumpOperands() : std::string(); }

double readNumberText(const std::string& text) { return ops::numberOrZero(text); }

std::ptrdiff_t CScriptDepthGuard::stackLeftAt(const char* frame) { return plat::stackLeft(frame); }

bool CScriptDepthGuard::stackShortFirst(const char* frame) {
  // No frame is at the highest address: the limit is still unknown.
  if (stackLimit_ == UINTPTR_MAX)
    stackLimit_ = reinterpret_cast<std::uintptr_t>(frame - stackLeftAt(frame)) + stackReserve;
  return reinterpret_cast<std::uintptr_t>(frame) < stackLimit_;
}

void CScriptDepthGuard::tripped(std::int32_t line, const char* location) {
  throw ScriptDepthExceededException(line > 0 ? line : lineRun_, location);
}

ScriptDepthExceededException::ScriptDepthExceededException(std::int32_t line, std::string location)
    : ScriptRuntimeErrorException("マクロの評価の入れ子が深すぎます（自分自身を参照していませんか）", line,
                                  std::move(location)) {}

}  // namespace Script
