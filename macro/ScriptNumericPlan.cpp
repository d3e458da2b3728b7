#include "macro/ScriptNumericPlan.h"

#include <optional>
#include <vector>

#include "macro/CScriptListInterface.h"
#include "macro/CScriptOperators.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ops/ScriptNumeric.h"

namespace Script {

namespace {

using ValueType = CScriptObject::ValueType;

bool isArithmetic(std::uint8_t kind) {
  return kind == kindPlus || kind == kindMinus || kind == kindMultiply || kind == kindDivide;
}
bool isComparison(std::uint8_t kind) { return kind >= kindEqual && kind <= kindGreaterOrEqual; }
bool isOrdering(std::uint8_t kind) { return isComparison(kind) && kind != kindEqual && kind != kindNotEqual; }
bool isAt(std::uint8_t kind) { return kind == kindAt; }

bool isNumber(const CScriptObject& value) {
  return value.valueType() == ValueType::number || value.valueType() == ValueType::pi;
}
// A variable with a line (a tripped check of its read reports that line
// either way), of a scope whose values a map holds.
bool isVariable(const CScriptObject& node) {
  return node.getKind() == kindVariable && node.getLine() > 0 &&
         static_cast<const CScriptVariableObject&>(node).scopeTag() != scopeJob;
}
bool isLeaf(const CScriptObject& node) { return (node.hasPlainText() && isNumber(node)) || isVariable(node); }
bool isOperator(const CScriptObject& node, bool (*kind)(std::uint8_t)) {
  return node.getCategory() == categoryOperator && kind(node.getKind()) && node.getLeft() && node.getRight();
}
// "listVariable @ index".
bool isListRead(const CScriptObject& node) {
  return isOperator(node, isAt) && isVariable(*node.getLeft()) && isLeaf(*node.getRight());
}

// The leaves of an arithmetic tree (an "@" read counts its index), or 0
// for another tree or one too large. `room` bounds the depth, so that long
// operator chains are not walked.
std::size_t arithmeticLeaves(const CScriptObject& node, std::size_t room) {
  if (isLeaf(node) || isListRead(node)) return 1;
  if (room == 0 || !isOperator(node, isArithmetic)) return 0;
  const std::size_t left = arithmeticLeaves(*node.getLeft(), room - 1);
  const std::size_t right = left ? arithmeticLeaves(*node.getRight(), room - 1) : 0;
  return right ? left + right : 0;
}

// Whether reading "$DebugLevel" (an ordering does at every run) is all an
// ordering over numbers takes from it: none is stored, or a plain value,
// whose text runs nothing.
bool debugLevelPlain() {
  static const stx::ansistring_symbol name("$DebugLevel");
  CScriptVariableManager* system = detail::scopeManagers[scopeSystem];
  const CScriptObject* level = system ? system->current().find(name) : nullptr;
  return !level || level->hasPlainText();
}

// The elements "@" chooses among in the list a variable holds, as a copy
// of the list would make them, when taking them runs nothing that the
// list's own run has not: its elements made under the registry in force,
// naming no variable (a copy would declare them again).
const CScriptParse* listElements(const CScriptVariableObject& variable) {
  std::unique_ptr<CScriptObject>* at = variable.storage();
  CScriptObject* list = at ? at->get() : nullptr;
  if (!list || list->getKind() != kindList || list->getParent()) return nullptr;
  CScriptState* own = list->ownRecord();
  const CScriptState* elements = own ? own->slot(list->slot()).inner.get() : nullptr;
  if (!elements || elements->replayDue()) return nullptr;
  const CScriptParse* parse = elements->parse();
  return parse->generation() == CScriptPrototype::generation() && !parse->namesVariables() ? parse : nullptr;
}

}  // namespace

struct CScriptNumericPlan::Builder {
  CScriptNumericPlan& plan;
  std::uint8_t leaf(CScriptObject& node) {
    if (node.hasPlainText()) {
      plan.leaves_.push_back({nullptr, &node, node.numberValue()});
    } else {
      plan.leaves_.push_back({static_cast<const CScriptVariableObject*>(&node), nullptr, 0.0});
      ++plan.variables_;
    }
    return static_cast<std::uint8_t>(plan.leaves_.size() - 1);
  }
  std::uint8_t step(CScriptObject& node, std::uint8_t left, std::uint8_t right, ValueType type,
                    const CScriptObject* list) {
    plan.steps_.push_back({static_cast<CScriptOperatorObject*>(&node), node.getKind(), left, right, type,
                           static_cast<const CScriptVariableObject*>(list)});
    return static_cast<std::uint8_t>(kLeaves + plan.steps_.size() - 1);
  }
  // The tree's order: "@" its index first; an operator its left operand
  // first.
  std::uint8_t add(CScriptObject& node) {
    if (isLeaf(node)) return leaf(node);
    if (node.getKind() == kindAt) {
      plan.reads_ = true;
      return step(node, 0, leaf(*node.getRight()), ValueType::number, node.getLeft());
    }
    const std::uint8_t left = add(*node.getLeft());
    const std::uint8_t right = add(*node.getRight());
    return step(node, left, right, isComparison(node.getKind()) ? ValueType::truth : ValueType::number, nullptr);
  }
};

void CScriptNumericPlan::planTree(CScriptObject& root) {
  // Top-down: a tree that gets a plan takes in everything below it.
  std::vector<CScriptObject*> pending{&root};
  while (!pending.empty()) {
    CScriptObject* node = pending.back();
    pending.pop_back();
    if (node->getCategory() == categoryOperator && node->getLeft() && node->getRight()) {
      CScriptObject& left = *node->getLeft();
      CScriptObject& right = *node->getRight();
      const bool statement = node->getKind() == kindAssign && isVariable(left);
      CScriptObject* top = statement ? &right : node;
      std::size_t leaves = 0;
      if (statement && isLeaf(right)) {
        leaves = 1;
      } else if (isOperator(*top, isComparison)) {
        const std::size_t l = arithmeticLeaves(*top->getLeft(), kLeaves);
        const std::size_t r = l ? arithmeticLeaves(*top->getRight(), kLeaves) : 0;
        leaves = r ? l + r : 0;
      } else if (isOperator(*top, isArithmetic) || isListRead(*top)) {
        leaves = arithmeticLeaves(*top, kLeaves);
      }
      if (leaves > 0 && leaves <= kLeaves) {
        auto plan = std::unique_ptr<CScriptNumericPlan>(new CScriptNumericPlan());
        plan->ordering_ = isOrdering(top->getKind());
        Builder{*plan}.add(*top);
        if (statement) plan->target_ = static_cast<CScriptVariableObject*>(&left);
        static_cast<CScriptOperatorObject*>(node)->setPlan(std::move(plan));
        continue;
      }
    }
    if (node->getRight()) pending.push_back(node->getRight());
    if (node->getLeft()) pending.push_back(node->getLeft());
  }
}

bool CScriptNumericPlan::lookUp(void** frame, CScriptState& state) const {
  frame[1] = target_ ? target_->storage() : nullptr;
  void** at = frame + 2;
  for (const Leaf& leaf : leaves_)
    if (leaf.variable && !(*at++ = leaf.variable->storage())) return false;
  void** lists = at + steps_.size();
  for (const Step& step : steps_) {
    // A held result is taken as it is when its run would write it in place.
    const CScriptSlot& slot = state.slot(step.op->slot());
    CScriptObject* held = slot.held.get();
    *at++ = held && !slot.fresh && held->valueType() == step.type ? held : nullptr;
    *lists++ = step.kind == kindAt ? const_cast<CScriptParse*>(listElements(*step.list)) : nullptr;
  }
  return true;
}

CScriptObject* CScriptNumericPlan::run(CScriptState& state) const {
  if (!on() || !CScriptDepthGuard::roomFor(1)) return nullptr;
  void* frame[kFrame];
  return lookUp(frame, state) ? runWith(frame, state, nullptr) : nullptr;
}

CScriptObject* CScriptNumericPlan::runWith(void** frame, CScriptState& state, Loop* loop) const {
  // What an ordering reads besides its operands.
  if (ordering_) {
    if (!loop || loop->debugLevelPlain_ < 0) {
      const bool plain = debugLevelPlain();
      if (loop) loop->debugLevelPlain_ = plain;
      if (!plain) return nullptr;
    } else if (!loop->debugLevelPlain_) {
      return nullptr;
    }
  }
  // Every leaf read, and every "@" element found, before anything is
  // written.
  double values[3 * kLeaves];
  CScriptObject* value = nullptr;
  auto** stored = reinterpret_cast<std::unique_ptr<CScriptObject>**>(frame + 2);
  for (std::size_t i = 0, count = leaves_.size(); i < count; ++i) {
    const Leaf& leaf = leaves_[i];
    if (!leaf.variable) {
      value = leaf.literal;
      values[i] = leaf.number;
      continue;
    }
    value = (*stored++)->get();
    if (!value || !isNumber(*value)) return nullptr;
    values[i] = value->numberValue();
  }
  const Step* const first = steps_.data();
  const std::size_t steps = steps_.size();
  auto** held = reinterpret_cast<CScriptObject**>(frame + 2 + variables_);
  CScriptObject* chosen[2 * kLeaves];
  if (reads_) {
    auto* lists = reinterpret_cast<const CScriptParse* const*>(frame + 2 + variables_ + steps);
    for (std::size_t i = 0; i < steps; ++i) {
      if (first[i].kind != kindAt) continue;
      const CScriptParse* parse = lists[i];
      const std::size_t position = parse ? CScriptListObject::positionOf(values[first[i].right], parse->size()) : 0;
      CScriptObject* element = position ? parse->element(position - 1) : nullptr;
      if (!element || !element->hasPlainText() || element->valueType() != ValueType::number) return nullptr;
      chosen[i] = element;
    }
  }
  // A lone leaf is the value itself.
  CScriptObject* result = value;
  double* out = values + kLeaves;
  for (std::size_t i = 0; i < steps; ++i, ++out) {
    const Step& step = first[i];
    const double l = values[step.left];
    const double r = values[step.right];
    result = held[i];
    if (step.kind == kindAt) {
      // The element's copy, as "@" keeps it.
      if (result)
        result->takeValueOf(*chosen[i]);
      else
        held[i] = result = &step.op->writeCopy(state, *chosen[i]);
      *out = result->numberValue();
      continue;
    }
    if (!result) held[i] = result = &step.op->resultObject(state);
    switch (step.kind) {
      case kindPlus: *out = result->setNumberValue(l + r); break;
      case kindMinus: *out = result->setNumberValue(l - r); break;
      case kindMultiply: *out = result->setNumberValue(l * r); break;
      case kindDivide: *out = result->setNumberValue(ops::divide(l, r)); break;
      default: {
        const bool truth = ops::compareNumbers(static_cast<ops::Comparison>(step.kind - kindEqual), l, r);
        result->setTruthValue(truth);
        *out = truth ? 1.0 : 0.0;
      }
    }
  }
  if (!target_) return result;
  // As "=" stores a plain value: in place when the variable holds one of
  // its class.
  auto* at = static_cast<std::unique_ptr<CScriptObject>*>(frame[1]);
  CScriptObject* old = at ? at->get() : nullptr;
  if (old && copiesInPlace(*old, *result)) {
    old->takeValueOf(*result);
  } else {
    target_->writeValue(*result);
    if (loop) loop->changed();
  }
  return target_;
}

// ---- loops

CScriptState& CScriptNumericPlan::Loop::elements(int group, CScriptListInterface& list, CScriptState& state) {
  const CScriptSlot& slot = state.slot(list.slot());
  const bool kept = slot.inner && !slot.inner->replayDue();
  CScriptState& elements = list.elementsIn(state);
  if (kept && records_[group] == &elements) return elements;
  // A record made (again): the group's frames are laid out anew, and
  // making it may have named variables, so nothing looked up stands.
  changed();
  records_[group] = &elements;
  offsets_[group].clear();
  pointers_[group].clear();
  const CScriptParse& parse = *elements.parse();
  for (std::size_t i = 0; i < parse.size(); ++i) {
    const CScriptObject& element = *parse.element(i);
    const CScriptNumericPlan* plan =
        element.getCategory() == categoryOperator ? static_cast<const CScriptOperatorObject&>(element).plan() : nullptr;
    offsets_[group].push_back(plan ? static_cast<std::uint32_t>(pointers_[group].size()) : kNone);
    if (plan) pointers_[group].resize(pointers_[group].size() + plan->frameSize(), nullptr);
  }
  return elements;
}

// A group's run as CScriptListInterface::runElements does it. Its guard
// opens before the first element the tree runs: until then nothing has
// run that could read what the guard sets, and it cannot trip (room was
// checked for the loop).
struct CScriptNumericPlan::GroupGuard {
  std::int32_t line;
  const char* location;
  std::optional<CScriptDepthGuard> guard;
  void open() {
    if (!guard) guard.emplace(line, location, CScriptDepthGuard::Level::group);
  }
};

CScriptObject* CScriptNumericPlan::runElement(Loop& loop, int group, std::size_t index, CScriptState& elements,
                                              GroupGuard& guard) {
  CScriptObject& element = *elements.parse()->element(index);
  if (const std::uint32_t offset = loop.offsets_[group][index]; offset != Loop::kNone) {
    const CScriptNumericPlan& plan = *static_cast<CScriptOperatorObject&>(element).plan();
    void** frame = loop.pointers_[group].data() + offset;
    if (reinterpret_cast<std::uintptr_t>(frame[0]) == loop.stretch_ || plan.lookUp(frame, elements)) {
      frame[0] = reinterpret_cast<void*>(loop.stretch_);
      if (CScriptObject* result = plan.runWith(frame, elements, &loop)) return result;
    }
  }
  guard.open();
  CScriptObject* result = element.run(elements);
  loop.changed();
  return result;
}

CScriptObject* CScriptNumericPlan::runCondition(Loop& loop, CScriptParenthesisObject& test, CScriptState& state) {
  CScriptState& elements = loop.elements(0, test, state);
  GroupGuard guard{test.getLine(), "CScriptParenthesisObject::exec()", {}};
  const std::size_t count = loop.offsets_[0].size();
  if (count == 0) return nullptr;
  for (std::size_t i = 0; i + 1 < count; ++i) runElement(loop, 0, i, elements, guard);
  CScriptObject* result = runElement(loop, 0, count - 1, elements, guard);
  CScriptObject* last = elements.parse()->element(count - 1);
  return last->runGivesResult() ? result : last->resultIn(elements);
}

void CScriptNumericPlan::runBody(Loop& loop, CScriptClosureObject& body, CScriptState& state) {
  CScriptState& elements = loop.elements(1, body, state);
  GroupGuard guard{body.getLine(), "CScriptClosureObject::exec()", {}};
  for (std::size_t i = 0, count = loop.offsets_[1].size(); i < count; ++i) runElement(loop, 1, i, elements, guard);
}

}  // namespace Script
