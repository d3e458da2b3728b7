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
// Adding a function: derive from CScriptBuiltinFunction (CScriptFunctions.h),
// name it in its constructor with CScriptObject::setName("keyword"), give it
// clone() and override call(CScriptCall&), through which it checks, runs and
// reads its arguments and writes its result (CScriptListInterface.h); put
// makePrototype<CScriptFunctionXxxObject> into the function table row of its
// keyword. Nested evaluations (user functions) hold a CScriptDepthGuard.
#include "macro/CScriptListInterface.h"
#include "macro/CScriptPrototype.h"
