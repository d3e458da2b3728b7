#include "macro/CScriptVariables.h"

#include <typeinfo>

#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "macro/ScriptValues.h"

namespace Script {

// ---- map

void CScriptVariableMap::set(const std::string& name, CScriptObject* object) {
  if (name.empty() || !object) return;
  // Clone before the old value goes: the object may be that value.
  setOwned(name, object->clone());
}

std::uint64_t CScriptVariableMap::nextStamp() {
  static std::uint64_t last = 0;
  return ++last;
}

void CScriptVariableMap::setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) {
  if (name.empty() || !object) return;
  setOwnedAt(stx::ansistring_symbol(name), std::move(object));
}

void CScriptVariableMap::setOwnedAt(const stx::ansistring_symbol& name, std::unique_ptr<CScriptObject> object) {
  stamp_ = nextStamp();
  entries_[name] = std::shared_ptr<CScriptObject>(std::move(object));
}

void CScriptVariableMap::setText(const std::string& name, const std::string& text) {
  setOwned(name, makeString(text));
}

void CScriptVariableMap::setNumber(const std::string& name, double value) { setOwned(name, makeNumber(value)); }

std::shared_ptr<CScriptObject> CScriptVariableMap::getShared(const std::string& name) {
  if (name.empty() || entries_.empty()) return nullptr;
  auto symbol = stx::ansistring_symbol::lookup(name);
  return symbol ? find(*symbol) : nullptr;
}

std::shared_ptr<CScriptObject> CScriptVariableMap::find(const stx::ansistring_symbol& name) {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second;
}

CScriptObject* CScriptVariableMap::get(const std::string& name) { return getShared(name).get(); }

bool CScriptVariableMap::exists(const std::string& name) { return getShared(name) != nullptr; }

std::shared_ptr<CScriptObject>* CScriptVariableMap::slot(const stx::ansistring_symbol& name) {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

bool CScriptVariableMap::updateAt(std::shared_ptr<CScriptObject>& slot, const CScriptObject& value) {
  if (slot.use_count() != 1) return false;
  stamp_ = nextStamp();
  return takeValueInPlace(*slot, value);
}

void CScriptVariableMap::clearAll() {
  stamp_ = nextStamp();
  layout_ = nextStamp();
  entries_.clear();
}

// ---- managers

CScriptVariableManager::CScriptVariableManager() : current_(std::make_unique<CScriptVariableMap>()) {
  map_ = current_.get();
}

void CScriptVariableManager::pushScope() {
  saved_.push_back(std::move(current_));
  if (spare_.empty()) {
    current_ = std::make_unique<CScriptVariableMap>();
  } else {
    current_ = std::move(spare_.back());
    spare_.pop_back();
    // New stamps: to any cache it is another map.
    current_->clearAll();
  }
  map_ = current_.get();
}

void CScriptVariableManager::popScope() {
  if (saved_.empty()) return;
  std::unique_ptr<CScriptVariableMap> popped = std::move(current_);
  current_ = std::move(saved_.back());
  saved_.pop_back();
  map_ = current_.get();
  // Its values go now, as they would with the map.
  popped->clearAll();
  spare_.push_back(std::move(popped));
}

void CScriptVariableManager::clearScopes() {
  while (!saved_.empty()) saved_.pop_back();
  clearCurrent();
}

void CScriptJobVariableManager::set(const std::string& name, CScriptObject* object) {
  if (map_) map_->set(name, object);
}
void CScriptJobVariableManager::setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) {
  if (map_) map_->setOwned(name, std::move(object));
}
CScriptObject* CScriptJobVariableManager::get(const std::string& name) {
  return map_ ? map_->get(name) : nullptr;
}
std::shared_ptr<CScriptObject> CScriptJobVariableManager::getShared(const std::string& name) {
  return map_ ? map_->getShared(name) : nullptr;
}
std::shared_ptr<CScriptObject> CScriptJobVariableManager::find(const stx::ansistring_symbol& name) {
  return map_ ? map_->find(name) : nullptr;
}
bool CScriptJobVariableManager::exists(const std::string& name) { return map_ && map_->exists(name); }
void CScriptJobVariableManager::clearCurrent() {
  if (map_) map_->clearAll();
}
void CScriptJobVariableManager::clearJobs() {
  jobs_.clear();
  map_ = nullptr;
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

}  // namespace

void createScriptVariableManagers() {
  Managers& m = managers();
  m.local = std::make_unique<CScriptVariableManager>();
  m.global = std::make_unique<CScriptVariableManager>();
  m.module = std::make_unique<CScriptVariableManager>();
  m.system = std::make_unique<CScriptVariableManager>();
  m.job = std::make_unique<CScriptJobVariableManager>();
  detail::variableScopes[detail::scopeLocal] = m.local.get();
  detail::variableScopes[detail::scopeGlobal] = m.global.get();
  detail::variableScopes[detail::scopeModule] = m.module.get();
  detail::variableScopes[detail::scopeSystem] = m.system.get();
  detail::variableScopes[detail::scopeJob] = m.job.get();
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
  for (CScriptVariableScope*& scope : detail::variableScopes) scope = nullptr;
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

namespace {
std::vector<std::shared_ptr<CScriptObject>>& retiredValues() {
  static std::vector<std::shared_ptr<CScriptObject>> values;
  return values;
}
}  // namespace

void retireScriptValue(std::shared_ptr<CScriptObject> value) { retiredValues().push_back(std::move(value)); }

void releaseRetiredScriptValues() {
  // Destroying a value may retire nothing further, but take the list out
  // first all the same.
  std::vector<std::shared_ptr<CScriptObject>> values;
  values.swap(retiredValues());
}

CScriptVariableScope* scopeForName(const std::string& name) {
  const std::string key = variableKeyFor(name);
  if (key == "SYSTEMVAR") return systemVariables();
  if (key == "MODULEVAR") return moduleVariables();
  if (key == "JOBVAR") return jobVariables();
  if (key == "GLOBALVAR") return globalVariables();
  return localVariables();
}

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

CScriptVariableObject::CScriptVariableObject() {
  setValueRead();
  setPrototypeName("VARIABLE");
  setKind(kindVariable);
  setCategory(categoryOperand);
  setNullResult();
}

// The copy keeps the interned symbol of the same name: symbols never die.
CScriptVariableObject::CScriptVariableObject(const CScriptVariableObject& other)
    : CScriptObject(other), symbol_(other.symbol_), scopeTag_(other.scopeTag_) {
  setNullResult();
}

std::unique_ptr<CScriptObject> CScriptVariableObject::clone() const {
  return std::make_unique<CScriptVariableObject>(*this);
}

// The prototype's name; binds no variable (the scopes may not exist yet).
void CScriptVariableObject::setPrototypeName(const char* key) { CScriptObject::setName(key); }

void CScriptVariableObject::assign(CScriptObject& other) {
  CScriptObject::assign(other);
  unbind();
}

void CScriptVariableObject::clear() {
  CScriptObject::clear();
  unbind();
}

void CScriptVariableObject::setName(const std::string& name) {
  CScriptObject::setName(name);
  unbind();
  declare();
}

void CScriptVariableObject::declare() {
  CScriptVariableScope* s = scope();
  if (!s) return;
  std::shared_ptr<CScriptObject>* at = storedSlot(s);
  if (at && *at) return;
  // The symbol found for the name spares interning it again.
  CScriptVariableMap* map = s->currentMap();
  if (map && symbol_ && !getName().empty())
    map->setOwnedAt(*symbol_, std::make_unique<CScriptNullObject>());
  else
    s->setOwned(getName(), std::make_unique<CScriptNullObject>());
}

void CScriptVariableObject::takeVariableOf(const CScriptVariableObject& other) {
  if (&other == this) return;
  // A clone reads the other's text before anything else: a plain stored
  // value's text is its own (no reading can fail), any other is read
  // through the other's guard.
  auto& source = const_cast<CScriptVariableObject&>(other);
  std::shared_ptr<CScriptObject>* at = source.storedSlot(source.scope());
  CScriptObject* plain = at && (*at)->hasPlainText() ? at->get() : nullptr;
  std::string text = plain ? std::string() : source.getValue();
  takeValueOf(other);
  if (plain)
    takeTextOf(*plain);
  else
    setValueText(text);
  symbol_ = other.symbol_;
  slotLayout_ = 0;
  // A clone's result is a fresh NULL; a run only gives it a line.
  CScriptObject* result = heldResult();
  if (result && &typeid(*result) == &typeid(CScriptNullObject) && result->getKind() == kindNull &&
      result->getLeft() == nullptr && result->getRight() == nullptr && result->getName() == "NULL" &&
      result->getNote().empty() && result->getValue().empty())
    result->setLine(0);
  else
    setResult(std::make_unique<CScriptNullObject>());
}

std::shared_ptr<CScriptObject>* CScriptVariableObject::findSlot(CScriptVariableMap& map) {
  if (!bindSymbol()) return nullptr;
  std::shared_ptr<CScriptObject>* at = map.slot(*symbol_);
  // Only a slot found is kept: a name missing now may be added later.
  if (at) {
    slot_ = at;
    slotLayout_ = map.layout();
  }
  return at;
}

std::shared_ptr<CScriptObject> CScriptVariableObject::stored(CScriptVariableScope* s) {
  std::shared_ptr<CScriptObject>* at = storedSlot(s);
  return at ? *at : nullptr;
}

bool CScriptVariableObject::lookupSymbol() {
  // Interned names stay for the run, so a symbol once found stays valid.
  symbol_ = stx::ansistring_symbol::lookup(getName());
  return symbol_.has_value();
}

CScriptObject* CScriptVariableObject::getResult() {
  std::shared_ptr<CScriptObject>* at = storedSlot(scope());
  return at ? at->get() : heldResult();
}

std::string CScriptVariableObject::getValue() {
  CScriptDepthGuard guard(getLine(), "CScriptVariableObject::getValue()");
  return getResult()->getValue();
}

std::string CScriptVariableObject::getFormula() {
  CScriptDepthGuard guard(getLine(), "CScriptVariableObject::getFormula()");
  return getResult()->getFormula();
}

void CScriptVariableObject::write(CScriptObject* object) {
  if (!object) return;
  CScriptVariableScope* s = scope();
  if (!s) return;
  CScriptObject* value = object->hasPlainText() ? object : object->getResult();
  if (value) {
    std::shared_ptr<CScriptObject>* at = storedSlot(s);
    if (at && s->currentMap()->updateAt(*at, *value)) return;
  }
  // Kept out of the in-place path above.
  [&]() __attribute__((noinline)) {
    // The symbol found for the name spares interning it again.
    CScriptVariableMap* map = s->currentMap();
    if (value && map && !getName().empty() && bindSymbol())
      map->setOwnedAt(*symbol_, value->clone());
    else
      s->set(getName(), value);
  }();
}

void CScriptVariableObject::writeOwned(std::unique_ptr<CScriptObject> value) {
  // A plain value stored is a copy of itself; any other is written as such.
  if (!value || !value->hasPlainText()) return write(value.get());
  CScriptVariableScope* s = scope();
  CScriptVariableMap* map = s ? s->currentMap() : nullptr;
  if (!map || getName().empty()) return;
  std::shared_ptr<CScriptObject>* at = storedSlot(s);
  if (at && map->updateAt(*at, *value)) return;
  if (!bindSymbol()) symbol_ = stx::ansistring_symbol(getName());
  map->setOwnedAt(*symbol_, std::move(value));
}

void CScriptVariableObject::store(CScriptObject* object) {
  CScriptVariableScope* s = scope();
  if (s) s->set(getName(), object);
}

CScriptObject* CScriptVariableObject::exec() {
  CScriptDepthGuard guard(getLine(), "CScriptVariableObject::exec()", CScriptDepthGuard::Level::group);
  CScriptVariableScope* s = scope();
  std::shared_ptr<CScriptObject>* at = storedSlot(s);
  if (!at) {
    heldResult()->setLine(getLine());
    return heldResult()->exec();
  }
  // Running a plain value reads and changes nothing (its outcome is
  // itself): no need to keep it.
  if (CScriptObject* plain = at->get(); plain->hasPlainText()) {
    if (plain->getKind() == kindNull) plain->setLine(getLine());
    return plain;
  }
  return execStored(s, *at);
}

CScriptObject* CScriptVariableObject::execStored(CScriptVariableScope* s, const std::shared_ptr<CScriptObject>& slot) {
  std::shared_ptr<CScriptObject> value = slot;
  CScriptObject* outcome = value->exec();
  // The outcome belongs to the stored object; if the run replaced it, keep
  // it alive for the caller.
  if (stored(s) != value) retireScriptValue(std::move(value));
  return outcome;
}

CScriptGlobalVariableObject::CScriptGlobalVariableObject() {
  setPrototypeName("GLOBALVAR");
  setScopeTag(detail::scopeGlobal);
}
std::unique_ptr<CScriptObject> CScriptGlobalVariableObject::clone() const {
  return std::make_unique<CScriptGlobalVariableObject>(*this);
}

CScriptSystemVariableObject::CScriptSystemVariableObject() {
  setPrototypeName("SYSTEMVAR");
  setScopeTag(detail::scopeSystem);
}
std::unique_ptr<CScriptObject> CScriptSystemVariableObject::clone() const {
  return std::make_unique<CScriptSystemVariableObject>(*this);
}

CScriptModuleVariableObject::CScriptModuleVariableObject() {
  setPrototypeName("MODULEVAR");
  setScopeTag(detail::scopeModule);
}
std::unique_ptr<CScriptObject> CScriptModuleVariableObject::clone() const {
  return std::make_unique<CScriptModuleVariableObject>(*this);
}

CScriptJobVariableObject::CScriptJobVariableObject() {
  setPrototypeName("JOBVAR");
  setScopeTag(detail::scopeJob);
}
std::unique_ptr<CScriptObject> CScriptJobVariableObject::clone() const {
  return std::make_unique<CScriptJobVariableObject>(*this);
}

// ---- regist

CScriptFunctionRegistObject::CScriptFunctionRegistObject() { CScriptObject::setName("regist"); }

std::unique_ptr<CScriptObject> CScriptFunctionRegistObject::clone() const {
  return std::make_unique<CScriptFunctionRegistObject>(*this);
}

CScriptObject* CScriptFunctionRegistObject::exec() {
  static const char* const location = "CScriptFunctionRegistObject::exec()";
  createArgumentList();
  requireArgumentCount(2, location);
  CScriptObject* nameArgument = getElement(0);
  nameArgument->exec();
  CScriptObject* name = nameArgument->getResult();
  if (kindOf(name) != kindString)
    throw ScriptRuntimeErrorException("数値又は文字列以外での演算を行おうとしました", getLine(), location);
  const std::string variable = name->getValue();
  CScriptObject* value = getElement(1);
  value->exec();
  setSystemVariable(variable, value);
  return heldResult();
}

}  // namespace Script
