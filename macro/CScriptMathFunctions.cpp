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

// Exactly one argument, read as a NUMBER through evaluateNumber. An exception from applyMath is
// not caught here, so it reaches the caller; guardedUnary is the variant that catches it.
CScriptObject* unary(CScriptCall& f, ops::MathFunction function, const char* location) {
  f.requireCount(f.count() == 1, location);
  return f.numberResult(ops::applyMath(function, f.evaluateNumber(0, location)));
}

// "tan" and "atan": a calculation that fails gives NULL instead of an
// error.
CScriptObject* guardedUnary(CScriptCall& f, ops::MathFunction function, const char* location) {
  f.requireCount(f.count() == 1, location);
  // The argument is evaluated before the try block, so a count or type error still raises. Only a
  // throw from applyMath or numberResult becomes NULL.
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
double fold(CScriptCall& f, const char* location, Fold&& step) {
  // With no arguments, requireCount raises. Arguments are evaluated and folded one at a time, left
  // to right, so an argument that is not a number stops the call before any later argument runs.
  // For max(3, 7, 5) the accumulator goes 3, 7, 7.
  std::size_t n = f.count();
  f.requireCount(n >= 1, location);
  double acc = f.evaluateNumber(0, location);
  for (std::size_t i = 1; i < n; ++i) acc = step(acc, f.evaluateNumber(i, location));
  return acc;
}

// Shared by "sum" and "avr", so both add the arguments in the same left-to-right order.
double add(double a, double x) { return a + x; }

}  // namespace

CScriptObject* CScriptFunctionAbsObject::call(CScriptCall& c) {
  return unary(c, ops::MathFunction::Abs, "CScriptFunctionAbsObject::exec()");
}
CScriptObject* CScriptFunctionSqrtObject::call(CScriptCall& c) {
  return unary(c, ops::MathFunction::Sqrt, "CScriptFunctionSqrtObject::exec()");
}
CScriptObject* CScriptFunctionSinObject::call(CScriptCall& c) {
  return unary(c, ops::MathFunction::Sin, "CScriptFunctionSinObject::exec()");
}
CScriptObject* CScriptFunctionCosObject::call(CScriptCall& c) {
  return unary(c, ops::MathFunction::Cos, "CScriptFunctionCosObject::exec()");
}
CScriptObject* CScriptFunctionTanObject::call(CScriptCall& c) {
  return guardedUnary(c, ops::MathFunction::Tan, "CScriptFunctionTanObject::exec()");
}
CScriptObject* CScriptFunctionATanObject::call(CScriptCall& c) {
  return guardedUnary(c, ops::MathFunction::ATan, "CScriptFunctionATanObject::exec()");
}
CScriptObject* CScriptFunctionLogObject::call(CScriptCall& c) {
  return unary(c, ops::MathFunction::Log10, "CScriptFunctionLogObject::exec()");
}
CScriptObject* CScriptFunctionLnObject::call(CScriptCall& c) {
  return unary(c, ops::MathFunction::Ln, "CScriptFunctionLnObject::exec()");
}

CScriptObject* CScriptFunctionIntObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionIntObject::exec()";
  c.requireCount(c.count() == 1, kWhere);
  // evaluateNumber has already rejected an argument that is not a NUMBER. Only a number that
  // truncate64 cannot represent reaches the check below.
  std::optional<std::int64_t> whole = ops::truncate64(c.evaluateNumber(0, kWhere));
  // Beyond 64 bits there is no whole number to give.
  if (!whole) c.raise(kNotNumber, kWhere);
  return c.integerResult(*whole);
}

CScriptObject* CScriptFunctionMaxObject::call(CScriptCall& c) {
  // The comparison is strict, so a tie keeps the earlier value. A NaN argument after the first
  // fails the test and is passed over; a NaN first argument stays the result, since nothing
  // compares greater than it.
  return c.numberResult(fold(c, "CScriptFunctionMaxObject::exec()",
                                  [](double a, double x) { return x > a ? x : a; }));
}
CScriptObject* CScriptFunctionMinObject::call(CScriptCall& c) {
  return c.numberResult(fold(c, "CScriptFunctionMinObject::exec()",
                                  [](double a, double x) { return x < a ? x : a; }));
}
CScriptObject* CScriptFunctionSumObject::call(CScriptCall& c) {
  return c.numberResult(fold(c, "CScriptFunctionSumObject::exec()", add));
}
CScriptObject* CScriptFunctionAvrObject::call(CScriptCall& c) {
  // fold has already required at least one argument, so the count is never zero here. For avr(2,
  // 4, 9) the total 15 is divided by 3, giving 5.
  double total = fold(c, "CScriptFunctionAvrObject::exec()", add);
  return c.numberResult(total / static_cast<double>(c.count()));
}

// Takes a value, then a string mode that bandInclusive must accept, then one or more bounds.
CScriptObject* CScriptFunctionPosObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionPosObject::exec()";
  std::size_t n = c.count();
  c.requireCount(n >= 3, kWhere);
  double value = c.evaluateNumber(0, kWhere);
  CScriptCall::Argument how = c.evaluate(1);
  // A mode that is not a string, or a string bandInclusive gives nothing for, raises kNotNumber.
  std::optional<bool> inclusive = how.kind == kindString ? ops::bandInclusive(how.text) : std::nullopt;
  if (!inclusive) c.raise(kNotNumber, kWhere);
  std::size_t band = 1;
  // The bound at argument i belongs to band i - 1, and the first bound that stops the value gives
  // its band. Later bounds are never evaluated. With two bounds (n = 4) and neither stopping, the
  // loop ends with band 3, one past the last bound.
  for (std::size_t i = 2; i < n; ++i, ++band)
    if (ops::boundStops(*inclusive, value, c.evaluateNumber(i, kWhere))) return c.integerResult(band);
  return c.integerResult(band);
}

CScriptObject* CScriptFunctionValObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionValObject::exec()";
  c.requireCount(c.count() == 1, kWhere);
  // The argument's outcome is read as text, whatever its kind, and numberInText turns that text
  // into the number returned.
  return c.numberResult(ops::numberInText(c.evaluate(0).text));
}

}  // namespace Script
