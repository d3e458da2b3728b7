#pragma once
// State that belongs to the whole process rather than to an item: the
// active split of the two-split estimate items, the force-edit flag that
// lets writes past the items' edit guards, the nesting depth of sheet
// calculations and a scratch name=value list. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dataitems/CExtDatas.h"

struct ST_SplitParameters {
  std::vector<int> savedSplits;  // stack, top at the back
  int activeSplit = 1;
  int blankSplit = 0;
  std::uint8_t splitMode = 0;
  std::uint8_t splitSwitches[2] = {0, 0};
};

struct ST_StaticDataItemState {
  ST_SplitParameters split;
  std::uint32_t calcLevel = 1;
  bool forceEdit = false;
  bool recalcForced = false;
  bool calcEnabledForced = false;
  CExtDatas workList;
};

void incrementCalcLevel();
// Never goes below 1.
void decrementCalcLevel();
std::uint32_t getCalcLevel();

// Clamps to 0..1 (above 1 gives 1, below 0 gives 0); returns the split set.
int setActiveSplit(int n);
int selectSplit(int n);
int getActiveSplit();
void pushActiveSplit();
// Restores the last pushed split. With nothing pushed the active split
// becomes 1 and plat::EInvalidOperation is raised.
void popActiveSplit();
// Number of splits saved by pushActiveSplit and not yet popped.
std::size_t activeSplitDepth();

int getExcludedSplit();
std::uint8_t getSplitMode();
int getEffectiveSplit();
bool getSplitSwitch();

bool isForceEdit();
void setForceEdit(bool on);
bool isRecalcForced();
bool isCalcEnabledForced();

// The scratch list; each user loads it, uses it and writes its text back
// before returning.
CExtDatas& getExtDatas();

// Test-only: back to the start-up state.
void resetItemStateForTest();

// Turns force edit on for the guard's scope; the previous setting is back
// when the scope ends, also when an exception leaves it.
class CForceEdit {
 public:
  CForceEdit();
  ~CForceEdit();
  CForceEdit(const CForceEdit&) = delete;
  CForceEdit& operator=(const CForceEdit&) = delete;

 private:
  bool saved_;
};

// Saves the active split for the guard's scope; the split active at the
// start is back when the scope ends, also when an exception leaves it. The
// guard restores from its own record, so an unbalanced push or pop inside
// the scope neither leaks into the caller nor makes the destructor throw.
class CPushPopActiveSplit {
 public:
  CPushPopActiveSplit();
  ~CPushPopActiveSplit();
  CPushPopActiveSplit(const CPushPopActiveSplit&) = delete;
  CPushPopActiveSplit& operator=(const CPushPopActiveSplit&) = delete;

 private:
  int saved_;
  std::size_t depth_;  // stack depth before the guard's own push
};
