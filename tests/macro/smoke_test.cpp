/*
 * Runs one multi-sentence macro through a runner and checks the text it returns.
 */
#include "tests/macro/macro_fixture.h"

TEST_F(MacroTest, Smoke) {
  CScript runner;
  // The text is the last sentence's value: a stays 1, so a + 2 gives 3.
  EXPECT_EQ(runner.execToText("a = 1 : b = {a : 2} : a + 2"), "3");
}
