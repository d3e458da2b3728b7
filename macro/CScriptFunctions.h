#pragma once
// The built-in functions that need no estimate data: math and conversion,
// text, rounding, date and message functions, "if", "procedure" and the
// user-defined functions it makes.
#include <memory>
#include <string>
#include <vector>

#include "foundation/CRound.h"
#include "macro/CScriptListInterface.h"
#include "macro/ScriptClassDecl.h"

namespace Script {

#define VT_SCRIPT_FUNCTION(Name) VT_SCRIPT_CLASS(Name, CScriptFunctionObject, void hook() override {})

// Math and conversion.
VT_SCRIPT_FUNCTION(CScriptFunctionAbsObject)
VT_SCRIPT_FUNCTION(CScriptFunctionSqrtObject)
VT_SCRIPT_FUNCTION(CScriptFunctionSinObject)
VT_SCRIPT_FUNCTION(CScriptFunctionCosObject)
VT_SCRIPT_FUNCTION(CScriptFunctionTanObject)
VT_SCRIPT_FUNCTION(CScriptFunctionATanObject)
VT_SCRIPT_FUNCTION(CScriptFunctionLogObject)
VT_SCRIPT_FUNCTION(CScriptFunctionLnObject)
VT_SCRIPT_FUNCTION(CScriptFunctionIntObject)
VT_SCRIPT_FUNCTION(CScriptFunctionMaxObject)
VT_SCRIPT_FUNCTION(CScriptFunctionMinObject)
VT_SCRIPT_FUNCTION(CScriptFunctionAvrObject)
VT_SCRIPT_FUNCTION(CScriptFunctionSumObject)
VT_SCRIPT_FUNCTION(CScriptFunctionPosObject)
VT_SCRIPT_FUNCTION(CScriptFunctionValObject)

// Text.
VT_SCRIPT_FUNCTION(CScriptFunctionStringsObject)
VT_SCRIPT_FUNCTION(CScriptFunctionSubStringObject)
VT_SCRIPT_FUNCTION(CScriptFunctionStringPosObject)
VT_SCRIPT_FUNCTION(CScriptFunctionUpperStringObject)
VT_SCRIPT_FUNCTION(CScriptFunctionStringReplaceObject)
VT_SCRIPT_FUNCTION(CScriptFunctionMergeObject)
VT_SCRIPT_FUNCTION(CScriptFunctionVisualizeObject)
VT_SCRIPT_FUNCTION(CScriptFunctionIsNullObject)

// Dates.
VT_SCRIPT_FUNCTION(CScriptFunctionDateDiffObject)
VT_SCRIPT_FUNCTION(CScriptFunctionDateOvlpObject)
VT_SCRIPT_FUNCTION(CScriptFunctionIsDateObject)

// Messages.
VT_SCRIPT_FUNCTION(CScriptFunctionMessageBoxObject)

// The process-wide message switch, on at start.
VT_SCRIPT_CLASS(CScriptFunctionMessageObject, CScriptFunctionObject, void hook() override {}
                static void setEnabled(bool enabled); static bool isEnabled();)

// "if" and "procedure".
VT_SCRIPT_FUNCTION(CScriptFunctionIfObject)
VT_SCRIPT_FUNCTION(CScriptFunctionFunctionObject)

#undef VT_SCRIPT_FUNCTION

// The rounding functions own a rule that keeps its settings between runs
// of one call site; a copy starts from the rule's defaults. Their formula
// is the bracket part alone.
class CScriptRoundingFunction : public CScriptFunctionObject {
 public:
  std::string getFormula() override;
  void hook() override {}

 protected:
  CRound rule_;
};

VT_SCRIPT_CLASS(CScriptFunctionRoundObject, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRound45Object, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundDObject, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundUObject, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundEObject, CScriptRoundingFunction)

// A function defined by "procedure": registered under its name, called
// like a built-in one. Each call site is its own copy, so the argument
// values and the held result of one call are not those of another.
class CScriptFunctionUserFuncObject : public CScriptFunctionObject {
 public:
  explicit CScriptFunctionUserFuncObject(const std::string& functionName);
  CScriptFunctionUserFuncObject(const CScriptFunctionUserFuncObject& other);
  ~CScriptFunctionUserFuncObject() override = default;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;
  void hook() override {}

 private:
  friend class CScriptFunctionFunctionObject;

  std::string resultVariable_;
  std::unique_ptr<CScriptListObject> parameters_;
  std::unique_ptr<CScriptClosureObject> body_;
  std::vector<std::unique_ptr<CScriptObject>> argumentValues_;
  std::string functionName_;
};

}  // namespace Script
