#include "macro/CScriptVariables.h"

#include <algorithm>

#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptState.h"
#include "macro/ScriptValues.h"

namespace Script {

namespace {

// Stored values being run now, innermost last, and those let go of while
// they ran.
constinit std::vector<const CScriptObject*> runningNow;
std::vector<const CScriptObject*>& runningValues() { return runningNow; }
std::vector<std::unique_ptr<CScriptObject>>& retiredValues() {
  static std::vector<std::unique_ptr<CScriptObject>> values;
  return values;
}

bool isRunning(const CScriptObject* value) {
  return !runningNow.empty() && std::find(runningNow.begin(), runningNow.end(), value) != runningNow.end();
}

}  // namespace

void releaseScriptValue(std::unique_ptr<CScriptObject> value) {
  if (value && isRunning(value.get())) retiredValues().push_back(std::move(value));
}

void releaseRetiredScriptValues() {
  // Dropping a value may retire nothing further, but take the list out
  // first all the same.
  while (!retiredValues().empty()) {
    std::vector<std::unique_ptr<CScriptObject>> values;
    values.swap(retiredValues());
  }
}

// ---- map

CScriptVariableMap::~CScriptVariableMap() { clearAll(); }

std::unique_ptr<CScriptObject>& CScriptVariableMap::add(const stx::ansistring_symbol& name) {
  ++detail::mapLayoutChanges;
  entries_.emplace_back(Entry{name, nullptr});
  if (!index_.empty()) {
    index_.emplace(name.id(), entries_.size() - 1);
  } else if (entries_.size() > kScanned) {
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].name.id(), i);
  }
  return entries_.back().value;
}

std::unique_ptr<CScriptObject> CScriptVariableMap::copyOf(CScriptObject& object) {
  for (std::size_t i = spares_.size(); i-- > 0;)
    if (copiesInPlace(*spares_[i], object)) {
      std::unique_ptr<CScriptObject> copy = std::move(spares_[i]);
      spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
      copy->takeValueOf(object);
      return copy;
    }
  return object.clone();
}

void CScriptVariableMap::drop(std::unique_ptr<CScriptObject> value) {
  if (!value) return;
  const CScriptObject::ValueType type = value->valueType();
  const bool spare = type == CScriptObject::ValueType::number || type == CScriptObject::ValueType::string ||
                     type == CScriptObject::ValueType::truth;
  if (spare && spares_.size() < kSpares && !isRunning(value.get()))
    spares_.push_back(std::move(value));
  else
    releaseScriptValue(std::move(value));
}

void CScriptVariableMap::set(const std::string& name, CScriptObject* object) {
  if (name.empty() || !object) return;
  setAt(stx::ansistring_symbol(name), *object);
}

void CScriptVariableMap::setAt(const stx::ansistring_symbol& name, CScriptObject& object) {
  if (name.empty()) return;
  std::unique_ptr<CScriptObject>* at = slot(name);
  if (!at) {
    std::unique_ptr<CScriptObject> copy = copyOf(object);
    add(name) = std::move(copy);
    return;
  }
  if (!*at) {
    *at = copyOf(object);
    return;
  }
  // A value of the object's plain class takes its contents in place; any
  // other is replaced by a copy, made before the old value goes (the
  // object may be that value).
  if (*at && copiesInPlace(**at, object)) {
    (*at)->takeValueOf(object);
    return;
  }
  std::unique_ptr<CScriptObject> copy = copyOf(object);
  drop(std::move(*at));
  *at = std::move(copy);
}

void CScriptVariableMap::setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) {
  if (name.empty() || !object) return;
  setOwnedAt(stx::ansistring_symbol(name), std::move(object));
}

void CScriptVariableMap::setOwnedAt(const stx::ansistring_symbol& name, std::unique_ptr<CScriptObject> object) {
  std::unique_ptr<CScriptObject>* at = slot(name);
  if (!at) {
    add(name) = std::move(object);
    return;
  }
  releaseScriptValue(std::move(*at));
  *at = std::move(object);
}

void CScriptVariableMap::setText(const std::string& name, const std::string& text) {
  setOwned(name, makeString(text));
}

void CScriptVariableMap::setNumber(const std::string& name, double value) { setOwned(name, makeNumber(value)); }

CScriptObject* CScriptVariableMap::get(const std::string& name) {
  if (name.empty() || entries_.empty()) return nullptr;
  auto symbol = stx::ansistring_symbol::lookup(name);
  return symbol ? find(*symbol) : nullptr;
}


CScriptObject* CScriptVariableMap::namedNull(std::unique_ptr<CScriptObject>& holder) {
  holder = std::make_unique<CScriptNullObject>();
  return holder.get();
}

bool CScriptVariableMap::exists(const std::string& name) {
  if (name.empty() || entries_.empty()) return false;
  auto symbol = stx::ansistring_symbol::lookup(name);
  return symbol && slot(*symbol);
}

void CScriptVariableMap::clearAll() {
  ++detail::mapLayoutChanges;
  // Dropping a value runs nothing. The table keeps its room for reuse.
  for (Entry& e : entries_)
    if (e.value) drop(std::move(e.value));
  entries_.clear();
  if (!index_.empty()) index_.clear();
}

// ---- managers

CScriptVariableManager::CScriptVariableManager() : current_(std::make_unique<CScriptVariableMap>()) {}

void CScriptVariableManager::pushScope() {
  ++detail::mapLayoutChanges;
  saved_.push_back(std::move(current_));
  if (spare_.empty()) {
    current_ = std::make_unique<CScriptVariableMap>();
  } else {
    current_ = std::move(spare_.back());
    spare_.pop_back();
  }
}

void CScriptVariableManager::popScope() {
  ++detail::mapLayoutChanges;
  if (saved_.empty()) return;
  std::unique_ptr<CScriptVariableMap> popped = std::move(current_);
  current_ = std::move(saved_.back());
  saved_.pop_back();
  popped->clearAll();
  spare_.push_back(std::move(popped));
}

void CScriptVariableManager::clearScopes() {
  while (!saved_.empty()) saved_.pop_back();
  clearCurrent();
}

void CScriptJobVariableManager::set(const std::string& name, CScriptObject* object) {
  if (current_) current_->set(name, object);
}
void CScriptJobVariableManager::setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) {
  if (current_) current_->setOwned(name, std::move(object));
}
void CScriptJobVariableManager::setAt(const stx::ansistring_symbol& name, CScriptObject& object) {
  if (current_) current_->setAt(name, object);
}
CScriptObject* CScriptJobVariableManager::get(const std::string& name) {
  return current_ ? current_->get(name) : nullptr;
}
CScriptObject* CScriptJobVariableManager::find(const stx::ansistring_symbol& name) {
  return current_ ? current_->find(name) : nullptr;
}
bool CScriptJobVariableManager::exists(const std::string& name) { return current_ && current_->exists(name); }
void CScriptJobVariableManager::declare(const stx::ansistring_symbol& name) {
  if (current_) current_->declare(name);
}
void CScriptJobVariableManager::clearCurrent() {
  if (current_) current_->clearAll();
}
void CScriptJobVariableManager::clearJobs() {
  jobs_.clear();
  current_ = nullptr;
}

// ---- process-wide managers

namespace {

struct Managers {
  std::unique_ptr<CScriptVariableManager> local, global, module, system;
  std::unique_ptr<CScriptJobVariableManager> job;
};

Managers& managers() {
  static Managers m;
  return m;
}

// The scopes by tag, set while the managers exist.
CScriptVariableScope* scopes[scopeCount] = {};

}  // namespace

void createScriptVariableManagers() {
  Managers& m = managers();
  m.local = std::make_unique<CScriptVariableManager>();
  m.global = std::make_unique<CScriptVariableManager>();
  m.module = std::make_unique<CScriptVariableManager>();
  m.system = std::make_unique<CScriptVariableManager>();
  m.job = std::make_unique<CScriptJobVariableManager>();
  scopes[scopeLocal] = m.local.get();
  scopes[scopeGlobal] = m.global.get();
  scopes[scopeModule] = m.module.get();
  scopes[scopeSystem] = m.system.get();
  scopes[scopeJob] = m.job.get();
  detail::scopeManagers[scopeLocal] = m.local.get();
  detail::scopeManagers[scopeGlobal] = m.global.get();
  detail::scopeManagers[scopeModule] = m.module.get();
  detail::scopeManagers[scopeSystem] = m.system.get();
  detail::jobManager = m.job.get();
}

void releaseScriptVariableManagers() {
  releaseRetiredScriptValues();
  Managers& m = managers();
  for (CScriptVariableManager* manager : {m.local.get(), m.global.get(), m.module.get()}) {
    if (!manager) continue;
    manager->clearScopes();
    manager->clearCurrent();
  }
  if (m.job) {
    m.job->clearJobs();
    m.job->clearCurrent();
  }
  if (m.system) m.system->clearCurrent();
  for (CScriptVariableScope*& scope : scopes) scope = nullptr;
  for (CScriptVariableManager*& manager : detail::scopeManagers) manager = nullptr;
  detail::jobManager = nullptr;
  m.local.reset();
  m.global.reset();
  m.module.reset();
  m.job.reset();
  m.system.reset();
}

CScriptVariableManager* localVariables() { return managers().local.get(); }
CScriptVariableManager* globalVariables() { return managers().global.get(); }
CScriptVariableManager* moduleVariables() { return managers().module.get(); }
CScriptVariableManager* systemVariables() { return managers().system.get(); }
CScriptJobVariableManager* jobVariables() { return managers().job.get(); }

CScriptVariableScope* variableScope(std::uint8_t scope) { return scope < scopeCount ? scopes[scope] : nullptr; }

namespace {
ScriptScope scopeTagForName(const std::string& name) {
  const std::string key = variableKeyFor(name);
  if (key == "SYSTEMVAR") return scopeSystem;
  if (key == "MODULEVAR") return scopeModule;
  if (key == "JOBVAR") return scopeJob;
  if (key == "GLOBALVAR") return scopeGlobal;
  return scopeLocal;
}
}  // namespace

CScriptVariableScope* scopeForName(const std::string& name) { return variableScope(scopeTagForName(name)); }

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

void setGlobalVariableText(const std::string& name, const std::string& text) {
  if (CScriptVariableManager* globals = globalVariables()) globals->setText(name, text);
}

void setGlobalVariableNumber(const std::string& name, double value) {
  if (CScriptVariableManager* globals = globalVariables()) globals->setNumber(name, value);
}

void setSystemVariable(const std::string& name, CScriptObject* object) {
  if (CScriptVariableManager* system = systemVariables()) system->set(name, object);
}

CScriptObject* getSystemVariable(const std::string& name) {
  CScriptVariableManager* system = systemVariables();
  return system ? system->get(name) : nullptr;
}

std::string getSystemVariableText(const std::string& name) {
  CScriptObject* value = getSystemVariable(name);
  return value ? value->getValue() : std::string();
}

std::string getTrimmedSystemVariable(const std::string& name) {
  const std::string text = getSystemVariableText(name);
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// ---- variable objects

namespace {
constexpr const char* kExecLocation = "CScriptVariableObject::exec()";
}

CScriptVariableObject::CScriptVariableObject() { setPrototypeName("VARIABLE", scopeLocal); }

// A copy takes the value text through getValue, as every copy does: here
// the text of the value stored (a ring of variables trips the depth guard).
CScriptVariableObject::CScriptVariableObject(const CScriptVariableObject& other)
    : CScriptObject(other), scope_(other.scope_), symbol_(other.symbol_) {
  setValueText(const_cast<CScriptVariableObject&>(other).getValue());
}

std::unique_ptr<CScriptObject> CScriptVariableObject::clone() const {
  return std::make_unique<CScriptVariableObject>(*this);
}

// The prototype's name; binds no variable (the scopes may not exist yet).
void CScriptVariableObject::setPrototypeName(const char* key, ScriptScope scope) {
  CScriptObject::setName(key);
  scope_ = scope;
  setKind(kindVariable);
  setCategory(categoryOperand);
}

CScriptVariableScope* CScriptVariableObject::scope() const { return variableScope(scope_); }

void CScriptVariableObject::setName(const std::string& name) {
  CScriptObject::setName(name);
  symbol_ = stx::ansistring_symbol(name);
  if (CScriptParse::recording())
    CScriptParse::recordNamed(scope_, symbol_);
  else
    declareScriptVariable(scope_, symbol_);
}

CScriptObject* CScriptVariableObject::ownNull() {
  if (!none_) none_ = std::make_unique<CScriptNullObject>();
  // Given the variable's line (the same every time for a parsed one).
  if (none_->getLine() != getLine()) none_->setLine(getLine());
  return none_.get();
}

CScriptObject* CScriptVariableObject::resultIn(CScriptState&) { return value(); }

std::string CScriptVariableObject::getValue() {
  CScriptDepthGuard guard(getLine(), "CScriptVariableObject::getValue()");
  CScriptObject* value = stored();
  // A name the scope does not hold reads as its NULL: the empty text.
  return value ? value->getValue() : std::string();
}

std::string CScriptVariableObject::formulaIn(CScriptState& state) {
  CScriptDepthGuard guard(getLine(), "CScriptVariableObject::getFormula()");
  return resultIn(state)->getFormula();
}

void CScriptVariableObject::writeIn(CScriptState&, CScriptObject* object) {
  if (!object) return;
  CScriptVariableScope* s = scope();
  if (!s) return;
  CScriptObject* value = object->getResult();
  if (value) s->setAt(symbol_, *value);
}

void CScriptVariableObject::storeIn(CScriptState&, CScriptObject* object) {
  CScriptVariableScope* s = scope();
  if (s && object) s->setAt(symbol_, *object);
}

CScriptObject* CScriptVariableObject::run(CScriptState&) {
  if (CScriptObject* plain = runPlain()) return plain;
  CScriptObject* value = stored();
  CScriptDepthGuard guard(getLine(), kExecLocation, CScriptDepthGuard::Level::group);
  // The outcome belongs to the stored object: replaced or dropped while it
  // runs, the object is retired instead of destroyed.
  struct Running {
    explicit Running(const CScriptObject* v) { runningValues().push_back(v); }
    ~Running() { runningValues().pop_back(); }
  } running(value);
  return value->exec();
}

CScriptGlobalVariableObject::CScriptGlobalVariableObject() { setPrototypeName("GLOBALVAR", scopeGlobal); }
std::unique_ptr<CScriptObject> CScriptGlobalVariableObject::clone() const {
  return std::make_unique<CScriptGlobalVariableObject>(*this);
}

CScriptSystemVariableObject::CScriptSystemVariableObject() { setPrototypeName("SYSTEMVAR", scopeSystem); }
std::unique_ptr<CScriptObject> CScriptSystemVariableObject::clone() const {
  return std::make_unique<CScriptSystemVariableObject>(*this);
}

CScriptModuleVariableObject::CScriptModuleVariableObject() { setPrototypeName("MODULEVAR", scopeModule); }
std::unique_ptr<CScriptObject> CScriptModuleVariableObject::clone() const {
  return std::make_unique<CScriptModuleVariableObject>(*this);
}

CScriptJobVariableObject::CScriptJobVariableObject() { setPrototypeName("JOBVAR", scopeJob); }
std::unique_ptr<CScriptObject> CScriptJobVariableObject::clone() const {
  return std::make_unique<CScriptJobVariableObject>(*this);
}

// ---- regist

CScriptFunctionRegistObject::CScriptFunctionRegistObject() { CScriptObject::setName("regist"); }

std::unique_ptr<CScriptObject> CScriptFunctionRegistObject::clone() const {
  return std::make_unique<CScriptFunctionRegistObject>(*this);
}

CScriptObject* CScriptFunctionRegistObject::call(CScriptCall& c) {
  static const char* const location = "CScriptFunctionRegistObject::exec()";
  if (c.count() != 2) c.raise("関数への引数の数が合いません", location);
  CScriptObject* name = c.run(0);
  if (kindOf(name) != kindString) c.raise("数値又は文字列以外での演算を行おうとしました", location);
  const std::string variable = name->getValue();
  CScriptObject* value = c.element(1);
  value->run(c.arguments());
  setSystemVariable(variable, value);
  return c.held();
}

}  // namespace Script
