#pragma once
// Logic, assignment, list and control operators.
#include "macro/CScriptObject.h"
#include "macro/ScriptClassDecl.h"

namespace Script {

VT_SCRIPT_CLASS(CScriptAndObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptOrObject, CScriptObject)
// The value of "=", "<-", "ifTrue" and "ifFalse" is their left side.
VT_SCRIPT_CLASS(CScriptAssignObject, CScriptObject, CScriptObject* getResult() override;)
VT_SCRIPT_CLASS(CScriptAssign2Object, CScriptObject, CScriptObject* getResult() override;)
VT_SCRIPT_CLASS(CScriptAtObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptSelectObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptIfTrueObject, CScriptObject, CScriptObject* getResult() override;)
VT_SCRIPT_CLASS(CScriptIfFalseObject, CScriptObject, CScriptObject* getResult() override;)
VT_SCRIPT_CLASS(CScriptDoObject, CScriptObject)
VT_SCRIPT_CLASS(CScriptCatchObject, CScriptObject)

}  // namespace Script
