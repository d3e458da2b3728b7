#pragma once
// The node of every parsed macro: values, variables, bracket groups,
// operators, functions and the end-of-sentence marker. Each node keeps its
// outcome in a result object that getResult hands out (borrowed: valid until
// the node runs again or dies; whoever keeps it clones it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "foundation/CScriptException.h"

namespace Script {

// What an object is (decided on by operators and functions).
enum ScriptKind : std::uint8_t {
  kindNull = 0,
  kindNumber = 1,
  kindBool = 2,
  kindString = 3,
  kindList = 4,
  kindVariable = 5,
  kindFunction = 6,
  kindClosure = 9,
  kindParenthesis = 10,
  kindAssign = 12,
  kindAssign2 = 13,
  kindEqual = 15,
  kindNotEqual = 16,
  kindLess = 17,
  kindLessOrEqual = 18,
  kindGreater = 19,
  kindGreaterOrEqual = 20,
  kindPlus = 21,
  kindMinus = 22,
  kindMultiply = 23,
  kindDivide = 24,
  kindDivideInteger = 25,
  kindQuoteInt = 26,
  kindPower = 27,
  kindOr = 28,
  kindAnd = 29,
  kindAt = 30,
  kindSelect = 31,
  kindIfTrue = 32,
  kindIfFalse = 33,
  kindDo = 35,
  kindCatch = 36,
  kindTerminal = 37,
};

// How the parser treats an object.
enum ScriptCategory : std::uint8_t {
  categoryNull = 0,
  categoryOperand = 1,
  categoryFunction = 4,
  categoryUserFunction = 5,
  categoryOperator = 9,
  categoryTerminal = 12,
};

// Kind of a value that may be missing (an operator whose operand is the
// end-of-sentence marker has no value): a code no object has, so every kind
// test fails.
constexpr std::uint8_t kindMissing = 0xFF;

namespace detail {
// A name or note: set once and copied with every copy of a parse, so the
// copies share one text instead of each keeping its own. Counted without
// atomics: objects live on the evaluating thread only.
struct SharedText {
  std::int32_t refs;
  std::string text;
};
// The empty text of objects without a name or note.
inline const std::string emptyText;

// The object pool (CScriptObject's operator new): one free list per
// 16-byte size class up to kPoolLimit bytes, filled from chunks that live
// as long as the process. Under the address sanitizer every object takes
// the general heap, so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPooled = false;
#else
inline constexpr bool kPooled = true;
#endif
inline constexpr std::size_t kPoolStep = 16;
inline constexpr std::size_t kPoolLimit = 512;
struct PoolBlock {
  PoolBlock* next;
};
inline constinit PoolBlock* poolFree[kPoolLimit / kPoolStep] = {};
// A new block of the size class when its list is empty.
void* poolCarve(std::size_t sizeClass);
}  // namespace detail

class CScriptObject;

// A held result kept outside its object between runs (what a shared parse
// keeps for each of its call sites): a plain value (number, truth value,
// short text, NULL) by its contents, so that keeping it and putting it
// back moves no object; a pending NULL as a mark (the object it came from
// stays pending and keeps counting it); any other result as the object
// itself. Plain data: records hold many, filled only when kept, and
// clear() drops what one holds.
class CScriptHeldResult {
 public:
  void clear() noexcept {
    if (form_ == Form::object || (form_ == Form::plain && ownsTexts_)) clearContents();
    form_ = Form::none;
  }
  // Whether it keeps a pending NULL.
  bool isPendingNull() const { return form_ == Form::pending; }

 private:
  friend class CScriptObject;
  void clearContents() noexcept;
  // clone: a copy of an object it does not own (a copy never run's).
  enum class Form : std::uint8_t { none, pending, plain, object, clone };
  static constexpr std::size_t kTextRoom = 16;
  Form form_;
  // A plain value: its class and contents. The text is meaningful unless
  // pending (written from the number when asked for).
  std::uint8_t plainClass_;
  std::uint8_t kind_;
  std::uint8_t category_;
  std::uint8_t textSize_;
  bool numberKnown_;
  // What the text is pending from (CScriptObject::PendingText).
  std::uint8_t textPending_;
  // Whether it counts a reference to the name and note.
  bool ownsTexts_;
  std::int32_t line_;
  detail::SharedText* name_;
  detail::SharedText* note_;
  double number_;
  union {
    char text_[kTextRoom];
    CScriptObject* object_;
  };
};

class CScriptObject {
 public:
  CScriptObject() {
    ++liveCount_;
    ++createdCount_;
  }
  CScriptObject(const CScriptObject& other);
  // Inline: plain values and leaves die by the thousand per run, and only
  // a node with operands needs the walk.
  virtual ~CScriptObject() {
    // A spare kept beside a pending NULL counts nothing: its own
    // destructor takes off what it would count.
    liveCount_ -= nullResultPending_ ? (result_ ? 0 : 2) : 1;
    drop(name_);
    drop(note_);
    if (left_ || right_) destroyOperands();
  }

  // Objects are made and dropped by the thousand per run (every copy of a
  // parse, every result): small ones come from free lists by size instead
  // of the general heap. Evaluation is single-threaded, as is the pool.
  // Inline: the size is known where an object is made or dropped.
  static void* operator new(std::size_t size) {
    if (!detail::kPooled || size > detail::kPoolLimit) return ::operator new(size);
    const std::size_t sizeClass = (size - 1) / detail::kPoolStep;
    if (detail::PoolBlock* block = detail::poolFree[sizeClass]) {
      detail::poolFree[sizeClass] = block->next;
      return block;
    }
    return detail::poolCarve(sizeClass);
  }
  static void operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!detail::kPooled || size > detail::kPoolLimit) {
      ::operator delete(block, size);
      return;
    }
    const std::size_t sizeClass = (size - 1) / detail::kPoolStep;
    auto* freed = static_cast<detail::PoolBlock*>(block);
    freed->next = detail::poolFree[sizeClass];
    detail::poolFree[sizeClass] = freed;
  }

  // Virtual operations in their fixed order.
  virtual void assign(CScriptObject& other);
  virtual bool isList() const { return false; }
  virtual void prepare();
  virtual std::string getFormula();
  virtual void clear();
  CScriptObject& operator=(CScriptObject& other) {
    if (&other != this) assign(other);
    return *this;
  }
  virtual std::unique_ptr<CScriptObject> clone() const = 0;
  virtual void setName(const std::string& name) { setText(name_, name); }
  virtual std::string getValue() { return valueText(); }
  virtual double getNumber() { return 0.0; }
  virtual void setValue(const std::string& text) { setValueText(text); }
  virtual void setValue(double value) { setNumberValue(value); }
  virtual void setValue(long value);
  virtual void setValue(int value);
  void setValue(const char* text) { setValue(std::string(text)); }
  virtual CScriptObject* getResult() { return heldResult(); }
  virtual void write(CScriptObject* /*object*/) {}
  virtual void store(CScriptObject* /*object*/) {}
  virtual CScriptObject* exec() { return getResult(); }
  virtual void setBool(bool flag) {
    // "1" or "0": the digits of the number, written when asked for.
    number_ = flag ? 1.0 : 0.0;
    numberKnown_ = true;
    textPending_ = PendingText::digits;
    textChanged_ = true;
  }
  virtual bool getBool() {
    // A pending text is the digits of a whole number: "1" for 1 only.
    if (textPending_ != PendingText::none) return number_ == 1.0;
    return value_.size() == 1 && value_[0] == '1';
  }
  // What setValue(double) does in the classes that keep this one (the
  // plain values among them). Whole numbers below 2^53 keep the number and
  // write its digits when asked for, which read back exactly (zero of
  // either sign as "0").
  void setNumberValue(double value) {
    constexpr double kExact = 9007199254740992.0;
    if (value > -kExact && value < kExact) {
      const auto whole = static_cast<std::int64_t>(value);
      if (static_cast<double>(whole) == value) {
        number_ = whole == 0 ? 0.0 : value;
        numberKnown_ = true;
        textPending_ = PendingText::digits;
        textChanged_ = true;
        return;
      }
    }
    setFractionText(value);
  }
  // Whether getValue gives the value text as it is (the plain values).
  bool hasPlainText() const { return valueClass_ != ValueClass::none; }
  // getNumber without the call for the plain values that read their text
  // as a number (the others give what getNumber gives).
  double numberValue() {
    return valueClass_ == ValueClass::numeric ? numberOfText() : getNumber();
  }
  // numberValue when it needs no reading: a plain value that reads its
  // text as a number already read (or set). False, with nothing done, for
  // any other.
  bool knownNumber(double& number) const {
    if (valueClass_ != ValueClass::numeric || !numberKnown_) return false;
    number = number_;
    return true;
  }

  // Valid while the object keeps its name (or note): until it is set again
  // or the object dies.
  const std::string& getName() const { return name_ ? name_->text : detail::emptyText; }
  std::int32_t getLine() const { return line_; }
  void setLine(std::int32_t line) { line_ = line; }
  const std::string& getNote() const { return note_ ? note_->text : detail::emptyText; }
  void setNote(const std::string& note) { setText(note_, note); }
  std::uint8_t getKind() const { return kind_; }
  std::uint8_t getCategory() const { return category_; }
  CScriptObject* getLeft() const { return left_.get(); }
  CScriptObject* getRight() const { return right_.get(); }
  CScriptObject* getParent() const { return parent_; }
  void setOperands(std::unique_ptr<CScriptObject> left, std::unique_ptr<CScriptObject> right);
  void setRight(std::unique_ptr<CScriptObject> right);
  void setParent(CScriptObject* parent) { parent_ = parent; }

  // Keeps the held result in `held` (which holds nothing). A plain value's
  // object stays held, its contents to be replaced before the next run.
  // True when `held` now owns something for clear() to drop.
  bool keepHeldResult(CScriptHeldResult& held) noexcept {
    if (nullResultPending_) {
      held.form_ = CScriptHeldResult::Form::pending;
      return false;
    }
    if (!result_) {
      held.form_ = CScriptHeldResult::Form::none;
      return false;
    }
    return keepHeldObject(held);
  }
  // Makes sure an object of the kept plain value's class is held for
  // putBackHeldResult to fill (a new one when not).
  void readyHeldResultFor(const CScriptHeldResult& held) {
    if (held.form_ == CScriptHeldResult::Form::plain) readyObjectFor(held);
  }
  // Holds what `held` keeps again (after readyHeldResultFor); `held` is
  // left holding nothing.
  void putBackHeldResult(CScriptHeldResult& held) noexcept {
    if (held.form_ == CScriptHeldResult::Form::pending) {
      held.form_ = CScriptHeldResult::Form::none;
      setNullResultKeepingSpare();
    } else {
      putBackHeldObject(held);
    }
  }
  // Fills `fresh` with what a copy of this object (never run) holds, for
  // takeFreshResult; counts its own references.
  void keepFreshResult(CScriptHeldResult& fresh) const;
  // Holds what a copy of the object `fresh` was filled from would hold,
  // in the object held when it is a plain value of the same class.
  // Inline: every node of a copy takes it on a call site's first call,
  // and mostly holds an object of the fresh result's class already.
  [[gnu::always_inline]] void takeFreshResult(const CScriptHeldResult& fresh) {
    using Form = CScriptHeldResult::Form;
    if (fresh.form_ == Form::pending) {
      setNullResultKeepingSpare();
      return;
    }
    CScriptObject* value = result_.get();
    if (fresh.form_ == Form::plain && value && !nullResultPending_ && isOfKeptClass(*value, fresh.plainClass_))
      value->takeFreshContents(fresh);
    else
      takeFreshObject(fresh);
  }
  // takeFreshResult when it makes nothing (a pending NULL, or contents
  // written into an object of their class); false, with nothing done,
  // when it would make something. Cannot fail: for the end of a turn.
  [[gnu::always_inline]] bool takeFreshResultInPlace(const CScriptHeldResult& fresh) noexcept {
    using Form = CScriptHeldResult::Form;
    if (fresh.form_ == Form::pending) {
      takeFreshPendingNull();
      return true;
    }
    return fresh.form_ == Form::plain && takeFreshPlainInPlace(fresh);
  }
  // takeFreshResultInPlace of a fresh pending NULL.
  [[gnu::always_inline]] void takeFreshPendingNull() noexcept {
    if (!nullResultPending_) setNullResultKeepingSpare();
  }
  // takeFreshResultInPlace of a fresh plain value.
  [[gnu::always_inline]] bool takeFreshPlainInPlace(const CScriptHeldResult& fresh) noexcept {
    CScriptObject* value = result_.get();
    if (!value || nullResultPending_ || !isOfKeptClass(*value, fresh.plainClass_)) return false;
    value->takeFreshContents(fresh);
    return true;
  }
  // What takeFreshResultInPlace of `fresh` takes: 0 a pending NULL, 1 a
  // plain value, 2 nothing (it would make an object).
  static int freshInPlaceForm(const CScriptHeldResult& fresh) {
    using Form = CScriptHeldResult::Form;
    return fresh.form_ == Form::pending ? 0 : fresh.form_ == Form::plain ? 1 : 2;
  }

  // Operator name, own value and both operands, for error messages.
  std::string dumpOperands();

  static void resetCounters() {
    liveCount_ = 0;
    createdCount_ = 0;
  }
  static std::int32_t getLiveCount() { return liveCount_; }
  static std::int32_t getCreatedCount() { return createdCount_; }
  // A number or truth value set aside, unseen, for reuse counts as gone
  // while it waits, and as made anew when taken up again: as its copy, it
  // holds a pending NULL then. False, with nothing done, for one holding a
  // result of its own.
  static bool countSetAside(CScriptObject& value) {
    if (value.result_) return false;
    liveCount_ -= value.nullResultPending_ ? 2 : 1;
    value.nullResultPending_ = true;
    return true;
  }
  static void countTakenUp() {
    liveCount_ += 2;
    createdCount_ += 2;
  }
  static void dropSetAside(std::unique_ptr<CScriptObject>& value) {
    if (!value) return;
    liveCount_ += 2;  // its destructor takes it off again
    value.reset();
  }
  // The held result (made) and the number or truth value in `slot`, of one
  // class and with nothing of their own, trade places: the value becomes
  // the held result as it is, as a copy of it would, and the old one waits
  // in the slot. False, with nothing done, when they do not fit.
  bool tradeHeldResult(std::unique_ptr<CScriptObject>& slot) {
    const CScriptObject* held = result_.get();
    if (nullResultPending_ || !held || !slot) return false;
    const std::type_info* type = &typeid(*held);
    if ((type != keptTypes_[keptNumber] && type != keptTypes_[keptTruth]) || type != &typeid(*slot) ||
        held->result_ || held->left_ || held->right_ || slot->left_ || slot->right_)
      return false;
    result_.swap(slot);
    return true;
  }
  // How many pending NULL results have been made objects so far: while it
  // stays, every object whose held result only a read of it can change
  // (a variable's) holds the pending NULL it held.
  static std::uint64_t pendingNullsMade() { return pendingNullsMade_; }

  // The value text of a plain value (hasPlainText), without the copy
  // getValue makes.
  const std::string& plainText() const { return valueText(); }
  // What setValue(left + right) does to a plain value, in the room its
  // text has. Neither part may be this value's own text.
  void joinPlainText(const std::string& left, const std::string& right) {
    value_.assign(left).append(right);
    numberKnown_ = false;
    textPending_ = PendingText::none;
    textChanged_ = true;
  }

 protected:
  // The copy a plain value class makes of its own kind (what the common
  // copy makes of it, and a pending NULL result): a text that is pending
  // from its number is not copied, as it would be written anew.
  struct PlainCopy {};
  [[gnu::always_inline]] CScriptObject(const CScriptObject& other, PlainCopy)
      : name_(other.name_),
        line_(other.line_),
        number_(other.number_),
        numberKnown_(other.numberKnown_),
        textPending_(other.textPending_),
        valueClass_(other.valueClass_),
        valueRead_(other.valueRead_),
        note_(other.note_),
        kind_(other.kind_),
        category_(other.category_),
        nullResultPending_(true) {
    if (textPending_ == PendingText::none) value_ = other.value_;
    share(name_);
    share(note_);
    liveCount_ += 2;
    createdCount_ += 2;
    if (other.left_ || other.right_) copyOperands(other);
  }
  // The plain value classes: number, truth value and PI read their text
  // as a number, NULL and string give 0; no other class has plain text.
  enum class ValueClass : std::uint8_t { none, numeric, other };
  // What a pending value text is written from: the digits of the whole
  // number, or a new number's text.
  enum class PendingText : std::uint8_t { none, digits, freshNumber };
  void setValueClass(ValueClass value) { valueClass_ = value; }
  // For a class whose getValue reads anything but the value text (the
  // variables, which read their scope): a copy asks getValue. The copy of
  // any other class takes the value text as it is.
  void setValueRead() { valueRead_ = true; }
  // A class's own name for its objects to share, made once (never dropped).
  static detail::SharedText* classText(const char* name);
  // Takes a class's own name (classText).
  void useClassName(detail::SharedText* name) {
    share(name);
    drop(name_);
    name_ = name;
  }
  void setKind(std::uint8_t kind) { kind_ = kind; }
  void setCategory(std::uint8_t category) { category_ = category; }
  void setResult(std::unique_ptr<CScriptObject> result) {
    dropPendingResult();
    result_ = std::move(result);
  }
  // A NULL result that is made only when asked for: most results are
  // replaced by the first run, and many objects are never asked. It counts
  // as a live object from now on, as the NULL object it stands for.
  void setNullResult() {
    if (nullResultPending_) return;
    if (result_) dropResult();
    nullResultPending_ = true;
    ++liveCount_;
    ++createdCount_;
  }
  CScriptObject* heldResult() const {
    if (nullResultPending_) makePendingResult();
    return result_.get();
  }
  // The held result's kind without making a pending one (kindNull).
  std::uint8_t heldResultKind() const {
    if (nullResultPending_) return kindNull;
    return result_ ? result_->getKind() : kindMissing;
  }
  // The first result of an object that has none yet (a copy's).
  void setFirstResult(std::unique_ptr<CScriptObject> result) { result_ = std::move(result); }
  // The held result when it exists already, for the caller to fill in
  // place or replace at once; none while a NULL is pending, unless a spare
  // waits beside it: that becomes the held result, its contents stale.
  CScriptObject* heldResultIfMade() const {
    if (!nullResultPending_) return result_.get();
    if (result_) useSpare();
    return result_.get();
  }
  void setValueText(const std::string& text) {
    value_ = text;
    numberKnown_ = false;
    textPending_ = PendingText::none;
    textChanged_ = true;
  }
  void setValueText(const char* text) {
    value_.assign(text);
    numberKnown_ = false;
    textPending_ = PendingText::none;
    textChanged_ = true;
  }
  // A new number's text "0.0", written when asked for (it reads as 0).
  void setFreshNumberText() {
    number_ = 0.0;
    numberKnown_ = true;
    textPending_ = PendingText::freshNumber;
    textChanged_ = true;
  }
  // Whether the value text may have changed since the last noteText (a
  // bracket group keeps the parse of its text while it has not).
  bool textChanged() const { return textChanged_; }
  void noteText() { textChanged_ = false; }
  const std::string& valueText() const {
    if (textPending_ != PendingText::none) writePendingText();
    return value_;
  }
  // The number the value text reads as (0 for none), read once per text.
  double numberOfText() const { return numberKnown_ ? number_ : readNumberOfText(); }

 public:
  // Takes the name, line, text, note, kind and category of a value of
  // the same class: what a clone of it would hold. For plain values only
  // (no operands, no state of their own). Inline: every variable write
  // of a plain value comes here.
  void takeValueOf(const CScriptObject& other) {
    if (&other == this) return;
    if (name_ != other.name_) {
      share(other.name_);
      drop(name_);
      name_ = other.name_;
    }
    line_ = other.line_;
    takeTextOf(other);
    if (note_ != other.note_) {
      share(other.note_);
      drop(note_);
      note_ = other.note_;
    }
    kind_ = other.kind_;
    category_ = other.category_;
  }
  // Takes only the value text (or the number it is pending from).
  void takeTextOf(const CScriptObject& other) {
    if (&other == this) return;
    // A pending text is written from the number when asked for.
    if (other.textPending_ == PendingText::none) value_ = other.value_;
    textChanged_ = true;
    number_ = other.number_;
    numberKnown_ = other.numberKnown_;
    textPending_ = other.textPending_;
  }
  // takeValueOf without the call when the name and note are the same
  // (a number or truth value taking another of its class, mostly).
  [[gnu::always_inline]] void takeSameNamedValueOf(const CScriptObject& other) {
    if (name_ != other.name_ || note_ != other.note_ || &other == this) return takeValueOf(other);
    line_ = other.line_;
    if (other.textPending_ == PendingText::none) value_ = other.value_;
    textChanged_ = true;
    number_ = other.number_;
    numberKnown_ = other.numberKnown_;
    textPending_ = other.textPending_;
    kind_ = other.kind_;
    category_ = other.category_;
  }

 protected:

 private:
  void installChild(std::unique_ptr<CScriptObject>& slot, std::unique_ptr<CScriptObject> child);
  [[gnu::noinline]] void destroyOperands();
  void copyOperands(const CScriptObject& other);
  void writePendingText() const;
  void makePendingResult() const;
  // The plain value class of a held result that CScriptHeldResult keeps by
  // its contents (0: none).
  static std::uint8_t keptClassOf(const CScriptObject& value);
  // Those classes by their codes, and the class of each code.
  enum : std::uint8_t { keptNone, keptNull, keptNumber, keptTruth, keptText };
  static const std::type_info* const keptTypes_[keptText + 1];
  // keptClassOf(value) == kept, for a code other than none.
  static bool isOfKeptClass(const CScriptObject& value, std::uint8_t kept) {
    if (&typeid(value) != keptTypes_[kept] || value.left_ || value.right_ || value.result_) return false;
    return value.nullResultPending_ == (kept != keptNull);
  }
  // A fresh plain value's contents, into an object of its class.
  void takeFreshContents(const CScriptHeldResult& fresh) {
    takeText(name_, fresh.name_);
    takeText(note_, fresh.note_);
    line_ = fresh.line_;
    kind_ = fresh.kind_;
    category_ = fresh.category_;
    number_ = fresh.number_;
    numberKnown_ = fresh.numberKnown_;
    textPending_ = static_cast<PendingText>(fresh.textPending_);
    textChanged_ = true;
    if (textPending_ == PendingText::none && (value_.size() != fresh.textSize_ || fresh.textSize_ != 0))
      takeKeptText(fresh);
  }
  // The kept text, into this plain value (mostly the one it has).
  void takeKeptText(const CScriptHeldResult& held) noexcept;
  // Whether the held result (or a spare, made the held result) is an
  // object of the kept plain value's class, to be filled in place.
  bool holdsKeptClass(std::uint8_t kept) const;
  // The parts of keepHeldResult and the others past their usual case.
  bool keepHeldObject(CScriptHeldResult& held) noexcept;
  void readyObjectFor(const CScriptHeldResult& held);
  void putBackHeldObject(CScriptHeldResult& held) noexcept;
  void takeFreshObject(const CScriptHeldResult& fresh);
  // The held result an object of the kept plain value's class.
  void holdObjectFor(const CScriptHeldResult& held);
  // The kept plain value's contents but its name and note, into the held
  // result (an object of its class).
  void takeKeptContents(const CScriptHeldResult& held) noexcept;
  // Fills `fresh` with a plain value of the kept class (counted).
  static void keepFreshContents(const CScriptObject& value, std::uint8_t kept, CScriptHeldResult& fresh);
  // What takeKeptContents puts back, taken from a plain value.
  static void keepContents(const CScriptObject& value, CScriptHeldResult& held) noexcept;
  // Whether a plain value's text is too long to be kept by its contents.
  static bool keptTextTooLong(const CScriptObject& value) noexcept;
  void dropResult();
  void dropPendingResult() {
    if (!nullResultPending_) return;
    nullResultPending_ = false;
    --liveCount_;
    if (result_) liveCount_ += 2;  // the spare counts again, to be dropped
  }
  // A pending NULL that keeps a held number, truth value or text as a
  // spare, unseen and uncounted, for the next result of its class to be
  // written into: restoring a never-run state drops results that the next
  // run makes again. A call's result is copied into it too, its local
  // staying in the frame for the name's next value.
  void setNullResultKeepingSpare() {
    if (nullResultPending_) return;
    if (result_) {
      if (fitsAsSpare(*result_))
        liveCount_ -= 2;
      else
        dropResult();
    }
    nullResultPending_ = true;
    ++liveCount_;
    ++createdCount_;
  }
  // A number, truth value or text with nothing of its own but its pending
  // NULL: what takeValueOf makes a copy of any value of its class.
  static bool fitsAsSpare(const CScriptObject& value) {
    const std::type_info* type = &typeid(value);
    return (type == keptTypes_[keptNumber] || type == keptTypes_[keptTruth] || type == keptTypes_[keptText]) &&
           value.nullResultPending_ &&
           !value.result_ && !value.left_ && !value.right_;
  }
  // The spare becomes the held result, to be filled at once.
  void useSpare() const {
    nullResultPending_ = false;
    liveCount_ += 1;  // the pending NULL goes, the spare counts again
  }
  double readNumberOfText() const;
  // setValue(double) of any other number (kept out of its fast path).
  [[gnu::noinline]] void setFractionText(double value);

  static void share(detail::SharedText* text) {
    if (text) ++text->refs;
  }
  static void drop(detail::SharedText* text) {
    if (text && --text->refs == 0) freeText(text);
  }
  static void freeText(detail::SharedText* text);
  // The count a class's own name starts from; one at or above it never
  // goes (nor does none).
  static constexpr std::int32_t kLastingRefs = 1 << 30;
  static bool lasting(const detail::SharedText* text) { return !text || text->refs >= kLastingRefs; }
  // Makes `slot` hold `text` (counted).
  static void takeText(detail::SharedText*& slot, detail::SharedText* text) {
    if (slot == text) return;
    share(text);
    drop(slot);
    slot = text;
  }
  // Replaces a shared text by a text of its own (none for "").
  static void setText(detail::SharedText*& slot, const std::string& text);

  // Shared, immutable; none stands for "".
  detail::SharedText* name_ = nullptr;
  std::int32_t line_ = 0;
  // The value text. A whole number set by setValue(double) keeps the
  // number and writes its text only when the text is asked for: the text
  // is a function of the number and reads back as that very number. So
  // does a new number's "0.0".
  mutable std::string value_;
  mutable double number_ = 0.0;
  mutable bool numberKnown_ = false;
  mutable PendingText textPending_ = PendingText::none;
  bool textChanged_ = true;
  ValueClass valueClass_ = ValueClass::none;
  bool valueRead_ = false;
  detail::SharedText* note_ = nullptr;
  std::uint8_t kind_ = kindNull;
  std::uint8_t category_ = categoryNull;
  std::unique_ptr<CScriptObject> left_;
  std::unique_ptr<CScriptObject> right_;
  mutable std::unique_ptr<CScriptObject> result_;
  CScriptObject* parent_ = nullptr;
  mutable bool nullResultPending_ = false;

  // Objects alive (a pending NULL result counting as one) and made.
  friend class CScriptHeldResult;
  static inline std::int32_t liveCount_ = 0;
  static inline std::int32_t createdCount_ = 0;
  static inline std::uint64_t pendingNullsMade_ = 0;
};

// While one lives, clones copy a variable's own text instead of reading
// its scope: for copies of parsed elements, which read nothing.
class CScriptParseCopy {
 public:
  CScriptParseCopy();
  ~CScriptParseCopy();
  CScriptParseCopy(const CScriptParseCopy&) = delete;
  CScriptParseCopy& operator=(const CScriptParseCopy&) = delete;
};

// The operand description of an object; "" for none.
std::string dumpOperands(CScriptObject* object);

// Kind of a possibly missing value.
inline std::uint8_t kindOf(const CScriptObject* value) { return value ? value->getKind() : kindMissing; }
inline std::uint8_t categoryOf(const CScriptObject* value) {
  return value ? value->getCategory() : kindMissing;
}

// Reads a value text as a number: blanks around an optional sign, digits
// with at most one point and an optional exponent; 0 for anything else.
double readNumberText(const std::string& text);

// Bounds the nesting of evaluation so that a macro that refers to itself,
// or nests deeper than the stack allows, ends in a macro error rather than
// in a stack overflow. Every guard checks, when it opens:
//  - calls: a user-function call opens a call level; at most maxCalls are
//    open at once. A recursing user function meets this limit first: it
//    recurses maxCalls levels, and the next call fails.
//  - groups: a bracket group running or writing its formula, and a
//    variable running its stored value, open a group level; at most
//    maxGroups are open within one call level (each call counts its own).
//    A text nested that deep, and a variable or stored expression that
//    refers to itself, meet this limit first.
//  - stack: every guard, counted or not (operators, a variable's text),
//    checks that at least stackReserve bytes of the thread's stack are
//    left. Only what the two counts do not bound meets it first: long
//    operator chains, variables whose texts refer to themselves, a deep
//    recursion whose every level also nests deep.
// One level of a user function takes well under a kilobyte of stack (about
// 3 KB under the sanitizers), so maxCalls levels fit an 8 MB stack with
// room to spare.
//
// A tripped guard stops the whole run: its error passes every "catch" and
// reaches the runner's caller, which sees a run-time error. An object
// without a line (a prototype copied while a sentence is parsed) reports
// the line of the innermost evaluation around it.
class CScriptDepthGuard {
 public:
  enum class Level : std::uint8_t { uncounted, group, call };

  // Inline: a guard opens on every operator and variable read. Guards
  // live on the stack only, so they close in the reverse order of opening:
  // each undoes just what it changed, the inner ones having undone theirs.
  CScriptDepthGuard(std::int32_t line, const char* location, Level level = Level::uncounted)
      : level_(level), outerLine_(lineRun_) {
    if ((level == Level::call && callDepth_ >= maxCalls) || (level == Level::group && groupDepth_ >= maxGroups) ||
        stackShort(static_cast<const char*>(__builtin_frame_address(0))))
      tripped(line, location);
    if (line > 0) lineRun_ = line;
    if (level == Level::call) {
      outerGroups_ = groupDepth_;
      ++callDepth_;
      groupDepth_ = 0;
    } else if (level == Level::group) {
      ++groupDepth_;
    }
  }
  ~CScriptDepthGuard() {
    if (level_ == Level::call) {
      --callDepth_;
      groupDepth_ = outerGroups_;
    } else if (level_ == Level::group) {
      --groupDepth_;
    }
    lineRun_ = outerLine_;
  }
  CScriptDepthGuard(const CScriptDepthGuard&) = delete;
  CScriptDepthGuard& operator=(const CScriptDepthGuard&) = delete;

  // What a guard of the level does when nothing is evaluated while it is
  // open (a variable handing out a plain value): only the check.
  static void check(std::int32_t line, const char* location, Level level) {
    if ((level == Level::call && callDepth_ >= maxCalls) || (level == Level::group && groupDepth_ >= maxGroups) ||
        stackShort(static_cast<const char*>(__builtin_frame_address(0))))
      tripped(line, location);
  }

  // check of a group level from a frame whose own guard has checked the
  // stack: that test would give the same answer again.
  static void checkGroups(std::int32_t line, const char* location) {
    if (groupDepth_ >= maxGroups) tripped(line, location);
  }

  // Counted levels open now: the calls, and the groups of the innermost
  // call.
  static int depth() { return callDepth_ + groupDepth_; }
  static constexpr int maxCalls = 1000;
  static constexpr int maxGroups = 1000;
  // Room for the unguarded frames between two guards and for the throw,
  // with the sanitizers' larger frames.
  static constexpr std::ptrdiff_t stackReserve = 1024 * 1024;

 private:
  // One compare: the limit is above every frame until it is known.
  static bool stackShort(const char* frame) {
    return reinterpret_cast<std::uintptr_t>(frame) < stackLimit_ && stackShortFirst(frame);
  }
  // stackShort once the limit may be unknown: finds it, then tests.
  [[gnu::noinline]] static bool stackShortFirst(const char* frame);
  static std::ptrdiff_t stackLeftAt(const char* frame);
  [[noreturn]] static void tripped(std::int32_t line, const char* location);

  // Evaluation depth, main thread only; the line of the innermost guarded
  // evaluation that has one.
  static inline int callDepth_ = 0;
  static inline int groupDepth_ = 0;
  static inline std::int32_t lineRun_ = 0;
  // The lowest frame address with stackReserve bytes of this thread's stack
  // below it; the highest address until found on first use.
  static inline thread_local constinit std::uintptr_t stackLimit_ = UINTPTR_MAX;

  Level level_;
  std::int32_t outerLine_;
  // Set by a call level only (read by it alone).
  int outerGroups_;
};

// The error of a tripped depth guard: a run-time error that "catch" does
// not take.
class ScriptDepthExceededException : public ScriptRuntimeErrorException {
 public:
  ScriptDepthExceededException(std::int32_t line, std::string location);
};

}  // namespace Script
