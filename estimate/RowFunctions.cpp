// parent, edit, rec_edit, send, update, reconnect and rsum: their classes and
// assignment rules (see DataFunctionObjects.h); send's write.
#include <climits>
#include <cstdint>

#include "dataitems/CDataListDecorator.h"
#include "estimate/DataFunctionObjects.h"
#include "estimate/DataFunctions.h"
#include "estimate/private/DataFunctionSupport.h"
#include "foundation/CException.h"
#include "platform/numtext.h"

namespace EstimateDataFunctions {

using namespace detail;
using Script::CScriptObject;

// Each clone is built by the class's copy constructor, so it starts with the same state as the
// function it was taken from.
std::unique_ptr<CScriptObject> CParentFunction::clone() const { return std::make_unique<CParentFunction>(*this); }
std::unique_ptr<CScriptObject> CEditFunction::clone() const { return std::make_unique<CEditFunction>(*this); }
std::unique_ptr<CScriptObject> CRecEditFunction::clone() const { return std::make_unique<CRecEditFunction>(*this); }
std::unique_ptr<CScriptObject> CSendFunction::clone() const { return std::make_unique<CSendFunction>(*this); }
std::unique_ptr<CScriptObject> CUpdateFunction::clone() const { return std::make_unique<CUpdateFunction>(*this); }
std::unique_ptr<CScriptObject> CReconnectFunction::clone() const {
  return std::make_unique<CReconnectFunction>(*this);
}
std::unique_ptr<CScriptObject> CRSumFunction::clone() const { return std::make_unique<CRSumFunction>(*this); }

// Assigning to rsum writes nothing to the list. The call's result becomes a clone of the value, or
// a NULL object when there is none.
void CRSumFunction::assigned(Script::CScriptCall& c, CScriptObject* value) {
  c.replaceResult(value != nullptr ? value->clone() : std::make_unique<Script::CScriptNullObject>());
}

}  // namespace EstimateDataFunctions

namespace EstimateDataFunctions {

namespace {

constexpr const char* kSendWhere = "CScriptFunctionSendObject::execWrite()";

// A NUMBER, a STRING or a variable; NULL (or nothing) too unless
// "__NULL_CHECK" is in force.
bool isSendable(std::uint8_t kind) {
  // Whether "__NULL_CHECK" is set is read on each call, so changing "$DebugLevel" takes effect at
  // the next send.
  if (kind == Script::kindNumber || kind == Script::kindString || kind == Script::kindVariable) return true;
  return (kind == Script::kindNull || kind == Script::kindMissing) && !debugLevelHas("__NULL_CHECK");
}

}  // namespace

// Reading send performs the write, and the held result is returned unchanged.
CScriptObject* CSendFunction::call(Script::CScriptCall& c) {
  execWrite(c);
  return c.held();
}

void CSendFunction::execWrite(Script::CScriptCall& c) {
  HeldDecorator rows(getDataListDecorator(), c, kSendWhere,
                     std::string(kFatal) + "\n\nDataListDecorator is not found.");
  // The position is saved before the arguments run, so the cursor is put back however the write
  // ends.
  SavedPosition saved(rows);
  if (c.count() != 2) raiseRuntime(*this, kArgumentCount, kSendWhere);
  const ArgumentValue control = rows.run(0);
  if (!isSendable(control.kind)) raiseRuntime(*this, kNotValue, kSendWhere);
  const ArgumentValue value = rows.run(1);
  if (!isSendable(value.kind)) raiseRuntime(*this, kNotValue, kSendWhere);

  // A NUMBER control becomes an index: "3" gives 3, while "-2", a non-integer or a value above
  // INT_MAX gives -1. A STRING control with empty text also falls to sendGUIValueAt with -1.
  int index = -1;
  std::string name;
  if (control.kind == Script::kindNumber) {
    const std::int64_t number = plat::tryStrToInt(control.text).value_or(-1);
    if (number >= 0 && number <= INT_MAX) index = static_cast<int>(number);
  } else {
    name = control.text;
  }
  // A value that is not written, or an index outside the list, raises only when "__SEND_CHECK" is
  // set; otherwise send passes silently.
  try {
    CDataListDecorator& decorator = rows.get();
    const bool written = name.empty() ? decorator.sendGUIValueAt(index, value.text)
                                      : decorator.sendGUIValue(name, value.text);
    if (!written && debugLevelHas("__SEND_CHECK"))
      raiseRuntime(*this,
                   name.empty() ? "指定インデックスに該当する条件項目が条件設定の中にありません"
                                : "指定変数が条件設定の中にありません",
                   kSendWhere);
  } catch (const GUIListIndexException&) {
    if (debugLevelHas("__SEND_CHECK"))
      raiseRuntime(*this, "インデックスが条件設定リストの範囲を超えています", kSendWhere);
  }
  // The console line is written whenever no error was raised, even when nothing was written.
  writeDataFunctionConsole("send[].exec() は実行されました:send[" + groupText() + "]");
}

}  // namespace EstimateDataFunctions
