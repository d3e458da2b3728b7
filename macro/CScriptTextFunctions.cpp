// Text functions.
#include "foundation/TextUtils.h"
#include "macro/CScriptFunctions.h"
#include "macro/CScriptOperators.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptNumeric.h"
#include "macro/ops/ScriptText.h"
#include "macro/private/ScriptOpSupport.h"
#include "platform/cp932.h"

namespace Script {

using namespace detail;

// Each of these lines ties a class to the script word in quotes.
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
std::vector<CScriptCall::Argument> evaluateAll(CScriptCall& f, std::initializer_list<std::uint8_t> kinds,
                                       const char* location) {
  std::vector<CScriptCall::Argument> values;
  // Every argument is evaluated before any kind test, so a later argument's effects happen even
  // when an earlier one then fails its test.
  for (std::size_t i = 0; i < f.count(); ++i) values.push_back(f.evaluate(i));
  std::size_t i = 0;
  for (std::uint8_t kind : kinds) {
    // Kinds beyond the arguments given are not tested, and arguments beyond the kinds listed pass
    // untested. For example, {kindString, kindNumber, 0} with two arguments stops after the
    // second.
    if (i >= values.size()) break;
    const CScriptCall::Argument& v = values[i++];
    if (kind != 0 && v.kind != kind && v.kind != kindVariable) f.raise(kNotValue, location);
  }
  return values;
}

}  // namespace

CScriptObject* CScriptFunctionStringsObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionStringsObject::exec";
  std::size_t n = c.count();
  // Only two or three arguments are accepted, and a third one is the separator.
  c.requireCount(n == 2 || n == 3, kWhere);
  std::vector<CScriptCall::Argument> v = evaluateAll(c, {kindString, kindNumber, 0}, kWhere);
  // Without a third argument the separator is ","; the number argument reaches ops::field as its
  // text.
  return c.textResult(ops::field(v[0].text, v[1].text, n == 3 ? v[2].text : std::string(",")));
}

CScriptObject* CScriptFunctionSubStringObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionSubStringObject::exec";
  c.requireCount(c.count() == 3, kWhere);
  std::vector<CScriptCall::Argument> v = evaluateAll(c, {kindString, kindNumber, kindNumber}, kWhere);
  // Both positions reach ops::substring as their text, after passing the kindNumber test.
  return c.textResult(ops::substring(v[0].text, v[1].text, v[2].text));
}

CScriptObject* CScriptFunctionStringPosObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionStringPosObject::exec";
  c.requireCount(c.count() == 2, kWhere);
  std::vector<CScriptCall::Argument> v = evaluateAll(c, {kindString, kindString}, kWhere);
  // Both texts go to ops::position, and its result comes back as an integer value.
  return c.integerResult(ops::position(v[0].text, v[1].text));
}

CScriptObject* CScriptFunctionUpperStringObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionUpperStringObject::exec";
  c.requireCount(c.count() == 1, kWhere);
  std::vector<CScriptCall::Argument> v = evaluateAll(c, {kindString}, kWhere);
  return c.textResult(plat::cp932::toUpperAscii(v[0].text));
}

CScriptObject* CScriptFunctionStringReplaceObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionStringReplaceObject::exec";
  c.requireCount(c.count() == 3, kWhere);
  std::vector<CScriptCall::Argument> v = evaluateAll(c, {kindString, kindString, kindString}, kWhere);
  // All three arguments must be strings or variables; the result text comes from replaceAll over
  // the first.
  return c.textResult(replaceAll(v[0].text, v[1].text, v[2].text));
}

CScriptObject* CScriptFunctionMergeObject::call(CScriptCall& c) {
  c.requireCount(c.count() >= 1, "CScriptFunctionMergeObject::exec()");
  // Each argument's text is taken before the next argument runs.
  std::string text, scratch;
  // Arguments run one by one with no kind test. One whose run yields null adds nothing, and textOf
  // reuses scratch for each.
  for (std::size_t i = 0; i < c.count(); ++i)
    if (CScriptObject* value = c.run(i)) text += textOf(*value, scratch);
  return c.textResult(std::move(text));
}

CScriptObject* CScriptFunctionVisualizeObject::call(CScriptCall& c) {
  c.requireCount(c.count() == 1, "CScriptFunctionVisualizeObject::exec()");
  // The single element runs in the call's argument state first; the result is its formula text in
  // that state, not its value.
  c.element(0)->run(c.arguments());
  return c.textResult(c.element(0)->formulaIn(c.arguments()));
}

CScriptObject* CScriptFunctionIsNullObject::call(CScriptCall& c) {
  c.requireCount(c.count() == 1, "CScriptFunctionIsNullObject::exec()");
  CScriptCall::Argument v = c.evaluate(0);
  // Any argument kind is accepted; the result is true when the evaluated argument's category is
  // categoryNull or equals kindMissing.
  return c.boolResult(v.category == categoryNull || v.category == kindMissing);
}

}  // namespace Script
