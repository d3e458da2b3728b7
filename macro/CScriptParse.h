#pragma once
// The code: a bracket text (a group's elements, a function's arguments, a
// user function's parameters and body) parsed once per text, first line
// and keyword-registry generation while a run is open. A parse owns its
// trees, frozen when made and shared by every copy, call site and recursion
// level; no run writes them. It holds nothing of a run: records point at it
// through their holds (CScriptParseRef), never the other way round. Which
// parse an object runs is the object's: each copy parses its groups at its
// own first run, and only copies that do so under the same definitions
// share one (groupParse).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stx_symbol.h"
#include "macro/CScriptObject.h"
#include "macro/CScriptPrototype.h"

namespace Script {

class CScriptParse;

// A hold on a parse: the parse lives while anything holds it (a record over
// it, the run's kept parses). The count lives beside the parse, not in it,
// and is kept without atomics: the engine runs on one thread.
using CScriptParseRef = std::__shared_ptr<const CScriptParse, __gnu_cxx::_S_single>;

// What a layer above the code may attach to a parse's element as the parse
// is made (the numeric plans, ScriptNumericPlan.h): a faster run that gives
// the element's outcome, or none when the element must run itself.
class CScriptAttachedRun {
 public:
  virtual ~CScriptAttachedRun() = default;
  virtual CScriptObject* run(CScriptState& state) const = 0;
  bool alone = true;  // run may give an outcome outside a loop's groups
};

// The parse of one bracket text: one tree per sentence, their slots
// numbered one after another, and the variables the text names.
class CScriptParse {
 public:
  // A variable the parse named, by the scope its name chooses.
  struct Named {
    std::uint8_t scope;
    stx::ansistring_symbol name;
  };

  // The text's parse under the registry in force: the one kept by the run
  // in progress, or parsed now (and kept when a run is open).
  static CScriptParseRef of(const std::string& text, std::int32_t line);
  // The parse of the text of a group written in this parse's trees (the
  // group at `slot`), under the registry in force: while that is the one
  // this parse was made under, made once and kept here for every copy of
  // this code (the same text under the same definitions is the same code);
  // after a change, of's.
  CScriptParseRef groupParse(std::uint32_t slot, const std::string& text, std::int32_t line) const {
    if (generation_ == CScriptPrototype::generation() && groupParses_ && slot < slotCount_ && groupParses_[slot])
      return groupParses_[slot];
    return makeGroupParse(slot, text, line);
  }
  std::size_t size() const { return elements_.size(); }
  CScriptObject* element(std::size_t index) const { return elements_[index].get(); }
  // Runs an element, by the run attached to it when that gives an outcome.
  CScriptObject* runElement(std::size_t index, CScriptState& state) const {
    if (const CScriptAttachedRun* fast = attached(index); fast && fast->alone)
      if (CScriptObject* outcome = fast->run(state)) return outcome;
    return elements_[index]->run(state);
  }
  const CScriptAttachedRun* attached(std::size_t index) const {
    return index < attached_.size() ? attached_[index].get() : nullptr;
  }
  // The layer that attaches runs to each parse as it is made (none: none).
  using Attacher = void (*)(const CScriptParse& parse, std::vector<std::unique_ptr<const CScriptAttachedRun>>& runs);
  static inline Attacher attacher = nullptr;
  std::uint32_t slotCount() const { return slotCount_; }
  // The first slot number of an element and the count of its slots.
  std::pair<std::uint32_t, std::uint32_t> elementSlots(std::size_t index) const { return ranges_[index]; }
  const std::string& text() const { return text_; }
  std::int32_t line() const { return line_; }
  std::uint64_t generation() const { return generation_; }
  // The variables the text names, the local ones first (localNamed of
  // them); whether the text parsed.
  const std::vector<Named>& named() const { return named_; }
  std::size_t localNamed() const { return localNamed_; }
  bool parsed() const { return !failure_; }

  // What parsing the text did besides making the trees: each variable it
  // named created in its scope's current map when that map has none of the
  // name; then, for a text that does not parse, its error. `localsKnown`:
  // the local ones are known to exist (they are not looked for).
  void replay(bool localsKnown = false) const {
    if ((localsKnown ? localNamed_ : 0) < named_.size() || failure_) replayNames(localsKnown);
  }
  // Whether the text is bare local variables, each named once (a parameter
  // list whose names the writes of its values make).
  bool bareLocals() const { return bareLocals_; }
  // Whether every local name of this text is a local name of `around`.
  bool localsAmong(const CScriptParse& around) const;
  // Whether a bracket group is written in its trees.
  bool hasGroups() const { return hasGroups_; }

  // Objects a parse names while a parse is recorded: the variables say so
  // here instead of creating themselves (replay creates them), and the
  // groups that they are there.
  static bool recording() { return recorder_ != nullptr; }
  static void recordNamed(std::uint8_t scope, const stx::ansistring_symbol& name);
  // A bracket group is written in it (a group's text is given).
  static void recordGroup();

  // Runs open the kept parses and close them; the last close drops them.
  static void openRun();
  static void closeRun();
  // Whether a run is open.
  static bool runOpen();

 private:
  CScriptParse() = default;
  static CScriptParseRef parseNow(const std::string& text, std::int32_t line);
  CScriptParseRef makeGroupParse(std::uint32_t slot, const std::string& text, std::int32_t line) const;
  // The elements and the names of the text (the failure of one that does
  // not parse).
  void parseText(const std::string& text, std::int32_t line);
  void replayNames(bool localsKnown) const;
  struct Failure;
  // The parse in progress whose names are recorded (none: no parse is
  // recorded).
  static inline CScriptParse* recorder_ = nullptr;
  std::string text_;
  std::int32_t line_ = 0;
  std::uint32_t slotCount_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<std::unique_ptr<CScriptObject>> elements_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
  // The local names first (localNamed_ of them), then the others.
  std::vector<Named> named_;
  std::size_t localNamed_ = 0;
  bool bareLocals_ = false;
  bool hasGroups_ = false;
  // groupParse's asked for before groupParses_ is made: a text whose
  // groups run once takes of's and makes none.
  mutable std::uint32_t groupAsks_ = 0;
  std::shared_ptr<const Failure> failure_;
  std::vector<std::unique_ptr<const CScriptAttachedRun>> attached_;
  // groupParse's, by slot (slotCount_ of them, made when first asked for).
  mutable std::unique_ptr<CScriptParseRef[]> groupParses_;
};

// The parses a group standing alone (a stored block or list, a group of a
// tree built by hand) keeps for the groups written inside its text, and
// those for theirs, by where each sits (its slot): made when the group
// first runs in any frame of it, kept as long as the text stays. Every
// frame and every read of the object runs the same code; a copy of the
// object, another object of the same text and every copy of a parse's
// code (a call's body, a recursion's level) parse their own.
struct CScriptNestedCode {
  CScriptParseRef parse;
  // The code of the group at `slot` of the parse whose groups this keeps
  // (of `slots` slots), made empty when first asked for.
  CScriptNestedCode& at(std::uint32_t slot, std::uint32_t slots) {
    return slot < slots_ && inner_[slot] ? *inner_[slot] : make(slot, slots);
  }

 private:
  CScriptNestedCode& make(std::uint32_t slot, std::uint32_t slots);
  std::unique_ptr<std::unique_ptr<CScriptNestedCode>[]> inner_;
  std::uint32_t slots_ = 0;
};
// A hold on one node of a group's nested code, keeping the whole alive.
using CScriptNestedHold = std::__shared_ptr<CScriptNestedCode, __gnu_cxx::_S_single>;

}  // namespace Script
