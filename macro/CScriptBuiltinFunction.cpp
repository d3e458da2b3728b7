/*
 * Helpers that a built-in function's call uses to read arguments and set its result. Each argument
 * element is run and its result copied into a plain Argument. Type and count checks throw a
 * ScriptRuntimeErrorException that carries the call's line and the given location. Every result
 * helper builds a fresh object and hands it to replaceResult, whose return value becomes the
 * call's result.
 */
#include "foundation/CScriptException.h"
#include "macro/CScriptFunctions.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

CScriptBuiltinFunction::Argument CScriptBuiltinFunction::evaluate(std::size_t index) {
  CScriptObject* argument = getElement(index);
  argument->exec();
  Argument v;
  // An argument that leaves no result object yields the Argument as its type initialises it, so
  // callers must check kind before using text or number.
  if (CScriptObject* result = argument->getResult()) {
    v.kind = result->getKind();
    v.category = result->getCategory();
    v.text = result->getValue();
    v.number = result->getNumber();
  }
  return v;
}

double CScriptBuiltinFunction::evaluateNumber(std::size_t index, const char* location) {
  Argument v = evaluate(index);
  // Only the NUMBER kind passes; a STRING that holds digits is refused here.
  if (v.kind != kindNumber) raise(detail::kNotNumber, location);
  return v.number;
}

void CScriptBuiltinFunction::requireCount(bool ok, const char* location) {
  if (!ok) raise(detail::kArgumentCount, location);
}

void CScriptBuiltinFunction::raise(const std::string& message, const char* location) {
  throw ScriptRuntimeErrorException(message, getLine(), location);
}

CScriptObject* CScriptBuiltinFunction::numberResult(double value) {
  // Written before the old result goes, so a refused number changes nothing.
  auto result = std::make_unique<CScriptNumberObject>();
  result->setValue(value);
  return replaceResult(std::move(result));
}

CScriptObject* CScriptBuiltinFunction::integerResult(std::int64_t value) {
  auto result = std::make_unique<CScriptNumberObject>();
  detail::writeInteger(*result, value);
  return replaceResult(std::move(result));
}

CScriptObject* CScriptBuiltinFunction::textResult(const std::string& text) { return replaceResult(makeString(text)); }

CScriptObject* CScriptBuiltinFunction::boolResult(bool value) { return replaceResult(makeBool(value)); }

CScriptObject* CScriptBuiltinFunction::nullResult() { return replaceResult(std::make_unique<CScriptNullObject>()); }

}  // namespace Script
