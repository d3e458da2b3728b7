#pragma once
// Macro variables of five scopes (local, global, module, system, job). A
// variable object holds no value: it names a variable of its scope, and
// every read or write goes to that scope's store. Each scope is served by
// one process-wide manager.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/stx_symbol.h"
#include "macro/CScriptListInterface.h"
#include "macro/CScriptObject.h"
#include "macro/ScriptValues.h"

namespace Script {

// The scopes by their tags (the order a variable key names them in).
enum ScriptScope : std::uint8_t { scopeLocal, scopeGlobal, scopeModule, scopeSystem, scopeJob, scopeCount };

// What a variable object needs of its scope.
class CScriptVariableScope {
 public:
  virtual ~CScriptVariableScope() = default;
  // Stores a copy of the object (in place of the value of the name).
  virtual void set(const std::string& name, CScriptObject* object) = 0;
  virtual void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) = 0;
  // The stored object (owned by the scope), or none.
  virtual CScriptObject* get(const std::string& name) = 0;
  // The same by an interned name.
  virtual CScriptObject* find(const stx::ansistring_symbol& name) = 0;
  virtual void setAt(const stx::ansistring_symbol& name, CScriptObject& object) = 0;
  virtual bool exists(const std::string& name) = 0;
  // What naming a variable does: a NULL stored under the name when the
  // scope holds none.
  virtual void declare(const stx::ansistring_symbol& name) = 0;
};

namespace detail {
// Counts the changes of where the current maps keep values (a name added,
// a map cleared, a scope pushed or popped): a slot looked up stays valid
// while the count stays.
inline std::uint64_t mapLayoutChanges = 0;
}  // namespace detail

// One scope's variables, by interned name: a flat table, indexed once it
// grows. Stored objects are owned by the map; one being run (a variable
// running its stored value) stays alive until the outermost run ends when
// the map replaces or drops it meanwhile.
//
// Clearing the map keeps its entries' room: each entry keeps the plain
// value (number, string, truth value) it last let go of as a reserve, and
// the next value of that class stored in that entry, under whatever name,
// is made in it instead of a new object. A call's scope is cleared and
// filled with the same names again at every call.
class CScriptVariableMap final : public CScriptVariableScope {
 public:
  CScriptVariableMap() = default;
  CScriptVariableMap(const CScriptVariableMap&) = delete;
  CScriptVariableMap& operator=(const CScriptVariableMap&) = delete;
  ~CScriptVariableMap() override;
  void set(const std::string& name, CScriptObject* object) override;
  void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) override;
  void setOwnedAt(const stx::ansistring_symbol& name, std::unique_ptr<CScriptObject> object);
  void setAt(const stx::ansistring_symbol& name, CScriptObject& object) override;
  // setAt of a plain value: one of the held value's class takes it in
  // place.
  [[gnu::always_inline]] void setPlainAt(const stx::ansistring_symbol& name, CScriptObject& value) {
    Entry* at = entry(name);
    if (at && at->value && copiesInPlace(*at->value, value))
      at->value->takeValueOf(value);
    else
      store(at, name, value);
  }
  void setText(const std::string& name, const std::string& text);
  void setNumber(const std::string& name, double value);
  CScriptObject* get(const std::string& name) override;
  CScriptObject* find(const stx::ansistring_symbol& name) override {
    Entry* at = entry(name);
    if (!at) return nullptr;
    return at->value ? at->value.get() : namedNull(*at);
  }
  bool exists(const std::string& name) override;
  void declare(const stx::ansistring_symbol& name) override {
    if (!entry(name) && !name.empty()) add(name);
  }
  void clearAll();
  std::size_t size() const { return used_; }
  // Which names the map holds: the same number while the map only gains
  // names, a number no map had before once it is cleared.
  std::uint64_t names() const { return names_; }
  // Where the value of a name is kept; none when the map has no such name.
  // Valid while detail::mapLayoutChanges stays.
  std::unique_ptr<CScriptObject>* slot(const stx::ansistring_symbol& name) {
    Entry* e = entry(name);
    return e ? &e->value : nullptr;
  }
  // Objects kept as reserves (diagnostics).
  std::size_t reserves() const;

 private:
  struct Entry {
    stx::ansistring_symbol name;
    // None for a name given no value yet (NULL).
    std::unique_ptr<CScriptObject> value;
    // A plain value let go of when the map was cleared (never read).
    std::unique_ptr<CScriptObject> reserve;
  };
  // Entries searched one by one before an index is kept.
  static constexpr std::size_t kScanned = 16;
  // The entry of a name; none when the map has no such name. Valid until
  // the map next changes.
  Entry* entry(const stx::ansistring_symbol& name) {
    if (index_.empty()) {
      Entry* const end = entries_.data() + used_;
      for (Entry* e = entries_.data(); e != end; ++e)
        if (e->name == name) return e;
      return nullptr;
    }
    auto it = index_.find(name.id());
    return it == index_.end() ? nullptr : &entries_[it->second];
  }
  Entry& add(const stx::ansistring_symbol& name) {
    if (used_ < entries_.size() && used_ < kScanned) {
      ++detail::mapLayoutChanges;
      Entry& e = entries_[used_++];
      e.name = name;
      return e;
    }
    return addGrowing(name);
  }
  // add past the room the table has, or once it is indexed.
  Entry& addGrowing(const stx::ansistring_symbol& name);
  // Lets go of a value the entry no longer holds: a plain one becomes the
  // entry's reserve when it has none.
  static void retire(Entry& entry, std::unique_ptr<CScriptObject> value);
  // setAt past a value taken in place: a copy stored (in the entry's
  // reserve when it is of the object's class), the entry made when none.
  void store(Entry* at, const stx::ansistring_symbol& name, CScriptObject& object);
  // A variable named but given no value holds a NULL made when first read
  // (most are given a value first).
  static CScriptObject* namedNull(Entry& entry);
  // Entries [0, used_) hold names; those past keep only their reserves.
  std::vector<Entry> entries_;
  std::size_t used_ = 0;
  std::uint64_t names_ = ++namesMade_;
  static inline std::uint64_t namesMade_ = 0;
  std::unordered_map<const void*, std::size_t> index_;
};

// Local, global, module and system scopes: a stack of maps, the top one
// current (only the current map is ever searched).
class CScriptVariableManager : public CScriptVariableScope {
 public:
  CScriptVariableManager();
  // A scope opened takes a map popped before when there is one (a call
  // opens one each).
  void pushScope() {
    ++detail::mapLayoutChanges;
    if (++depth_ == maps_.size()) maps_.push_back(std::make_unique<CScriptVariableMap>());
    current_ = maps_[depth_].get();
  }
  void popScope() {
    if (depth_ == 0) return;
    ++detail::mapLayoutChanges;
    CScriptVariableMap* popped = current_;
    current_ = maps_[--depth_].get();
    popped->clearAll();
  }
  void clearCurrent() { current_->clearAll(); }
  void clearScopes();
  std::size_t savedScopes() const { return depth_; }
  CScriptVariableMap& current() { return *current_; }

  void set(const std::string& name, CScriptObject* object) override { current_->set(name, object); }
  void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) override {
    current_->setOwned(name, std::move(object));
  }
  void setAt(const stx::ansistring_symbol& name, CScriptObject& object) override { current_->setAt(name, object); }
  void setText(const std::string& name, const std::string& text) { current_->setText(name, text); }
  void setNumber(const std::string& name, double value) { current_->setNumber(name, value); }
  CScriptObject* get(const std::string& name) override { return current_->get(name); }
  CScriptObject* find(const stx::ansistring_symbol& name) override { return current_->find(name); }
  bool exists(const std::string& name) override { return current_->exists(name); }
  void declare(const stx::ansistring_symbol& name) override { current_->declare(name); }

 private:
  // Maps [0, depth_] are open, the last current; those past were popped
  // and emptied.
  std::vector<std::unique_ptr<CScriptVariableMap>> maps_;
  std::size_t depth_ = 0;
  CScriptVariableMap* current_;
};

// The job scope: one map per job, none of them current, so job variables
// hold no value.
class CScriptJobVariableManager : public CScriptVariableScope {
 public:
  void set(const std::string& name, CScriptObject* object) override;
  void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) override;
  void setAt(const stx::ansistring_symbol& name, CScriptObject& object) override;
  CScriptObject* get(const std::string& name) override;
  CScriptObject* find(const stx::ansistring_symbol& name) override;
  bool exists(const std::string& name) override;
  void declare(const stx::ansistring_symbol& name) override;
  void clearCurrent();
  void clearJobs();

 private:
  std::unordered_map<std::string, std::unique_ptr<CScriptVariableMap>> jobs_;
  CScriptVariableMap* current_ = nullptr;
};

namespace detail {
// The managers of the local, global, module and system scopes by tag, and
// the job scope's, set while the managers exist.
inline CScriptVariableManager* scopeManagers[scopeJob] = {};
inline CScriptJobVariableManager* jobManager = nullptr;
}  // namespace detail

// ---- variable objects

// A local variable; the base of the other four scopes' classes.
class CScriptVariableObject : public CScriptObject {
 public:
  CScriptVariableObject();
  CScriptVariableObject(const CScriptVariableObject& other);
  std::unique_ptr<CScriptObject> clone() const override;

  // Names the variable: a scope without the name stores a NULL under it
  // (a parse being kept notes that for its copies to do).
  void setName(const std::string& name) override;
  std::string getValue() override;
  std::string formulaIn(CScriptState& state) override;
  // Runs the stored value (a NULL given the variable's line).
  CScriptObject* run(CScriptState& state) override;
  // The stored value, or the variable's own NULL.
  CScriptObject* resultIn(CScriptState& state) override;
  // A copy of the object's outcome stored under the name.
  void writeIn(CScriptState& state, CScriptObject* object) override;
  // A copy of the object itself stored under the name.
  void storeIn(CScriptState& state, CScriptObject* object) override;
  using CScriptObject::setValue;

  // run and getResult at once for a stored value that is plain (or none):
  // the value, read once; none (nothing done) when the value must run.
  [[gnu::always_inline]] CScriptObject* runPlain() {
    CScriptObject* value = stored();
    if (value && !value->hasPlainText()) return nullptr;
    // A plain value runs as itself: only the group level's check.
    CScriptDepthGuard::check(getLine(), "CScriptVariableObject::exec()", CScriptDepthGuard::Level::group);
    if (!value) return ownNull();
    if (value->getKind() == kindNull) value->setLine(getLine());
    return value;
  }
  // writeIn of a value that is its own result: a number, string or truth
  // value given to a variable holding one of its class is taken in place.
  [[gnu::always_inline]] void writeValue(CScriptObject& value) {
    if (scope_ != scopeJob)
      if (CScriptVariableManager* manager = detail::scopeManagers[scope_]) {
        manager->current().setPlainAt(symbol_, value);
        return;
      }
    writeIn(CScriptState::empty(), &value);
  }
  // Where the current map of the scope holds the name's value (valid until
  // that map next changes); none for a name it does not hold, and for the
  // job scope.
  std::unique_ptr<CScriptObject>* storage() const {
    CScriptVariableManager* manager = scope_ != scopeJob ? detail::scopeManagers[scope_] : nullptr;
    return manager ? manager->current().slot(symbol_) : nullptr;
  }
  // The value stored under the name, or the variable's own NULL.
  CScriptObject* value() {
    CScriptObject* value = stored();
    return value ? value : ownNull();
  }

  std::uint8_t scopeTag() const { return scope_; }
  const stx::ansistring_symbol& symbol() const { return symbol_; }
  // The scope this object works on; none before the engine starts.
  CScriptVariableScope* scope() const;

 protected:
  void setPrototypeName(const char* key, ScriptScope scope);

 private:
  // What a name the scope does not hold reads as: a NULL of the
  // variable's line, kept by the run side (the code keeps none).
  CScriptObject* ownNull() const;
  // The value stored under the name, or none.
  [[gnu::always_inline]] CScriptObject* stored() const {
    if (scope_ != scopeJob) {
      CScriptVariableManager* manager = detail::scopeManagers[scope_];
      return manager ? manager->current().find(symbol_) : nullptr;
    }
    return detail::jobManager ? detail::jobManager->find(symbol_) : nullptr;
  }
  ScriptScope scope_ = scopeLocal;
  stx::ansistring_symbol symbol_;
};

class CScriptGlobalVariableObject : public CScriptVariableObject {
 public:
  CScriptGlobalVariableObject();
  CScriptGlobalVariableObject(const CScriptGlobalVariableObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
};

class CScriptSystemVariableObject : public CScriptVariableObject {
 public:
  CScriptSystemVariableObject();
  CScriptSystemVariableObject(const CScriptSystemVariableObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
};

class CScriptModuleVariableObject : public CScriptVariableObject {
 public:
  CScriptModuleVariableObject();
  CScriptModuleVariableObject(const CScriptModuleVariableObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
};

class CScriptJobVariableObject : public CScriptVariableObject {
 public:
  CScriptJobVariableObject();
  CScriptJobVariableObject(const CScriptJobVariableObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
};

// "regist[name : value]": stores the value object itself as a system
// variable (an expression stays an expression).
class CScriptFunctionRegistObject : public CScriptFunctionObject {
 public:
  CScriptFunctionRegistObject();
  CScriptFunctionRegistObject(const CScriptFunctionRegistObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  void hook() override {}

 protected:
  CScriptObject* call(CScriptCall& c) override;
};

// ---- process-wide managers (none before createScriptVariableManagers)

void createScriptVariableManagers();
void releaseScriptVariableManagers();
CScriptVariableManager* localVariables();
CScriptVariableManager* globalVariables();
CScriptVariableManager* moduleVariables();
CScriptVariableManager* systemVariables();
CScriptJobVariableManager* jobVariables();
// The scope of a tag; none while the managers do not exist.
CScriptVariableScope* variableScope(std::uint8_t scope);
// What naming a variable of the scope does (CScriptParse replays it).
inline void declareScriptVariable(std::uint8_t scope, const stx::ansistring_symbol& name) {
  if (scope < scopeJob) {
    if (CScriptVariableManager* manager = detail::scopeManagers[scope]) manager->current().declare(name);
  } else if (scope == scopeJob && detail::jobManager) {
    detail::jobManager->declare(name);
  }
}

// The names of the current local scope (CScriptVariableMap::names); 0
// while the managers do not exist.
inline std::uint64_t localScopeNames() {
  CScriptVariableManager* locals = detail::scopeManagers[scopeLocal];
  return locals ? locals->current().names() : 0;
}

// Stored values being run and values let go of while they ran: a value
// replaced or dropped while it runs stays alive while its outcome may be
// read: to the end of the outermost run, or, made after `bornAfter`, until
// it stops running (a loop's round: none made before the loop is read).
void releaseScriptValue(std::unique_ptr<CScriptObject> value);
void releaseRetiredScriptValues(std::uint64_t bornAfter = 0);

// The scope a variable name belongs to (by its prefix).
CScriptVariableScope* scopeForName(const std::string& name);

// Runs the macro text and stores its outcome as a global variable; a text
// that fails with one of the program's errors (shown to the user) or gives
// nothing is stored as a STRING.
void setGlobalVariableFromScript(const std::string& name, const std::string& macroText);
void setGlobalVariableText(const std::string& name, const std::string& text);
void setGlobalVariableNumber(const std::string& name, double value);

void setSystemVariable(const std::string& name, CScriptObject* object);
CScriptObject* getSystemVariable(const std::string& name);
std::string getSystemVariableText(const std::string& name);
std::string getTrimmedSystemVariable(const std::string& name);

}  // namespace Script
