// Logic, list and control operators.
#include <optional>
#include <typeinfo>

#include "macro/CScriptArithmeticOperators.h"
#include "macro/CScriptListInterface.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;

VT_SCRIPT_OPERATOR_BASICS(CScriptAndObject, "and", kindAnd, kindBool)
VT_SCRIPT_OPERATOR_BASICS(CScriptOrObject, "or", kindOr, kindBool)
VT_SCRIPT_OPERATOR_BASICS(CScriptAtObject, "@", kindAt, kindNull)
VT_SCRIPT_OPERATOR_BASICS(CScriptSelectObject, "select", kindSelect, kindNull)
VT_SCRIPT_OPERATOR_BASICS(CScriptIfTrueObject, "ifTrue", kindIfTrue, kindNull)
VT_SCRIPT_OPERATOR_BASICS(CScriptIfFalseObject, "ifFalse", kindIfFalse, kindNull)
VT_SCRIPT_OPERATOR_BASICS(CScriptDoObject, "do", kindDo, kindNumber)
VT_SCRIPT_OPERATOR_BASICS(CScriptCatchObject, "catch", kindCatch, kindNull)

namespace {

// The element of a list that an index picks, run, its outcome kept as the
// operator's result. A list written as the operand runs its elements in
// this copy's record; a list held elsewhere (a variable's value) runs as
// itself (CScriptListInterface::Held), its chosen element in the frame its
// tree keeps for its runs, so that what the element holds stays from one
// read to the next (a group of a kept parse met that way: in a record of
// its own). An element that keeps nothing needs no record.
class ListElement {
 public:
  [[gnu::always_inline]] ListElement(CScriptState& state, CScriptObject* operand, CScriptListObject& list)
      : list_(list),
        elements_(&list == operand ? &list.elementsIn(state) : nullptr),
        held_(&list == operand ? CScriptListInterface::Held{} : list.heldRun()) {}
  // Finds the element a key selects; false when none matches.
  bool find(CScriptObject* key) {
    // A name reads what each element yields.
    if (!elements_ && kindOf(key) == kindString) return findNamed(key->getValue());
    const CScriptParse& parse = elements_ ? *elements_->parse() : *held_.parse;
    // A position needs no record.
    index_ = list_.findElement(parse, key, [this]() -> CScriptState& { return *elements_; });
    return index_ != CScriptListObject::kNone;
  }
  // Runs the element found and keeps a copy of its outcome in `held`.
  [[gnu::always_inline]] void keep(std::unique_ptr<CScriptObject>& held) {
    if (elements_) {
      CScriptObject& element = *elements_->parse()->element(index_);
      element.run(*elements_);
      keepCopyOrNull(held, element.resultIn(*elements_));
      return;
    }
    CScriptObject& element = *held_.parse->element(index_);
    // A list's run makes its elements, here kept with the held list's code:
    // nothing else to run. Its copy takes that parse.
    if (element.getKind() == kindList) {
      CScriptParseRef elements = held_.groupParse(static_cast<CScriptListObject&>(element));
      keepCopyOrNull(held, &element);
      static_cast<CScriptListObject&>(*held).copiedFrom(std::move(elements));
      return;
    }
    if (held_.parse->elementSlots(index_).second == 0) {
      CScriptState& none = CScriptState::empty();
      element.run(none);
      keepCopyOrNull(held, element.resultIn(none));
      return;
    }
    keepHeld(held);
  }

 private:
  // The held list's elements in their record: the frame the list keeps for
  // its runs, or a record of its own for a group of a kept parse (or should
  // the frame's be for another text than the one read).
  class Record {
   public:
    explicit Record(const CScriptListInterface::Held& held) {
      if (held.group) {
        frame_.emplace(*held.group);
        if (frame_->elements().parse() == held.parse.get()) {
          elements_ = &frame_->elements();
          return;
        }
      }
      own_ = held.record();
      elements_ = own_.get();
    }
    CScriptState& elements() const { return *elements_; }

   private:
    std::optional<CScriptListInterface::Framed> frame_;
    std::unique_ptr<CScriptState> own_;
    CScriptState* elements_ = nullptr;
  };
  [[gnu::noinline]] bool findNamed(const std::string& name) {
    const Record record(held_);
    index_ = CScriptListObject::elementNamed(record.elements(), name);
    return index_ != CScriptListObject::kNone;
  }
  [[gnu::noinline]] void keepHeld(std::unique_ptr<CScriptObject>& held) {
    const Record record(held_);
    CScriptState& elements = record.elements();
    CScriptObject& element = *elements.parse()->element(index_);
    element.run(elements);
    keepCopyOrNull(held, element.resultIn(elements));
  }
  CScriptListObject& list_;
  CScriptState* const elements_;
  CScriptListInterface::Held held_;
  std::size_t index_ = CScriptListObject::kNone;
};

}  // namespace

CScriptObject* CScriptBinaryOperator::logic(CScriptState& state, bool conjunction, const std::string& head) {
  Operands v = evaluateOperands(state);
  if (kindOf(v.right) != kindBool || kindOf(v.left) != kindBool) raise(state, head);
  bool l = v.left->getBool(), r = v.right->getBool();
  CScriptObject& result = resultObject(state);
  result.setBool(conjunction ? (l && r) : (l || r));
  return &result;
}

CScriptObject* CScriptAndObject::run(CScriptState& state) {
  return logic(state, true, std::string("演算子 and : ") + kNotBool);
}
CScriptObject* CScriptOrObject::run(CScriptState& state) { return logic(state, false, kNotBool); }

CScriptObject* CScriptAtObject::run(CScriptState& state) {
  static const char* const kNoValue = "演算に必要な値がありませんでした";
  CScriptDepthGuard guard(getLine(), "CScriptAtObject::exec()");
  // The index runs first.
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  if (right) right->run(state);
  if (left) left->run(state);
  CScriptObject* index = right ? right->resultIn(state) : nullptr;
  if (kindOf(index) == kindParenthesis) index = index->getResult();
  CScriptObject* value = left ? left->resultIn(state) : nullptr;
  if (kindOf(value) != kindList)
    throw ScriptRuntimeWarningException(std::string(kNoValue) + "\n@ 演算子の左辺値がリストではありません。\n\n左辺値 = [ " +
                                            (value ? value->getValue() : std::string()) + " ]",
                                        getLine(), location());
  auto& list = static_cast<CScriptListObject&>(*value);
  ListElement chosen(state, left, list);
  if (!chosen.find(index))
    throw ScriptRuntimeWarningException(std::string(kNoValue) +
                                            "\n@ 演算子の左辺値のリストに該当する要素がありません。\n\n左辺値 = [ " +
                                            list.getValue() + " ]\n右辺値 = [ " +
                                            (index ? index->getValue() : std::string()) + " ]",
                                        getLine(), location());
  std::unique_ptr<CScriptObject>& result = resultSlot(state);
  chosen.keep(result);
  return result.get();
}

CScriptObject* CScriptSelectObject::run(CScriptState& state) {
  CScriptDepthGuard guard(getLine(), "CScriptSelectObject::exec()");
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  if (left) left->run(state);
  if (right) right->run(state);
  CScriptObject* selector = left ? left->resultIn(state) : nullptr;
  if (kindOf(selector) == kindParenthesis) selector = selector->getResult();
  if (kindOf(selector) != kindNumber && kindOf(selector) != kindNull)
    throw ScriptRuntimeErrorException(
        std::string("式の左辺に不正な値が代入されました\n左辺値が数値ではありません。\n\n左辺値(型/値) = (") +
            (selector ? selector->getName() + " / " + selector->getValue() : std::string(" / ")) + ")",
        getLine(), location());
  CScriptObject* value = right ? right->resultIn(state) : nullptr;
  if (kindOf(value) != kindList)
    throw ScriptRuntimeErrorException("式の右辺に不正な値が代入されました\n右辺値がリストではありません。", getLine(),
                                      location());
  auto& list = static_cast<CScriptListObject&>(*value);
  ListElement chosen(state, right, list);
  // Nothing found: the result of the previous run stays.
  if (chosen.find(selector)) chosen.keep(resultSlot(state));
  return heldIn(state);
}

CScriptObject* CScriptBinaryOperator::conditional(CScriptState& state, bool when) {
  CScriptDepthGuard guard(getLine(), "CScriptBinaryOperator::conditional()");
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  CScriptObject* condition = left ? runForResult(*left, state) : nullptr;
  // A block as written is its own result.
  CScriptObject* block = right ? right->resultIn(state) : nullptr;
  if (kindOf(condition) != kindBool) raise(state, "ifTrue / ifFalse の左辺はBOOL値でなくてはなりません");
  if (kindOf(block) != kindClosure) raise(state, "ifTrue / ifFalse の右辺はブロック式でなくてはなりません");
  // No class has a getBool of its own.
  if (condition->CScriptObject::getBool() == when) {
    // Nobody takes the block's outcome. A block held elsewhere (a
    // variable's value) runs as itself, in a record of its own.
    auto* closure = static_cast<CScriptClosureObject*>(block);
    if (block == right)
      closure->runIgnoringOutcome(state);
    else
      closure->runHeld("CScriptClosureObject::exec()");
  }
  // What getResult of ifTrue and ifFalse gives.
  return left ? left->resultIn(state) : nullptr;
}

CScriptObject* CScriptIfTrueObject::run(CScriptState& state) { return conditional(state, true); }
CScriptObject* CScriptIfTrueObject::resultIn(CScriptState& state) {
  return getLeft() ? getLeft()->resultIn(state) : nullptr;
}
CScriptObject* CScriptIfFalseObject::run(CScriptState& state) { return conditional(state, false); }
CScriptObject* CScriptIfFalseObject::resultIn(CScriptState& state) {
  return getLeft() ? getLeft()->resultIn(state) : nullptr;
}

CScriptObject* CScriptDoObject::run(CScriptState& state) {
  CScriptDepthGuard guard(getLine(), "CScriptDoObject::exec()");
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  // A bracketed condition and a block body, as written, keep no copy of
  // their outcome per round: nothing else reads it.
  auto* test = left && left->getKind() == kindParenthesis ? static_cast<CScriptParenthesisObject*>(left) : nullptr;
  auto* body = right && right->getKind() == kindClosure ? static_cast<CScriptClosureObject*>(right) : nullptr;
  // Both groups as written may have their rounds run by a layer above.
  const auto rounds = test && body && CScriptLoopRounds::make ? CScriptLoopRounds::make() : nullptr;
  const std::uint64_t made = bornNow();
  for (;;) {
    CScriptObject* condition = rounds ? rounds->condition(*test, state)
                               : test ? test->runForValue(state)
                               : left ? runForResult(*left, state)
                                      : nullptr;
    if (kindOf(condition) == kindParenthesis) condition = condition->getResult();
    if (kindOf(condition) != kindBool) raise(state, kNotNumber);
    if (!condition->getBool()) return heldIn(state);
    if (rounds)
      rounds->body(*body, state);
    else if (body)
      body->runIgnoringOutcome(state);
    else if (right)
      right->run(state);
    releaseRetiredScriptValues(made);
  }
}

// The result of what a side returned: an object of this tree reads it in
// the side's record; any other (a stored value's outcome) reads its own.
static CScriptObject* keptResult(const CScriptObject& guard, CScriptObject& kept, CScriptState& state) {
  const CScriptObject* at = &kept;
  while (at && at != &guard) at = at->getParent();
  return at ? kept.resultIn(state) : kept.getResult();
}

CScriptObject* CScriptCatchObject::run(CScriptState& state) {
  CScriptDepthGuard guard(getLine(), "CScriptCatchObject::exec()");
  CScriptObject* kept = nullptr;
  try {
    if (getLeft()) kept = getLeft()->run(state);
  } catch (const ScriptDepthExceededException&) {
    throw;  // stops the whole run
  } catch (const ScriptRuntimeErrorException&) {
    kept = getRight() ? getRight()->run(state) : nullptr;
  } catch (const ScriptRuntimeWarningException&) {
    kept = getRight() ? getRight()->run(state) : nullptr;
  } catch (const ScriptDatabaseRecordNotFound&) {
    kept = getRight() ? getRight()->run(state) : nullptr;
  }
  if (CScriptObject* value = kept ? keptResult(*this, *kept, state) : nullptr) keepCopy(resultSlot(state), *value);
  return heldIn(state);
}

}  // namespace Script
