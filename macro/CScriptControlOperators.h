#pragma once
// Logic, assignment, list and control operators.
#include "macro/CScriptObject.h"

namespace Script {

#define VT_SCRIPT_OPERATOR(Name)                           \
  class Name : public CScriptObject {                      \
   public:                                                 \
    Name();                                                \
    Name(const Name& other);                               \
    ~Name() override = default;                            \
    std::unique_ptr<CScriptObject> clone() const override; \
    CScriptObject* exec() override;                        \
  };
// The value of these four is their left side (see getResult).
#define VT_SCRIPT_OPERATOR_LEFT(Name)                      \
  class Name : public CScriptObject {                      \
   public:                                                 \
    Name();                                                \
    Name(const Name& other);                               \
    ~Name() override = default;                            \
    std::unique_ptr<CScriptObject> clone() const override; \
    CScriptObject* exec() override;                        \
    CScriptObject* getResult() override;                   \
  };

VT_SCRIPT_OPERATOR(CScriptAndObject)
VT_SCRIPT_OPERATOR(CScriptOrObject)
VT_SCRIPT_OPERATOR_LEFT(CScriptAssignObject)
VT_SCRIPT_OPERATOR_LEFT(CScriptAssign2Object)
VT_SCRIPT_OPERATOR(CScriptAtObject)
VT_SCRIPT_OPERATOR(CScriptSelectObject)
VT_SCRIPT_OPERATOR_LEFT(CScriptIfTrueObject)
VT_SCRIPT_OPERATOR_LEFT(CScriptIfFalseObject)
VT_SCRIPT_OPERATOR(CScriptDoObject)
VT_SCRIPT_OPERATOR(CScriptCatchObject)

#undef VT_SCRIPT_OPERATOR
#undef VT_SCRIPT_OPERATOR_LEFT

}  // namespace Script
