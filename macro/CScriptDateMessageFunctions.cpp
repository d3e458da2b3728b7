// Date and message functions.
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
std::string dateText(CScriptFunctionObject& f, std::size_t i, const char* location) {
  ArgumentValue v = evaluateArgument(f, i);
  if (v.kind != kString) raiseRuntime(f, kInvalidValue, location);
  return v.text;
}

bool& messageSwitch() {
  static bool enabled = true;
  return enabled;
}

}  // namespace

CScriptObject* CScriptFunctionDateDiffObject::exec() {
  static const char* const kWhere = "CScriptFunctionDateDiffObject::exec()";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 2, kWhere);
  plat::DateTime dates[2];
  for (std::size_t i = 0; i < 2; ++i) {
    std::optional<plat::DateTime> d = ops::readDate(dateText(*this, i, kWhere));
    if (!d) raiseRuntime(*this, "日付形式の文字列ではありません", kWhere);
    dates[i] = *d;
  }
  return integerResult(*this, ops::daysBetween(dates[0], dates[1]));
}

CScriptObject* CScriptFunctionDateOvlpObject::exec() {
  static const char* const kWhere = "CScriptFunctionDateOvlpObject::exec()";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 4, kWhere);
  plat::DateTime dates[4];
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<plat::DateTime> d = ops::readDate(dateText(*this, i, kWhere));
    // A text that is no date: no overlap, and the rest is not looked at.
    if (!d) return integerResult(*this, 0);
    dates[i] = *d;
  }
  return integerResult(*this, ops::sharedDays(dates[0], dates[1], dates[2], dates[3]));
}

CScriptObject* CScriptFunctionIsDateObject::exec() {
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 1, "CScriptFunctionIsDateObject::exec()");
  ArgumentValue v = evaluateArgument(*this, 0);
  return boolResult(*this, v.kind == kString && ops::readDate(v.text).has_value());
}

void CScriptFunctionMessageObject::setEnabled(bool enabled) { messageSwitch() = enabled; }
bool CScriptFunctionMessageObject::isEnabled() { return messageSwitch(); }

CScriptObject* CScriptFunctionMessageObject::exec() {
  static const char* const kWhere = "CScriptFunctionMessageObject::exec()";
  // Switched off: nothing is parsed, run or shown.
  if (!messageSwitch()) return getResult();
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 2, kWhere);
  std::string texts[2];
  for (std::size_t i = 0; i < 2; ++i) {
    ArgumentValue v = evaluateArgument(*this, i);
    if (v.kind != kString && v.kind != kNumber) raiseRuntime(*this, kNotNumber, kWhere);
    texts[i] = v.text;
  }
  plat::showMessage(texts[1], texts[0]);
  return getResult();
}

CScriptObject* CScriptFunctionMessageBoxObject::exec() {
  static const char* const kWhere = "CScriptFunctionMessageBoxObject::exec()";
  createArgumentList();
  requireArgumentCount(*this, getArgumentCount() == 3, kWhere);
  std::string texts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    ArgumentValue v = evaluateArgument(*this, i);
    if (v.kind != kString) raiseRuntime(*this, kNotNumber, kWhere);
    texts[i] = v.text;
  }
  plat::MsgResult answer =
      plat::showMessage(texts[1], texts[0], plat::MsgIcon::None, ops::buttonsOfText(texts[2]));
  return integerResult(*this, ops::buttonIdentifier(answer));
}

}  // namespace Script
