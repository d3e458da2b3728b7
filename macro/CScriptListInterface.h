#pragma once
// Bracket groups and the function-object base: objects that keep the text
// between their brackets and run it as elements, one per sentence. The
// text's parse is shared code (CScriptParse). A group standing alone (a
// stored block or list) keeps the parse of its first run, and the parses
// of the groups inside it (CScriptNestedCode), for as long as its text
// stays; a copy of a group of a kept parse keeps in its record the inner
// record of its elements, with the parse its own first run made. Making a
// parse for an object creates the variables the text names, as parsing did.
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "macro/CScriptObject.h"
#include "macro/CScriptState.h"

namespace Script {

// The elements of a group's text and the record they run in.
struct CScriptElements {
  CScriptState& record;
  const CScriptParse& code;
  std::size_t size() const { return code.size(); }
  // An element as written (not run); none past the last.
  CScriptObject* element(std::size_t index) const { return index < code.size() ? code.element(index) : nullptr; }
};

class CScriptListInterface : public CScriptObject {
 public:
  CScriptListInterface() { new (&copied_) CScriptParseRef(); }
  // A copy is a tree of its own, its text parsed when it runs (it may take
  // its original's parse: ownParse).
  CScriptListInterface(const CScriptListInterface& other) : CScriptObject(other) {
    new (&copied_) CScriptParseRef(other.code_ ? other.code_ : other.copied_);
  }
  ~CScriptListInterface() override {
    if (code_)
      nested_.~CScriptNestedHold();
    else
      copied_.~CScriptParseRef();
  }

  // Takes the source's raw value text, not its bracketed form.
  void assign(CScriptObject& other) override;
  bool isList() const override { return true; }
  void prepare() override;
  bool usesSlot() const override { return true; }
  void setValue(const std::string& text) override;
  void setValue(double value) override;  // a number becomes the text: the parse goes too
  void setValue(long value) override;
  void setValue(int value) override;
  using CScriptObject::setValue;
  void clear() override;  // the text goes: its parses too

  // The parse of the group's text, to read: the one a group standing alone
  // keeps, else the one under the registry in force.
  CScriptParseRef parseOfText() const {
    return code_ ? code_ : CScriptParse::of(valueText(), getLine());
  }
  // A group standing alone (not code of a kept parse): its parse, made on
  // its first run under the registry of that moment (a copy takes its
  // original's while that is in force) with the variables the text names
  // created then, and kept until the text changes. A text that does not
  // parse raises its error each time and keeps nothing.
  const CScriptParseRef& ownParse() { return code_ ? code_ : makeOwnParse(); }

  // The inner record of the group's elements in the copy's record: made on
  // the first call (a text that does not parse raises its syntax error
  // each time, after creating what it names).
  CScriptState& elementsIn(CScriptState& state) {
    CScriptSlot& slot = state.slot(this->slot());
    CScriptState* inner = slot.inner.get();
    return inner && !inner->replayDue() ? *inner : makeElements(state, slot);
  }
  // The elements of a block, a parenthesis or a function's arguments, and their record.
  CScriptElements groupIn(CScriptState& state) {
    CScriptState& elements = elementsIn(state);
    return {elements, *elements.parse()};
  }
  // The elements' parse and its parts (after elementsIn).
  static std::size_t countIn(CScriptState& elements) { return elements.parse()->size(); }
  static CScriptObject* elementIn(CScriptState& elements, std::size_t index) {
    return index < countIn(elements) ? elements.parse()->element(index) : nullptr;
  }
  // The text between the brackets.
  const std::string& groupText() const { return valueText(); }
  // A run of the group reached as a value (held by a variable, the result
  // of another object) rather than in its own tree: it runs as itself, on
  // its own parse and the code it keeps for its groups, each made once, in
  // the frame its tree keeps for its runs (Framed), so what its elements
  // hold stays from one run or read to the next, however it is reached. A
  // group of a kept parse met that way runs as its copy would (a parse
  // under the registry in force, its names made, nothing kept: a record of
  // its own, Held::record).
  struct Held {
    CScriptListInterface* group = nullptr;
    CScriptParseRef parse;
    // The parse of the group written at `element` of it, made when first
    // asked for (and kept with the held group's code).
    CScriptParseRef groupParse(CScriptListInterface& element) const {
      return element.copyParse(parse.get(),
                               group ? &group->nestedCode()->at(element.slot(), parse->slotCount()) : nullptr);
    }
    // A record for the elements' run. Taken before any element runs (one
    // may let go of the held group).
    std::unique_ptr<CScriptState> record() const;
  };
  Held heldRun() {
    if (isFrozen()) return {nullptr, copyParse(nullptr, nullptr)};
    return {this, ownParse()};
  }
  // A copy of a group whose parse another object keeps (a held list's
  // element) takes it as its original's (see ownParse).
  void copiedFrom(CScriptParseRef parse) {
    if (!code_) copied_ = std::move(parse);
  }
  // One run of a group standing alone reached as a value, in a frame of
  // its tree's own (CScriptTreeFrames::Run: the one its last run left, or
  // a new one while another run holds that one), and its elements' record
  // there. Ending, the frame rests for the next run.
  class Framed {
   public:
    explicit Framed(CScriptListInterface& group)
        : run_(group.framedRoot()), elements_(group.elementsIn(run_.frame())) {}
    CScriptState& elements() const { return elements_; }

   private:
    CScriptTreeFrames::Run run_;
    CScriptState& elements_;
  };
  // Runs the group's elements as such a run, for nothing but their effects
  // (a block held elsewhere).
  void runHeld(const char* location);

  // The same on the tree's own record.
  std::size_t getCount() { return countIn(elementsIn(ownState())); }
  CScriptObject* getElement(std::size_t index) { return elementIn(elementsIn(ownState()), index); }

 protected:
  // elementsIn past its usual case: the record made, or made again.
  CScriptState& makeElements(CScriptState& state, CScriptSlot& slot);
  // makeElements for a copy's group made anew, and for a group standing
  // alone or one inside it (the parse that object keeps).
  [[gnu::noinline]] CScriptState& copyElements(CScriptState& state, CScriptSlot& slot);
  [[gnu::noinline]] CScriptState& standingElements(CScriptState& state, CScriptSlot& slot);
  // The record over `parse` (the slot's made new serving again, or a new one).
  [[gnu::always_inline]] inline CScriptState& newElements(CScriptState& state, CScriptSlot& slot,
                                                          CScriptParseRef parse);
  // The element formulas joined by ":" (makes the elements when needed).
  std::string elementFormulas(CScriptState& state);
  // What a caller asks of runElements: kept, a copy of the last element's
  // outcome as the held result, returned; ignored, nothing kept (a loop's
  // body, a user function's body), the last outcome returned as it is.
  // used: the last outcome returned as it is, the held result left as it
  // was (for a caller that takes the outcome at once, where nothing else
  // can read the group's result: a loop's condition).
  enum class Outcome : std::uint8_t { kept, ignored, used };
  // Runs every element in order under a group level of the depth guard.
  CScriptObject* runElements(CScriptState& state, const char* location, Outcome outcome);
  // The parse ownParse keeps, none before it is made.
  const CScriptParse* ownParseMade() const { return code_.get(); }

 private:
  // The parse of a group of the kept parse `around` for a copy's first run
  // of it, its names made (`code`: what the group standing alone around it
  // keeps for this one, when it is in one).
  CScriptParseRef copyParse(const CScriptParse* around, CScriptNestedCode* code) const {
    return code && code->parse ? code->parse : makeCopyParse(around, code);
  }
  CScriptParseRef makeCopyParse(const CScriptParse* around, CScriptNestedCode* code) const;
  const CScriptParseRef& makeOwnParse();
  // The parses kept for the groups inside the text (made when first asked;
  // the text's own parse first).
  const CScriptNestedHold& nestedCode() {
    ownParse();
    return nested_ ? nested_ : makeNestedCode();
  }
  const CScriptNestedHold& makeNestedCode();
  // The text changed: its parses go.
  void dropParses() {
    if (code_)
      dropMadeParses();
    else
      copied_.reset();
  }
  void dropMadeParses();
  // The text's parse and the code for its groups, of a group standing alone.
  // Until the parse is made, the parse of the original the group was copied
  // from (ownParse may take it); once made, the code kept for its groups.
  CScriptParseRef code_;
  union {
    CScriptParseRef copied_;
    CScriptNestedHold nested_;
  };
};

// {...}: a list; running it makes its elements and evaluates none.
class CScriptListObject : public CScriptListInterface {
 public:
  CScriptListObject();
  CScriptListObject(const CScriptListObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  std::string getValue() override { return "{ " + valueText() + " }"; }
  CScriptObject* run(CScriptState& state) override;
  CScriptObject* resultIn(CScriptState&) override { return this; }
  std::string formulaIn(CScriptState& state) override { return "{" + elementFormulas(state) + "}"; }
  const CScriptParse* keptElements() const override { return ownParseMade(); }

  // The 0-based position of the element a key selects among the elements
  // of `parse`: a number or truth value by 1-based position, a string by
  // the variable an element yields in the record `names` gives (asked for
  // a string key only); kNone when nothing matches. Raises for a missing
  // key or one of another kind.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  template <class Names>
  std::size_t findElement(const CScriptParse& parse, CScriptObject* key, Names&& names);
  // The same on the list's own record: the element, or the list's NULL
  // when nothing matches.
  CScriptObject* getValueObject(CScriptObject* key);
  void writeElement(std::size_t index, CScriptObject* value) { writeElement(elementsIn(ownState()), index, value); }
  // The 1-based position a number picks among count elements (0: none).
  // Its whole part, without a call: a number below 1 or past count + 1
  // (NaN too) picks none.
  static std::size_t positionOf(double number, std::size_t count) {
    return number >= 1.0 && number < static_cast<double>(static_cast<std::int64_t>(count)) + 1.0
               ? static_cast<std::size_t>(number)
               : 0;
  }
  // The position of the first element that is, or yields, the variable of
  // that name.
  static std::size_t elementNamed(CScriptState& elements, const std::string& name);
  // Writes the value into the element at a 1-based position when that
  // element is a variable.
  static void writeElement(CScriptState& elements, std::size_t index, CScriptObject* value);

 private:
  [[noreturn]] void invalidKey() const;
};

template <class Names>
std::size_t CScriptListObject::findElement(const CScriptParse& parse, CScriptObject* key, Names&& names) {
  if (!key) invalidKey();
  switch (key->getKind()) {
    case kindNumber:
    case kindBool: {
      const std::size_t position = positionOf(key->getNumber(), parse.size());
      return position ? position - 1 : kNone;
    }
    case kindString:
      return elementNamed(names(), key->getValue());
    case kindNull:
      return kNone;
    default:
      invalidKey();
  }
}

// [...]: a block; running it runs every sentence. Its result is itself.
class CScriptClosureObject : public CScriptListInterface {
 public:
  CScriptClosureObject();
  CScriptClosureObject(const CScriptClosureObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  std::string getValue() override { return "[" + valueText() + "]"; }
  CScriptObject* run(CScriptState& state) override;
  CScriptObject* resultIn(CScriptState&) override { return this; }
  // A run whose outcome nobody takes (a loop's body).
  void runIgnoringOutcome(CScriptState& state) {
    runElements(state, "CScriptClosureObject::exec()", Outcome::ignored);
  }
  std::string formulaIn(CScriptState& state) override { return "(" + elementFormulas(state) + ")"; }
};

// (...): runs every sentence; its result is the last sentence's value.
class CScriptParenthesisObject : public CScriptListInterface {
 public:
  CScriptParenthesisObject();
  CScriptParenthesisObject(const CScriptParenthesisObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  std::string getValue() override { return "(" + valueText() + ")"; }
  CScriptObject* run(CScriptState& state) override;
  CScriptObject* resultIn(CScriptState& state) override { return heldIn(state); }
  std::string formulaIn(CScriptState& state) override { return "(" + elementFormulas(state) + ")"; }
  // A run whose outcome is taken at once and read nowhere else (a loop's
  // condition): no copy of it is kept.
  CScriptObject* runForValue(CScriptState& state) {
    return runElements(state, "CScriptParenthesisObject::exec()", Outcome::used);
  }
};

// A loop's rounds as a layer above the code runs them (the numeric plans,
// ScriptNumericPlan.h): the condition group's outcome and the body group's
// run, each as the group's own run would do it.
class CScriptLoopRounds {
 public:
  virtual ~CScriptLoopRounds() = default;
  virtual CScriptObject* condition(CScriptParenthesisObject& test, CScriptState& state) = 0;
  virtual void body(CScriptClosureObject& body, CScriptState& state) = 0;
  // The rounds of one run of a loop; none where the layer does not run it.
  static inline std::unique_ptr<CScriptLoopRounds> (*make)() = nullptr;
};

class CScriptFunctionObject;

// One run of a function: the function, its slot in the copy's record, and
// its arguments (the elements of its bracket text), made on first use.
class CScriptCall {
 public:
  CScriptCall(CScriptFunctionObject& function, CScriptState& state);

  CScriptFunctionObject& function() const { return function_; }
  CScriptState& state() const { return state_; }
  CScriptSlot& slot() const { return slot_; }
  std::int32_t line() const;

  // The record the arguments run in: found first of all (the argument
  // text parsed).
  CScriptState& arguments() { return elements().record; }
  std::size_t count() { return elements().size(); }
  // An argument as written (not run); none past the last.
  CScriptObject* element(std::size_t index) { return elements().element(index); }
  // Runs an argument and gives its outcome (getResult).
  [[gnu::always_inline]] inline CScriptObject* run(std::size_t index);

  // What a function reads of an argument's outcome, taken right after the
  // argument ran, so that nothing borrowed is kept while later arguments
  // run.
  struct Argument {
    std::uint8_t kind = kindMissing;  // kindMissing: the argument yielded nothing
    std::uint8_t category = kindMissing;
    std::string text;
    double number = 0.0;
  };
  Argument evaluate(std::size_t index);
  // The number of an argument that must be a NUMBER (else the type error).
  double evaluateNumber(std::size_t index, const char* location);
  // The argument-count error unless `ok`.
  void requireCount(bool ok, const char* location);
  [[noreturn]] void raise(const std::string& message, const char* location);

  // The held result, and ways to replace it; each returns it.
  CScriptObject* held();
  CScriptObject* replaceResult(std::unique_ptr<CScriptObject> result);
  // A copy of a value as the held result (in place when it can be).
  CScriptObject* keepResult(CScriptObject* value);
  CScriptObject* numberResult(double value);
  CScriptObject* integerResult(std::int64_t value);
  CScriptObject* textResult(std::string text);
  CScriptObject* boolResult(bool value);
  CScriptObject* nullResult();

  // What the class keeps in its slot besides (made when first asked).
  template <class Extra>
  Extra& extra() {
    if (!slot_.extra) slot_.extra = std::make_unique<Extra>();
    return static_cast<Extra&>(*slot_.extra);
  }

 private:
  inline const CScriptElements& elements();
  CScriptFunctionObject& function_;
  CScriptState& state_;
  CScriptSlot& slot_;
  std::optional<CScriptElements> arguments_;
};

// Base of every function object. Its value text is the argument text (the
// inside of the square brackets after its name). Running it runs `call`.
class CScriptFunctionObject : public CScriptListInterface {
 public:
  CScriptFunctionObject();
  CScriptFunctionObject(const CScriptFunctionObject& other);

  void setValue(const std::string& text) override;
  using CScriptListInterface::setValue;
  std::string formulaIn(CScriptState& state) override { return getName() + "(" + elementFormulas(state) + ")"; }
  virtual void hook() = 0;

  CScriptObject* run(CScriptState& state) final;
  CScriptObject* resultIn(CScriptState& state) override { return heldIn(state); }
  void writeIn(CScriptState& state, CScriptObject* value) final;

  void storeIn(CScriptState&, CScriptObject*) final {}

 protected:
  // One run; returns the outcome (mostly the held result).
  virtual CScriptObject* call(CScriptCall& call);
  // An assignment to the function ("=" with the function on its left):
  // nothing unless the function writes.
  virtual void assigned(CScriptCall& call, CScriptObject* value);
};

inline const CScriptElements& CScriptCall::elements() {
  if (!arguments_) arguments_.emplace(function_.groupIn(state_));
  return *arguments_;
}

inline CScriptObject* CScriptCall::run(std::size_t index) {
  const CScriptElements& args = elements();
  CScriptObject* argument = args.element(index);
  args.code.runElement(index, args.record);
  return argument->resultIn(args.record);
}

}  // namespace Script
