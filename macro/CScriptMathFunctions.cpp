// Math and conversion functions.
#include <stdexcept>

#include "macro/CScriptFunctions.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptMath.h"
#include "macro/ops/ScriptNumeric.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;

VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionAbsObject, "abs")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionSqrtObject, "sqr")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionSinObject, "sin")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionCosObject, "cos")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionTanObject, "tan")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionATanObject, "atan")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionLogObject, "log")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionLnObject, "ln")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionIntObject, "int")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionMaxObject, "max")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionMinObject, "min")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionAvrObject, "avr")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionSumObject, "sum")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionPosObject, "pos")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionValObject, "val")

namespace {

// The number of argument i, which must be a NUMBER.
double numberArgument(CScriptFunctionObject& f, std::size_t i, const char* location) {
  ArgumentValue v = evaluateArgument(f, i);
  if (v.kind != kNumber) raiseRuntime(f, kNotNumber, location);
  return v.number;
}

CScriptObject* unary(CScriptFunctionObject& f, ops::MathFunction function, const char* location) {
  f.createArgumentList();
  requireArgumentCount(f, f.getArgumentCount() == 1, location);
  return numberResult(f, ops::applyMath(function, numberArgument(f, 0, location)));
}

// "tan" and "atan": a calculation that fails gives NULL instead of an
// error.
CScriptObject* guardedUnary(CScriptFunctionObject& f, ops::MathFunction function, const char* location) {
  f.createArgumentList();
  requireArgumentCount(f, f.getArgumentCount() == 1, location);
  double x = numberArgument(f, 0, location);
  try {
    return numberResult(f, ops::applyMath(function, x));
  } catch (const std::exception&) {
    f.setResult(std::make_unique<CScriptNullObject>());
    return f.getResult();
  }
}

// "max", "min", "sum" and "avr": one or more NUMBERs, each evaluated and
// tested in turn.
template <class Fold>
double fold(CScriptFunctionObject& f, const char* location, Fold&& step) {
  f.createArgumentList();
  std::size_t n = f.getArgumentCount();
  requireArgumentCount(f, n >= 1, location);
  double acc = numberArgument(f, 0, location);
  for (std::size_t i = 1; i < n; ++i) acc = step(acc, numberArgument(f, i, location));
  return acc;
}

double add(double a, double x) { return a + x; }

}  // namespace

CScriptObject* CScriptFunctionAbsObject::exec() {
  return unary(*this, ops::MathFunction::Abs, "CScriptFunctionAbsObject::exec()");
}
CScriptObject* CScriptFunctionSqrtObject::exec() {
  return unary(*this, ops::MathFunction::Sqrt, "CScriptFunctionSqrtObject::exec()");
}
CScriptObject* CScriptFunctionSinObject::exec() {
  return unary(*this, ops::MathFunction::Sin, "CScriptFunctionSinObject::exec()");
}
CScriptObject* CScriptFunctionCosObject::exec() {
  return unary(*this, ops::MathFunction::Cos, "CScriptFunctionCosObject::exec()");
}
CScriptObject* CScriptFunctionTanObject::exec() {
  return guardedUnary(*this, ops::MathFunction::Tan, "CScriptFunctionTanObject::exec()");
}
CScriptObject* CScriptFunctionATanObject::exec() {
  return guardedUnary(*this, ops::MathFunction::ATan, "CScriptFunctionATanObject::exec()");
}
CScriptObject* CScriptFunctionLogObject::exec() {
  return unary(*this, ops::MathFunction::Log10, "CScriptFunctionLogObject::exec()");
}
CScriptObject* CScriptFunctionLnObject::exec() {
  return unary(*this, ops::MathFunction::Ln, "CScriptFunctionLnObject::exec()");
}

CScriptObject* CScriptFunctionIntObject::exec() {
  static const char* const kWhere = "CScriptFunctionIntObject::exec()";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 1, kWhere);
  std::optional<std::int64_t> whole = ops::truncate64(numberArgument(*this, 0, kWhere));
  // Beyond 64 bits there is no whole number to give.
  if (!whole) raiseRuntime(*this, kNotNumber, kWhere);
  return integerResult(*this, *whole);
}

CScriptObject* CScriptFunctionMaxObject::exec() {
  return numberResult(*this, fold(*this, "CScriptFunctionMaxObject::exec()",
                                  [](double a, double x) { return x > a ? x : a; }));
}
CScriptObject* CScriptFunctionMinObject::exec() {
  return numberResult(*this, fold(*this, "CScriptFunctionMinObject::exec()",
                                  [](double a, double x) { return x < a ? x : a; }));
}
CScriptObject* CScriptFunctionSumObject::exec() {
  return numberResult(*this, fold(*this, "CScriptFunctionSumObject::exec()", add));
}
CScriptObject* CScriptFunctionAvrObject::exec() {
  double total = fold(*this, "CScriptFunctionAvrObject::exec()", add);
  return numberResult(*this, total / static_cast<double>(getArgumentCount()));
}

CScriptObject* CScriptFunctionPosObject::exec() {
  static const char* const kWhere = "CScriptFunctionPosObject::exec()";
  createArgumentList();
  std::size_t n = getArgumentCount();
  requireArgumentCount(*this, n >= 3, kWhere);
  double value = numberArgument(*this, 0, kWhere);
  ArgumentValue how = evaluateArgument(*this, 1);
  std::optional<bool> inclusive = how.kind == kString ? ops::bandInclusive(how.text) : std::nullopt;
  if (!inclusive) raiseRuntime(*this, kNotNumber, kWhere);
  std::size_t band = 1;
  for (std::size_t i = 2; i < n; ++i, ++band)
    if (ops::boundStops(*inclusive, value, numberArgument(*this, i, kWhere))) return integerResult(*this, band);
  return integerResult(*this, band);
}

CScriptObject* CScriptFunctionValObject::exec() {
  static const char* const kWhere = "CScriptFunctionValObject::exec()";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 1, kWhere);
  return numberResult(*this, ops::numberInText(evaluateArgument(*this, 0).text));
}

}  // namespace Script
