#pragma once
// Every macro test runs between a fresh engine start and its end, with all
// process-wide state of the macro language reset around it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "tests/support/script_error_class.h"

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
