/*
 * Exercises the shared item state: the active split with its save stack, the calc level, the
 * force-edit flag and the shared work list. SetUp and TearDown both reset it, so each test starts
 * from the values that StartValues checks and leaves nothing behind. CForceEdit and
 * CPushPopActiveSplit are checked to restore on scope exit, including when an exception crosses
 * them.
 */
#include "dataitems/ItemState.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/errors.h"

namespace {

class ItemState : public ::testing::Test {
 protected:
  void SetUp() override { resetItemStateForTest(); }
  void TearDown() override { resetItemStateForTest(); }
};

TEST_F(ItemState, StartValues) {
  EXPECT_EQ(getActiveSplit(), 1);
  EXPECT_EQ(getCalcLevel(), 1u);
  EXPECT_FALSE(isForceEdit());
  EXPECT_EQ(getEffectiveSplit(), getActiveSplit());
  EXPECT_EQ(getExcludedSplit(), 0);
  EXPECT_EQ(getSplitMode(), 0);
  EXPECT_FALSE(getSplitSwitch());
  EXPECT_FALSE(isRecalcForced());
  EXPECT_FALSE(isCalcEnabledForced());
  EXPECT_EQ(getExtDatas().getText(), "");
}

TEST_F(ItemState, ActiveSplitIsClamped) {
  // Each pair is input and result: values above 1 clamp to 1 and values below 0 clamp to 0, so 5
  // gives 1 and -3 gives 0; setActiveSplit returns the clamped value.
  const int cases[][2] = {{5, 1}, {-3, 0}, {0, 0}, {1, 1}, {2, 1}, {-1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(setActiveSplit(c[0]), c[1]) << c[0];
    EXPECT_EQ(getActiveSplit(), c[1]) << c[0];
  }
  // selectSplit clamps in the same way, so 7 gives 1, and it also sets the effective split.
  EXPECT_EQ(selectSplit(7), 1);
  EXPECT_EQ(getEffectiveSplit(), 1);
}

TEST_F(ItemState, PushAndPopRestoreInReverseOrder) {
  pushActiveSplit();  // 1
  setActiveSplit(0);
  pushActiveSplit();  // 0
  setActiveSplit(1);
  popActiveSplit();
  EXPECT_EQ(getActiveSplit(), 0);
  popActiveSplit();
  EXPECT_EQ(getActiveSplit(), 1);
}

// An empty stack raises EInvalidOperation and still leaves the split at 1, not at the 0 set
// before.
TEST_F(ItemState, PopWithNothingSavedRaisesAndLeavesSplitOne) {
  setActiveSplit(0);
  try {
    popActiveSplit();
    FAIL() << "no error";
  } catch (const plat::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "ActiveSplitStack_ Underflow in popActiveSplit");
  }
  EXPECT_EQ(getActiveSplit(), 1);
}

// Three increments take 1 to 4; five decrements stop at 1 instead of going below it.
TEST_F(ItemState, CalcLevelNeverBelowOne) {
  for (int i = 0; i < 3; ++i) incrementCalcLevel();
  EXPECT_EQ(getCalcLevel(), 4u);
  for (int i = 0; i < 5; ++i) decrementCalcLevel();
  EXPECT_EQ(getCalcLevel(), 1u);
}

TEST_F(ItemState, ForceEditGuardsNest) {
  {
    CForceEdit outer;
    EXPECT_TRUE(isForceEdit());
    {
      CForceEdit inner;
      EXPECT_TRUE(isForceEdit());
    }
    EXPECT_TRUE(isForceEdit());
  }
  EXPECT_FALSE(isForceEdit());
}

// The guard restores the value it saw when it was made, not plain false; the second block starts
// from true.
TEST_F(ItemState, ForceEditGuardRestoresWhenAnExceptionCrossesIt) {
  try {
    CForceEdit guard;
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(isForceEdit());
  setForceEdit(true);
  try {
    CForceEdit guard;
    setForceEdit(false);  // the scope may change it; the guard still restores
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(isForceEdit());
}

// Each guard restores the split from its own start, and the depth returns to 0 once both are gone.
TEST_F(ItemState, SplitGuardRestoresTheSplitOfItsStart) {
  setActiveSplit(0);
  {
    CPushPopActiveSplit guard;
    setActiveSplit(1);
    {
      CPushPopActiveSplit inner;
      setActiveSplit(0);
    }
    EXPECT_EQ(getActiveSplit(), 1);
  }
  EXPECT_EQ(getActiveSplit(), 0);
  EXPECT_EQ(activeSplitDepth(), 0u);

  try {
    CPushPopActiveSplit guard;
    setActiveSplit(1);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(getActiveSplit(), 0);
  EXPECT_EQ(activeSplitDepth(), 0u);
}

// Whether the scope pops the guard's entry or leaves extra entries on top, the guard restores
// split 0 without throwing and leaves exactly the caller's one entry.
TEST_F(ItemState, SplitGuardSurvivesUnbalancedWorkInsideItsScope) {
  pushActiveSplit();  // the caller's own entry
  setActiveSplit(0);
  {
    CPushPopActiveSplit guard;
    popActiveSplit();  // pops the guard's entry
    setActiveSplit(1);
  }  // must not throw
  EXPECT_EQ(getActiveSplit(), 0);
  EXPECT_EQ(activeSplitDepth(), 1u);  // the caller's entry is intact
  {
    CPushPopActiveSplit guard;
    pushActiveSplit();  // left behind
    pushActiveSplit();
    setActiveSplit(1);
  }
  EXPECT_EQ(getActiveSplit(), 0);
  EXPECT_EQ(activeSplitDepth(), 1u);
  popActiveSplit();
  EXPECT_EQ(getActiveSplit(), 1);
}

TEST_F(ItemState, WorkListIsShared) {
  getExtDatas().setValue("CalcEnabled", "false");
  // Keys are matched without regard to case: the value stored under "CalcEnabled" is read back as
  // "calcenabled".
  EXPECT_EQ(getExtDatas().getValue("calcenabled"), "false");
}

}  // namespace
