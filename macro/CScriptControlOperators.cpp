// Logic, list and control operators.
#include <typeinfo>

#include "macro/CScriptArithmeticOperators.h"
#include "macro/CScriptListInterface.h"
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
// this copy's record; a list held elsewhere (a variable's value) runs as a
// copy of it would, its chosen element in a record of its own.
class ListElement {
 public:
  ListElement(CScriptState& state, CScriptObject* operand, CScriptListObject& list) {
    if (&list == operand) {
      elements_ = &list.elementsIn(state);
    } else {
      parse_ = list.copyParse();
    }
  }
  CScriptObject* find(CScriptListObject& list, CScriptObject* key) {
    if (elements_) return list.findElement(*elements_->parse(), key, [this]() -> CScriptState& { return *elements_; });
    // A position needs no record; a name reads what each element yields.
    return list.findElement(*parse_, key, [this]() -> CScriptState& { return copyRecord(); });
  }
  // Runs the element found and gives its outcome.
  CScriptObject* run(CScriptObject& element) {
    CScriptState& record = elements_ ? *elements_ : elementRecord(element);
    element.run(record);
    return element.resultIn(record);
  }

 private:
  CScriptState& copyRecord() {
    if (!copy_) copy_ = std::make_unique<CScriptState>(parse_, true);
    return *copy_;
  }
  CScriptState& elementRecord(CScriptObject& element) {
    if (copy_) return *copy_;
    for (std::size_t i = 0; i < parse_->size(); ++i)
      if (parse_->element(i) == &element) {
        copy_ = std::make_unique<CScriptState>(parse_, i);
        break;
      }
    return *copy_;
  }
  CScriptState* elements_ = nullptr;
  CScriptParseRef parse_;
  std::unique_ptr<CScriptState> copy_;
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
  CScriptObject* element = chosen.find(list, index);
  if (!element)
    throw ScriptRuntimeWarningException(std::string(kNoValue) +
                                            "\n@ 演算子の左辺値のリストに該当する要素がありません。\n\n左辺値 = [ " +
                                            list.getValue() + " ]\n右辺値 = [ " +
                                            (index ? index->getValue() : std::string()) + " ]",
                                        getLine(), location());
  std::unique_ptr<CScriptObject>& result = resultSlot(state);
  keepCopyOrNull(result, chosen.run(*element));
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
  if (CScriptObject* element = chosen.find(list, selector)) keepCopyOrNull(resultSlot(state), chosen.run(*element));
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
    // variable's value) runs as its copy would.
    auto* closure = static_cast<CScriptClosureObject*>(block);
    if (block == right)
      closure->runIgnoringOutcome(state);
    else
      closure->runCopy("CScriptClosureObject::exec()");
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
  for (;;) {
    CScriptObject* condition = test ? test->runForValue(state) : left ? runForResult(*left, state) : nullptr;
    if (kindOf(condition) == kindParenthesis) condition = condition->getResult();
    if (kindOf(condition) != kindBool) raise(state, kNotNumber);
    if (!condition->getBool()) return heldIn(state);
    if (body)
      body->runIgnoringOutcome(state);
    else if (right)
      right->run(state);
  }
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
  if (CScriptObject* value = kept ? kept->resultIn(state) : nullptr) keepCopy(resultSlot(state), *value);
  return heldIn(state);
}

}  // namespace Script
