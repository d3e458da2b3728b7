/*
 * Stores script variables in per-scope maps of named entries, and lets variable objects read,
 * write and run the values held. Each map entry keeps its value plus at most one spare plain
 * object that later writes reuse. A value dropped while it runs is parked in retiredValues until
 * releaseRetiredScriptValues frees it. A manager stacks maps for nested scopes, and one manager
 * per scope tag lives in a process-wide block that createScriptVariableManagers fills and
 * releaseScriptVariableManagers empties. Outside that span variableScope returns null, so writes
 * through variable objects do nothing.
 */
#include "macro/CScriptVariables.h"

#include <algorithm>
#include <unordered_map>

#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptState.h"
#include "macro/ScriptValues.h"

namespace Script {

namespace {

// Stored values being run now, innermost last, and those let go of while
// they ran.
constinit std::vector<const CScriptObject*> runningNow;
// A value lands here only when releaseScriptValue finds it in runningNow. It stays until
// releaseRetired finds it both born after the given mark and no longer running.
constinit std::vector<std::unique_ptr<CScriptObject>> retiredValues;

bool isRunning(const CScriptObject* value) {
  // This is a linear search: runningNow gains one entry per nested run of a stored value, so its
  // length follows the nesting depth.
  return !runningNow.empty() && std::find(runningNow.begin(), runningNow.end(), value) != runningNow.end();
}

}  // namespace

void releaseScriptValue(std::unique_ptr<CScriptObject> value) {
  // A value that is not running is destroyed when this call ends and the unique_ptr leaves scope;
  // null does nothing.
  if (value && isRunning(value.get())) retiredValues.push_back(std::move(value));
}

[[gnu::noinline]] static void releaseRetired(std::uint64_t bornAfter) {
  // Taken out first: dropping a value may retire others.
  for (std::vector<std::unique_ptr<CScriptObject>>& values = retiredValues; !values.empty();) {
    // Each pass moves every value out of retiredValues and keeps the old or still-running ones.
    // The gone values are destroyed as the pass ends, and their destructors may retire more
    // values, which the next pass sorts. The loop stops on a pass that frees nothing.
    std::vector<std::unique_ptr<CScriptObject>> kept, gone;
    for (std::unique_ptr<CScriptObject>& value : values)
      (value->born() > bornAfter && !isRunning(value.get()) ? gone : kept).push_back(std::move(value));
    values.swap(kept);
    if (gone.empty()) return;
  }
}

// Every loop round asks; mostly there are none.
void releaseRetiredScriptValues(std::uint64_t bornAfter) {
  if (!retiredValues.empty()) releaseRetired(bornAfter);
}

// ---- map

CScriptVariableMap::~CScriptVariableMap() { clearAll(); }

CScriptVariableMap::Entry& CScriptVariableMap::addGrowing(const stx::ansistring_symbol& name) {
  ++detail::mapLayoutChanges;
  // Entries past used_ are left from clearAll and are reused together with any reserve they keep;
  // the vector grows only when every entry is in use.
  if (used_ == entries_.size()) entries_.emplace_back();
  Entry& e = entries_[used_++];
  e.name = name;
  if (!index_.empty()) {
    index_.emplace(name.id(), used_ - 1);
  } else if (used_ > kScanned) {
    for (std::size_t i = 0; i < used_; ++i) index_.emplace(entries_[i].name.id(), i);
  }
  return e;
}

namespace {
bool isPlain(const CScriptObject& value) {
  const CScriptObject::ValueType type = value.valueType();
  return type == CScriptObject::ValueType::number || type == CScriptObject::ValueType::string ||
         type == CScriptObject::ValueType::truth;
}
}  // namespace

// At most one plain value (number, string or truth) is kept per entry for reuse. Any other value,
// or a second plain one, goes to releaseScriptValue, which destroys it unless it is running.
void CScriptVariableMap::retire(Entry& entry, std::unique_ptr<CScriptObject> value) {
  // A value being run is never plain (it runs as itself).
  if (value && !entry.reserve && isPlain(*value))
    entry.reserve = std::move(value);
  else
    releaseScriptValue(std::move(value));
}

void CScriptVariableMap::store(Entry* at, const stx::ansistring_symbol& name, CScriptObject& object) {
  if (name.empty()) return;
  if (!at) at = &add(name);
  // For an entry with no value, the reserve becomes the value and takes the object's value, with
  // no clone.
  if (!at->value && at->reserve && copiesInPlace(*at->reserve, object)) {
    at->value = std::move(at->reserve);
    at->value->takeValueOf(object);
    return;
  }
  // The copy is made before the value held goes: the object may be that
  // value (or live inside it).
  std::unique_ptr<CScriptObject> copy;
  // Reusing the reserve leaves the entry without one, so the old value retired below becomes the
  // new reserve if it is plain. The two objects then take turns across writes.
  if (at->reserve && copiesInPlace(*at->reserve, object)) {
    copy = std::move(at->reserve);
    copy->takeValueOf(object);
  } else {
    copy = object.clone();
  }
  retire(*at, std::move(at->value));
  at->value = std::move(copy);
}

void CScriptVariableMap::set(const std::string& name, CScriptObject* object) {
  // An empty name or a null object is ignored, and any existing entry keeps its value.
  if (name.empty() || !object) return;
  setAt(stx::ansistring_symbol(name), *object);
}

void CScriptVariableMap::setAt(const stx::ansistring_symbol& name, CScriptObject& object) { setPlainAt(name, object); }

void CScriptVariableMap::setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) {
  if (name.empty() || !object) return;
  setOwnedAt(stx::ansistring_symbol(name), std::move(object));
}

void CScriptVariableMap::setOwnedAt(const stx::ansistring_symbol& name, std::unique_ptr<CScriptObject> object) {
  // The object is stored as given, not copied. A new name gets it directly; an existing one
  // retires its old value first.
  Entry* at = entry(name);
  if (!at) {
    add(name).value = std::move(object);
    return;
  }
  retire(*at, std::move(at->value));
  at->value = std::move(object);
}

void CScriptVariableMap::setText(const std::string& name, const std::string& text) {
  setOwned(name, makeString(text));
}

void CScriptVariableMap::setNumber(const std::string& name, double value) { setOwned(name, makeNumber(value)); }

CScriptObject* CScriptVariableMap::get(const std::string& name) {
  if (name.empty() || used_ == 0) return nullptr;
  // lookup only finds a name already made a symbol, so reading an unknown name makes no symbol and
  // returns null.
  auto symbol = stx::ansistring_symbol::lookup(name);
  return symbol ? find(*symbol) : nullptr;
}

CScriptObject* CScriptVariableMap::namedNull(Entry& entry) {
  entry.value = std::make_unique<CScriptNullObject>();
  return entry.value.get();
}

bool CScriptVariableMap::exists(const std::string& name) {
  if (name.empty() || used_ == 0) return false;
  auto symbol = stx::ansistring_symbol::lookup(name);
  return symbol && entry(*symbol);
}

void CScriptVariableMap::clearAll() {
  ++detail::mapLayoutChanges;
  // Dropping a value runs nothing.
  for (std::size_t i = 0; i < used_; ++i) {
    Entry& e = entries_[i];
    if (e.value) {
      if (!e.reserve && isPlain(*e.value))
        e.reserve = std::move(e.value);
      else
        retire(e, std::move(e.value));
    }
    // A reserve keeps its class for the next value, never the room of a
    // text of the values gone (a popped call's scope waits for the next
    // call at its depth).
    if (e.reserve) e.reserve->releaseText();
  }
  used_ = 0;
  // names_ takes the next count of namesMade_, so its value changes on every clear.
  names_ = ++namesMade_;
  if (!index_.empty()) index_.clear();
}

std::size_t CScriptVariableMap::reserves() const {
  std::size_t count = 0;
  for (const Entry& e : entries_) count += e.reserve ? 1 : 0;
  return count;
}

// ---- managers

CScriptVariableManager::CScriptVariableManager() {
  maps_.push_back(std::make_unique<CScriptVariableMap>());
  current_ = maps_[0].get();
}

void CScriptVariableManager::clearScopes() {
  // The current map stays current, emptied; the others open go.
  for (std::size_t i = 0; i < depth_; ++i) maps_[i]->clearAll();
  // For example, with depth_ 2, maps 0 and 1 are cleared, then maps_[0] and maps_[2] swap, so the
  // current map moves to slot 0 before it is emptied.
  std::swap(maps_[0], maps_[depth_]);
  depth_ = 0;
  clearCurrent();
}

void CScriptJobVariableManager::set(const std::string& name, CScriptObject* object) {
  // Job-scope calls do nothing, or return null or false, while no job map is current, as after
  // clearJobs.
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
  // Created on first use; its manager pointers stay null until createScriptVariableManagers runs.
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
  // The job manager goes into scopes and detail::jobManager only; detail::scopeManagers holds the
  // other four.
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
  // Retired values are freed before any map is cleared.
  releaseRetiredScriptValues();
  Managers& m = managers();
  // The local, global and module managers drop their nested scopes and empty the current map; the
  // system manager only empties its current map.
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
  // The scope pointers are nulled before the managers are destroyed, so variableScope returns null
  // from here on, including while the map destructors run clearAll.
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

// A tag at or past scopeCount yields null.
CScriptVariableScope* variableScope(std::uint8_t scope) { return scope < scopeCount ? scopes[scope] : nullptr; }

namespace {
ScriptScope scopeTagForName(const std::string& name) {
  // Only the four keys below pick another scope; any other key, VARIABLE included, maps to local.
  const std::string key = variableKeyFor(name);
  if (key == "SYSTEMVAR") return scopeSystem;
  if (key == "MODULEVAR") return scopeModule;
  if (key == "JOBVAR") return scopeJob;
  if (key == "GLOBALVAR") return scopeGlobal;
  return scopeLocal;
}
}  // namespace

CScriptVariableScope* scopeForName(const std::string& name) { return variableScope(scopeTagForName(name)); }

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
  // For example, "  ab \n" gives begin 2 and a last non-blank at 3, so substr(2, 2) is "ab". An
  // empty or all-blank text returns empty.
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
  // getValue is not const, hence the cast. The copy holds the text of the variable's stored value
  // as it was at copy time.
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
  // While a parse is recording, the name is only noted for that parse; otherwise it is declared in
  // its scope at once.
  symbol_ = stx::ansistring_symbol(name);
  if (CScriptParse::recording())
    CScriptParse::recordNamed(scope_, symbol_);
  else
    declareScriptVariable(scope_, symbol_);
}

CScriptObject* CScriptVariableObject::ownNull() const {
  // There is one null per source line, shared by every variable object on that line and kept for
  // the life of the process.
  static std::unordered_map<std::int32_t, std::unique_ptr<CScriptObject>> nulls;
  std::unique_ptr<CScriptObject>& none = nulls[getLine()];
  if (!none) none = std::make_unique<CScriptNullObject>();
  // Given the line again, should a reader have changed it.
  if (none->getLine() != getLine()) none->setLine(getLine());
  return none.get();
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
  // The object's result is written, not the object itself; a null result leaves the variable as it
  // was.
  CScriptObject* value = object->getResult();
  if (value) s->setAt(symbol_, *value);
}

void CScriptVariableObject::storeIn(CScriptState&, CScriptObject* object) {
  CScriptVariableScope* s = scope();
  // Unlike writeIn, this stores the object itself without asking for its result.
  if (s && object) s->setAt(symbol_, *object);
}

CScriptObject* CScriptVariableObject::run(CScriptState&) {
  // When runPlain returns an object, that object is the result and nothing below runs.
  if (CScriptObject* plain = runPlain()) return plain;
  CScriptObject* value = stored();
  // A list whose elements are made runs nothing (exec): the guard's check alone.
  if (value->keptElements()) {
    CScriptDepthGuard::check(getLine(), kExecLocation, CScriptDepthGuard::Level::group);
    return value;
  }
  CScriptDepthGuard guard(getLine(), kExecLocation, CScriptDepthGuard::Level::group);
  // The outcome belongs to the stored object: replaced or dropped while it
  // runs, the object is retired instead of destroyed.
  struct Running {
    explicit Running(const CScriptObject* v) { runningNow.push_back(v); }
    // Popping in the destructor takes the value off runningNow even when exec throws.
    ~Running() { runningNow.pop_back(); }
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
  // Exactly two arguments are required, and the first must run to a string that names the system
  // variable.
  if (c.count() != 2) c.raise("関数への引数の数が合いません", location);
  CScriptObject* name = c.run(0);
  if (kindOf(name) != kindString) c.raise("数値又は文字列以外での演算を行おうとしました", location);
  const std::string variable = name->getValue();
  CScriptObject* value = c.element(1);
  // After the run, the element itself, not its run result, goes to setSystemVariable, which stores
  // it through the system map's set.
  value->run(c.arguments());
  setSystemVariable(variable, value);
  return c.held();
}

}  // namespace Script
