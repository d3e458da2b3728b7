#pragma once
// The built-in functions that need no estimate data: math and conversion,
// text, rounding, date and message functions, "if", "procedure" and the
// user-defined functions it makes.
#include <memory>
#include <string>

#include "foundation/CRound.h"
#include "foundation/stx_symbol.h"
#include "macro/CScriptListInterface.h"
#include "macro/ScriptClassDecl.h"

namespace Script {

// What the built-in functions share (their argument reading and results
// are the call's, CScriptCall).
class CScriptBuiltinFunction : public CScriptFunctionObject {
 public:
  void hook() override {}
};

#define VT_SCRIPT_FUNCTION(Name) VT_SCRIPT_CLASS(Name, CScriptBuiltinFunction)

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
VT_SCRIPT_CLASS(CScriptFunctionMessageObject, CScriptBuiltinFunction, static void setEnabled(bool enabled);)

// "if" and "procedure".
VT_SCRIPT_FUNCTION(CScriptFunctionIfObject)
VT_SCRIPT_FUNCTION(CScriptFunctionFunctionObject)

#undef VT_SCRIPT_FUNCTION

// The rounding functions keep a rule whose settings stay between runs of
// one call site (in its slot); a copy starts from the rule's defaults.
// Their formula is the bracket part alone.
class CScriptRoundingFunction : public CScriptBuiltinFunction {
 public:
  std::string formulaIn(CScriptState& state) override;

 protected:
  // The call site's rule.
  static CRound& ruleOf(CScriptCall& c);
};

// "round" holds a NUMBER from its first run on.
class CScriptFunctionRoundObject : public CScriptRoundingFunction {
 public:
  CScriptFunctionRoundObject();
  CScriptFunctionRoundObject(const CScriptFunctionRoundObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;

 protected:
  std::unique_ptr<CScriptObject> freshResult() const override;
  ValueType freshType() const override { return ValueType::number; }
  CScriptObject* call(CScriptCall& c) override;
};
VT_SCRIPT_CLASS(CScriptFunctionRound45Object, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundDObject, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundUObject, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundEObject, CScriptRoundingFunction)

// What "procedure" defines: shared by the registered function and every
// call site made from it, never changed.
struct CScriptUserFunction {
  std::string name;
  std::string resultVariable;
  stx::ansistring_symbol resultSymbol;
  // The parameter list's and the body's texts, with the lines they were
  // written on.
  std::string parameters;
  std::int32_t parametersLine = 0;
  std::string body;
  std::int32_t bodyLine = 0;
  // Their last parses while alive, for a new site (a recursion's next level).
  mutable std::__weak_ptr<const CScriptParse, __gnu_cxx::_S_single> parametersCode, bodyCode;
};

// A function defined by "procedure": registered under its name, called
// like a built-in one. Each call site is its own copy: its slot keeps its
// held result and its call's records (parameters, body), so that the
// argument values and the held result of one call site are not those of
// another, and a recursion keeps one body record per level.
class CScriptFunctionUserFuncObject : public CScriptBuiltinFunction {
 public:
  explicit CScriptFunctionUserFuncObject(std::shared_ptr<const CScriptUserFunction> definition);
  CScriptFunctionUserFuncObject(const CScriptFunctionUserFuncObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  const CScriptUserFunction& definition() const { return *definition_; }

 protected:
  CScriptObject* call(CScriptCall& c) override;

 private:
  std::shared_ptr<const CScriptUserFunction> definition_;
};

}  // namespace Script
