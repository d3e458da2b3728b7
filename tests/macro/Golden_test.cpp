/*
 * Runs every .macro file in the golden directory through the script engine and compares each
 * case's text outcome with its expected block. readCases splits a UTF-8 file into cases headed by
 * "=== name" lines, where a "--- expected" line switches collection from the macro text to the
 * expected text, and then converts both to CP932. outcomeOf turns a thrown script exception into
 * an "error" header line plus its message, so failures compare as plain text. The suite runs
 * twice, with the numeric plans switched off and on, and the engine is torn down and rebuilt
 * before each file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "macro/ScriptNumericPlan.h"
#include "platform/cp932.h"
#include "tests/macro/macro_fixture.h"
#include "tests/support/test_env.h"

namespace {

struct GoldenCase {
  std::string name;
  std::string macro;     // CP932
  std::string expected;  // CP932
};

// readCases appends "\n" to every collected line, including blank lines before the next header, so
// "x = 1\n\n" comes out as "x = 1".
std::string dropTrailingLineFeeds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::vector<GoldenCase> readCases(const std::string& utf8) {
  std::vector<GoldenCase> cases;
  // Lines before the first header have no target and are dropped, as is a "--- expected" line with
  // no case before it.
  std::string* target = nullptr;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t end = utf8.find('\n', pos);
    if (end == std::string::npos) end = utf8.size();
    const std::string line = utf8.substr(pos, end - pos);
    pos = end + 1;
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back({line.substr(4), "", ""});
      // The target is taken again after each push_back because growing the vector may move earlier
      // cases.
      target = &cases.back().macro;
    } else if (line == "--- expected" && !cases.empty()) {
      target = &cases.back().expected;
    } else if (target) {
      *target += line + "\n";
    }
  }
  for (GoldenCase& c : cases) {
    c.macro = plat::cp932::fromUtf8(dropTrailingLineFeeds(c.macro));
    c.expected = plat::cp932::fromUtf8(dropTrailingLineFeeds(c.expected));
  }
  return cases;
}

std::string outcomeOf(const std::string& macro) {
  try {
    return CScript::instance().execToText(macro);
  } catch (const CScriptException& e) {
    // The header reads "error <class> <line> <location>", and the message follows on the next
    // line.
    return "error " + scriptErrorClass(e) + " " + std::to_string(e.getLine()) + " " + e.getLocation() + "\n" +
           e.getMessage();
  }
}

// Every file with the numeric plans and without: both reach the same outcomes.
class GoldenScripts : public MacroTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Plans are switched back on so that later tests do not inherit the switched-off state.
  void TearDown() override {
    Script::CScriptNumericPlan::switchOffForTest(false);
    MacroTest::TearDown();
  }
};

TEST_P(GoldenScripts, EveryFileGivesItsExpectedOutcomes) {
  Script::CScriptNumericPlan::switchOffForTest(GetParam());
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VT_MACRO_GOLDEN_DIR)) {
    if (entry.path().extension() != ".macro") continue;
    ++files;
    finalizeScriptEngine();
    resetScriptEngineForTest();
    initializeScriptEngine();
    for (const GoldenCase& c : readCases(vt_test::readFile(entry.path().string()))) {
      SCOPED_TRACE(entry.path().filename().string() + ": " + c.name);
      const std::string actual = outcomeOf(c.macro);
      // An expected block starting with "error " only has to match the start of the outcome, so a
      // case may stop after the header line.
      if (c.expected.rfind("error ", 0) == 0)
        EXPECT_EQ(actual.substr(0, c.expected.size()), c.expected);
      else
        EXPECT_EQ(actual, c.expected);
    }
  }
  // Guards against an empty or wrong directory passing with no checks run.
  EXPECT_GT(files, 0);
}

INSTANTIATE_TEST_SUITE_P(Plans, GoldenScripts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The parameter is the switch-off flag, so true names the run PlansOff.
                           return info.param ? "PlansOff" : "PlansOn";
                         });

}  // namespace
