#include "macro/CScript.h"

#include <exception>

#include "foundation/CException.h"
#include "foundation/CRoundDecorator.h"
#include "foundation/CScriptException.h"
#include "macro/CScriptDataFunctions.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/CScriptState.h"
#include "macro/ScriptNumericPlan.h"

using namespace Script;

namespace {
bool messageEnabled = true;
// Macro runs in progress, nested ones included.
int runDepth = 0;
}  // namespace

CScript::CScript()
    : sentence_(std::make_unique<CScriptSentenceNode>()), lexer_(std::make_unique<CScriptLex>()) {
  // The runner brings the speed layer; the code never calls it.
  CScriptNumericPlan::install();
}

CScript::~CScript() = default;

std::unique_ptr<CScriptObject> CScript::exec(const std::string& macroText) {
  if (macroText.empty()) return nullptr;
  std::string text = macroText;
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  if (text.empty()) return nullptr;
  if (text.back() != ':') text += ':';

  if (CScriptVariableManager* locals = localVariables()) locals->clearCurrent();
  CScriptException::setSourceText(macroText);

  // A macro run from inside a macro (a data function evaluating a cell)
  // must not reload the lexer the outer run is reading.
  CScriptLex* lexer = lexer_.get();
  CScriptSentenceNode* sentence = sentence_.get();
  std::unique_ptr<CScriptLex> nestedLexer;
  std::unique_ptr<CScriptSentenceNode> nestedSentence;
  if (running_) {
    nestedLexer = std::make_unique<CScriptLex>();
    nestedSentence = std::make_unique<CScriptSentenceNode>();
    lexer = nestedLexer.get();
    sentence = nestedSentence.get();
  }
  struct Running {
    bool& flag;
    bool previous;
    explicit Running(bool& f) : flag(f), previous(f) {
      flag = true;
      ++runDepth;
      CScriptParse::openRun();
    }
    ~Running() {
      flag = previous;
      if (--runDepth == 0) releaseRetiredScriptValues();
      CScriptParse::closeRun();
      if (!CScriptParse::runOpen()) CScriptState::runClosed();
    }
  } running(running_);

  lexer->setSource(text, 1);
  std::unique_ptr<CScriptObject> kept;
  try {
    do {
      std::unique_ptr<CScriptObject> root = sentence->parse(*lexer);
      if (root) {
        // The sentence runs once and goes: what it makes is let go of as
        // soon as nothing can read it.
        CScriptState state(root->numberSlots(0), true);
        root->run(state);
        if (!lexer->hasMoreTokens()) {
          CScriptObject* outcome = root->resultIn(state);
          kept = outcome ? outcome->clone() : nullptr;
        }
      }
    } while (lexer->hasMoreTokens());
  } catch (const CException&) {
    throw;
  } catch (const std::exception& e) {
    throw ScriptRuntimeErrorException(
        std::string("C++例外が発生しました。\n\n") + "例外メッセージ：" + e.what() + "\n\n", lexer->getLine(),
        "CScript::exec()");
  }
  return kept;
}

std::string CScript::execToText(const std::string& macroText) {
  std::unique_ptr<CScriptObject> result = exec(macroText);
  if (!result || result->getKind() == kindNull) return "NULL";
  return result->getValue();
}

bool CScript::isVariableDefined(const std::string& name) {
  if (name.empty()) return false;
  CScriptVariableScope* scope = scopeForName(name);
  return scope && scope->exists(name);
}

CScript& CScript::instance() {
  static CScript runner;
  return runner;
}

void initializeScriptEngine() {
  createScriptVariableManagers();
  // Rounding holders of types 1 to 23 take their rule from the system
  // variables.
  CRoundDecorator::setVariableLookup([](const std::string& name) -> std::optional<std::string> {
    CScriptObject* stored = getSystemVariable(name);
    if (!stored) return std::nullopt;
    CScriptObject* value = stored->getResult();
    return value ? value->getValue() : std::string();
  });
}

void finalizeScriptEngine() {
  CScriptCallFrames::release();
  CRoundDecorator::setVariableLookup(nullptr);
  releaseScriptVariableManagers();
}

void setScriptDataListDecorator(CDataListDecorator* decorator) {
  if (decorator) setDataFunctionDecorators(decorator);
}

void setScriptParentObject(CDataObject* object) { CScriptFunctionParentObject::setParentObject(object); }

void setScriptMessageEnabled(bool enabled) { messageEnabled = enabled; }
bool isScriptMessageEnabled() { return messageEnabled; }

void clearScriptGlobalVariables() {
  if (CScriptVariableManager* globals = globalVariables()) globals->clearCurrent();
}

void pushScriptGlobalScope() {
  if (CScriptVariableManager* globals = globalVariables()) globals->pushScope();
}

void popScriptGlobalScope() {
  if (CScriptVariableManager* globals = globalVariables()) globals->popScope();
}

void resetScriptEngineForTest() {
  CScriptCallFrames::release();
  releaseScriptVariableManagers();
  CScriptPrototype::reset();
  CScriptException::resetForTest();
  resetDataFunctionHosts();
  messageEnabled = true;
  CScriptObject::resetCounters();
}

namespace Script {

namespace {

// A copy of the value a run's outcome stands for. An assignment's outcome
// is its variable, which reads a scope (the locals go with the next run):
// the value stored under its name is taken instead, through any chain of
// variables stored in variables. The chain ends: the runner's copy of the
// outcome has read its text through it (a ring stops that copy at the
// depth guard).
std::unique_ptr<CScriptObject> valueOf(CScriptObject& outcome) {
  CScriptObject* value = &outcome;
  while (value && value->getKind() == kindVariable) value = value->getResult();
  return value ? value->clone() : std::make_unique<CScriptNullObject>();
}

}  // namespace

void setGlobalVariableFromScript(const std::string& name, const std::string& macroText) {
  CScriptVariableManager* globals = globalVariables();
  if (!globals) return;
  std::unique_ptr<CScriptObject> value;
  try {
    CScript runner;
    if (std::unique_ptr<CScriptObject> outcome = runner.exec(macroText)) value = valueOf(*outcome);
  } catch (CException& e) {
    e.show();
    value.reset();
  }
  if (value)
    globals->setOwned(name, std::move(value));
  else
    globals->setText(name, macroText);
}

}  // namespace Script
