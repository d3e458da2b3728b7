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

// The elements "@" chooses among in the list a variable holds: the parse
// the list keeps, once made (taking an element then runs nothing more).
const CScriptParse* listElements(const CScriptObject* list) { return list ? list->keptElements() : nullptr; }

}  // namespace

struct CScriptNumericPlan::Builder {
  CScriptNumericPlan& plan;
  std::uint8_t leaf(CScriptObject& node) {
    const auto index = static_cast<std::uint8_t>(plan.leaves_.size());
    if (node.hasPlainText()) {
      plan.leaves_.push_back({nullptr, &node, node.numberValue()});
    } else {
      plan.leaves_.push_back({static_cast<const CScriptVariableObject*>(&node), nullptr, 0.0});
      plan.variables_.push_back(index);
    }
    return index;
  }
  // Steps are numbered from kLeaves until the leaves are counted.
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
  void build(CScriptObject& top) {
    add(top);
    plan.variableCount_ = static_cast<std::uint8_t>(plan.variables_.size());
    plan.stepCount_ = static_cast<std::uint8_t>(plan.steps_.size());
    plan.leafCount_ = static_cast<std::uint8_t>(plan.leaves_.size());
    plan.firstLiteral_ = plan.leaves_.front().literal;
    // Step results follow the leaves.
    const auto shift = static_cast<std::uint8_t>(kLeaves - plan.leaves_.size());
    for (Step& step : plan.steps_) {
      if (step.left >= kLeaves) step.left = static_cast<std::uint8_t>(step.left - shift);
      if (step.right >= kLeaves) step.right = static_cast<std::uint8_t>(step.right - shift);
    }
  }
};

std::unique_ptr<const CScriptNumericPlan> CScriptNumericPlan::planOf(CScriptObject& node) {
  // Plans are for operators: a lone leaf has none.
  if (node.getCategory() != categoryOperator || !node.getLeft() || !node.getRight()) return nullptr;
  CScriptObject& left = *node.getLeft();
  CScriptObject& right = *node.getRight();
  const bool statement = node.getKind() == kindAssign && isVariable(left);
  CScriptObject* top = statement ? &right : &node;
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
  if (leaves == 0 || leaves > kLeaves) return nullptr;
  auto plan = std::unique_ptr<CScriptNumericPlan>(new CScriptNumericPlan());
  plan->ordering_ = isOrdering(top->getKind());
  Builder{*plan}.build(*top);
  if (statement) plan->target_ = static_cast<CScriptVariableObject*>(&left);
  plan->alone = !plan->target_ && plan->stepCount_ >= 2;
  return plan;
}

void CScriptNumericPlan::install() {
  CScriptParse::attacher = [](const CScriptParse& parse, std::vector<std::unique_ptr<const CScriptAttachedRun>>& runs) {
    runs.resize(parse.size());
    for (std::size_t i = 0; i < parse.size(); ++i) runs[i] = planOf(*parse.element(i));
  };
  CScriptLoopRounds::make = []() -> std::unique_ptr<CScriptLoopRounds> {
    return roomForLoop() ? std::make_unique<Loop>() : nullptr;
  };
}

bool CScriptNumericPlan::lookUp(Cell* frame, CScriptState& state) const {
  frame[1].stored = target_ ? target_->storage() : nullptr;
  Cell* at = frame + 2;
  for (std::uint8_t leaf : variables_)
    if (!((at++)->stored = leaves_[leaf].variable->storage())) return false;
  Cell* lists = at + steps_.size();
  for (const Step& step : steps_) {
    // A held result is taken as it is when its run would write it in place.
    const CScriptSlot& slot = state.slot(step.op->slot());
    CScriptObject* held = slot.held.get();
    (at++)->held = held && !slot.fresh && held->valueType() == step.type ? held : nullptr;
    // The list itself is taken at every run: any run may store another.
    Cell& list = *lists++;
    if (step.kind == kindAt && !(list.stored = step.list->storage())) return false;
  }
  Cell* values = frame + valuesAt();
  for (std::size_t i = 0; i < leaves_.size(); ++i)
    if (!leaves_[i].variable) values[i].value = leaves_[i].number;
  return true;
}

CScriptObject* CScriptNumericPlan::run(CScriptState& state) const {
  // Alone (outside a loop's groups) a plan looks everything up for one
  // run: that pays for a tree of several operators, not for a statement or
  // a single operator, which the tree runs faster.
  if (!on() || !alone || !CScriptDepthGuard::roomFor(1)) return nullptr;
  Cell frame[kFrame];
  return lookUp(frame, state) ? runWith(frame, state, nullptr) : nullptr;
}

bool CScriptNumericPlan::orderingRuns(Loop* loop) {
  if (loop && loop->debugLevelPlain_ >= 0) return loop->debugLevelPlain_;
  const bool plain = debugLevelPlain();
  if (loop) loop->debugLevelPlain_ = plain;
  return plain;
}

inline CScriptObject* CScriptNumericPlan::runWith(Cell* frame, CScriptState& state, Loop* loop) const {
  return reads_ ? runSteps<true>(frame, state, loop) : runSteps<false>(frame, state, loop);
}

template <bool kReads>
CScriptObject* CScriptNumericPlan::runSteps(Cell* frame, CScriptState& state, Loop* loop) const {
  // What an ordering reads besides its operands.
  if (ordering_ && !(loop && loop->debugLevelPlain_ > 0) && !orderingRuns(loop)) return nullptr;
  // Every leaf read, and every "@" element found, before anything is
  // written.
  const std::size_t variables = variableCount_;
  const std::size_t steps = stepCount_;
  Cell* const held = frame + 2 + variables;
  Cell* const values = held + 2 * steps;
  CScriptObject* result = firstLiteral_;
  const std::uint8_t* const valueOf = variables_.data();
  for (std::size_t i = 0; i < variables; ++i) {
    result = frame[2 + i].stored->get();
    if (!result || !isNumber(*result)) return nullptr;
    values[valueOf[i]].value = result->numberValue();
  }
  const Step* const first = steps_.data();
  [[maybe_unused]] CScriptObject* chosen[kReads ? 2 * kLeaves : 1];
  if constexpr (kReads) {
    for (std::size_t i = 0; i < steps; ++i) {
      if (first[i].kind != kindAt) continue;
      const CScriptParse* parse = listElements(held[steps + i].stored->get());
      const std::size_t position =
          parse ? CScriptListObject::positionOf(values[first[i].right].value, parse->size()) : 0;
      CScriptObject* element = position ? parse->element(position - 1) : nullptr;
      if (!element || !element->hasPlainText() || element->valueType() != ValueType::number) return nullptr;
      chosen[i] = element;
    }
  }
  // A lone leaf is its own value.
  Cell* out = values + leafCount_;
  for (std::size_t i = 0; i < steps; ++i, ++out) {
    const Step& step = first[i];
    result = held[i].held;
    if (kReads && step.kind == kindAt) {
      // The element's copy, as "@" keeps it.
      if (result)
        result->takeValueOf(*chosen[i]);
      else
        held[i].held = result = &step.op->writeCopy(state, *chosen[i]);
      out->value = result->numberValue();
      continue;
    }
    if (!result) held[i].held = result = &step.op->resultObject(state);
    const double l = values[step.left].value;
    const double r = values[step.right].value;
    switch (step.kind) {
      case kindPlus: out->value = result->setNumberValue(l + r); break;
      case kindMinus: out->value = result->setNumberValue(l - r); break;
      case kindMultiply: out->value = result->setNumberValue(l * r); break;
      case kindDivide: out->value = result->setNumberValue(ops::divide(l, r)); break;
      default: {
        const bool truth = ops::compareNumbers(static_cast<ops::Comparison>(step.kind - kindEqual), l, r);
        result->setTruthValue(truth);
        out->value = truth ? 1.0 : 0.0;
      }
    }
  }
  if (!target_) return result;
  // As "=" stores a plain value: in place when the variable holds one of
  // its class.
  CScriptObject* old = frame[1].stored ? frame[1].stored->get() : nullptr;
  if (old && copiesInPlace(*old, *result)) {
    old->takeValueOf(*result);
  } else {
    target_->writeValue(*result);
    if (loop) loop->mapsMayHaveChanged();
  }
  return target_;
}

// ---- loops

void CScriptNumericPlan::Loop::changed() {
  ++stretch_;
  found_[0] = found_[1] = nullptr;
  layout_ = detail::mapLayoutChanges;
  debugLevelPlain_ = -1;
}

inline CScriptState& CScriptNumericPlan::Loop::elements(int group, CScriptListInterface& list, CScriptState& state) {
  if (found_[group]) return *found_[group];
  CScriptState* elements = state.slot(list.slot()).inner.get();
  if (!elements || elements != records_[group] || elements->replayDue()) elements = &layOut(group, list, state);
  found_[group] = elements;
  return *elements;
}

CScriptState& CScriptNumericPlan::Loop::layOut(int group, CScriptListInterface& list, CScriptState& state) {
  CScriptState* elements = state.slot(list.slot()).inner.get();
  if (!elements || elements->replayDue()) elements = &list.elementsIn(state);
  // Another record, or one made again: its frames are laid out anew, and
  // making it may have named variables, so nothing looked up stands.
  changed();
  records_[group] = elements;
  std::vector<Entry>& entries = entries_[group];
  std::vector<Cell>& cells = cells_[group];
  entries.clear();
  cells.clear();
  const CScriptParse& parse = *elements->parse();
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < parse.size(); ++i) {
    CScriptObject* element = parse.element(i);
    const auto* plan = static_cast<const CScriptNumericPlan*>(parse.attached(i));
    entries.push_back({element, plan, nullptr});
    offsets.push_back(cells.size());
    if (plan) cells.resize(cells.size() + plan->frameSize());
  }
  // The cells stay where they are until the next layout.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].plan) entries[i].frame = cells.data() + offsets[i];
  return *elements;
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

[[gnu::always_inline]] inline CScriptObject* CScriptNumericPlan::Loop::run(const Entry& entry,
                                                                          CScriptState& elements,
                                                                          GroupGuard& guard) {
  if (entry.plan && entry.frame[0].stretch == stretch_)
    if (CScriptObject* result = entry.plan->runWith(entry.frame, elements, this)) return result;
  return runOther(entry, elements, guard);
}

CScriptObject* CScriptNumericPlan::Loop::runOther(const Entry& entry, CScriptState& elements, GroupGuard& guard) {
  if (entry.plan && entry.frame[0].stretch != stretch_ && entry.plan->lookUp(entry.frame, elements)) {
    entry.frame[0].stretch = stretch_;
    if (CScriptObject* result = entry.plan->runWith(entry.frame, elements, this)) return result;
  }
  // The tree runs it. Its own held results may change class, anything may
  // have set "$DebugLevel", and the maps may have changed; no other
  // element's held results change (nothing else runs this record's
  // elements), and the records are checked every round.
  guard.open();
  found_[0] = found_[1] = nullptr;
  CScriptObject* result = entry.element->run(elements);
  if (entry.plan) entry.frame[0].stretch = 0;
  debugLevelPlain_ = -1;
  mapsMayHaveChanged();
  return result;
}

CScriptObject* CScriptNumericPlan::Loop::condition(CScriptParenthesisObject& test, CScriptState& state) {
  CScriptState& record = elements(0, test, state);
  GroupGuard guard{test.getLine(), "CScriptParenthesisObject::exec()", {}};
  const std::vector<Entry>& entries = entries_[0];
  if (entries.empty()) return nullptr;
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) run(entries[i], record, guard);
  const Entry& last = entries.back();
  CScriptObject* result = run(last, record, guard);
  return last.element->runGivesResult() ? result : last.element->resultIn(record);
}

void CScriptNumericPlan::Loop::body(CScriptClosureObject& body, CScriptState& state) {
  CScriptState& record = elements(1, body, state);
  GroupGuard guard{body.getLine(), "CScriptClosureObject::exec()", {}};
  for (const Entry& entry : entries_[1]) run(entry, record, guard);
}

}  // namespace Script
