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

CScriptObject* unary(CScriptBuiltinFunction& f, ops::MathFunction function, const char* location) {
  f.createArgumentList();
  f.requireCount(f.getCount() == 1, location);
  return f.numberResult(ops::applyMath(function, f.evaluateNumber(0, location)));
}

// "tan" and "atan": a calculation that fails gives NULL instead of an
// error.
CScriptObject* guardedUnary(CScriptBuiltinFunction& f, ops::MathFunction function, const char* location) {
  f.createArgumentList();
  f.requireCount(f.getCount() == 1, location);
  double x = f.evaluateNumber(0, location);
  try {
    return f.numberResult(ops::applyMath(function, x));
  } catch (const std::exception&) {
    return f.nullResult();
  }
}

// "max", "min", "sum" and "avr": one or more NUMBERs, each evaluated and
// tested in turn.
template <class Fold>
double fold(CScriptBuiltinFunction& f, const char* location, Fold&& step) {
  f.createArgumentList();
  std::size_t n = f.getCount();
  f.requireCount(n >= 1, location);
  double acc = f.evaluateNumber(0, location);
  for (std::size_t i = 1; i < n; ++i) acc = step(acc, f.evaluateNumber(i, location));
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
  requireCount(getCount() == 1, kWhere);
  std::optional<std::int64_t> whole = ops::truncate64(evaluateNumber(0, kWhere));
  // Beyond 64 bits there is no whole number to give.
  if (!whole) raise(kNotNumber, kWhere);
  return integerResult(*whole);
}

CScriptObject* CScriptFunctionMaxObject::exec() {
  return numberResult(fold(*this, "CScriptFunctionMaxObject::exec()",
                                  [](double a, double x) { return x > a ? x : a; }));
}
CScriptObject* CScriptFunctionMinObject::exec() {
  return numberResult(fold(*this, "CScriptFunctionMinObject::exec()",
                                  [](double a, double x) { return x < a ? x : a; }));
}
CScriptObject* CScriptFunctionSumObject::exec() {
  return numberResult(fold(*this, "CScriptFunctionSumObject::exec()", add));
}
CScriptObject* CScriptFunctionAvrObject::exec() {
  double total = fold(*this, "CScriptFunctionAvrObject::exec()", add);
  return numberResult(total / static_cast<double>(getCount()));
}

CScriptObject* CScriptFunctionPosObject::exec() {
  static const char* const kWhere = "CScriptFunctionPosObject::exec()";
  createArgumentList();
  std::size_t n = getCount();
  requireCount(n >= 3, kWhere);
  double value = evaluateNumber(0, kWhere);
  CScriptBuiltinFunction::Argument how = evaluate(1);
  std::optional<bool> inclusive = how.kind == kindString ? ops::bandInclusive(how.text) : std::nullopt;
  if (!inclusive) raise(kNotNumber, kWhere);
  std::size_t band = 1;
  for (std::size_t i = 2; i < n; ++i, ++band)
    if (ops::boundStops(*inclusive, value, evaluateNumber(i, kWhere))) return integerResult(band);
  return integerResult(band);
}

CScriptObject* CScriptFunctionValObject::exec() {
  static const char* const kWhere = "CScriptFunctionValObject::exec()";
  createArgumentList();
  requireCount(getCount() == 1, kWhere);
  return numberResult(ops::numberInText(evaluate(0).text));
}

}  // namespace Script
