#pragma once
// The class of a macro error by name, as the golden cases and the
// differential runs write it.
#include <string>

#include "foundation/CScriptException.h"

inline std::string scriptErrorClass(const CScriptException& e) {
  if (dynamic_cast<const ScriptRuntimeErrorException*>(&e)) return "runtime";
  if (dynamic_cast<const ScriptBadTerminalException*>(&e)) return "terminal";
  if (dynamic_cast<const ScriptSyntaxErrorException*>(&e)) return "syntax";
  if (dynamic_cast<const ScriptDatabaseRecordNotFound*>(&e)) return "notfound";
  if (dynamic_cast<const ScriptRuntimeWarningException*>(&e)) return "warning";
  return "other";
}
