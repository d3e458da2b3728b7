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
std::vector<ArgumentValue> evaluateAll(CScriptFunctionObject& f, std::initializer_list<std::uint8_t> kinds,
                                       const char* location) {
  std::vector<ArgumentValue> values;
  for (std::size_t i = 0; i < f.getArgumentCount(); ++i) values.push_back(evaluateArgument(f, i));
  std::size_t i = 0;
  for (std::uint8_t kind : kinds) {
    if (i >= values.size()) break;
    const ArgumentValue& v = values[i++];
    if (kind != 0 && v.kind != kind && v.kind != kVariable) raiseRuntime(f, kNotValue, location);
  }
  return values;
}

}  // namespace

CScriptObject* CScriptFunctionStringsObject::exec() {
  static const char* const kWhere = "CScriptFunctionStringsObject::exec";
  createArgumentList();
  std::size_t n = getArgumentCount();
  requireArgumentCount(*this, n == 2 || n == 3, kWhere);
  std::vector<ArgumentValue> v = evaluateAll(*this, {kString, kNumber, 0}, kWhere);
  return textResult(*this, ops::field(v[0].text, v[1].text, n == 3 ? v[2].text : std::string(",")));
}

CScriptObject* CScriptFunctionSubStringObject::exec() {
  static const char* const kWhere = "CScriptFunctionSubStringObject::exec";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 3, kWhere);
  std::vector<ArgumentValue> v = evaluateAll(*this, {kString, kNumber, kNumber}, kWhere);
  return textResult(*this, ops::substring(v[0].text, v[1].text, v[2].text));
}

CScriptObject* CScriptFunctionStringPosObject::exec() {
  static const char* const kWhere = "CScriptFunctionStringPosObject::exec";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 2, kWhere);
  std::vector<ArgumentValue> v = evaluateAll(*this, {kString, kString}, kWhere);
  return integerResult(*this, ops::position(v[0].text, v[1].text));
}

CScriptObject* CScriptFunctionUpperStringObject::exec() {
  static const char* const kWhere = "CScriptFunctionUpperStringObject::exec";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 1, kWhere);
  std::vector<ArgumentValue> v = evaluateAll(*this, {kString}, kWhere);
  return textResult(*this, plat::cp932::toUpperAscii(v[0].text));
}

CScriptObject* CScriptFunctionStringReplaceObject::exec() {
  static const char* const kWhere = "CScriptFunctionStringReplaceObject::exec";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 3, kWhere);
  std::vector<ArgumentValue> v = evaluateAll(*this, {kString, kString, kString}, kWhere);
  return textResult(*this, replaceAll(v[0].text, v[1].text, v[2].text));
}

CScriptObject* CScriptFunctionMergeObject::exec() {
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() >= 1, "CScriptFunctionMergeObject::exec()");
  // Each argument's text is taken before the next argument runs.
  std::string text;
  for (std::size_t i = 0; i < getArgumentCount(); ++i) text += evaluateArgument(*this, i).text;
  return textResult(*this, std::move(text));
}

CScriptObject* CScriptFunctionVisualizeObject::exec() {
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 1, "CScriptFunctionVisualizeObject::exec()");
  getArgument(0)->exec();
  return textResult(*this, getArgument(0)->getFormula());
}

CScriptObject* CScriptFunctionIsNullObject::exec() {
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 1, "CScriptFunctionIsNullObject::exec()");
  ArgumentValue v = evaluateArgument(*this, 0);
  return boolResult(*this, v.category == kCategoryNull || v.category == 0xFF);
}

}  // namespace Script
