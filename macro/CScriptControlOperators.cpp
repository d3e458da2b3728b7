#include "macro/CScriptControlOperators.h"

#include "macro/CScriptArithmeticOperators.h"
#include "macro/CScriptListInterface.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;


VT_SCRIPT_OPERATOR_BASICS(CScriptAndObject, "and", 29, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptOrObject, "or", 28, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptAssignObject, "=", 12, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptAssign2Object, "<-", 13, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptAtObject, "@", 30, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptSelectObject, "select", 31, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptIfTrueObject, "ifTrue", 32, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptIfFalseObject, "ifFalse", 33, CScriptNullObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptDoObject, "do", 35, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptCatchObject, "catch", 36, CScriptNullObject)


namespace {

// Logic of "and" and "or": the right side is tested first.
CScriptObject* logic(CScriptObject& op, bool conjunction, const std::string& head, const char* location) {
  OperandValues v = evaluateOperands(op);
  if (!isKind(v.right, kBool) || !isKind(v.left, kBool)) raiseRuntime(op, withOperands(op, head), location);
  bool l = v.left->getBool(), r = v.right->getBool();
  op.getResult()->setBool(conjunction ? (l && r) : (l || r));
  return op.getResult();
}

bool assignable(const CScriptObject* target) { return isKind(target, kVariable) || isKind(target, kFunction); }

// A list or block that another object holds (a variable's value) may be
// replaced while one of its own sentences runs; the operator then works on
// its own copy.
struct HeldList {
  std::unique_ptr<CScriptObject> copy;
  CScriptObject* list;
};
HeldList hold(CScriptObject* owner, CScriptObject* value) {
  if (value == nullptr || value == owner) return {nullptr, value};
  std::unique_ptr<CScriptObject> copy = value->clone();
  CScriptObject* list = copy.get();
  return {std::move(copy), list};
}

// Runs a list element and keeps a copy of its outcome as the operator's
// result.
void takeElement(CScriptObject& op, CScriptObject& element) {
  element.exec();
  CScriptObject* value = element.getResult();
  op.setResult(value ? value->clone() : std::make_unique<CScriptNullObject>());
}

}  // namespace

CScriptObject* CScriptAndObject::exec() {
  return logic(*this, true, std::string("演算子 and : ") + kNotBool, "CScriptAndObject::exec()");
}

CScriptObject* CScriptOrObject::exec() { return logic(*this, false, kNotBool, "CScriptOrObject::exec()"); }

CScriptObject* CScriptAssignObject::exec() {
  static const char* const kWhere = "CScriptAssignObject::exec()";
  CScriptObject* target = getLeft();
  if (!assignable(target)) raiseSyntax(*this, withOperands(*this, std::string("演算子 = : ") + kSyntaxError), kWhere);
  CScriptObject* right = getRight();
  if (right) right->exec();
  CScriptObject* value = right ? right->getResult() : nullptr;
  if (!isCategory(value, kCategoryNull) && !isCategory(value, kCategoryValue))
    raiseRuntime(*this, withOperands(*this, std::string("演算子 = : ") + kInvalidValue), kWhere);
  target->write(value);
  return target;
}
CScriptObject* CScriptAssignObject::getResult() { return getLeft(); }

CScriptObject* CScriptAssign2Object::exec() {
  static const char* const kWhere = "CScriptAssign2Object::exec()";
  CScriptObject* target = getLeft();
  if (!assignable(target)) raiseSyntax(*this, withOperands(*this, std::string("演算子 <- : ") + kSyntaxError), kWhere);
  CScriptObject* expression = getRight();
  if (!isCategory(expression, kCategoryNull) && !isCategory(expression, kCategoryValue))
    raiseRuntime(*this, withOperands(*this, std::string("演算子 <- : ") + kInvalidValue), kWhere);
  target->store(expression);
  return target;
}
CScriptObject* CScriptAssign2Object::getResult() { return getLeft(); }

CScriptObject* CScriptAtObject::exec() {
  static const char* const kWhere = "CScriptAtObject::exec()";
  static const char* const kNoValue = "演算に必要な値がありませんでした";
  CScriptObject* l = getLeft();
  CScriptObject* r = getRight();
  if (r) r->exec();
  if (l) l->exec();
  CScriptObject* index = r ? r->getResult() : nullptr;
  if (isKind(index, kParenthesis)) index = index->getResult();
  CScriptObject* value = l ? l->getResult() : nullptr;
  if (!isKind(value, kList))
    raiseWarning(*this,
                 std::string(kNoValue) + "\n@ 演算子の左辺値がリストではありません。\n\n左辺値 = [ " +
                     (value ? value->getValue() : std::string()) + " ]",
                 kWhere);
  HeldList held = hold(l, value);
  auto* list = static_cast<CScriptListObject*>(held.list);
  list->exec();
  CScriptObject* element = list->getValueObject(index);
  if (element == nullptr || element->getKind() == kNull)
    raiseWarning(*this,
                 std::string(kNoValue) + "\n@ 演算子の左辺値のリストに該当する要素がありません。\n\n左辺値 = [ " +
                     list->getValue() + " ]\n右辺値 = [ " + (index ? index->getValue() : std::string()) + " ]",
                 kWhere);
  takeElement(*this, *element);
  return getResult();
}

CScriptObject* CScriptSelectObject::exec() {
  static const char* const kWhere = "CScriptSelectObject::exec()";
  CScriptObject* l = getLeft();
  CScriptObject* r = getRight();
  if (l) l->exec();
  if (r) r->exec();
  CScriptObject* selector = l ? l->getResult() : nullptr;
  if (isKind(selector, kParenthesis)) selector = selector->getResult();
  if (!isKind(selector, kNumber) && !isKind(selector, kNull))
    raiseRuntime(*this,
                 std::string("式の左辺に不正な値が代入されました\n左辺値が数値ではありません。\n\n左辺値(型/値) = (") +
                     (selector ? selector->getName() + " / " + selector->getValue() : std::string(" / ")) + ")",
                 kWhere);
  CScriptObject* value = r ? r->getResult() : nullptr;
  if (!isKind(value, kList))
    raiseRuntime(*this, "式の右辺に不正な値が代入されました\n右辺値がリストではありません。", kWhere);
  HeldList held = hold(r, value);
  auto* list = static_cast<CScriptListObject*>(held.list);
  if (held.copy) list->exec();
  CScriptObject* element = list->getValueObject(selector);
  // Nothing found: the result of the previous run stays.
  if (element != nullptr && element->getKind() != kNull) takeElement(*this, *element);
  return getResult();
}

namespace {

// "ifTrue" and "ifFalse": the condition is the left side's own result (no
// parenthesis step); the block runs when the condition equals `when`.
CScriptObject* conditional(CScriptObject& op, bool when, const char* location) {
  CScriptObject* l = op.getLeft();
  CScriptObject* r = op.getRight();
  if (l) l->exec();
  CScriptObject* condition = l ? l->getResult() : nullptr;
  CScriptObject* block = r ? r->getResult() : nullptr;
  if (!isKind(condition, kBool))
    raiseRuntime(op, withOperands(op, "ifTrue / ifFalse の左辺はBOOL値でなくてはなりません"), location);
  if (!isKind(block, kClosure))
    raiseRuntime(op, withOperands(op, "ifTrue / ifFalse の右辺はブロック式でなくてはなりません"), location);
  if (condition->getBool() == when) {
    HeldList held = hold(r, block);
    held.list->exec();
  }
  return op.getResult();
}

}  // namespace

CScriptObject* CScriptIfTrueObject::exec() { return conditional(*this, true, "CScriptIfTrueObject::exec()"); }
CScriptObject* CScriptIfTrueObject::getResult() { return getLeft() ? getLeft()->getResult() : nullptr; }
CScriptObject* CScriptIfFalseObject::exec() { return conditional(*this, false, "CScriptIfFalseObject::exec()"); }
CScriptObject* CScriptIfFalseObject::getResult() { return getLeft() ? getLeft()->getResult() : nullptr; }

CScriptObject* CScriptDoObject::exec() {
  static const char* const kWhere = "CScriptDoObject::exec()";
  CScriptObject* l = getLeft();
  CScriptObject* r = getRight();
  for (;;) {
    if (l) l->exec();
    CScriptObject* condition = l ? l->getResult() : nullptr;
    if (isKind(condition, kParenthesis)) condition = condition->getResult();
    if (!isKind(condition, kBool)) raiseRuntime(*this, withOperands(*this, kNotNumber), kWhere);
    if (!condition->getBool()) return getResult();
    if (r) r->exec();
  }
}

CScriptObject* CScriptCatchObject::exec() {
  CScriptObject* kept = nullptr;
  try {
    if (getLeft()) kept = getLeft()->exec();
  } catch (const ScriptRuntimeErrorException&) {
    kept = getRight() ? getRight()->exec() : nullptr;
  } catch (const ScriptRuntimeWarningException&) {
    kept = getRight() ? getRight()->exec() : nullptr;
  } catch (const ScriptDatabaseRecordNotFound&) {
    kept = getRight() ? getRight()->exec() : nullptr;
  }
  CScriptObject* value = kept ? kept->getResult() : nullptr;
  if (value) setResult(value->clone());
  return getResult();
}

}  // namespace Script
