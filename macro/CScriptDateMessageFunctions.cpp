// Date and message functions.
#include "macro/CScript.h"
#include "macro/CScriptFunctions.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptDate.h"
#include "macro/ops/ScriptMessage.h"
#include "macro/private/ScriptOpSupport.h"
#include "platform/msgbox.h"

namespace Script {

using namespace detail;

VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionDateDiffObject, "datediff")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionDateOvlpObject, "dateovlp")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionIsDateObject, "isdate")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionMessageObject, "message")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionMessageBoxObject, "messagebox")

namespace {

// The text of a date argument, which must be a STRING.
std::string dateText(CScriptBuiltinFunction& f, std::size_t i, const char* location) {
  CScriptBuiltinFunction::Argument v = f.evaluate(i);
  if (v.kind != kindString) f.raise(kInvalidValue, location);
  return v.text;
}


}  // namespace

CScriptObject* CScriptFunctionDateDiffObject::exec() {
  static const char* const kWhere = "CScriptFunctionDateDiffObject::exec()";
  createArgumentList();
  requireCount(getCount() == 2, kWhere);
  plat::DateTime dates[2];
  for (std::size_t i = 0; i < 2; ++i) {
    std::optional<plat::DateTime> d = ops::readDate(dateText(*this, i, kWhere));
    if (!d) raise("日付形式の文字列ではありません", kWhere);
    dates[i] = *d;
  }
  return integerResult(ops::daysBetween(dates[0], dates[1]));
}

CScriptObject* CScriptFunctionDateOvlpObject::exec() {
  static const char* const kWhere = "CScriptFunctionDateOvlpObject::exec()";
  createArgumentList();
  requireCount(getCount() == 4, kWhere);
  plat::DateTime dates[4];
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<plat::DateTime> d = ops::readDate(dateText(*this, i, kWhere));
    // A text that is no date: no overlap, and the rest is not looked at.
    if (!d) return integerResult(0);
    dates[i] = *d;
  }
  return integerResult(ops::sharedDays(dates[0], dates[1], dates[2], dates[3]));
}

CScriptObject* CScriptFunctionIsDateObject::exec() {
  createArgumentList();
  requireCount(getCount() == 1, "CScriptFunctionIsDateObject::exec()");
  CScriptBuiltinFunction::Argument v = evaluate(0);
  return boolResult(v.kind == kindString && ops::readDate(v.text).has_value());
}

void CScriptFunctionMessageObject::setEnabled(bool enabled) { setScriptMessageEnabled(enabled); }

CScriptObject* CScriptFunctionMessageObject::exec() {
  static const char* const kWhere = "CScriptFunctionMessageObject::exec()";
  // Switched off: nothing is parsed, run or shown.
  if (!isScriptMessageEnabled()) return getResult();
  createArgumentList();
  requireCount(getCount() == 2, kWhere);
  std::string texts[2];
  for (std::size_t i = 0; i < 2; ++i) {
    CScriptBuiltinFunction::Argument v = evaluate(i);
    if (v.kind != kindString && v.kind != kindNumber) raise(kNotNumber, kWhere);
    texts[i] = v.text;
  }
  plat::showMessage(texts[1], texts[0]);
  return getResult();
}

CScriptObject* CScriptFunctionMessageBoxObject::exec() {
  static const char* const kWhere = "CScriptFunctionMessageBoxObject::exec()";
  createArgumentList();
  requireCount(getCount() == 3, kWhere);
  std::string texts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    CScriptBuiltinFunction::Argument v = evaluate(i);
    if (v.kind != kindString) raise(kNotNumber, kWhere);
    texts[i] = v.text;
  }
  plat::MsgResult answer =
      plat::showMessage(texts[1], texts[0], plat::MsgIcon::None, ops::buttonsOfText(texts[2]));
  return integerResult(ops::buttonIdentifier(answer));
}

}  // namespace Script
