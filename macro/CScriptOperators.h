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

namespace Script {

class CScriptOperatorObject : public CScriptObject {
 public:
  // An operator of the given symbol and kind, whose result object is of
  // the given kind (NUMBER, BOOL or NULL).
  CScriptOperatorObject(const char* symbol, std::uint8_t kind, std::uint8_t resultKind = kindNull);
  CScriptOperatorObject(const CScriptOperatorObject& other) = default;
  // A registered operator whose evaluation is not built in: raises a
  // run-time error when it runs.
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* run(CScriptState& state) override;
  CScriptObject* resultIn(CScriptState& state) override { return heldIn(state); }
  bool usesSlot() const override { return true; }

 protected:
  std::unique_ptr<CScriptObject> freshResult() const override;
  // Runs the left operand, then the right one, and takes both values (a
  // parenthesis value stands for its result). A missing value is none.
  struct Operands {
    CScriptObject* left;
    CScriptObject* right;
  };
  Operands evaluateOperands(CScriptState& state);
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
  // The numbers of both operands when reading them runs nothing: each a
  // plain value, or a variable (with a line) holding one, of kind NUMBER
  // (or BOOL, with `truth`). Makes the checks the operator's and the
  // variables' runs would make, in their order. False otherwise, having
  // done nothing that the general run would not do again with the same
  // answer.
  [[gnu::always_inline]] bool plainNumbers(double& left, double& right, bool truth);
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
  // The result object, to be written in place.
  CScriptObject& resultObject(CScriptState& state) { return *heldIn(state); }
  std::unique_ptr<CScriptObject>& resultSlot(CScriptState& state) { return state.slot(slot()).held; }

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

inline bool CScriptOperatorObject::plainNumbers(double& left, double& right, bool truth) {
  CScriptObject* l = getLeft();
  CScriptObject* r = getRight();
  // Leaves only: a plain value, or a variable with a line.
  auto leaf = [](const CScriptObject* operand) {
    return operand && (operand->hasPlainText() || (operand->getKind() == kindVariable && operand->getLine() > 0));
  };
  if (!leaf(l) || !leaf(r)) return false;
  auto plain = [truth](CScriptObject& operand) __attribute__((always_inline)) -> CScriptObject* {
    CScriptObject* value = &operand;
    if (!operand.hasPlainText()) {
      value = static_cast<CScriptVariableObject&>(operand).storedValue();
      if (!value || !value->hasPlainText()) return nullptr;
    }
    const auto type = value->valueType();
    return type == ValueType::number || type == ValueType::pi || (truth && type == ValueType::truth) ? value : nullptr;
  };
  CScriptObject* a = plain(*l);
  CScriptObject* b = a ? plain(*r) : nullptr;
  if (!b) return false;
  CScriptDepthGuard::check(getLine(), "CScriptOperatorObject::exec()", CScriptDepthGuard::Level::uncounted);
  if (a != l) CScriptDepthGuard::check(l->getLine(), "CScriptVariableObject::exec()", CScriptDepthGuard::Level::group);
  if (b != r) CScriptDepthGuard::check(r->getLine(), "CScriptVariableObject::exec()", CScriptDepthGuard::Level::group);
  left = a->numberValue();
  right = b->numberValue();
  return true;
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
