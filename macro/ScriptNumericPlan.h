#pragma once
// One of the engine's two speed layers, all of it in this module: numeric plans (the other is CScriptCallFrames in
// CScriptState.h). kEnabled = false switches it off and every node runs as the tree.
//
// The layer sits above the code and the core never includes it: install (the runner calls it) attaches a plan to each
// element of every parse made from then on (CScriptParse::attacher) that is a statement "variable = expression" or a
// tree of "+", "-", "*", "/" under at most one comparison, and runs the loops whose groups are written as they are
// (CScriptLoopRounds); the expression's leaves are number literals, variables and reads "listVariable @ index" (index
// a literal or a variable). A plan lists the leaves and the operators in the order the tree runs them; its node runs
// it first (outside a loop's groups only a tree of two operators or more: see run). The plan reads every leaf; when
// each is a number (for "@": the variable holds a list whose chosen element is a number literal) and nothing the
// tree's own run checks can fail, it computes the operators in order, writes each one's held result as its own run
// would, stores a statement's value as "=" does and gives the node's result. Otherwise it gives none, having written
// nothing, and the tree runs node by node, which reaches the same results or the same error.
//
// A plan first looks up where its variables' values are stored and its operators' held results. A "do" whose
// condition is a (...) group and whose body is a [...] block runs both groups' elements as their own runs do, each
// planned one by its plan (Loop); its Loop keeps what the plans looked up from round to round while nothing but plans
// storing in place has run (nothing of it moves meanwhile), and looks up afresh after anything else.
#include <cstdint>
#include <memory>
#include <vector>

#include "macro/CScriptListInterface.h"
#include "macro/CScriptObject.h"
#include "macro/CScriptParse.h"
#include "macro/CScriptVariables.h"

namespace Script {

class CScriptOperatorObject;
class CScriptVariableObject;
class CScriptParenthesisObject;
class CScriptClosureObject;
class CScriptListInterface;
class CScriptParse;

class CScriptNumericPlan final : public CScriptAttachedRun {
 public:
  static constexpr bool kEnabled = true;
  // Tests run macros with the layer off too (read at every plan run).
  static void switchOffForTest(bool off) { switchedOff_ = off; }
  // Attaches the layer to the parses made from now on and to the loops.
  static void install();

  // The plan of an element's tree, none for a tree that has none.
  static std::unique_ptr<const CScriptNumericPlan> planOf(CScriptObject& root);

  // The element's result, or none when the tree must run (always for a
  // statement or a single operator).
  CScriptObject* run(CScriptState& state) const override;

  // What a loop's plans looked up, for one run of the loop.
  class Loop;
  // Whether a loop here may run its groups below (checked once per loop:
  // its rounds run at the same depth).
  static bool roomForLoop() { return on() && CScriptDepthGuard::roomFor(2); }

 private:
  static bool on() { return kEnabled && !switchedOff_; }
  static inline bool switchedOff_ = false;

  struct Builder;
  struct GroupGuard;
  // What a plan looks up before it runs, in one array of cells: the loop's
  // stretch it was looked up in, where the statement's variable is stored,
  // where each variable leaf's value is, then per step its held result and
  // (for "@") where the list variable's value is, then the values: the leaves' (literals
  // written once) and the steps' results.
  union Cell {
    std::uintptr_t stretch;
    std::unique_ptr<CScriptObject>* stored;
    CScriptObject* held;
    double value;
  };
  std::size_t heldAt() const { return 2 + variables_.size(); }
  std::size_t valuesAt() const { return heldAt() + 2 * steps_.size(); }
  std::size_t frameSize() const { return valuesAt() + leaves_.size() + steps_.size(); }
  // False when a variable read has no value stored (the tree reads NULL).
  bool lookUp(Cell* frame, CScriptState& state) const;
  CScriptObject* runWith(Cell* frame, CScriptState& state, Loop* loop) const;
  // runWith for a plan with "@" steps or without.
  template <bool kReads>
  CScriptObject* runSteps(Cell* frame, CScriptState& state, Loop* loop) const;
  // Whether "$DebugLevel" lets an ordering run here (asked once per stretch
  // of a loop).
  static bool orderingRuns(Loop* loop);

  // At most this many leaves (one operator fewer, and as many "@").
  static constexpr std::size_t kLeaves = 16;
  static constexpr std::size_t kFrame = 2 + kLeaves + 4 * kLeaves + 3 * kLeaves;
  struct Leaf {
    const CScriptVariableObject* variable;  // a variable read as a number, or none:
    CScriptObject* literal;                 // a number literal
    double number;                          // its number
  };
  struct Step {
    CScriptOperatorObject* op;
    std::uint8_t kind;
    // Operands, by value: a leaf's index, or the leaf count and a step's.
    // For "@": its index, and its list variable.
    std::uint8_t left;
    std::uint8_t right;
    CScriptObject::ValueType type;  // of the held result
    const CScriptVariableObject* list;
  };
  std::vector<Leaf> leaves_;
  std::vector<Step> steps_;
  // The variable leaves by value index, in leaf order.
  std::vector<std::uint8_t> variables_;
  // A statement's variable.
  CScriptVariableObject* target_ = nullptr;
  bool ordering_ = false;
  bool reads_ = false;  // has "@" steps
  // The sizes of the above, and the first leaf's literal (a statement of
  // one variable leaf gives that leaf's value instead).
  std::uint8_t variableCount_ = 0;
  std::uint8_t stepCount_ = 0;
  std::uint8_t leafCount_ = 0;
  CScriptObject* firstLiteral_ = nullptr;
};

class CScriptNumericPlan::Loop final : public CScriptLoopRounds {
 public:
  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  CScriptObject* condition(CScriptParenthesisObject& test, CScriptState& state) override;
  void body(CScriptClosureObject& body, CScriptState& state) override;

 private:
  friend class CScriptNumericPlan;
  // Every lookup is made again.
  void changed();
  // After anything that may have added a name or changed the scopes.
  void mapsMayHaveChanged() {
    if (layout_ != detail::mapLayoutChanges) changed();
  }
  // The record of a group's elements (0 the condition, 1 the body), as
  // its run takes it; its frames are laid out anew for a record made
  // (again) since.
  CScriptState& elements(int group, CScriptListInterface& list, CScriptState& state);
  CScriptState& layOut(int group, CScriptListInterface& list, CScriptState& state);
  struct Entry {
    CScriptObject* element;
    const CScriptNumericPlan* plan;
    Cell* frame;  // a plan's, in cells_
  };
  // An element's run: by its plan with what it looked up in this stretch,
  // else runOther (a lookup first, or the tree).
  CScriptObject* run(const Entry& entry, CScriptState& elements, GroupGuard& guard);
  [[gnu::noinline]] CScriptObject* runOther(const Entry& entry, CScriptState& elements, GroupGuard& guard);
  // Lookups made in another stretch are made again; a stretch lasts while
  // the maps keep their layout (the count it started at) and the groups
  // their records.
  std::uintptr_t stretch_ = 1;
  std::uint64_t layout_ = 0;
  // Whether "$DebugLevel" lets an ordering over numbers run its plan, once
  // asked in a stretch (-1: not yet).
  signed char debugLevelPlain_ = -1;
  const CScriptState* records_[2] = {};
  // A group's record as last found, while only plans have run since (they
  // make and drop no record).
  CScriptState* found_[2] = {};
  std::vector<Entry> entries_[2];
  std::vector<Cell> cells_[2];
};

}  // namespace Script
