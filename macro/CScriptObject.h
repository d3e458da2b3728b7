#pragma once
// The objects a macro text is parsed into: values, variables, bracket
// groups, operators, functions and the end-of-sentence marker.
//
// Objects are code. A tree that a parse of a bracket text keeps
// (CScriptParse) never changes again: every copy of the text, every call
// site and every recursion level runs the very same objects. What one
// running copy keeps between its runs (held results, the state of its
// groups, a call's state) lives in a state record (CScriptState.h) that an
// object reads through its slot number; run, resultIn, writeIn, storeIn and
// formulaIn take the record of the copy being run.
//
// A tree outside any kept parse (a value stored in a variable, a tree built
// by hand) is its own copy: each run of it (exec) runs in a frame of its
// own, which rests with the run side (CScriptTreeFrames, CScriptState.h)
// when the run ends, for getResult, write, store, getFormula and the next
// run to use. A run of the tree reached from inside another run of it
// takes a new frame: no two runs share one. The tree may be changed
// (assign, setOperands, setValue ...), which drops its resting frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CScriptException.h"
#include "foundation/stx_symbol.h"

namespace Script {

class CScriptState;
class CScriptParse;
struct CScriptSlot;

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

// The slot number of an object that keeps nothing between runs.
constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;

class CScriptObject {
 public:
  // The plain value classes (their own outcome, their value all their
  // text): number, truth value and PI read their text as a number, NULL
  // and string give 0; no other class has plain text.
  enum class ValueType : std::uint8_t { none, null, number, pi, truth, string };
  ValueType valueType() const { return valueType_; }

  CScriptObject();
  CScriptObject(const CScriptObject& other);
  virtual ~CScriptObject();

  virtual void assign(CScriptObject& other);
  virtual bool isList() const { return false; }
  // Parses the bracket texts of the tree (a group's first run does it too).
  virtual void prepare();
  virtual void clear();
  CScriptObject& operator=(CScriptObject& other) {
    if (&other != this) assign(other);
    return *this;
  }
  // A new object of the same class: the tree below it copied, nothing of
  // what the original keeps between runs (a copy starts as never run).
  virtual std::unique_ptr<CScriptObject> clone() const = 0;
  virtual void setName(const std::string& name);
  virtual std::string getValue() { return valueText(); }
  virtual double getNumber() { return 0.0; }
  virtual void setValue(const std::string& text);
  virtual void setValue(double value);
  virtual void setValue(long value);
  virtual void setValue(int value);
  void setValue(const char* text) { setValue(std::string(text)); }
  virtual void setBool(bool flag);
  virtual bool getBool();

  // Running, in the state record of the copy being run.
  // Evaluates the object; the outcome stays the object's or the record's
  // (valid until the object runs again in it; whoever keeps it clones it).
  virtual CScriptObject* run(CScriptState& state);
  // The outcome getResult gives.
  virtual CScriptObject* resultIn(CScriptState& state);
  // Stores the outcome of another object (variables and writable data
  // functions), or the object itself (variables).
  virtual void writeIn(CScriptState& state, CScriptObject* object);
  virtual void storeIn(CScriptState& state, CScriptObject* object);
  virtual std::string formulaIn(CScriptState& state);
  // Whether the object keeps anything between runs (a slot of the record).
  virtual bool usesSlot() const { return false; }
  // The class of the result a copy never run holds (freshResult's).
  virtual ValueType freshType() const { return ValueType::null; }
  // The result object the object holds in the record, made fresh when
  // first asked for; none for an object that keeps nothing (defined with
  // the record, CScriptState.h).
  inline CScriptObject* heldIn(CScriptState& state);

  // The same on the tree's own record.
  CScriptObject* exec();
  // A plain value is its own result (what its class's resultIn gives).
  CScriptObject* getResult() { return valueType_ != ValueType::none ? this : resultIn(ownState()); }
  void write(CScriptObject* object) { writeIn(ownState(), object); }
  void store(CScriptObject* object) { storeIn(ownState(), object); }
  std::string getFormula() { return formulaIn(ownState()); }

  // setValue(double) of a value: a number that reads back exactly from its
  // canonical text keeps the number and writes the text only when asked.
  // Inline for whole numbers below 2^53 (most results), which write their
  // digits (zero of either sign as "0").
  // Gives the number kept (what the value reads as from now on).
  [[gnu::always_inline]] double setNumberValue(double value) {
    constexpr double kExact = 9007199254740992.0;
    if (value > -kExact && value < kExact) {
      const auto whole = static_cast<std::int64_t>(value);
      if (static_cast<double>(whole) == value) {
        number_ = whole == 0 ? 0.0 : value;
        numberKnown_ = true;
        textPending_ = PendingText::digits;
        return number_;
      }
    }
    return setFractionValue(value);
  }
  // setBool of a value: "1" or "0", the digits of its number.
  void setTruthValue(bool flag) {
    number_ = flag ? 1.0 : 0.0;
    numberKnown_ = true;
    textPending_ = PendingText::digits;
  }
  // Whether getValue gives the value text as it is (the plain values).
  bool hasPlainText() const { return valueType_ != ValueType::none; }
  // getNumber of a plain value that reads its text as a number, without
  // the call (any other object: getNumber).
  double numberValue() { return readsAsNumber() ? numberOfText() : getNumber(); }
  // The value text of a plain value, without getValue's copy.
  const std::string& plainText() const { return valueText(); }
  // setValue of a text made for it.
  void takeText(std::string text) {
    value_ = std::move(text);
    numberKnown_ = false;
    textPending_ = PendingText::none;
    noteRoom();
  }
  // What setValue(left + right) does to a plain value, in the room its text
  // has. Neither part may be this value's own text.
  void joinText(const std::string& left, const std::string& right) {
    value_.assign(left).append(right);
    numberKnown_ = false;
    textPending_ = PendingText::none;
    noteRoom();
  }
  // Takes what a clone of `other`, a plain value of this class, would hold
  // (name, line, text, note, kind, category): for keeping copies of values
  // without making new objects.
  [[gnu::always_inline]] void takeValueOf(const CScriptObject& other) {
    if (&other == this) return;
    name_ = other.name_;
    line_ = other.line_;
    if (other.textPending_ == PendingText::none) {
      value_ = other.value_;
      noteRoom();
    }
    number_ = other.number_;
    numberKnown_ = other.numberKnown_;
    textPending_ = other.textPending_;
    note_ = other.note_;
    kind_ = other.kind_;
    category_ = other.category_;
  }
  // Values made that take room of their own (a text past the room a text
  // has in place, a copy of an object that holds more than a text): a call
  // frame given back looks for what its call left in it only when the call
  // made any (CScriptCallFrames).
  static std::uint64_t roomsTaken() { return roomsTaken_; }
  static void noteRoomTaken() { ++roomsTaken_; }
  // A plain value lets go of the room its text takes of its own (the value
  // reads as an empty text until written); false for any other object,
  // which holds more than its text.
  bool releaseText() {
    if (valueType_ == ValueType::none) return false;
    if (value_.capacity() > std::string().capacity()) {
      std::string().swap(value_);
      if (textPending_ == PendingText::none) numberKnown_ = false;
    }
    return true;
  }
  // Whether run gives what resultIn gives (operators, parentheses, lists
  // and values), so that one call takes an operand's result.
  bool runGivesResult() const { return runGivesResult_; }

  const std::string& getName() const { return name_.str(); }
  std::int32_t getLine() const { return line_; }
  void setLine(std::int32_t line);
  const std::string& getNote() const { return note_.str(); }
  void setNote(const std::string& note);
  std::uint8_t getKind() const { return kind_; }
  std::uint8_t getCategory() const { return category_; }
  CScriptObject* getLeft() const { return left_.get(); }
  CScriptObject* getRight() const { return right_.get(); }
  CScriptObject* getParent() const { return parent_; }
  void setOperands(std::unique_ptr<CScriptObject> left, std::unique_ptr<CScriptObject> right);
  void setRight(std::unique_ptr<CScriptObject> right);
  void setParent(CScriptObject* parent) { parent_ = parent; }

  // Operator name, own value and both operands, for error messages.
  std::string dumpOperands() { return dumpOperandsIn(ownState()); }
  std::string dumpOperandsIn(CScriptState& state);

  // Objects alive and made (diagnostics).
  static void resetCounters();
  static std::int32_t getLiveCount() { return liveCount_; }
  static std::int64_t getCreatedCount() { return createdCount_; }
  // The order objects were made in (one made later has a larger born()).
  static std::uint64_t bornNow() { return bornCount_; }
  std::uint64_t born() const { return born_; }

  // The tree's slots, numbered from `next` on (the kept parse numbers its
  // trees once, for good); returns the next free number. Also notes which
  // objects may run more than once in one run of their record (those in a
  // "do" loop; all, `inLoop`).
  std::uint32_t numberSlots(std::uint32_t next, bool inLoop = false);
  // Whether the object may run more than once in one run of its record.
  bool repeats() const { return repeats_; }
  // Marks the tree as code of a kept parse: it never changes again.
  void freeze();
  bool isFrozen() const { return frozen_; }
  std::uint32_t slot() const { return slot_; }
  // The parse a list standing alone keeps once its elements are made (a
  // run of it then makes nothing); none for any other object.
  virtual const CScriptParse* keptElements() const { return nullptr; }

 protected:
  void setValueType(ValueType type) { valueType_ = type; }
  bool readsAsNumber() const {
    return valueType_ == ValueType::number || valueType_ == ValueType::truth || valueType_ == ValueType::pi;
  }
  // A class's own name, interned once by the class.
  void setClassName(const stx::ansistring_symbol& name) { name_ = name; }
  void setKind(std::uint8_t kind) { kind_ = kind; }
  void setRunGivesResult() { runGivesResult_ = true; }
  void setCategory(std::uint8_t category) { category_ = category; }
  // What a copy holds before its first run (a NULL unless the class says).
  virtual std::unique_ptr<CScriptObject> freshResult() const;
  // The slot's held result made what a copy never run holds.
  void makeFreshHeld(CScriptSlot& slot) const;
  // The resting frame of the tree this object belongs to (a kept parse's
  // objects have none: running them takes the record of the copy).
  CScriptState& ownState();
  // The root of the tree this object belongs to, its frames made: for a
  // run of the tree in a frame of its own (CScriptTreeFrames::Run).
  CScriptObject* framedRoot() {
    ownState();
    return root();
  }
  // Something that decides how the tree runs changed: its record starts
  // afresh.
  void treeChanged();
  // Throws when the object is code of a kept parse.
  void checkChangeable() const;
  void setValueText(const std::string& text);
  const std::string& valueText() const {
    if (textPending_ != PendingText::none) writePendingText();
    return value_;
  }
  // The number the value text reads as (0 for none), read once per text.
  double numberOfText() const { return numberKnown_ ? number_ : readNumberOfText(); }
  // A new number's text "0.0", written when asked for.
  void setFreshNumberText();

 private:
  // What a pending value text is written from: the digits of a whole
  // number, a new number's "0.0", or the canonical text of a number.
  enum class PendingText : std::uint8_t { none, digits, freshNumber, number };
  // setNumberValue of any other number.
  [[gnu::noinline]] double setFractionValue(double value);
  // The same for a number with no canonical number (not finite): its text,
  // which raises (apart, so that the common way keeps a small frame).
  [[gnu::noinline]] double setUncanonicalValue(double value);
  void installChild(std::unique_ptr<CScriptObject>& slot, std::unique_ptr<CScriptObject> child);
  void writePendingText() const;
  double readNumberOfText() const;
  CScriptObject* root();

  stx::ansistring_symbol name_;
  std::int32_t line_ = 0;
  // The value text. A number set by setNumberValue keeps the number and
  // writes its text only when asked for: the text is a function of the
  // number and reads back as that very number.
  mutable std::string value_;
  mutable double number_ = 0.0;
  mutable bool numberKnown_ = false;
  mutable PendingText textPending_ = PendingText::none;
  ValueType valueType_ = ValueType::none;
  bool frozen_ = false;
  bool repeats_ = false;
  bool runGivesResult_ = false;
  // A root whose frames the run side keeps (CScriptTreeFrames): it lets
  // them go when it changes or goes.
  bool framed_ = false;
  stx::ansistring_symbol note_;
  std::uint8_t kind_ = kindNull;
  std::uint8_t category_ = categoryNull;
  std::uint32_t slot_ = kNoSlot;
  std::unique_ptr<CScriptObject> left_;
  std::unique_ptr<CScriptObject> right_;
  CScriptObject* parent_ = nullptr;
  std::uint64_t born_ = ++bornCount_;

  void noteRoom() const {
    if (value_.capacity() > std::string().capacity()) ++roomsTaken_;
  }

  static inline std::uint64_t bornCount_ = 0;
  static inline std::uint64_t roomsTaken_ = 0;
  static inline std::int32_t liveCount_ = 0;
  static inline std::int64_t createdCount_ = 0;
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

// Bounds the nesting of evaluation so that a macro that refers to itself, or nests deeper than the stack allows, ends
// in a macro error rather than in a stack overflow. Every guard checks, when it opens:
//  - calls: a user-function call opens a call level; at most maxCalls are open at once. A recursing user function
//    meets this limit first: it recurses maxCalls levels, and the next call fails.
//  - groups: a bracket group running or writing its formula, and a variable running its stored value, open a group
//    level; at most maxGroups are open within one call level (each call counts its own). A text nested that deep, and
//    a variable or stored expression that refers to itself, meet this limit first.
//  - stack: every guard, counted or not (operators, a variable's text), checks that at least stackReserve bytes of the
//    thread's stack are left (an eighth of a thread's stack where that is less: a host's small worker thread runs what
//    fits on it). Only what the two counts do not bound meets it first: long operator chains, variables whose texts
//    refer to themselves, a deep recursion whose every level also nests deep.
// One level of a user function takes a few kilobytes of stack at most, so maxCalls levels fit the main thread's 8 MB
// stack; a thread with a smaller stack meets the stack check first.
//
// A tripped guard stops the whole run: its error passes every "catch" and reaches the runner's caller, which sees a
// run-time error. An object without a line (a prototype copied while a sentence is parsed) reports the line of the
// innermost evaluation around it.
class CScriptDepthGuard {
 public:
  enum class Level : std::uint8_t { uncounted, group, call };

  // Inline: a guard opens on every operator and group run. Guards live on
  // the stack only, so they close in the reverse order of opening.
  CScriptDepthGuard(std::int32_t line, const char* location, Level level = Level::uncounted)
      : level_(level), outerLine_(lineRun_) {
    check(line, location, level);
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

  // What a guard of the level checks when it opens.
  static void check(std::int32_t line, const char* location, Level level) {
    if ((level == Level::call && callDepth_ >= maxCalls) || (level == Level::group && groupDepth_ >= maxGroups) ||
        stackShort(static_cast<const char*>(__builtin_frame_address(0))))
      tripped(line, location);
  }

  // Whether a guard of the level would open without tripping here.
  static bool fits(Level level) {
    return !((level == Level::call && callDepth_ >= maxCalls) || (level == Level::group && groupDepth_ >= maxGroups) ||
             stackShort(static_cast<const char*>(__builtin_frame_address(0))));
  }
  // Whether `groups` more group levels would open here, with kRoomMargin
  // bytes of stack to spare below this frame: for a run that does at once
  // what nodes several frames deeper would check (ScriptNumericPlan.h).
  static bool roomFor(int groups) {
    const char* frame = static_cast<const char*>(__builtin_frame_address(0));
    return groupDepth_ + groups <= maxGroups && !stackShort(frame - kRoomMargin);
  }
  static constexpr std::ptrdiff_t kRoomMargin = 64 * 1024;
  // Counted levels open now: the calls, and the groups of the innermost
  // call.
  static int depth() { return callDepth_ + groupDepth_; }
  // Call levels open now (the innermost call's own included).
  static int calls() { return callDepth_; }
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
  [[gnu::noinline]] static bool stackShortFirst(const char* frame);
  [[noreturn]] static void tripped(std::int32_t line, const char* location);

  // Evaluation depth, main thread only; the line of the innermost guarded
  // evaluation that has one.
  static inline int callDepth_ = 0;
  static inline int groupDepth_ = 0;
  static inline std::int32_t lineRun_ = 0;
  // The lowest frame address with the reserve (plat::stackReserve) of this
  // thread's stack below it; the highest address until found on first use.
  static inline thread_local constinit std::uintptr_t stackLimit_ = UINTPTR_MAX;

  Level level_;
  std::int32_t outerLine_;
  // Set by a call level only (read by it alone).
  int outerGroups_ = 0;
};

// The error of a tripped depth guard: a run-time error that "catch" does
// not take.
class ScriptDepthExceededException : public ScriptRuntimeErrorException {
 public:
  ScriptDepthExceededException(std::int32_t line, std::string location);
};

}  // namespace Script
