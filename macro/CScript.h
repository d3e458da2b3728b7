#pragma once
// The macro language's face to the rest of the system: CScript runs a
// macro text sentence by sentence and hands back a copy of the last
// sentence's outcome; the free functions set up and tear down the variable
// scopes and hand the data functions the host objects they work on.
#include <memory>
#include <string>

#include "macro/CScriptLex.h"
#include "macro/CScriptObject.h"
#include "macro/CScriptParser.h"

class CDataListDecorator;
class CDataObject;

class CScript {
 public:
  CScript();
  ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // The outcome of the last sentence (a copy owned by the caller), or none.
  // Every run starts without local variables. Macro errors pass through;
  // any other C++ exception arrives as a ScriptRuntimeErrorException.
  std::unique_ptr<Script::CScriptObject> exec(const std::string& macroText);
  // The value text of exec's outcome; "NULL" for none or a NULL.
  std::string execToText(const std::string& macroText);
  // Whether a variable exists in the scope its name's prefix selects.
  static bool isVariableDefined(const std::string& name);

  // The process-wide runner.
  static CScript& instance();

 private:
  std::unique_ptr<Script::CScriptSentenceNode> sentence_;
  std::unique_ptr<Script::CScriptLex> lexer_;
  bool running_ = false;
};

// Host interface.
void initializeScriptEngine();
void finalizeScriptEngine();
void setScriptDataListDecorator(CDataListDecorator* decorator);
void setScriptParentObject(CDataObject* object);
void setScriptMessageEnabled(bool enabled);
bool isScriptMessageEnabled();
void clearScriptGlobalVariables();
void pushScriptGlobalScope();
void popScriptGlobalScope();

// Test isolation: every process-wide state of the macro language back to
// its start (registry with its user functions, variable scopes, skip flag,
// message switch, source text, data-function hosts, object counters). The
// engine is left uninitialised.
void resetScriptEngineForTest();
