#pragma once
// The data-function tests: the macro engine started, the macro runner and
// the working data functions installed, message boxes recorded, the
// console line captured.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataitems/CDataItem.h"
#include "dataitems/ItemState.h"
#include "estimate/DataFunctions.h"
#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "macro/ScriptValues.h"
#include "tests/dataitems/item_test_support.h"
#include "tests/macro/macro_fixture.h"

namespace estimate_functions_test {

class DataFunctionTest : public dataitems_test::MacroEvaluationTest {
 protected:
  void SetUp() override {
    MacroEvaluationTest::SetUp();
    installEstimateDataFunctions();
    setDataFunctionConsole([this](const std::string& line) { console_.push_back(line); });
  }
  void TearDown() override {
    setDataFunctionConsole(nullptr);
    uninstallEstimateDataFunctions();
    MacroEvaluationTest::TearDown();
  }

  std::vector<std::string> console_;
};

// What a macro gave: the kind and text of its outcome, or the error it
// raised (class, message, line, location).
struct Outcome {
  std::string kind;
  std::string text;
  bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{" << o.kind << ", \"" << o.text << "\"}";
}

inline std::string kindName(int kind) {
  switch (kind) {
    case Script::kindNull: return "NULL";
    case Script::kindNumber: return "NUMBER";
    case Script::kindBool: return "BOOL";
    case Script::kindString: return "STRING";
    case Script::kindList: return "LIST";
    case Script::kindClosure: return "CLOSURE";
    default: return "kind " + std::to_string(kind);
  }
}

inline Outcome outcomeOf(const std::string& macro) {
  try {
    std::unique_ptr<Script::CScriptObject> result = CScript::instance().exec(macro);
    if (!result) return {"none", ""};
    return {kindName(result->getKind()), result->getValue()};
  } catch (const CScriptException& e) {
    return {scriptErrorClass(e) + " at " + e.getLocation() + " line " + std::to_string(e.getLine()), e.getMessage()};
  }
}

// Whether the macro raised an error.
inline bool raised(const Outcome& o) { return o.kind.find(" at ") != std::string::npos; }

inline Outcome number(const std::string& text) { return {"NUMBER", text}; }
inline Outcome string(const std::string& text) { return {"STRING", text}; }
inline Outcome runtimeError(const std::string& location, int line, const std::string& message) {
  return {"runtime at " + location + " line " + std::to_string(line), message};
}

// A field written past the edit guards, as a sheet's loader writes it.
inline void set(CDataItem& item, int id, const std::string& text) {
  CForceEdit force;
  item.setFieldText(id, text);
}

// A table of macro texts and what each gives.
inline void expectOutcomes(std::initializer_list<std::pair<std::string, Outcome>> cases) {
  for (const auto& [macro, expected] : cases) EXPECT_EQ(outcomeOf(macro), expected) << macro;
}

inline constexpr const char* kFatal = "致命的な問題が発生しました";
inline constexpr const char* kCount = "関数への引数の数が合いません";
inline constexpr const char* kNotValue = "数値又は文字列以外での演算を行おうとしました";

}  // namespace estimate_functions_test
