#pragma once
// Shared fixtures of the data-item tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataObject.h"
#include "dataitems/CDataScriptRunner.h"
#include "dataitems/CDataStack.h"
#include "dataitems/CMacroScriptRunner.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CRoundDecorator.h"
#include "dataitems/ItemState.h"
#include "foundation/TModel.h"
#include "macro/CScript.h"
#include "platform/msgbox.h"

namespace dataitems_test {

// A macro runner that answers from a table and records what it ran.
class FakeRunner : public CDataScriptRunner {
 public:
  std::string execToText(const std::string& text) override {
    ran.push_back(text);
    if (onExec) return onExec(text);
    auto it = results.find(text);
    return it == results.end() ? "NULL" : it->second;
  }
  bool isVariableDefined(const std::string& name) override { return variables.count(name) > 0; }
  void setGlobalVariableFromScript(const std::string& name, const std::string& text) override {
    variables[name] = text;
  }

  std::map<std::string, std::string> results;
  std::map<std::string, std::string> variables;
  std::vector<std::string> ran;
  std::function<std::string(const std::string&)> onExec;
};

// A standard record with the given Meisyou.
inline CStdData named(const std::string& meisyou) {
  CStdData item;
  item.setFieldText(fid::Meisyou, meisyou);
  return item;
}

// Counts the notifications of a model.
class CountingObserver : public TObserver {
 public:
  void DoUpdate() override { ++count; }
  int count = 0;
};

// Every test starts and ends with the process-wide state of the data items
// at its start-up values.
class ItemStateTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    resetItemStateForTest();
    CDataObject::resetForTest();
    CRoundDecorator::resetForTest();
  }
};

// The same with the macro language started and installed as the runner.
class MacroEngineTest : public ItemStateTest {
 protected:
  void SetUp() override {
    ItemStateTest::SetUp();
    resetScriptEngineForTest();
    initializeScriptEngine();
    installMacroScriptRunner();
  }
  void TearDown() override {
    finalizeScriptEngine();
    resetScriptEngineForTest();
    ItemStateTest::TearDown();
  }
  static std::string run(const std::string& macro) { return CScript::instance().execToText(macro); }
};

// The same with an empty data stack and the message boxes recorded.
class MacroEvaluationTest : public MacroEngineTest {
 protected:
  void SetUp() override {
    MacroEngineTest::SetUp();
    CDataStack::getInstance()->clear();
  }
  void TearDown() override {
    CDataStack::getInstance()->clear();
    MacroEngineTest::TearDown();
  }

  plat::ScopedRecordingMessageBox box_;
};

}  // namespace dataitems_test
