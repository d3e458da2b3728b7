#pragma once
// Every macro test runs between a fresh engine start and its end, with all
// process-wide state of the macro language reset around it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/CScriptException.h"
#include "macro/CScript.h"

class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScriptEngineForTest();
    initializeScriptEngine();
  }
  void TearDown() override {
    finalizeScriptEngine();
    resetScriptEngineForTest();
  }
};

// The class of a macro error, by name.
inline std::string scriptErrorClass(const CScriptException& e) {
  if (dynamic_cast<const ScriptRuntimeErrorException*>(&e)) return "runtime";
  if (dynamic_cast<const ScriptBadTerminalException*>(&e)) return "terminal";
  if (dynamic_cast<const ScriptSyntaxErrorException*>(&e)) return "syntax";
  if (dynamic_cast<const ScriptDatabaseRecordNotFound*>(&e)) return "notfound";
  if (dynamic_cast<const ScriptRuntimeWarningException*>(&e)) return "warning";
  return "other";
}

// What a macro error carries, for table comparisons.
struct ScriptErrorInfo {
  std::string cls;
  std::string message;
  int line = 0;
  std::string location;
  bool operator==(const ScriptErrorInfo&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ScriptErrorInfo& e) {
  return os << "{" << e.cls << ", \"" << e.message << "\", " << e.line << ", " << e.location << "}";
}

// Runs f and returns the macro error it raised ({"none"} when none).
template <class F>
ScriptErrorInfo scriptErrorOf(F&& f) {
  try {
    f();
  } catch (const CScriptException& e) {
    return {scriptErrorClass(e), e.getMessage(), e.getLine(), e.getLocation()};
  }
  return {"none", "", 0, ""};
}
