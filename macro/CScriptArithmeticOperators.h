#pragma once
// The thirteen arithmetic and comparison operators, and the operand
// evaluation they share with "and" and "or".
#include "macro/CScriptObject.h"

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

#define VT_SCRIPT_OPERATOR(Name)                           \
  class Name : public CScriptObject {                      \
   public:                                                 \
    Name();                                                \
    Name(const Name& other);                               \
    ~Name() override = default;                            \
    std::unique_ptr<CScriptObject> clone() const override; \
    CScriptObject* exec() override;                        \
  };

VT_SCRIPT_OPERATOR(CScriptPlusObject)
VT_SCRIPT_OPERATOR(CScriptMinusObject)
VT_SCRIPT_OPERATOR(CScriptMultiplyObject)
VT_SCRIPT_OPERATOR(CScriptDivideObject)
VT_SCRIPT_OPERATOR(CScriptDivideIntegerObject)
VT_SCRIPT_OPERATOR(CScriptQuoteIntObject)
VT_SCRIPT_OPERATOR(CScriptPowerObject)
VT_SCRIPT_OPERATOR(CScriptEqualObject)
VT_SCRIPT_OPERATOR(CScriptNotEqualObject)
VT_SCRIPT_OPERATOR(CScriptLessObject)
VT_SCRIPT_OPERATOR(CScriptLessOrEqualObject)
VT_SCRIPT_OPERATOR(CScriptGreaterObject)
VT_SCRIPT_OPERATOR(CScriptGreaterOrEqualObject)

#undef VT_SCRIPT_OPERATOR

}  // namespace Script
