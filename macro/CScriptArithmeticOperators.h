#pragma once
// The thirteen arithmetic and comparison operators, and the operand
// evaluation they share with "and" and "or".
#include "macro/CScriptObject.h"
#include "macro/ScriptClassDecl.h"

namespace Script {

// Both operands run, left first; each value is the operand's result, a
// parenthesis standing for its own result (a variable bound with "<-" to a
// bracketed expression). A missing operand (the sentence's end object) has
// no value: nullptr.
struct OperandValues {
  CScriptObject* left;
  CScriptObject* right;
};
OperandValues evaluateOperands(CScriptObject& op);


VT_SCRIPT_CLASS(CScriptPlusObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptMinusObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptMultiplyObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptDivideObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptDivideIntegerObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptQuoteIntObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptPowerObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptEqualObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptNotEqualObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptLessObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptLessOrEqualObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptGreaterObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptGreaterOrEqualObject, CScriptObject)

}  // namespace Script
