#pragma once
// Every macro test runs between a fresh engine start and its end, with all
// process-wide state of the macro language reset around it.
#include <gtest/gtest.h>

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
