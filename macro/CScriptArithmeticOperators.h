#pragma once
// Arithmetic, comparison, logic, list and control operators ("=", "<-"
// and "+" are in CScriptOperators.h).
#include <string>

#include "macro/CScriptOperators.h"
#include "macro/ScriptClassDecl.h"
#include "macro/ops/ScriptNumeric.h"

namespace Script {

// What these operators share on top of the operand evaluation.
class CScriptBinaryOperator : public CScriptOperatorObject {
 protected:
  using CScriptOperatorObject::CScriptOperatorObject;
  // Both values numeric (an empty text, a NUMBER or a BOOL), else the type
  // error.
  Operands numericOperands(CScriptState& state) {
    Operands v = evaluateOperands(state);
    if (!isNumericOperand(v.left) || !isNumericOperand(v.right)) raiseNotNumber(state);
    return v;
  }
  // "==" and "!=" take values on both sides; the orderings also NULL unless
  // "$DebugLevel" asks for the NULL check. Numbers when both are NUMBER,
  // else the texts byte by byte.
  CScriptObject* compare(CScriptState& state, ops::Comparison how);
  // compare past two numbers.
  [[gnu::noinline]] CScriptObject* compareOther(CScriptState& state, Operands v, ops::Comparison how,
                                                bool nullAllowed);
  // "and", "or": both sides run; the right one is tested first.
  CScriptObject* logic(CScriptState& state, bool conjunction, const std::string& head);
  // "ifTrue", "ifFalse": runs the block when the condition equals `when`;
  // gives what their getResult gives (the condition's outcome).
  CScriptObject* conditional(CScriptState& state, bool when);
  [[noreturn]] void raise(CScriptState& state, const std::string& head);
  [[noreturn, gnu::cold, gnu::noinline]] void raiseNotNumber(CScriptState& state);
};

VT_SCRIPT_OPERATOR_CLASS(CScriptMinusObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptMultiplyObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptDivideObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptDivideIntegerObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptQuoteIntObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptPowerObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptEqualObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptNotEqualObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptLessObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptLessOrEqualObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptGreaterObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptGreaterOrEqualObject, CScriptBinaryOperator)

VT_SCRIPT_OPERATOR_CLASS(CScriptAndObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptOrObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptAtObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptSelectObject, CScriptBinaryOperator)
// The value of "ifTrue" and "ifFalse" is their condition.
VT_SCRIPT_OPERATOR_CLASS(CScriptIfTrueObject, CScriptBinaryOperator,
                         CScriptObject* resultIn(CScriptState& state) override;)
VT_SCRIPT_OPERATOR_CLASS(CScriptIfFalseObject, CScriptBinaryOperator,
                         CScriptObject* resultIn(CScriptState& state) override;)
VT_SCRIPT_OPERATOR_CLASS(CScriptDoObject, CScriptBinaryOperator)
VT_SCRIPT_OPERATOR_CLASS(CScriptCatchObject, CScriptBinaryOperator)

}  // namespace Script
