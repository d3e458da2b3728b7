#pragma once
// The built-in keyword tables of the registry (values, operators,
// functions), in registration order (ScriptBuiltins.cpp).
//
// Adding an operator: derive from CScriptOperatorObject (CScriptOperators.h),
// pass symbol, kind and result object to its constructor, call
// setClassName("CScriptXxxObject") there (the location of its errors), give
// it a copy constructor and clone(), and override exec(): evaluateOperands()
// runs both sides and gives their values (none for a missing operand, so
// test kinds with kindOf); write the outcome into resultObject() and return
// it; raise errors as ScriptRuntimeErrorException(describedError(head),
// getLine(), location()). Then put makePrototype<CScriptXxxObject> into the
// operator table row of its symbol.
//
// Adding a function: derive from CScriptFunctionObject (CScriptListInterface.h),
// or from CScriptBuiltinFunction (CScriptFunctions.h), which adds argument
// evaluation, range count checks and result makers;
// name it in its constructor with CScriptObject::setName("keyword"), give
// it clone() and an empty hook(), and override exec(): createArgumentList(),
// requireArgumentCount(n, "CScriptFunctionXxxObject::exec()"), then for each
// argument getElement(i)->exec() and getElement(i)->getResult() (borrowed:
// take every result after the last exec, clone what you keep); make the
// outcome with replaceResult(makeNumber(...)) or similar and return it.
// Then put makePrototype<CScriptFunctionXxxObject> into the function table
// row of its keyword. Evaluations that nest (user functions) hold a
// CScriptDepthGuard for their run.
#include "macro/CScriptListInterface.h"
#include "macro/CScriptPrototype.h"
