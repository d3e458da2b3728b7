/*
 * Adapts the macro engine to the data objects' script-runner interface: each method forwards to
 * CScript or the Script namespace.
 */
#include "dataitems/CMacroScriptRunner.h"

#include <memory>

#include "dataitems/CDataObject.h"
#include "macro/CScript.h"
#include "macro/CScriptVariables.h"

std::string CMacroScriptRunner::execToText(const std::string& macroText) {
  return CScript::instance().execToText(macroText);
}

bool CMacroScriptRunner::isVariableDefined(const std::string& name) { return CScript::isVariableDefined(name); }

void CMacroScriptRunner::setGlobalVariableFromScript(const std::string& name, const std::string& macroText) {
  Script::setGlobalVariableFromScript(name, macroText);
}

// Registers one shared runner with CDataObject for later macro calls.
void installMacroScriptRunner() { CDataObject::setScriptRunner(std::make_shared<CMacroScriptRunner>()); }
