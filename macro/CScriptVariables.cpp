#include "macro/CScriptVariables.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "macro/ScriptValues.h"

namespace Script {

// ---- values being run

namespace {

// Lets a stored value go: destroyed, or retired while it is being run (so
// the outcome it handed out stays valid).
void drop(CScriptVariableMap::Slot value) {
  if (value && detail::isRunning(value.get())) retireScriptValue(std::move(value));
}

}  // namespace

// ---- map

CScriptVariableMap::~CScriptVariableMap() {
  clearAll();
  CScriptObject::dropSetAside(spare_);
}

void CScriptVariableMap::set(const std::string& name, CScriptObject* object) {
  if (name.empty() || !object) return;
  // Clone before the old value goes: the object may be that value.
  setOwned(name, object->clone());
}

void CScriptVariableMap::setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) {
  if (name.empty() || !object) return;
  setOwnedAt(stx::ansistring_symbol(name), std::move(object));
}

CScriptVariableMap::Slot* CScriptVariableMap::setOwnedAt(const stx::ansistring_symbol& name,
                                                         std::unique_ptr<CScriptObject> object) {
  if (Slot* at = slot(name)) {
    replaceAt(*at, std::move(object));
    return at;
  }
  return add(name, std::move(object));
}

CScriptVariableMap::Slot* CScriptVariableMap::addGrowing(const stx::ansistring_symbol& name, Slot object) {
  stamp_ = nextStamp();
  if (object) keptOnly_ = false;
  if (used_ < entries_.size()) {
    entries_[used_] = Entry{name, std::move(object)};
  } else {
    // A move of the entries moves every slot.
    if (entries_.size() == entries_.capacity()) layout_ = nextStamp();
    entries_.push_back(Entry{name, std::move(object)});
  }
  Slot* at = &entries_[used_++].value;
  if (!index_.empty() || used_ > kScanned) reindex();
  return at;
}

CScriptObject* CScriptVariableMap::makeNull(Slot& slot) {
  // The NULL it stood for all along: no change to the map.
  slot = std::make_unique<CScriptNullObject>();
  keptOnly_ = false;
  return slot.get();
}

void CScriptVariableMap::replaceValueAt(Slot& slot, std::unique_ptr<CScriptObject> object) {
  stamp_ = nextStamp();
  keptOnly_ = false;
  Slot old = std::move(slot);
  slot = std::move(object);
  drop(std::move(old));
}

void CScriptVariableMap::setText(const std::string& name, const std::string& text) {
  setOwned(name, makeString(text));
}

void CScriptVariableMap::setNumber(const std::string& name, double value) { setOwned(name, makeNumber(value)); }

CScriptObject* CScriptVariableMap::get(const std::string& name) {
  if (name.empty() || used_ == 0) return nullptr;
  auto symbol = stx::ansistring_symbol::lookup(name);
  return symbol ? find(*symbol) : nullptr;
}

CScriptObject* CScriptVariableMap::find(const stx::ansistring_symbol& name) {
  Slot* at = slot(name);
  return at ? valueIn(*at) : nullptr;
}

namespace {
std::size_t hashOf(const void* id, std::size_t mask) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(id) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}
}  // namespace

CScriptVariableMap::Slot* CScriptVariableMap::indexedSlot(const stx::ansistring_symbol& name) {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = hashOf(name.id(), mask);; i = (i + 1) & mask) {
    const std::uint32_t at = index_[i];
    if (at == 0) return nullptr;
    if (entries_[at - 1].name == name) return &entries_[at - 1].value;
  }
}

void CScriptVariableMap::reindex() {
  // At most half full; grown only for an entry added, so usually just the
  // new entry goes in.
  std::size_t size = index_.size();
  if (used_ * 2 > size) {
    size = std::max<std::size_t>(size * 2, 64);
    while (used_ * 2 > size) size *= 2;
    index_.assign(size, 0);
  } else {
    size = 0;  // only the last entry is new
  }
  const std::size_t mask = index_.size() - 1;
  const std::size_t first = size ? 0 : used_ - 1;
  for (std::size_t e = first; e < used_; ++e) {
    std::size_t i = hashOf(entries_[e].name.id(), mask);
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = static_cast<std::uint32_t>(e + 1);
  }
}

void CScriptVariableMap::clearAll() {
  stamp_ = nextStamp();
  layout_ = nextStamp();
  for (std::size_t i = 0; i < used_; ++i) {
    Entry& e = entries_[i];
    if (!e.value) continue;
    if (detail::isRunning(e.value.get()))
      retireScriptValue(std::move(e.value));
    else
      e.value.reset();
  }
  // The entries stay, emptied, for the next scope.
  used_ = 0;
  keptOnly_ = true;
  if (!index_.empty()) std::fill(index_.begin(), index_.end(), 0);
}

void CScriptVariableMap::dropForReuse() {
  stamp_ = nextStamp();
  layout_ = nextStamp();
  for (std::size_t i = 0; i < used_; ++i) {
    Entry& e = entries_[i];
    if (!e.value) continue;
    if (detail::isRunning(e.value.get())) {
      retireScriptValue(std::move(e.value));
      continue;
    }
    // Long texts are not kept; a number or truth value is all a copy of it.
    if (!isKeptForReuse(*e.value)) e.value.reset();
  }
  used_ = 0;
  keptOnly_ = true;
  if (!index_.empty()) std::fill(index_.begin(), index_.end(), 0);
}

// ---- managers

CScriptVariableManager::CScriptVariableManager() {
  frames_.push_back(std::make_unique<CScriptVariableMap>());
  current_ = frames_.front().get();
  map_ = current_;
}

void CScriptVariableManager::addFrame() {
  frames_.push_back(std::make_unique<CScriptVariableMap>());
  current_ = frames_.back().get();
  map_ = current_;
}

void CScriptVariableManager::clearScopes() {
  // The saved scopes go, innermost first; the current map stays, emptied,
  // as the only one.
  while (depth_ > 0) {
    std::swap(frames_[depth_], frames_[depth_ - 1]);
    frames_[depth_--]->clearAll();
  }
  current_ = frames_.front().get();
  map_ = current_;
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
CScriptObject* CScriptJobVariableManager::find(const stx::ansistring_symbol& name) {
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

CScriptVariableManager* globalVariables() { return managers().global.get(); }
CScriptVariableManager* moduleVariables() { return managers().module.get(); }
CScriptVariableManager* systemVariables() { return managers().system.get(); }
CScriptJobVariableManager* jobVariables() { return managers().job.get(); }

namespace {
std::vector<std::unique_ptr<CScriptObject>>& retiredValues() {
  static std::vector<std::unique_ptr<CScriptObject>> values;
  return values;
}
}  // namespace

void retireScriptValue(std::unique_ptr<CScriptObject> value) { retiredValues().push_back(std::move(value)); }

void releaseRetiredScriptValues() {
  // Destroying a value may retire nothing further, but take the list out
  // first all the same.
  std::vector<std::unique_ptr<CScriptObject>> values;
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

void CScriptVariableObject::declareNew() {
  CScriptVariableScope* s = scope();
  if (!s) return;
  // A name never interned is new to every scope.
  CScriptVariableMap* map = s->currentMap();
  if (map && bindSymbol() && !getName().empty())
    keepSlot(*map, map->declareAt(*symbol_));
  else
    s->setOwned(getName(), std::make_unique<CScriptNullObject>());
}

void CScriptVariableObject::declareMissing(CScriptVariableMap& map) {
  if (getName().empty()) return declareNew();
  keepSlot(map, map.addEmpty(*symbol_));
}

void CScriptVariableObject::takeVariableOf(const CScriptVariableObject& other) {
  if (&other == this) return;
  // A clone reads the other's text before anything else: a plain stored
  // value's text is its own (no reading can fail), any other is read
  // through the other's guard.
  auto& source = const_cast<CScriptVariableObject&>(other);
  CScriptVariableMap::Slot* at = source.storedSlot(source.scope());
  CScriptObject* stored = at ? source.scope()->currentMap()->valueIn(*at) : nullptr;
  CScriptObject* plain = stored && stored->hasPlainText() ? stored : nullptr;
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

CScriptVariableMap::Slot* CScriptVariableObject::findSlot(CScriptVariableMap& map) {
  if (!bindSymbol()) return nullptr;
  CScriptVariableMap::Slot* at = map.slot(*symbol_);
  // Only a slot found is kept: a name missing now may be added later.
  if (at) keepSlot(map, at);
  return at;
}

bool CScriptVariableObject::lookupSymbol() {
  // Interned names stay for the run, so a symbol once found stays valid.
  symbol_ = stx::ansistring_symbol::lookup(getName());
  return symbol_.has_value();
}

CScriptObject* CScriptVariableObject::findValue(CScriptVariableScope* s) {
  CScriptVariableMap::Slot* at = storedSlot(s);
  return at ? s->currentMap()->valueIn(*at) : nullptr;
}

CScriptObject* CScriptVariableObject::getResult() {
  CScriptObject* stored = storedValue(scope());
  return stored ? stored : heldResult();
}

std::string CScriptVariableObject::getValue() {
  CScriptDepthGuard guard(getLine(), "CScriptVariableObject::getValue()");
  return getResult()->getValue();
}

std::string CScriptVariableObject::getFormula() {
  CScriptDepthGuard guard(getLine(), "CScriptVariableObject::getFormula()");
  return getResult()->getFormula();
}

void CScriptVariableObject::write(CScriptObject* object) { writeInline(object); }

void CScriptVariableObject::writeElsewhere(CScriptVariableScope* s, CScriptObject* value,
                                           CScriptVariableMap::Slot* at) {
  if (!at) return writeNew(s, value);
  // Cloned before the old value goes: the value may be part of it.
  s->currentMap()->replaceAt(*at, cloneValue(*value));
}

void CScriptVariableObject::writeNew(CScriptVariableScope* s, CScriptObject* value) {
  CScriptVariableMap* map = s->currentMap();
  // The symbol found for the name spares interning it again.
  if (value && map && !getName().empty() && bindSymbol())
    keepSlot(*map, map->addCopy(*symbol_, *value));
  else
    s->set(getName(), value);
}

void CScriptVariableObject::writeOwned(std::unique_ptr<CScriptObject> value) {
  // A plain value stored is a copy of itself; any other is written as such.
  if (!value || !value->hasPlainText()) return write(value.get());
  CScriptVariableScope* s = scope();
  CScriptVariableMap* map = s ? s->currentMap() : nullptr;
  if (!map || getName().empty()) return;
  CScriptVariableMap::Slot* at = storedSlot(s);
  if (at) {
    if (!map->updateAt(*at, *value)) map->replaceAt(*at, std::move(value));
    return;
  }
  // Not in the map (a name not interned is in none).
  if (!bindSymbol()) symbol_ = stx::ansistring_symbol(getName());
  keepSlot(*map, map->add(*symbol_, std::move(value)));
}

void CScriptVariableObject::writeCopyElsewhere(const CScriptObject& value) {
  CScriptVariableScope* s = scope();
  CScriptVariableMap* map = s ? s->currentMap() : nullptr;
  if (!map || getName().empty()) return;
  // An empty map (a call's fresh frame, for its first parameter) has
  // nothing to search, nor a slot kept from before it was emptied.
  CScriptVariableMap::Slot* at = map->size() ? storedSlot(s) : nullptr;
  if (at) {
    if (!map->updateAt(*at, value)) map->replaceAt(*at, value.clone());
    return;
  }
  if (!bindSymbol()) symbol_ = stx::ansistring_symbol(getName());
  keepSlot(*map, map->addCopy(*symbol_, value));
}

void CScriptVariableObject::store(CScriptObject* object) {
  CScriptVariableScope* s = scope();
  if (s) s->set(getName(), object);
}

CScriptObject* CScriptVariableObject::exec() {
  if (CScriptObject* plain = execPlain()) return plain;
  return execGuarded(storedValue(scope()));
}

CScriptObject* CScriptVariableObject::execGuarded(CScriptObject* stored) {
  CScriptDepthGuard guard(getLine(), kExecLocation, CScriptDepthGuard::Level::group);
  if (!stored) {
    heldResult()->setLine(getLine());
    return heldResult()->exec();
  }
  return execStored(*stored);
}

CScriptObject* CScriptVariableObject::execStored(CScriptObject& value) {
  // The outcome belongs to the stored object: replaced or dropped while it
  // runs, the object is retired instead of destroyed.
  struct Running {
    explicit Running(const CScriptObject& v) { detail::runningValues.push_back(&v); }
    ~Running() { detail::runningValues.pop_back(); }
  } running(value);
  return value.exec();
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
