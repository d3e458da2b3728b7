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
std::string dateText(CScriptCall& f, std::size_t i, const char* location) {
  // Only a STRING passes; a NUMBER argument raises kInvalidValue rather than being read as a date.
  CScriptCall::Argument v = f.evaluate(i);
  if (v.kind != kindString) f.raise(kInvalidValue, location);
  return v.text;
}

}  // namespace

CScriptObject* CScriptFunctionDateDiffObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionDateDiffObject::exec()";
  // Needs exactly two arguments. Unlike dateovlp, a text that is no date raises an error here.
  c.requireCount(c.count() == 2, kWhere);
  plat::DateTime dates[2];
  for (std::size_t i = 0; i < 2; ++i) {
    std::optional<plat::DateTime> d = ops::readDate(dateText(c, i, kWhere));
    if (!d) c.raise("日付形式の文字列ではありません", kWhere);
    dates[i] = *d;
  }
  return c.integerResult(ops::daysBetween(dates[0], dates[1]));
}

CScriptObject* CScriptFunctionDateOvlpObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionDateOvlpObject::exec()";
  // A non-STRING argument still raises through dateText. A STRING that is no date instead ends the
  // call with 0, and the arguments after it are never evaluated, so whatever they would do does
  // not happen.
  c.requireCount(c.count() == 4, kWhere);
  plat::DateTime dates[4];
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<plat::DateTime> d = ops::readDate(dateText(c, i, kWhere));
    // A text that is no date: no overlap, and the rest is not looked at.
    if (!d) return c.integerResult(0);
    dates[i] = *d;
  }
  return c.integerResult(ops::sharedDays(dates[0], dates[1], dates[2], dates[3]));
}

CScriptObject* CScriptFunctionIsDateObject::call(CScriptCall& c) {
  c.requireCount(c.count() == 1, "CScriptFunctionIsDateObject::exec()");
  CScriptCall::Argument v = c.evaluate(0);
  // Never raises for a wrong kind: a NUMBER or any other non-STRING gives false, as does a text
  // that readDate rejects.
  return c.boolResult(v.kind == kindString && ops::readDate(v.text).has_value());
}

// Forwards to the shared switch, so every message call in the process sees the change.
void CScriptFunctionMessageObject::setEnabled(bool enabled) { setScriptMessageEnabled(enabled); }

CScriptObject* CScriptFunctionMessageObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionMessageObject::exec()";
  // Switched off: nothing is parsed, run or shown.
  if (!isScriptMessageEnabled()) return c.held();
  c.requireCount(c.count() == 2, kWhere);
  std::string texts[2];
  for (std::size_t i = 0; i < 2; ++i) {
    CScriptCall::Argument v = c.evaluate(i);
    // A NUMBER is shown through its text form, the result's getValue.
    if (v.kind != kindString && v.kind != kindNumber) c.raise(kNotNumber, kWhere);
    texts[i] = v.text;
  }
  // The second argument is passed first to showMessage and the first argument second.
  plat::showMessage(texts[1], texts[0]);
  return c.held();
}

CScriptObject* CScriptFunctionMessageBoxObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionMessageBoxObject::exec()";
  c.requireCount(c.count() == 3, kWhere);
  std::string texts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    CScriptCall::Argument v = c.evaluate(i);
    // Unlike message, all three arguments must be STRING, though the error raised is still
    // kNotNumber.
    if (v.kind != kindString) c.raise(kNotNumber, kWhere);
    texts[i] = v.text;
  }
  // The third text chooses the buttons through buttonsOfText, and the button pressed comes back as
  // an integer from buttonIdentifier.
  plat::MsgResult answer =
      plat::showMessage(texts[1], texts[0], plat::MsgIcon::None, ops::buttonsOfText(texts[2]));
  return c.integerResult(ops::buttonIdentifier(answer));
}

}  // namespace Script
