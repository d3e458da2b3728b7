#pragma once
// A pooled group's first run, taken in line by the group runner and by a
// user-function call for its arguments (both run once per call).
#include "macro/CScriptListInterface.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/private/ScriptParseCache.h"

// The paths a group run takes in line. Under the address sanitizer each
// widens the frame of every group run, which a deep recursion stacks up a
// thousand times over: there they stay calls.
#if defined(__SANITIZE_ADDRESS__)
#define VT_GROUP_RUN_INLINE [[gnu::noinline]] inline
#else
#define VT_GROUP_RUN_INLINE [[gnu::always_inline]] inline
#endif

namespace Script {

// A call's first run of a body copy comes here for its every group.
VT_GROUP_RUN_INLINE bool CScriptListInterface::takePooledFirstRun() {
  if (!pooledFirstRun_ || textChanged() || pooled_->generation != CScriptPrototype::generation()) return false;
  pooledFirstRun_ = false;
  ownTextParsed_ = true;
  for (CScriptVariableObject* variable : pooled_->variables) variable->declare();
  return true;
}

VT_GROUP_RUN_INLINE void CScriptListInterface::createOwnListTakingPooled() {
  if (ownTextParsed_ && !textChanged() && !elements_.empty()) return;
  if (!(pooled_ && takePooledFirstRun())) createOwnListFromText();
}

}  // namespace Script
