/*
 * Keeps every piece of process-wide item state in one function-local static that the free
 * functions read and change; the two guards record a setting when built and write it back when
 * destroyed.
 */
#include "dataitems/ItemState.h"

#include <string>

#include "platform/errors.h"

namespace {

ST_StaticDataItemState& state() {
  static ST_StaticDataItemState s;
  return s;
}

}  // namespace

void incrementCalcLevel() { ++state().calcLevel; }

void decrementCalcLevel() {
  if (state().calcLevel > 1) --state().calcLevel;
}

std::uint32_t getCalcLevel() { return state().calcLevel; }

int setActiveSplit(int n) {
  // For example 5 gives 1, -2 gives 0 and 0 stays 0.
  int v = n > 1 ? 1 : (n < 0 ? 0 : n);
  state().split.activeSplit = v;
  return v;
}

int selectSplit(int n) { return setActiveSplit(n); }

int getActiveSplit() { return state().split.activeSplit; }

void pushActiveSplit() { state().split.savedSplits.push_back(state().split.activeSplit); }

void popActiveSplit() {
  ST_SplitParameters& sp = state().split;
  if (sp.savedSplits.empty()) {
    // The split is reset to 1 before raising, so a caller that catches the error finds split 1
    // active.
    sp.activeSplit = 1;
    throw plat::EInvalidOperation(std::string("ActiveSplitStack_ Underflow in ") + "popActiveSplit");
  }
  sp.activeSplit = sp.savedSplits.back();
  sp.savedSplits.pop_back();
}

std::size_t activeSplitDepth() { return state().split.savedSplits.size(); }

int getExcludedSplit() { return state().split.blankSplit; }

std::uint8_t getSplitMode() { return state().split.splitMode; }

int getEffectiveSplit() {
  const ST_SplitParameters& sp = state().split;
  // In split mode 1 the other split is the effective one: active 0 gives 1.
  return sp.splitMode == 1 ? 1 - sp.activeSplit : sp.activeSplit;
}

bool getSplitSwitch() {
  int n = getEffectiveSplit();
  // The range check keeps the index inside the two switches.
  if (n < 0 || n > 1) return false;
  return state().split.splitSwitches[n] != 0;
}

bool isForceEdit() { return state().forceEdit; }
void setForceEdit(bool on) { state().forceEdit = on; }
bool isRecalcForced() { return state().recalcForced; }
bool isCalcEnabledForced() { return state().calcEnabledForced; }

CExtDatas& getExtDatas() { return state().workList; }

void resetItemStateForTest() { state() = ST_StaticDataItemState(); }

CForceEdit::CForceEdit() : saved_(isForceEdit()) { setForceEdit(true); }

CForceEdit::~CForceEdit() { setForceEdit(saved_); }

CPushPopActiveSplit::CPushPopActiveSplit() : saved_(getActiveSplit()), depth_(activeSplitDepth()) {
  pushActiveSplit();
}

CPushPopActiveSplit::~CPushPopActiveSplit() {
  std::vector<int>& stack = state().split.savedSplits;
  // Drop whatever the scope left above the guard's own entry, and the entry
  // itself; an entry popped inside the scope is simply gone.
  if (stack.size() > depth_) stack.resize(depth_);
  // The split comes back from the guard's own record rather than by popping, so the destructor
  // never meets the underflow that popActiveSplit raises.
  state().split.activeSplit = saved_;
}
