#pragma once
// The process-wide side of the estimate tests' host, without the test
// framework (the random walk's fuzz harness shares it): one reset of every
// process-wide state the estimate data touches, and the start and stop of
// the macro language with the data items' runner and the estimate's data
// functions installed.
#include "dataitems/CDataObject.h"
#include "dataitems/CDataStack.h"
#include "dataitems/CMacroScriptRunner.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanDataComplex.h"
#include "estimate/DataFunctions.h"
#include "foundation/CRoundDecorator.h"
#include "macro/CScript.h"
#include "macro/CScriptVariables.h"

namespace estimate_test {

// Every process-wide state the estimate tests reach, back at its start-up
// value: item state (splits, force edit, calculation level, work list),
// change marking, the rounding lookup, the macro language (variables,
// registry, skip and silent flags, message switch, data-function hosts),
// the data stack, the installed estimate container, the estimate's data
// functions and flagged-sum service. Estimate statics added later are reset
// here too.
inline void resetProcessState() {
  setSekisanDataComplex(nullptr);
  uninstallEstimateDataFunctions();
  resetItemStateForTest();
  CDataObject::resetForTest();
  CRoundDecorator::resetForTest();
  resetScriptEngineForTest();
  CDataStack::getInstance()->clear();
}

// The macro language started with the data items' runner and the data
// functions (with the flagged-sum service) installed, from a clean state.
inline void startEstimateHost() {
  resetProcessState();
  initializeScriptEngine();
  installMacroScriptRunner();
  installEstimateDataFunctions();
}

inline void stopEstimateHost() {
  uninstallEstimateDataFunctions();
  finalizeScriptEngine();
  resetProcessState();
}

}  // namespace estimate_test
