#pragma once
// A speed layer, and one place: arithmetic and comparisons over numbers,
// run as one flat plan instead of node by node.
//
// When a parse is kept, each largest tree of "+", "-", "*", "/" under at
// most one comparison at its top, whose leaves are number literals and
// variables, gets a plan when it has two operators or more: its leaves and its operators in the order the
// tree runs them. Its top operator runs the plan first. The plan reads every
// leaf; when each is a number (and nothing that the tree's own run would
// check can fail), it computes the operators in order, writes each one's
// result object as its own run would, and gives the top one's. Otherwise it
// gives none, having written nothing, and the tree runs node by node, which
// reaches the same results or the same error. kEnabled = false switches it
// off.
#include <cstdint>
#include <memory>
#include <vector>

#include "macro/CScriptObject.h"

namespace Script {

class CScriptOperatorObject;

class CScriptNumericPlan {
 public:
  static constexpr bool kEnabled = true;

  // The plan of the tree under `top` when it has one.
  static std::unique_ptr<const CScriptNumericPlan> of(CScriptOperatorObject& top);
  // Gives plans to the largest such trees of a kept parse's tree.
  static void planTree(CScriptObject& root);

  // The top operator's result, or none when the tree must run node by node.
  CScriptObject* run(CScriptState& state) const;

 private:
  // A plan of at most this many leaves (one operator fewer).
  static constexpr std::size_t kLeaves = 16;
  struct Step {
    CScriptOperatorObject* op;
    std::uint8_t kind;
    // An operand: a leaf (0 or more) or a step's result (kLeaves + its
    // index), in one array of values.
    std::uint8_t left;
    std::uint8_t right;
  };
  std::uint8_t add(CScriptObject& node);
  std::vector<CScriptObject*> leaves_;
  std::vector<Step> steps_;
  bool ordering_ = false;
};

}  // namespace Script
