#pragma once
// The built-in keyword tables of the registry (values, operators,
// functions), in registration order. To add an operator or a function,
// write its class and put its factory in the table row of its key (see
// ScriptBuiltins.cpp).
#include "macro/CScriptListInterface.h"
#include "macro/CScriptPrototype.h"

namespace Script {

// A registered built-in function whose evaluation is not built in yet:
// raises a run-time error when it runs.
class CScriptPendingFunctionObject : public CScriptFunctionObject {
 public:
  explicit CScriptPendingFunctionObject(const char* keyword);
  CScriptPendingFunctionObject(const CScriptPendingFunctionObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;
  void hook() override {}
};

}  // namespace Script
