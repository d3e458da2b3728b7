#pragma once
// The engine's speed layer, all of it in this module: numeric plans.
// kEnabled = false switches it off and every node runs as the tree.
//
// When a parse is kept, these get a plan: a statement "variable =
// expression", and each largest tree of "+", "-", "*", "/" under at most
// one comparison; the expression's leaves are number literals, variables
// and reads "listVariable @ index" (index a literal or a variable). A plan
// lists the leaves and the operators in the order the tree runs them; its
// node runs it first. The plan reads every leaf; when each is a number (for
// "@": the variable holds a list whose chosen element is a number literal)
// and nothing the tree's own run checks can fail, it computes the operators
// in order, writes each one's held result as its own run would, stores a
// statement's value as "=" does and gives the node's result. Otherwise it
// gives none, having written nothing, and the tree runs node by node, which
// reaches the same results or the same error.
//
// A plan first looks up where its variables' values are stored and its
// operators' held results. A "do" whose condition is a (...) group and
// whose body is a [...] block runs both groups' elements as their own runs
// do, each planned one by its plan (runCondition, runBody); its Loop keeps
// what the plans looked up from round to round while nothing but plans
// storing in place has run (nothing of it moves meanwhile), and looks up
// afresh after anything else.
#include <cstdint>
#include <memory>
#include <vector>

#include "macro/CScriptObject.h"

namespace Script {

class CScriptOperatorObject;
class CScriptVariableObject;
class CScriptParenthesisObject;
class CScriptClosureObject;
class CScriptListInterface;

class CScriptNumericPlan {
 public:
  static constexpr bool kEnabled = true;
  // Tests run macros with the layer off too (read at every plan run).
  static void switchOffForTest(bool off) { switchedOff_ = off; }

  // Gives plans to the statements and largest trees of a kept parse's tree.
  static void planTree(CScriptObject& root);

  // The node's result (a statement's: its variable), or none when the tree
  // must run.
  CScriptObject* run(CScriptState& state) const;

  // What a loop's plans looked up, for one run of the loop.
  class Loop;
  // Whether a loop here may run its groups below (checked once per loop:
  // its rounds run at the same depth).
  static bool roomForLoop() { return on() && CScriptDepthGuard::roomFor(2); }
  // A loop's condition group run for its value, and its body for nothing
  // but effects, as their own runs would.
  static CScriptObject* runCondition(Loop& loop, CScriptParenthesisObject& test, CScriptState& state);
  static void runBody(Loop& loop, CScriptClosureObject& body, CScriptState& state);

 private:
  static bool on() { return kEnabled && !switchedOff_; }
  static inline bool switchedOff_ = false;

  struct Builder;
  struct GroupGuard;
  void setTarget(CScriptVariableObject& target);
  // A plan's lookups, in one array of pointers: [0] the loop's stretch
  // they were made in, [1] where the statement's variable is stored, then
  // where each variable leaf's value is, then each step's held result, then
  // each step's list elements (for "@").
  std::size_t frameSize() const { return 2 + variables_ + 2 * steps_.size(); }
  // False when a variable read has no value stored (the tree reads NULL).
  bool lookUp(void** frame, CScriptState& state) const;
  CScriptObject* runWith(void** frame, CScriptState& state, Loop* loop) const;
  static CScriptObject* runElement(Loop& loop, int group, std::size_t index, CScriptState& elements,
                                   GroupGuard& guard);

  // At most this many leaves (one operator fewer, and as many "@").
  static constexpr std::size_t kLeaves = 16;
  static constexpr std::size_t kFrame = 2 + kLeaves + 4 * kLeaves;
  struct Leaf {
    const CScriptVariableObject* variable;  // a variable read as a number, or none:
    CScriptObject* literal;                 // a number literal
    double number;                          // its number
  };
  struct Step {
    CScriptOperatorObject* op;
    std::uint8_t kind;
    // Operands: a leaf (below kLeaves) or a step's result (kLeaves + its
    // index), in one array of values. For "@": its index, and its list
    // variable.
    std::uint8_t left;
    std::uint8_t right;
    CScriptObject::ValueType type;  // of the held result
    const CScriptVariableObject* list;
  };
  std::vector<Leaf> leaves_;
  std::vector<Step> steps_;
  std::size_t variables_ = 0;
  // A statement's variable.
  CScriptVariableObject* target_ = nullptr;
  bool ordering_ = false;
  bool reads_ = false;  // has "@" steps
};

class CScriptNumericPlan::Loop {
 public:
  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

 private:
  friend class CScriptNumericPlan;
  // Anything but a plan storing in place ran: every lookup is made again.
  void changed() {
    ++stretch_;
    debugLevelPlain_ = -1;
  }
  // The record of a group's elements (0 the condition, 1 the body), as
  // its run takes it; the frames are laid out anew for a record made (again)
  // since.
  CScriptState& elements(int group, CScriptListInterface& list, CScriptState& state);
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  std::uintptr_t stretch_ = 1;
  // Whether "$DebugLevel" lets an ordering over numbers run its plan, once
  // asked in a stretch (-1: not yet).
  signed char debugLevelPlain_ = -1;
  const CScriptState* records_[2] = {};
  std::vector<std::uint32_t> offsets_[2];
  std::vector<void*> pointers_[2];
};

}  // namespace Script
