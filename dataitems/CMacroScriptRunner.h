#pragma once
// The macro language as the data items' runner: cells, items and sheets
// evaluate through the process-wide CScript once this is installed.
#include <string>

#include "dataitems/CDataScriptRunner.h"

class CMacroScriptRunner : public CDataScriptRunner {
 public:
  std::string execToText(const std::string& macroText) override;
  bool isVariableDefined(const std::string& name) override;
  void setGlobalVariableFromScript(const std::string& name, const std::string& macroText) override;
};

// Installs a CMacroScriptRunner as the data objects' runner. The variable
// managers must exist (initializeScriptEngine).
void installMacroScriptRunner();
