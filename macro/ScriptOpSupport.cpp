#include "macro/private/ScriptOpSupport.h"

#include "macro/ScriptValues.h"
#include "macro/ops/ScriptNumeric.h"

namespace Script::detail {

bool isNumeric(const CScriptObject* v) {
  return v && (v->getValue().empty() || v->getKind() == kNumber || v->getKind() == kBool);
}

double numberOf(const CScriptObject* v) { return v ? static_cast<double>(v->getNumber()) : 0.0; }

void writeNumber(CScriptObject& result, double value) { result.setValue(ops::numberText(value)); }

void writeInteger(CScriptObject& result, std::int64_t value) { result.setValue(ops::integerText(value)); }

std::string withOperands(const CScriptObject& op, const std::string& head) { return head + "\n\n" + op.dumpOperands(); }

void raiseRuntime(const CScriptObject& at, const std::string& message, const char* location) {
  throw ScriptRuntimeErrorException(message, at.getLine(), location);
}

void raiseSyntax(const CScriptObject& at, const std::string& message, const char* location) {
  throw ScriptSyntaxErrorException(message, at.getLine(), location);
}

void raiseWarning(const CScriptObject& at, const std::string& message, const char* location) {
  throw ScriptRuntimeWarningException(message, at.getLine(), location);
}

ArgumentValue evaluateArgument(CScriptFunctionObject& function, std::size_t index) {
  CScriptObject* argument = function.getArgument(index);
  argument->exec();
  ArgumentValue v;
  if (const CScriptObject* result = argument->getResult()) {
    v.kind = result->getKind();
    v.category = result->getCategory();
    v.text = result->getValue();
    v.number = static_cast<double>(result->getNumber());
  }
  return v;
}

CScriptObject* numberResult(CScriptFunctionObject& f, double value) {
  auto result = std::make_unique<CScriptNumberObject>();
  writeNumber(*result, value);
  f.setResult(std::move(result));
  return f.getResult();
}

CScriptObject* integerResult(CScriptFunctionObject& f, std::int64_t value) {
  auto result = std::make_unique<CScriptNumberObject>();
  writeInteger(*result, value);
  f.setResult(std::move(result));
  return f.getResult();
}

CScriptObject* textResult(CScriptFunctionObject& f, std::string text) {
  auto result = std::make_unique<CScriptStringObject>();
  result->setValue(text);
  f.setResult(std::move(result));
  return f.getResult();
}

CScriptObject* boolResult(CScriptFunctionObject& f, bool value) {
  auto result = std::make_unique<CScriptBoolObject>();
  result->setBool(value);
  f.setResult(std::move(result));
  return f.getResult();
}

void requireArgumentCount(const CScriptObject& function, bool ok, const char* location) {
  if (!ok) raiseRuntime(function, kArgumentCount, location);
}

}  // namespace Script::detail
