#pragma once
// Operators: objects of category 9 whose two operands the parser hangs
// under them. CScriptOperatorObject carries what every operator shares:
// its symbol, kind and result object, the operand evaluation and the error
// texts with the operand description.
#include <memory>
#include <string>

#include "macro/CScriptObject.h"
#include "macro/CScriptState.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"

namespace Script {

class CScriptOperatorObject : public CScriptObject {
 public:
  // An operator of the given symbol and kind, whose result object is of
  // the given kind (NUMBER, BOOL or NULL).
  CScriptOperatorObject(const char* symbol, std::uint8_t kind, std::uint8_t resultKind = kindNull);
  CScriptOperatorObject(const CScriptOperatorObject& other)
      : CScriptObject(other), className_(other.className_), resultKind_(other.resultKind_) {}
  // A registered operator whose evaluation is not built in: raises a
  // run-time error when it runs.
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* run(CScriptState& state) override;
  CScriptObject* resultIn(CScriptState& state) override { return heldIn(state); }
  bool usesSlot() const override { return true; }

  // The result object, of the class a copy never run holds, to be written
  // in place (by the run, or by a plan of the tree: ScriptNumericPlan.h).
  CScriptObject& resultObject(CScriptState& state) {
    std::unique_ptr<CScriptObject>& held = state.slot(slot()).written();
    if (!held || held->valueType() != resultType()) held = freshResult();
    return *held;
  }
  // The held result made a copy of a value, as "@" keeps its element.
  CScriptObject& writeCopy(CScriptState& state, CScriptObject& value) {
    std::unique_ptr<CScriptObject>& held = resultSlot(state);
    keepCopy(held, value);
    return *held;
  }

 protected:
  std::unique_ptr<CScriptObject> freshResult() const override;
  // Runs the left operand, then the right one, and takes both values (a
  // parenthesis value stands for its result). A missing value is none.
  struct Operands {
    CScriptObject* left;
    CScriptObject* right;
  };
  [[gnu::always_inline]] inline Operands evaluateOperands(CScriptState& state);
  // Runs an operand and gives its outcome (getResult): a plain value is
  // its own.
  [[gnu::always_inline]] static CScriptObject* runForResult(CScriptObject& operand, CScriptState& state) {
    if (operand.hasPlainText()) return &operand;
    if (operand.getKind() == kindVariable)
      if (CScriptObject* plain = static_cast<CScriptVariableObject&>(operand).runPlain()) return plain;
    if (operand.runGivesResult()) return operand.run(state);
    operand.run(state);
    return operand.resultIn(state);
  }
  // getResult of an operand that has run.
  [[gnu::always_inline]] static CScriptObject* resultOf(CScriptObject& operand, CScriptState& state) {
    if (operand.hasPlainText()) return &operand;
    if (operand.getKind() == kindVariable) return static_cast<CScriptVariableObject&>(operand).value();
    return operand.resultIn(state);
  }
  // head + "\n\n" + the operand description, as the operators report it.
  std::string describedError(CScriptState& state, const std::string& head);
  // The location of this operator's errors: its class name + "::exec()".
  std::string location() const { return std::string(className_) + "::exec()"; }
  void setClassName(const char* name) { className_ = name; }
  // The held result, to be written or replaced.
  std::unique_ptr<CScriptObject>& resultSlot(CScriptState& state) { return state.slot(slot()).written(); }
  ValueType freshType() const override { return resultType(); }
  ValueType resultType() const {
    return resultKind_ == kindNumber ? ValueType::number : resultKind_ == kindBool ? ValueType::truth : ValueType::null;
  }

 private:
  const char* className_ = "CScriptOperatorObject";
  std::uint8_t resultKind_;

};

// "=": stores the right side's value in the variable (or writable data
// function) on the left; yields the left operand.
class CScriptAssignObject : public CScriptOperatorObject {
 public:
  CScriptAssignObject();
  CScriptAssignObject(const CScriptAssignObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* run(CScriptState& state) override;
  CScriptObject* resultIn(CScriptState&) override { return getLeft(); }
};

// "<-": stores the right operand itself, unevaluated; yields the left
// operand.
class CScriptAssign2Object : public CScriptOperatorObject {
 public:
  CScriptAssign2Object();
  CScriptAssign2Object(const CScriptAssign2Object& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* run(CScriptState& state) override;
  CScriptObject* resultIn(CScriptState&) override { return getLeft(); }
};

// "+": sum of two numbers, else concatenation of the two value texts.
class CScriptPlusObject : public CScriptOperatorObject {
 public:
  CScriptPlusObject();
  CScriptPlusObject(const CScriptPlusObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* run(CScriptState& state) override;
};

inline CScriptOperatorObject::Operands CScriptOperatorObject::evaluateOperands(CScriptState& state) {
  CScriptDepthGuard guard(getLine(), "CScriptOperatorObject::exec()");
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  Operands values{left ? runForResult(*left, state) : nullptr, nullptr};
  if (right) {
    if (right->hasPlainText()) {
      values.right = right;
    } else if (right->getKind() == kindVariable &&
               (values.right = static_cast<CScriptVariableObject*>(right)->runPlain()) != nullptr) {
      // A variable read runs nothing: the left value stands.
    } else {
      values.right = runForResult(*right, state);
      // Anything may have run since: a left value read from a variable (a
      // condition's, for ifTrue and ifFalse) is read again after.
      if (left && (left->getKind() == kindVariable || left->getKind() == kindIfTrue || left->getKind() == kindIfFalse))
        values.left = resultOf(*left, state);
    }
  }
  if (kindOf(values.left) == kindParenthesis) [[unlikely]]
    values.left = values.left->getResult();
  if (kindOf(values.right) == kindParenthesis) [[unlikely]]
    values.right = values.right->getResult();
  return values;
}

// Whether a value takes part in arithmetic as a number: an empty value
// text, a NUMBER or a BOOL. A missing value never does.
inline bool isNumericOperand(CScriptObject* value) {
  if (!value) return false;
  const std::uint8_t kind = value->getKind();
  if (kind == kindNumber || kind == kindBool) return true;
  return value->hasPlainText() ? value->plainText().empty() : value->getValue().empty();
}

// The value text of a value: a plain value's own, any other's in scratch.
inline const std::string& textOf(CScriptObject& value, std::string& scratch) {
  if (value.hasPlainText()) return value.plainText();
  scratch = value.getValue();
  return scratch;
}

// A number result written into the result object: in place when it is a
// plain value (a NUMBER), through setValue otherwise.
inline void setNumberOf(CScriptObject& result, double value) {
  if (result.hasPlainText())
    result.setNumberValue(value);
  else
    result.setValue(value);
}

}  // namespace Script
