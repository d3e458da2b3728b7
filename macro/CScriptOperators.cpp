#include "macro/CScriptOperators.h"

#include <typeinfo>

#include "foundation/CScriptException.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"

namespace Script {

CScriptOperatorObject::CScriptOperatorObject(const char* symbol, std::uint8_t kind,
                                             std::unique_ptr<CScriptObject> result) {
  CScriptObject::setName(symbol);
  setKind(kind);
  setCategory(categoryOperator);
  if (result)
    setResult(std::move(result));
  else
    setNullResult();
}

CScriptOperatorObject::CScriptOperatorObject(const CScriptOperatorObject& other)
    : CScriptObject(other), className_(other.className_) {
  // A fresh result of the kind the other holds; a NULL is made when asked
  // for.
  switch (other.heldResultKind()) {
    case kindNumber: setFirstResult(std::make_unique<CScriptNumberObject>()); break;
    case kindBool: setFirstResult(std::make_unique<CScriptBoolObject>()); break;
    case kindString: setFirstResult(std::make_unique<CScriptStringObject>()); break;
    default: setNullResult(); break;
  }
}

std::unique_ptr<CScriptObject> CScriptOperatorObject::clone() const {
  return std::make_unique<CScriptOperatorObject>(*this);
}

CScriptObject* CScriptOperatorObject::exec() {
  throw ScriptRuntimeErrorException("演算子 " + getName() + " : この演算子はまだ使えません", getLine(), location());
}

std::string CScriptOperatorObject::describedError(const std::string& head) { return head + "\n\n" + dumpOperands(); }

// ---- "="

CScriptAssignObject::CScriptAssignObject() : CScriptOperatorObject("=", kindAssign) {
  setClassName("CScriptAssignObject");
}
std::unique_ptr<CScriptObject> CScriptAssignObject::clone() const {
  return std::make_unique<CScriptAssignObject>(*this);
}

CScriptObject* CScriptAssignObject::exec() {
  CScriptDepthGuard guard(getLine(), "CScriptAssignObject::exec()");
  const std::uint8_t target = kindOf(getLeft());
  if (target != kindVariable && target != kindFunction)
    throw ScriptSyntaxErrorException(describedError("演算子 = : 以下の箇所に文法ミスがあります"), getLine(),
                                     location());
  CScriptObject* value = getRight() ? runForResult(*getRight()) : nullptr;
  const std::uint8_t category = categoryOf(value);
  if (category != categoryNull && category != categoryOperand)
    throw ScriptRuntimeErrorException(describedError("演算子 = : 不正な値が代入されました"), getLine(), location());
  CScriptObject* left = getLeft();
  if (CScriptVariableObject* variable = CScriptVariableObject::asLocal(left))
    variable->writeInline(value);
  else
    left->write(value);
  return left;
}

// ---- "<-"

CScriptAssign2Object::CScriptAssign2Object() : CScriptOperatorObject("<-", kindAssign2) {
  setClassName("CScriptAssign2Object");
}
std::unique_ptr<CScriptObject> CScriptAssign2Object::clone() const {
  return std::make_unique<CScriptAssign2Object>(*this);
}

CScriptObject* CScriptAssign2Object::exec() {
  const std::uint8_t target = kindOf(getLeft());
  if (target != kindVariable && target != kindFunction)
    throw ScriptSyntaxErrorException(describedError("演算子 <- : 以下の箇所に文法ミスがあります"), getLine(),
                                     location());
  CScriptObject* value = getRight();
  const std::uint8_t category = categoryOf(value);
  if (category != categoryNull && category != categoryOperand)
    throw ScriptRuntimeErrorException(describedError("演算子 <- : 不正な値が代入されました"), getLine(),
                                      location());
  getLeft()->store(value);
  return getLeft();
}

// ---- "+"

CScriptPlusObject::CScriptPlusObject()
    : CScriptOperatorObject("+", kindPlus, std::make_unique<CScriptNumberObject>()) {
  setClassName("CScriptPlusObject");
}
std::unique_ptr<CScriptObject> CScriptPlusObject::clone() const { return std::make_unique<CScriptPlusObject>(*this); }

CScriptObject* CScriptPlusObject::exec() {
  Operands values = evaluateOperands();
  auto addable = [](std::uint8_t kind) { return kind == kindNumber || kind == kindString || kind == kindBool; };
  if (!addable(kindOf(values.left)) || !addable(kindOf(values.right)))
    throw ScriptSyntaxErrorException(describedError("以下の箇所に文法ミスがあります"), getLine(), location());
  if (isNumericOperand(values.left) && isNumericOperand(values.right)) {
    const double sum = values.left->numberValue() + values.right->numberValue();
    CScriptObject* result = resultObject();
    if (kindOf(result) != kindNumber) {
      replaceResultObject(std::make_unique<CScriptNumberObject>());
      result = resultObject();
    }
    setNumberOf(*result, sum);
    return result;
  }
  // A STRING result of an earlier run takes the joined text in place of a
  // new one (a fresh STRING holds nothing else), in the room it has.
  std::string leftScratch, rightScratch;
  const std::string& left = textOf(*values.left, leftScratch);
  const std::string& right = textOf(*values.right, rightScratch);
  CScriptObject* result = resultObject();
  if (result && typeid(*result) == typeid(CScriptStringObject) && &left != &result->plainText() &&
      &right != &result->plainText()) {
    result->joinPlainText(left, right);
    return result;
  }
  replaceResultObject(makeString(left + right));
  return resultObject();
}

}  // namespace Script
