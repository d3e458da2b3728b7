#pragma once
// The built-in functions that need no estimate data: math and conversion,
// text, rounding, date and message functions, "if", "procedure" and the
// user-defined functions it makes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/CRound.h"
#include "foundation/stx_symbol.h"
#include "macro/CScriptListInterface.h"
#include "macro/ScriptClassDecl.h"

namespace Script {

namespace detail {
struct CallState;
class BodyPools;
class BodyBuilder;
}  // namespace detail
class CScriptVariableMap;

// What the built-in functions share: the count check before anything
// runs, argument evaluation, errors and new result objects.
class CScriptBuiltinFunction : public CScriptFunctionObject {
 public:
  void hook() override {}

  // What a function reads of an argument's result, taken right after the
  // argument ran, so that nothing borrowed is kept while later arguments
  // run.
  struct Argument {
    std::uint8_t kind = kindMissing;  // kindMissing: the argument yielded nothing
    std::uint8_t category = kindMissing;
    std::string text;
    double number = 0.0;
  };
  Argument evaluate(std::size_t index);
  // The number of an argument that must be a NUMBER (else the type error).
  double evaluateNumber(std::size_t index, const char* location);
  // The argument-count error unless `ok`.
  void requireCount(bool ok, const char* location);
  [[noreturn]] void raise(const std::string& message, const char* location);
  CScriptObject* numberResult(double value);
  CScriptObject* integerResult(std::int64_t value);
  CScriptObject* textResult(const std::string& text);
  CScriptObject* boolResult(bool value);
  CScriptObject* nullResult();
  using CScriptFunctionObject::replaceResult;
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

// The rounding functions own a rule that keeps its settings between runs
// of one call site; a copy starts from the rule's defaults. Their formula
// is the bracket part alone.
class CScriptRoundingFunction : public CScriptBuiltinFunction {
 public:
  std::string getFormula() override;

 protected:
  CRound rule_;
};

// "round" keeps one NUMBER result for its whole life.
class CScriptFunctionRoundObject : public CScriptRoundingFunction {
 public:
  CScriptFunctionRoundObject();
  CScriptFunctionRoundObject(const CScriptFunctionRoundObject& other);
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;
};
VT_SCRIPT_CLASS(CScriptFunctionRound45Object, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundDObject, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundUObject, CScriptRoundingFunction)
VT_SCRIPT_CLASS(CScriptFunctionRoundEObject, CScriptRoundingFunction)

// A function defined by "procedure": registered under its name, called
// like a built-in one. Each call site is its own copy, so the argument
// values and the held result of one call are not those of another. The
// parameter list is only parsed and written through, never run: the copies
// of one definition share it.
class CScriptFunctionUserFuncObject : public CScriptBuiltinFunction {
 public:
  explicit CScriptFunctionUserFuncObject(const std::string& functionName);
  CScriptFunctionUserFuncObject(const CScriptFunctionUserFuncObject& other);
  ~CScriptFunctionUserFuncObject() override;
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* exec() override;

 private:
  // A parameter that is a bare local variable.
  static bool isBareLocal(CScriptObject& element);
  // Holds the value of the result variable found in the call's scope.
  [[gnu::always_inline]] inline void takeResultFrom(CScriptVariableMap& locals, std::unique_ptr<CScriptObject>& at);
  friend class CScriptFunctionFunctionObject;
  friend class detail::BodyPools;
  friend class detail::BodyBuilder;

  // How the body runs, decided by the first call: in a copy shared with
  // the other call sites of the definition, this site keeping only its
  // own state between its calls, or as a parse of its own.
  enum class BodyMode : std::uint8_t { undecided, shared, own };

  std::string resultVariable_;
  // Its interned symbol once known (interned names stay for the run).
  std::optional<stx::ansistring_symbol> resultSymbol_;
  std::shared_ptr<CScriptListObject> parameters_;
  // Whether this copy has been called (its parameters named in a call's
  // scope).
  bool called_ = false;
  // Part of a tree run once and then dropped, where nothing runs it again:
  // its one call keeps no state (a copy of it is not marked).
  bool runOnce_ = false;
  BodyMode mode_ = BodyMode::undecided;
  std::unique_ptr<CScriptClosureObject> body_;
  // What the shared body copy keeps for this site between its calls.
  std::unique_ptr<detail::CallState> state_;
  CScriptElements argumentValues_;
  std::string functionName_;
};

}  // namespace Script
