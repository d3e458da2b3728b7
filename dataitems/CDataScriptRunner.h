#pragma once
// What the data objects need of the macro language: running a macro text to
// its value text, asking whether a variable exists and setting a global one.
// CMacroScriptRunner is the macro language's implementation; the
// application installs it with CDataObject::setScriptRunner (or
// installMacroScriptRunner) before the first evaluation. While none is
// installed, evaluation is off: evaluations give the empty text and cells
// keep their values (the installer never evaluates).
#include <string>

class CDataScriptRunner {
 public:
  virtual ~CDataScriptRunner() = default;
  // Value text of the macro's last result; "NULL" when it gives none.
  // Macro errors pass to the caller as the macro language's exceptions.
  virtual std::string execToText(const std::string& macroText) = 0;
  virtual bool isVariableDefined(const std::string& name) = 0;
  // Runs the macro text and keeps its outcome as the global variable.
  virtual void setGlobalVariableFromScript(const std::string& name, const std::string& macroText) = 0;
};
