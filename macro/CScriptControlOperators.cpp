// Logic, list and control operators.
#include <typeinfo>

#include "macro/CScriptArithmeticOperators.h"
#include "macro/CScriptListInterface.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;

VT_SCRIPT_OPERATOR_BASICS(CScriptAndObject, "and", kindAnd, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptOrObject, "or", kindOr, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptAtObject, "@", kindAt, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptSelectObject, "select", kindSelect, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptIfTrueObject, "ifTrue", kindIfTrue, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptIfFalseObject, "ifFalse", kindIfFalse, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptDoObject, "do", kindDo, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptCatchObject, "catch", kindCatch, CScriptNullObject)

namespace {

// A list or block that another object holds (a variable's value) may be
// replaced while one of its own sentences runs; the operator then works on
// a copy of its own.
struct Held {
  std::unique_ptr<CScriptObject> copy;
  CScriptObject* object;
};
Held hold(CScriptObject* owner, CScriptObject* value) {
  if (value == nullptr || value == owner) return {nullptr, value};
  std::unique_ptr<CScriptObject> copy = value->clone();
  CScriptObject* object = copy.get();
  return {std::move(copy), object};
}

// The outcome of a list element, run now; a copy is the operator's result.
std::unique_ptr<CScriptObject> outcomeOf(CScriptObject& element) {
  element.exec();
  CScriptObject* value = element.getResult();
  return value ? value->clone() : std::make_unique<CScriptNullObject>();
}

}  // namespace

CScriptObject* CScriptBinaryOperator::logic(bool conjunction, const std::string& head) {
  Operands v = evaluateOperands();
  if (kindOf(v.right) != kindBool || kindOf(v.left) != kindBool) raise(head);
  bool l = v.left->getBool(), r = v.right->getBool();
  resultObject()->setBool(conjunction ? (l && r) : (l || r));
  return resultObject();
}

CScriptObject* CScriptAndObject::exec() { return logic(true, std::string("演算子 and : ") + kNotBool); }
CScriptObject* CScriptOrObject::exec() { return logic(false, kNotBool); }

CScriptObject* CScriptAtObject::exec() {
  static const char* const kNoValue = "演算に必要な値がありませんでした";
  CScriptDepthGuard guard(getLine(), "CScriptAtObject::exec()");
  // The index runs first.
  if (getRight()) getRight()->exec();
  if (getLeft()) getLeft()->exec();
  CScriptObject* index = getRight() ? getRight()->getResult() : nullptr;
  if (kindOf(index) == kindParenthesis) index = index->getResult();
  CScriptObject* value = getLeft() ? getLeft()->getResult() : nullptr;
  if (kindOf(value) != kindList)
    throw ScriptRuntimeWarningException(std::string(kNoValue) + "\n@ 演算子の左辺値がリストではありません。\n\n左辺値 = [ " +
                                            (value ? value->getValue() : std::string()) + " ]",
                                        getLine(), location());
  Held held = hold(getLeft(), value);
  auto* list = static_cast<CScriptListObject*>(held.object);
  list->exec();
  CScriptObject* element = list->getValueObject(index);
  if (kindOf(element) == kindNull || kindOf(element) == kindMissing)
    throw ScriptRuntimeWarningException(std::string(kNoValue) +
                                            "\n@ 演算子の左辺値のリストに該当する要素がありません。\n\n左辺値 = [ " +
                                            list->getValue() + " ]\n右辺値 = [ " +
                                            (index ? index->getValue() : std::string()) + " ]",
                                        getLine(), location());
  replaceResultObject(outcomeOf(*element));
  return resultObject();
}

CScriptObject* CScriptSelectObject::exec() {
  CScriptDepthGuard guard(getLine(), "CScriptSelectObject::exec()");
  if (getLeft()) getLeft()->exec();
  if (getRight()) getRight()->exec();
  CScriptObject* selector = getLeft() ? getLeft()->getResult() : nullptr;
  if (kindOf(selector) == kindParenthesis) selector = selector->getResult();
  if (kindOf(selector) != kindNumber && kindOf(selector) != kindNull)
    throw ScriptRuntimeErrorException(
        std::string("式の左辺に不正な値が代入されました\n左辺値が数値ではありません。\n\n左辺値(型/値) = (") +
            (selector ? selector->getName() + " / " + selector->getValue() : std::string(" / ")) + ")",
        getLine(), location());
  CScriptObject* value = getRight() ? getRight()->getResult() : nullptr;
  if (kindOf(value) != kindList)
    throw ScriptRuntimeErrorException("式の右辺に不正な値が代入されました\n右辺値がリストではありません。", getLine(),
                                      location());
  Held held = hold(getRight(), value);
  auto* list = static_cast<CScriptListObject*>(held.object);
  if (held.copy) list->exec();
  CScriptObject* element = list->getValueObject(selector);
  // Nothing found: the result of the previous run stays.
  if (kindOf(element) != kindNull && kindOf(element) != kindMissing) replaceResultObject(outcomeOf(*element));
  return resultObject();
}

CScriptObject* CScriptBinaryOperator::conditional(bool when) {
  CScriptDepthGuard guard(getLine(), "CScriptBinaryOperator::conditional()");
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  // A bracketed condition's run gives its result.
  CScriptObject* condition = nullptr;
  if (left && typeid(*left) == typeid(CScriptParenthesisObject))
    condition = static_cast<CScriptParenthesisObject*>(left)->CScriptParenthesisObject::exec();
  else if (left)
    condition = runForResult(*left);
  // A block as written is its own result.
  CScriptObject* block = right && typeid(*right) == typeid(CScriptClosureObject) ? right
                         : right                                                 ? right->getResult()
                                                                                 : nullptr;
  if (kindOf(condition) != kindBool) raise("ifTrue / ifFalse の左辺はBOOL値でなくてはなりません");
  if (kindOf(block) != kindClosure) raise("ifTrue / ifFalse の右辺はブロック式でなくてはなりません");
  // Not run, the block changes nothing: the result is the condition.
  // No class has a getBool of its own.
  if (condition->CScriptObject::getBool() != when) return condition;
  Held held = hold(right, block);
  // Nobody takes the block's outcome: a block keeps no copy of it.
  if (typeid(*held.object) == typeid(CScriptClosureObject))
    static_cast<CScriptClosureObject*>(held.object)->execIgnoringOutcome();
  else
    held.object->exec();
  // What getResult of ifTrue and ifFalse, the callers, gives.
  return getLeft() ? getLeft()->getResult() : nullptr;
}

CScriptObject* CScriptIfTrueObject::exec() { return conditional(true); }
CScriptObject* CScriptIfTrueObject::getResult() { return getLeft() ? getLeft()->getResult() : nullptr; }
CScriptObject* CScriptIfFalseObject::exec() { return conditional(false); }
CScriptObject* CScriptIfFalseObject::getResult() { return getLeft() ? getLeft()->getResult() : nullptr; }

CScriptObject* CScriptDoObject::exec() {
  CScriptDepthGuard guard(getLine(), "CScriptDoObject::exec()");
  // A bracketed condition and a block body, as written, keep no copy of
  // their outcome per round when nothing can tell.
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  auto* test = left && typeid(*left) == typeid(CScriptParenthesisObject) ? static_cast<CScriptParenthesisObject*>(left)
                                                                          : nullptr;
  auto* body = right && typeid(*right) == typeid(CScriptClosureObject) ? static_cast<CScriptClosureObject*>(right)
                                                                        : nullptr;
  for (;;) {
    CScriptObject* condition;
    if (test) {
      condition = test->execForValue();
    } else {
      if (left) left->exec();
      condition = left ? left->getResult() : nullptr;
    }
    if (kindOf(condition) == kindParenthesis) condition = condition->getResult();
    if (kindOf(condition) != kindBool) raise(kNotNumber);
    if (!condition->getBool()) return resultObject();
    if (body)
      body->execIgnoringOutcome();
    else if (right)
      right->exec();
  }
}

CScriptObject* CScriptCatchObject::exec() {
  CScriptDepthGuard guard(getLine(), "CScriptCatchObject::exec()");
  CScriptObject* kept = nullptr;
  try {
    if (getLeft()) kept = getLeft()->exec();
  } catch (const ScriptDepthExceededException&) {
    throw;  // stops the whole run
  } catch (const ScriptRuntimeErrorException&) {
    kept = getRight() ? getRight()->exec() : nullptr;
  } catch (const ScriptRuntimeWarningException&) {
    kept = getRight() ? getRight()->exec() : nullptr;
  } catch (const ScriptDatabaseRecordNotFound&) {
    kept = getRight() ? getRight()->exec() : nullptr;
  }
  if (CScriptObject* value = kept ? kept->getResult() : nullptr) replaceResultObject(value->clone());
  return resultObject();
}

}  // namespace Script
