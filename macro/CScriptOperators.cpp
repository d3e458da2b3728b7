/*
 * Builds the operator objects of a macro sentence. The shared base marks each one an operator
 * whose run gives its result, and picks the class of result a never-run copy holds. "=" runs its
 * right side and writes the outcome into a variable or function. "<-" stores the right tree
 * itself, unrun. "+" adds numbers or joins texts into a result held in the state record of the
 * copy being run, reusing that result between runs.
 */
#include "macro/CScriptOperators.h"

#include <typeinfo>

#include "foundation/CScriptException.h"
#include "macro/ScriptValues.h"

namespace Script {

// resultKind_ decides which class freshResult makes; setRunGivesResult lets a caller take this
// operator's result with one call.
CScriptOperatorObject::CScriptOperatorObject(const char* symbol, std::uint8_t kind, std::uint8_t resultKind)
    : resultKind_(resultKind) {
  setRunGivesResult();
  CScriptObject::setName(symbol);
  setKind(kind);
  setCategory(categoryOperator);
}

std::unique_ptr<CScriptObject> CScriptOperatorObject::clone() const {
  return std::make_unique<CScriptOperatorObject>(*this);
}

// For example, "+" is built with kindNumber, so a copy never run holds a NUMBER; any other result
// kind gives NULL.
std::unique_ptr<CScriptObject> CScriptOperatorObject::freshResult() const {
  switch (resultKind_) {
    case kindNumber: return std::make_unique<CScriptNumberObject>();
    case kindBool: return std::make_unique<CScriptBoolObject>();
    default: return std::make_unique<CScriptNullObject>();
  }
}

// Reached only by an operator class that has no run of its own, so evaluating it always throws.
CScriptObject* CScriptOperatorObject::run(CScriptState&) {
  throw ScriptRuntimeErrorException("演算子 " + getName() + " : この演算子はまだ使えません", getLine(), location());
}

// The operand dump reads the same record, so the message shows what this copy held when it failed.
std::string CScriptOperatorObject::describedError(CScriptState& state, const std::string& head) {
  return head + "\n\n" + dumpOperandsIn(state);
}

// ---- "="

CScriptAssignObject::CScriptAssignObject() : CScriptOperatorObject("=", kindAssign) {
  setClassName("CScriptAssignObject");
}
std::unique_ptr<CScriptObject> CScriptAssignObject::clone() const {
  return std::make_unique<CScriptAssignObject>(*this);
}

CScriptObject* CScriptAssignObject::run(CScriptState& state) {
  CScriptDepthGuard guard(getLine(), "CScriptAssignObject::exec()");
  CScriptObject* left = getLeft();
  const std::uint8_t target = kindOf(left);
  // With no left operand, kindOf gives kindMissing, which fails both tests and raises the syntax
  // error.
  if (target != kindVariable && target != kindFunction)
    throw ScriptSyntaxErrorException(describedError(state, "演算子 = : 以下の箇所に文法ミスがあります"), getLine(),
                                     location());
  // With no right operand, value is null and categoryOf gives 0xFF, which is neither categoryNull
  // nor categoryOperand, so the assignment throws.
  CScriptObject* value = getRight() ? runForResult(*getRight(), state) : nullptr;
  const std::uint8_t category = categoryOf(value);
  if (category != categoryNull && category != categoryOperand)
    throw ScriptRuntimeErrorException(describedError(state, "演算子 = : 不正な値が代入されました"), getLine(),
                                      location());
  // A plain value goes to the variable through writeValue; anything else goes through writeIn on
  // this record.
  if (target == kindVariable && value && value->hasPlainText())
    static_cast<CScriptVariableObject*>(left)->writeValue(*value);
  else
    left->writeIn(state, value);
  // Gives the target, not the value, as the outcome of "=".
  return left;
}

// ---- "<-"

CScriptAssign2Object::CScriptAssign2Object() : CScriptOperatorObject("<-", kindAssign2) {
  setClassName("CScriptAssign2Object");
}
std::unique_ptr<CScriptObject> CScriptAssign2Object::clone() const {
  return std::make_unique<CScriptAssign2Object>(*this);
}

CScriptObject* CScriptAssign2Object::run(CScriptState& state) {
  CScriptObject* left = getLeft();
  const std::uint8_t target = kindOf(left);
  if (target != kindVariable && target != kindFunction)
    throw ScriptSyntaxErrorException(describedError(state, "演算子 <- : 以下の箇所に文法ミスがあります"), getLine(),
                                     location());
  // The right tree is checked but not run; storeIn keeps the object itself.
  CScriptObject* value = getRight();
  const std::uint8_t category = categoryOf(value);
  if (category != categoryNull && category != categoryOperand)
    throw ScriptRuntimeErrorException(describedError(state, "演算子 <- : 不正な値が代入されました"), getLine(),
                                      location());
  left->storeIn(state, value);
  return left;
}

// ---- "+"

CScriptPlusObject::CScriptPlusObject() : CScriptOperatorObject("+", kindPlus, kindNumber) {
  setClassName("CScriptPlusObject");
}
std::unique_ptr<CScriptObject> CScriptPlusObject::clone() const { return std::make_unique<CScriptPlusObject>(*this); }

CScriptObject* CScriptPlusObject::run(CScriptState& state) {
  Operands values = evaluateOperands(state);
  auto addable = [](std::uint8_t kind) { return kind == kindNumber || kind == kindString || kind == kindBool; };
  // A missing operand has kindMissing, so it is never addable.
  if (!addable(kindOf(values.left)) || !addable(kindOf(values.right)))
    throw ScriptSyntaxErrorException(describedError(state, "以下の箇所に文法ミスがあります"), getLine(),
                                     location());
  std::unique_ptr<CScriptObject>& result = resultSlot(state);
  if (isNumericOperand(values.left) && isNumericOperand(values.right)) {
    const double sum = values.left->numberValue() + values.right->numberValue();
    // A NUMBER held from an earlier run is reused. For example, 2 + 3 writes 5 into it.
    if (kindOf(result.get()) != kindNumber) result = std::make_unique<CScriptNumberObject>();
    setNumberOf(*result, sum);
    return result.get();
  }
  // A STRING result of an earlier run takes the joined text in place of a
  // new one (a fresh STRING holds nothing else), in the room it has.
  std::string leftScratch, rightScratch;
  const std::string& left = textOf(*values.left, leftScratch);
  const std::string& right = textOf(*values.right, rightScratch);
  // joinText must not read its own text, so a held result that is one of the operands is replaced.
  if (!result || result->valueType() != CScriptObject::ValueType::string || result.get() == values.left ||
      result.get() == values.right)
    result = std::make_unique<CScriptStringObject>();
  result->joinText(left, right);
  return result.get();
}

}  // namespace Script
