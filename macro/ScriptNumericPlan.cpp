#include "macro/ScriptNumericPlan.h"

#include <vector>

#include "macro/CScriptOperators.h"
#include "macro/CScriptVariables.h"
#include "macro/ops/ScriptNumeric.h"

namespace Script {

namespace {

bool isArithmetic(std::uint8_t kind) {
  return kind == kindPlus || kind == kindMinus || kind == kindMultiply || kind == kindDivide;
}
bool isComparison(std::uint8_t kind) { return kind >= kindEqual && kind <= kindGreaterOrEqual; }
bool isOrdering(std::uint8_t kind) { return isComparison(kind) && kind != kindEqual && kind != kindNotEqual; }

// A leaf the plan reads: a number literal, or a variable with a line (a
// tripped check of its read reports that line either way).
bool isLeaf(const CScriptObject& node) {
  if (node.hasPlainText())
    return node.valueType() == CScriptObject::ValueType::number || node.valueType() == CScriptObject::ValueType::pi;
  return node.getKind() == kindVariable && node.getLine() > 0;
}

// Whether the tree under an operator is all arithmetic over leaves.
bool isArithmeticTree(const CScriptObject& node) {
  if (isLeaf(node)) return true;
  if (!isArithmetic(node.getKind()) || node.getCategory() != categoryOperator) return false;
  return node.getLeft() && node.getRight() && isArithmeticTree(*node.getLeft()) && isArithmeticTree(*node.getRight());
}

// The number a leaf holds now; false for anything but a number.
bool numberOf(const CScriptObject& leaf, double& number) {
  CScriptObject* value = const_cast<CScriptObject*>(&leaf);
  if (!leaf.hasPlainText()) {
    value = static_cast<const CScriptVariableObject&>(leaf).storedValue();
    if (!value || !value->hasPlainText()) return false;
  }
  const CScriptObject::ValueType type = value->valueType();
  if (type != CScriptObject::ValueType::number && type != CScriptObject::ValueType::pi) return false;
  number = value->numberValue();
  return true;
}

const stx::ansistring_symbol& debugLevelName() {
  static const stx::ansistring_symbol name("$DebugLevel");
  return name;
}

}  // namespace

std::uint8_t CScriptNumericPlan::add(CScriptObject& node) {
  if (isLeaf(node)) {
    leaves_.push_back(&node);
    return static_cast<std::uint8_t>(leaves_.size() - 1);
  }
  // The left operand runs before the right one.
  const std::uint8_t left = add(*node.getLeft());
  const std::uint8_t right = add(*node.getRight());
  steps_.push_back({static_cast<CScriptOperatorObject*>(&node), node.getKind(), left, right});
  return static_cast<std::uint8_t>(kLeaves + steps_.size() - 1);
}

namespace {
std::size_t leavesOf(const CScriptObject& node) {
  return isLeaf(node) ? 1 : leavesOf(*node.getLeft()) + leavesOf(*node.getRight());
}
}  // namespace

std::unique_ptr<const CScriptNumericPlan> CScriptNumericPlan::of(CScriptOperatorObject& top) {
  const std::uint8_t kind = top.getKind();
  if (!isArithmetic(kind) && !isComparison(kind)) return nullptr;
  if (!top.getLeft() || !top.getRight() || !isArithmeticTree(*top.getLeft()) || !isArithmeticTree(*top.getRight()))
    return nullptr;
  // A longer chain runs node by node (its tree is its plan's own a few
  // operators at a time, below).
  // A single operator over two leaves runs as fast node by node.
  const std::size_t leaves = leavesOf(top);
  if (leaves > kLeaves || leaves < 3) return nullptr;
  auto plan = std::unique_ptr<CScriptNumericPlan>(new CScriptNumericPlan());
  plan->ordering_ = isOrdering(kind);
  plan->add(top);
  return plan;
}

void CScriptNumericPlan::planTree(CScriptObject& root) {
  // Top-down: a tree that gets a plan takes in everything below it.
  std::vector<CScriptObject*> pending{&root};
  while (!pending.empty()) {
    CScriptObject* node = pending.back();
    pending.pop_back();
    if (node->getCategory() == categoryOperator) {
      auto& op = static_cast<CScriptOperatorObject&>(*node);
      if (std::unique_ptr<const CScriptNumericPlan> plan = of(op)) {
        op.setPlan(std::move(plan));
        continue;
      }
    }
    if (node->getRight()) pending.push_back(node->getRight());
    if (node->getLeft()) pending.push_back(node->getLeft());
  }
}

CScriptObject* CScriptNumericPlan::run(CScriptState& state) const {
  if (!kEnabled) return nullptr;
  // What the tree's own run checks first, and what would make an ordering
  // read its system variable (which may fail): left to that run.
  if (!CScriptDepthGuard::fits(CScriptDepthGuard::Level::group)) return nullptr;
  if (ordering_)
    if (CScriptVariableManager* system = detail::scopeManagers[scopeSystem];
        system && system->current().find(debugLevelName()))
      return nullptr;
  double values[2 * kLeaves];
  const std::size_t leaves = leaves_.size();
  for (std::size_t i = 0; i < leaves; ++i)
    if (!numberOf(*leaves_[i], values[i])) return nullptr;
  CScriptObject* result = nullptr;
  double* out = values + kLeaves;
  for (const Step& step : steps_) {
    const double l = values[step.left];
    const double r = values[step.right];
    switch (step.kind) {
      case kindPlus: result = &step.op->writeNumber(state, l + r); break;
      case kindMinus: result = &step.op->writeNumber(state, l - r); break;
      case kindMultiply: result = &step.op->writeNumber(state, l * r); break;
      case kindDivide: result = &step.op->writeNumber(state, ops::divide(l, r)); break;
      case kindEqual: result = &step.op->writeTruth(state, l == r); break;
      case kindNotEqual: result = &step.op->writeTruth(state, l != r); break;
      case kindLess: result = &step.op->writeTruth(state, l < r); break;
      case kindLessOrEqual: result = &step.op->writeTruth(state, l <= r); break;
      case kindGreater: result = &step.op->writeTruth(state, l > r); break;
      default: result = &step.op->writeTruth(state, l >= r); break;
    }
    // The next step reads a result's number as its text reads back.
    *out++ = result->numberValue();
  }
  return result;
}

}  // namespace Script
