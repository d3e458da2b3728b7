// Text functions.
#include "foundation/TextUtils.h"
#include "macro/CScriptFunctions.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptNumeric.h"
#include "macro/ops/ScriptText.h"
#include "macro/private/ScriptOpSupport.h"
#include "platform/cp932.h"

namespace Script {

using namespace detail;

VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionStringsObject, "strings")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionSubStringObject, "substring")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionStringPosObject, "strpos")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionUpperStringObject, "upper")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionStringReplaceObject, "replacestr")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionMergeObject, "merge")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionVisualizeObject, "visualize")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionIsNullObject, "isnull")

namespace {

// Every argument runs first; then the kinds are tested in argument order.
// An argument passes with the kind asked for or as a variable object; 0
// asks for nothing.
std::vector<CScriptBuiltinFunction::Argument> evaluateAll(CScriptBuiltinFunction& f, std::initializer_list<std::uint8_t> kinds,
                                       const char* location) {
  std::vector<CScriptBuiltinFunction::Argument> values;
  for (std::size_t i = 0; i < f.getCount(); ++i) values.push_back(f.evaluate(i));
  std::size_t i = 0;
  for (std::uint8_t kind : kinds) {
    if (i >= values.size()) break;
    const CScriptBuiltinFunction::Argument& v = values[i++];
    if (kind != 0 && v.kind != kind && v.kind != kindVariable) f.raise(kNotValue, location);
  }
  return values;
}

}  // namespace

CScriptObject* CScriptFunctionStringsObject::exec() {
  static const char* const kWhere = "CScriptFunctionStringsObject::exec";
  createArgumentList();
  std::size_t n = getCount();
  requireCount(n == 2 || n == 3, kWhere);
  std::vector<CScriptBuiltinFunction::Argument> v = evaluateAll(*this, {kindString, kindNumber, 0}, kWhere);
  return textResult(ops::field(v[0].text, v[1].text, n == 3 ? v[2].text : std::string(",")));
}

CScriptObject* CScriptFunctionSubStringObject::exec() {
  static const char* const kWhere = "CScriptFunctionSubStringObject::exec";
  createArgumentList();
  requireCount(getCount() == 3, kWhere);
  std::vector<CScriptBuiltinFunction::Argument> v = evaluateAll(*this, {kindString, kindNumber, kindNumber}, kWhere);
  return textResult(ops::substring(v[0].text, v[1].text, v[2].text));
}

CScriptObject* CScriptFunctionStringPosObject::exec() {
  static const char* const kWhere = "CScriptFunctionStringPosObject::exec";
  createArgumentList();
  requireCount(getCount() == 2, kWhere);
  std::vector<CScriptBuiltinFunction::Argument> v = evaluateAll(*this, {kindString, kindString}, kWhere);
  return integerResult(ops::position(v[0].text, v[1].text));
}

CScriptObject* CScriptFunctionUpperStringObject::exec() {
  static const char* const kWhere = "CScriptFunctionUpperStringObject::exec";
  createArgumentList();
  requireCount(getCount() == 1, kWhere);
  std::vector<CScriptBuiltinFunction::Argument> v = evaluateAll(*this, {kindString}, kWhere);
  return textResult(plat::cp932::toUpperAscii(v[0].text));
}

CScriptObject* CScriptFunctionStringReplaceObject::exec() {
  static const char* const kWhere = "CScriptFunctionStringReplaceObject::exec";
  createArgumentList();
  requireCount(getCount() == 3, kWhere);
  std::vector<CScriptBuiltinFunction::Argument> v = evaluateAll(*this, {kindString, kindString, kindString}, kWhere);
  return textResult(replaceAll(v[0].text, v[1].text, v[2].text));
}

CScriptObject* CScriptFunctionMergeObject::exec() {
  createArgumentList();
  requireCount(getCount() >= 1, "CScriptFunctionMergeObject::exec()");
  // Each argument's text is taken before the next argument runs.
  std::string text;
  for (std::size_t i = 0; i < getCount(); ++i) text += evaluate(i).text;
  return textResult(std::move(text));
}

CScriptObject* CScriptFunctionVisualizeObject::exec() {
  createArgumentList();
  requireCount(getCount() == 1, "CScriptFunctionVisualizeObject::exec()");
  getElement(0)->exec();
  return textResult(getElement(0)->getFormula());
}

CScriptObject* CScriptFunctionIsNullObject::exec() {
  createArgumentList();
  requireCount(getCount() == 1, "CScriptFunctionIsNullObject::exec()");
  CScriptBuiltinFunction::Argument v = evaluate(0);
  return boolResult(v.category == categoryNull || v.category == kindMissing);
}

}  // namespace Script
