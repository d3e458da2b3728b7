#pragma once
// Operators: objects of category 9 whose two operands the parser hangs
// under them. CScriptOperatorObject carries what every operator shares:
// its symbol, kind and result object, the operand evaluation and the error
// texts with the operand description.
#include <memory>
#include <string>

#include "macro/CScriptObject.h"
#include "macro/CScriptVariables.h"

namespace Script {

class CScriptOperatorObject : public CScriptObject {
 public:
  // An operator of the given symbol and kind; result the object its
  // results live in (a NULL when none is given).
  CScriptOperatorObject(const char* symbol, std::uint8_t kind, std::unique_ptr<CScriptObject> result = nullptr);
  CScriptOperatorObject(const CScriptOperatorObject& other);
  // A registered operator whose evaluation is not built in: raises a
  // run-time error when it runs.
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;

 protected:
  // Runs the left operand, then the right one, and takes both values (a
  // parenthesis value stands for its result). A missing value is none.
  struct Operands {
    CScriptObject* left;
    CScriptObject* right;
  };
  // Inline: every operator starts with it, and most of its operands are
  // read in a few steps.
  [[gnu::always_inline]] Operands evaluateOperands();
  // Runs an operand and gives its outcome (getResult): a plain value is
  // its own, and a local variable holding one gives it as it runs. Only
  // from the frame of a guard that has checked the stack.
  [[gnu::always_inline]] static CScriptObject* runForResult(CScriptObject& operand) {
    if (operand.hasPlainText()) return &operand;
    if (CScriptVariableObject* variable = CScriptVariableObject::asLocal(&operand))
      if (CScriptObject* plain = variable->execPlain(true)) return plain;
    operand.exec();
    return operand.getResult();
  }
  // The numbers of both operands when reading them runs nothing and needs
  // no conversion: each a plain value, or a local variable holding one,
  // of kind NUMBER (or BOOL, with `truth`) and category operand, whose
  // number is known. False otherwise: what it did (the stack check and
  // the variables' group checks, which a general run repeats with the
  // same answers) changes nothing. From the start of exec only.
  [[gnu::always_inline]] bool plainNumbers(double& left, double& right, bool truth);
  // An operand plainNumbers may read: a plain value, or a local variable
  // with a line (a tripped check reports the variable's line, as it would
  // under the operator's guard).
  static bool readsPlain(const CScriptObject* operand) {
    if (!operand) return false;
    if (operand->hasPlainText()) return true;
    const CScriptVariableObject* variable = CScriptVariableObject::asLocal(const_cast<CScriptObject*>(operand));
    return variable && variable->getLine() > 0;
  }
  // head + "\n\n" + the operand description, as the operators report it.
  std::string describedError(const std::string& head);
  // The location of this operator's errors: its class name + "::exec()".
  std::string location() const { return std::string(className_) + "::exec()"; }
  void setClassName(const char* name) { className_ = name; }
  CScriptObject* resultObject() { return heldResult(); }
  // The held result when it is a plain value of the kind, to be written
  // in place (what writing into resultObject() does then); none otherwise.
  CScriptObject* plainResultOf(std::uint8_t kind) {
    if (heldResultKind() != kind) return nullptr;
    CScriptObject* result = heldResult();
    return result->hasPlainText() ? result : nullptr;
  }
  void replaceResultObject(std::unique_ptr<CScriptObject> result) { setResult(std::move(result)); }

 private:
  const char* className_ = "CScriptOperatorObject";
};

inline CScriptOperatorObject::Operands CScriptOperatorObject::evaluateOperands() {
  CScriptDepthGuard guard(getLine(), "CScriptOperatorObject::exec()");
  CScriptObject* left = getLeft();
  CScriptObject* right = getRight();
  Operands values{left ? runForResult(*left) : nullptr, nullptr};
  if (right) {
    CScriptVariableObject* variable = nullptr;
    if (right->hasPlainText()) {
      values.right = right;
    } else if (!(variable = CScriptVariableObject::asLocal(right)) || !(values.right = variable->execPlain(true))) {
      // Anything may have run since: the left value is read again after.
      right->exec();
      values.left = left ? (left->hasPlainText() ? left : left->getResult()) : nullptr;
      values.right = right->getResult();
    }
  }
  if (kindOf(values.left) == kindParenthesis) values.left = values.left->getResult();
  if (kindOf(values.right) == kindParenthesis) values.right = values.right->getResult();
  return values;
}

inline bool CScriptOperatorObject::plainNumbers(double& left, double& right, bool truth) {
  CScriptObject* l = getLeft();
  CScriptObject* r = getRight();
  // Neither is read unless both may be: a general run would read the left
  // one again.
  if (!readsPlain(l) || !readsPlain(r)) return false;
  // The check the operator's guard makes first, with its trip.
  CScriptDepthGuard::check(getLine(), "CScriptOperatorObject::exec()", CScriptDepthGuard::Level::uncounted);
  auto number = [truth](CScriptObject* operand, double& value) {
    CScriptObject* plain = operand;
    if (!operand->hasPlainText() && !(plain = static_cast<CScriptVariableObject*>(operand)->execPlain(true)))
      return false;
    const std::uint8_t kind = plain->getKind();
    return (kind == kindNumber || (truth && kind == kindBool)) && plain->getCategory() == categoryOperand &&
           plain->knownNumber(value);
  };
  return number(l, left) && number(r, right);
}

// "=": stores the right side's value in the variable (or writable data
// function) on the left; yields the left operand.
class CScriptAssignObject : public CScriptOperatorObject {
 public:
  CScriptAssignObject();
  CScriptAssignObject(const CScriptAssignObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;
  CScriptObject* getResult() override { return getLeft(); }
};

// "<-": stores the right operand itself, unevaluated; yields the left
// operand.
class CScriptAssign2Object : public CScriptOperatorObject {
 public:
  CScriptAssign2Object();
  CScriptAssign2Object(const CScriptAssign2Object& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;
  CScriptObject* getResult() override { return getLeft(); }
};

// "+": sum of two numbers, else concatenation of the two value texts.
class CScriptPlusObject : public CScriptOperatorObject {
 public:
  CScriptPlusObject();
  CScriptPlusObject(const CScriptPlusObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;
};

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

// setValue(double) of a result, without the call for a plain value (whose
// class keeps the common one).
inline void setNumberOf(CScriptObject& result, double value) {
  if (result.hasPlainText())
    result.setNumberValue(value);
  else
    result.setValue(value);
}

}  // namespace Script
