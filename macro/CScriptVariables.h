#pragma once
// Macro variables of five scopes (local, global, module, system, job). A
// variable object holds no value: it names a variable of its scope, and
// every read or write goes to that scope's store. Each scope is served by
// one process-wide manager.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/stx_symbol.h"
#include "macro/CScriptListInterface.h"
#include "macro/CScriptObject.h"
#include "macro/ScriptValues.h"

namespace Script {

class CScriptVariableMap;
class CScriptVariableScope;

namespace detail {
// The manager of each variable scope by its tag (CScriptVariableObject),
// set while the managers exist.
enum ScopeTag : std::uint8_t { scopeLocal, scopeGlobal, scopeModule, scopeSystem, scopeJob, scopeCount };
inline CScriptVariableScope* variableScopes[scopeCount] = {};
// Stored values being run now (CScriptVariableObject::exec), innermost
// last.
inline std::vector<const CScriptObject*> runningValues;
inline bool isRunning(const CScriptObject* value) {
  if (runningValues.empty()) return false;
  for (const CScriptObject* v : runningValues)
    if (v == value) return true;
  return false;
}
}  // namespace detail

bool takeValueInPlace(CScriptObject& target, const CScriptObject& value);

// What a variable object needs of its scope.
class CScriptVariableScope {
 public:
  virtual ~CScriptVariableScope() = default;
  virtual void set(const std::string& name, CScriptObject* object) = 0;
  virtual void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) = 0;
  // The stored object, valid until the scope next changes; one being run
  // stays alive until the outermost macro run ends, even when replaced.
  virtual CScriptObject* get(const std::string& name) = 0;
  // The same by an interned name, sparing the name's lookup in the pool.
  virtual CScriptObject* find(const stx::ansistring_symbol& name) = 0;
  virtual bool exists(const std::string& name) = 0;
  // The map searched now; none when the scope has none.
  CScriptVariableMap* currentMap() const { return map_; }

 protected:
  CScriptVariableMap* map_ = nullptr;
};

// One scope's variables: a flat table of name and value, searched by the
// name's symbol (hashed once it grows). Stored objects are owned by the
// map; one being run (CScriptVariableObject::exec) is retired instead of
// destroyed when the map replaces or drops it meanwhile. A variable named
// but never given a value holds a NULL made when first read (most are
// given one first). Emptied, the table keeps its room for the next scope
// that reuses the map.
class CScriptVariableMap : public CScriptVariableScope {
 public:
  using Slot = std::unique_ptr<CScriptObject>;

  CScriptVariableMap() { map_ = this; }
  CScriptVariableMap(const CScriptVariableMap&) = delete;
  CScriptVariableMap& operator=(const CScriptVariableMap&) = delete;
  ~CScriptVariableMap() override;
  void set(const std::string& name, CScriptObject* object) override;
  void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) override;
  // The same by an interned name; the slot now holding the object.
  Slot* setOwnedAt(const stx::ansistring_symbol& name, std::unique_ptr<CScriptObject> object);
  // The slot of the name, added holding NULL when there is none.
  Slot* declareAt(const stx::ansistring_symbol& name) {
    Slot* at = slot(name);
    return at ? at : add(name, nullptr);
  }
  void setText(const std::string& name, const std::string& text);
  void setNumber(const std::string& name, double value);
  CScriptObject* get(const std::string& name) override;
  CScriptObject* find(const stx::ansistring_symbol& name) override;
  bool exists(const std::string& name) override { return get(name) != nullptr; }
  // Where the value under an interned name is stored: valid while layout()
  // stays the same (an entry given another value stays where it is). The
  // slot of a NULL not yet read may be empty: valueIn gives its value.
  Slot* slot(const stx::ansistring_symbol& name) {
    if (index_.empty()) {
      for (Entry *e = entries_.data(), *end = e + used_; e != end; ++e)
        if (e->name == name) return &e->value;
      return nullptr;
    }
    return indexedSlot(name);
  }
  // slot, searching the newest entries first (for a name mostly named
  // last).
  Slot* newestSlot(const stx::ansistring_symbol& name) {
    if (!index_.empty()) return indexedSlot(name);
    for (Entry* e = entries_.data() + used_; e != entries_.data();)
      if ((--e)->name == name) return &e->value;
    return nullptr;
  }
  // Gives the stored value in the slot the contents of a value of its own
  // class (takeValueInPlace), in place, when it is not being run; false
  // when it does not apply.
  bool updateAt(Slot& slot, const CScriptObject& value) {
    if (!slot || detail::isRunning(slot.get())) return false;
    stamp_ = nextStamp();
    // Inline for a number, truth value or text (most writes).
    return takePlainValueInPlace(*slot, value) || takeValueInPlace(*slot, value);
  }
  // The value in a slot of this map.
  CScriptObject* valueIn(Slot& slot) { return slot ? slot.get() : makeNull(slot); }
  // Adds an entry for a name it does not hold; the slot now holding the
  // object (none stands for NULL).
  Slot* add(const stx::ansistring_symbol& name, Slot object) {
    // Mostly an entry left by the last scope that used the map.
    if (used_ == entries_.size() || used_ >= kScanned || !index_.empty()) return addGrowing(name, std::move(object));
    stamp_ = nextStamp();
    if (object) keptOnly_ = false;
    Entry& e = entries_[used_++];
    e.name = name;
    e.value = std::move(object);
    return &e.value;
  }
  // add holding NULL (none).
  Slot* addEmpty(const stx::ansistring_symbol& name) {
    if (used_ == entries_.size() || used_ >= kScanned || !index_.empty()) return addGrowingEmpty(name);
    stamp_ = nextStamp();
    Entry& e = entries_[used_++];
    e.name = name;
    // What the entry kept may serve the name's first value (copyIntoSpareAt).
    if (e.value) setAside(e.value);
    return &e.value;
  }
  // Gives an empty slot of this map a copy of a value, made in the value
  // set aside when that is of its class; false, with nothing done, when
  // none is.
  bool copyIntoSpareAt(Slot& slot, const CScriptObject& value) {
    if (slot || !spare_ || &typeid(*spare_) != &typeid(value) || value.getLeft() || value.getRight()) return false;
    spare_->takeSameNamedValueOf(value);
    CScriptObject::countTakenUp();
    stamp_ = nextStamp();
    slot = std::move(spare_);
    return true;
  }
  // add with a copy of a value: made in place in the value an emptied
  // entry kept (clearForReuse) when that is of its class.
  [[gnu::always_inline]] Slot* addCopy(const stx::ansistring_symbol& name, const CScriptObject& value) {
    if (used_ < entries_.size() && used_ < kScanned && index_.empty()) {
      Entry& e = entries_[used_];
      // What it keeps has no operands, nor a state of its own.
      if (e.value && &typeid(*e.value) == &typeid(value) && !value.getLeft() && !value.getRight()) {
        e.value->takeSameNamedValueOf(value);
        stamp_ = nextStamp();
        ++used_;
        e.name = name;
        return &e.value;
      }
    }
    return add(name, value.clone());
  }
  // Stores the object in a slot of this map, in place of its value.
  void replaceAt(Slot& slot, std::unique_ptr<CScriptObject> object) {
    // Mostly a variable named and not yet given a value: nothing to drop.
    if (!slot) {
      stamp_ = nextStamp();
      if (object && !isKeptForReuse(*object)) keptOnly_ = false;
      slot = std::move(object);
      return;
    }
    replaceValueAt(slot, std::move(object));
  }
  // Hands out the value in the slot, leaving it empty, when it is a plain
  // value of a class whose objects are the same as their copies
  // (takeValueInPlace) and is not being run; none otherwise. For a scope
  // about to go: the slot then stands for NULL.
  std::unique_ptr<CScriptObject> takePlainAt(Slot& slot) {
    if (!slot || !isSameAsCopy(*slot) || detail::isRunning(slot.get())) return nullptr;
    stamp_ = nextStamp();
    return std::move(slot);
  }
  // takePlainAt for the current frame of a scope about to be popped, which
  // gets new stamps then (nothing sees the map in between).
  std::unique_ptr<CScriptObject> takePlainAtPop(Slot& slot) {
    if (!slot || !isSameAsCopy(*slot) || detail::isRunning(slot.get())) return nullptr;
    return std::move(slot);
  }
  void clearAll();
  // clearAll for a map about to serve another scope: a number or truth
  // value stays in its emptied entry, for addCopy to make the next one in.
  void clearForReuse() {
    // Mostly a call's frame whose values all stay (its parameters) or are
    // gone (its result, taken): nothing to drop, nothing to call.
    if (detail::runningValues.empty() && index_.empty()) {
      const Entry* e = entries_.data();
      const Entry* end = e + used_;
      if (!keptOnly_)
        while (e != end && (!e->value || isKeptForReuse(*e->value))) ++e;
      if (keptOnly_ || e == end) {
        // One number serves both: each is only ever compared with its kind.
        stamp_ = layout_ = nextStamp();
        used_ = 0;
        keptOnly_ = true;
        return;
      }
    }
    dropForReuse();
  }
  // New stamps without a change: to any cache it is another map.
  void renew() {
    stamp_ = nextStamp();
    layout_ = nextStamp();
  }
  std::size_t size() const { return used_; }
  // Changes on every change of the map's entries (an entry replaced,
  // added, dropped or given another value in place); never the same for
  // two maps, even one made where another was.
  std::uint64_t stamp() const { return stamp_; }
  // Changes whenever a slot may move or go (the entries dropped or moved);
  // never the same for two maps either.
  std::uint64_t layout() const { return layout_; }

 private:
  struct Entry {
    stx::ansistring_symbol name;
    Slot value;
  };
  // Entries scanned without the index.
  static constexpr std::size_t kScanned = 16;
  static std::uint64_t nextStamp() { return ++lastStamp_; }
  // What an emptied entry keeps for addCopy: all a copy of it would be.
  static bool isKeptForReuse(const CScriptObject& value) {
    const std::type_info& type = typeid(value);
    return (&type == &typeid(CScriptNumberObject) || &type == &typeid(CScriptBoolObject)) && !value.getLeft() &&
           !value.getRight();
  }
  // clearForReuse dropping what it does not keep.
  [[gnu::noinline]] void dropForReuse();
  // Keeps the value an emptied entry kept as the spare, or drops it.
  void setAside(Slot& value) {
    if (!spare_ && CScriptObject::countSetAside(*value))
      spare_ = std::move(value);
    else
      value.reset();
  }
  [[gnu::noinline]] CScriptObject* makeNull(Slot& slot);
  // replaceAt of a slot holding a value.
  [[gnu::noinline]] void replaceValueAt(Slot& slot, std::unique_ptr<CScriptObject> object);
  static inline std::uint64_t lastStamp_ = 0;
  Slot* indexedSlot(const stx::ansistring_symbol& name);
  // add when the entries move or the index takes the new one.
  [[gnu::noinline]] Slot* addGrowing(const stx::ansistring_symbol& name, Slot object);
  [[gnu::noinline]] Slot* addGrowingEmpty(const stx::ansistring_symbol& name) { return addGrowing(name, nullptr); }
  void reindex();

  // The entries in use come first (used_ of them); those past them were
  // emptied for reuse.
  std::vector<Entry> entries_;
  std::size_t used_ = 0;
  // Open addressing over entries_ by symbol identity (entry + 1; 0 empty),
  // kept once the table outgrows a short scan.
  std::vector<std::uint32_t> index_;
  std::uint64_t stamp_ = nextStamp();
  std::uint64_t layout_ = nextStamp();
  // Every entry in use holds none or a value clearForReuse keeps, as far
  // as known (an object of another class added clears it): no need to
  // look at them. An object in place takes only values of its class.
  bool keptOnly_ = true;
  // A number or truth value an emptied entry kept, set aside when its
  // entry was named anew without a value (addEmpty), out of the live
  // count; the next value of its class written into an empty slot is made
  // in it.
  Slot spare_;
};

// Local, global, module and system scopes: a current map and a stack of
// saved ones (only the current map is ever searched).
class CScriptVariableManager : public CScriptVariableScope {
 public:
  CScriptVariableManager();
  // Inline: a user-function call pushes and pops one.
  void pushScope() {
    if (++depth_ == frames_.size()) return addFrame();
    // Emptied when popped, with new stamps then: to any cache it is
    // another map, and none has seen it since.
    current_ = frames_[depth_].get();
    map_ = current_;
  }
  void popScope() {
    if (depth_ == 0) return;
    CScriptVariableMap* popped = current_;
    current_ = frames_[--depth_].get();
    map_ = current_;
    // Its values go now, as they would with the map (but what addCopy
    // reuses, which nothing can reach).
    popped->clearForReuse();
  }
  void clearCurrent() { current_->clearAll(); }
  void clearScopes();
  std::size_t savedScopes() const { return depth_; }
  // The current map's stamp (another map is another stamp).
  std::uint64_t stamp() const { return current_->stamp(); }

  void set(const std::string& name, CScriptObject* object) override { current_->set(name, object); }
  void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) override {
    current_->setOwned(name, std::move(object));
  }
  void setText(const std::string& name, const std::string& text) { current_->setText(name, text); }
  void setNumber(const std::string& name, double value) { current_->setNumber(name, value); }
  CScriptObject* get(const std::string& name) override { return current_->get(name); }
  CScriptObject* find(const stx::ansistring_symbol& name) override { return current_->find(name); }
  bool exists(const std::string& name) override { return current_->exists(name); }

 private:
  [[gnu::noinline]] void addFrame();

  // The maps of the scopes open, outermost first, up to depth_ (the
  // current one); those past it were popped, emptied, for the next push.
  std::vector<std::unique_ptr<CScriptVariableMap>> frames_;
  std::size_t depth_ = 0;
  CScriptVariableMap* current_ = nullptr;
};

// The job scope: one map per job, none of them current, so job variables
// hold no value.
class CScriptJobVariableManager : public CScriptVariableScope {
 public:
  void set(const std::string& name, CScriptObject* object) override;
  void setOwned(const std::string& name, std::unique_ptr<CScriptObject> object) override;
  CScriptObject* get(const std::string& name) override;
  CScriptObject* find(const stx::ansistring_symbol& name) override;
  bool exists(const std::string& name) override;
  void clearCurrent();
  void clearJobs();

 private:
  std::map<std::string, std::unique_ptr<CScriptVariableMap>> jobs_;
};

// ---- variable objects

// A local variable; the base of the other four scopes' classes.
class CScriptVariableObject : public CScriptObject {
 public:
  CScriptVariableObject();
  CScriptVariableObject(const CScriptVariableObject& other);
  std::unique_ptr<CScriptObject> clone() const override;

  void assign(CScriptObject& other) override;
  void clear() override;
  void setName(const std::string& name) override;
  CScriptObject* getResult() override;
  std::string getValue() override;
  std::string getFormula() override;
  void write(CScriptObject* object) override;
  // write without the call, for an assignment to a local variable (most
  // writes).
  [[gnu::always_inline]] void writeInline(CScriptObject* object) {
    if (!object) return;
    CScriptVariableScope* s = scope();
    if (!s) return;
    CScriptObject* value = object->hasPlainText() ? object : object->getResult();
    CScriptVariableMap::Slot* at = nullptr;
    if (value) {
      at = storedSlot(s);
      if (at) {
        CScriptVariableMap* map = s->currentMap();
        // A variable named and not yet given a value (a call's local,
        // mostly) takes it in the value its map set aside.
        if (map->updateAt(*at, *value) || map->copyIntoSpareAt(*at, *value)) return;
      }
    }
    writeElsewhere(s, value, at);
  }
  void store(CScriptObject* object) override;
  // The same as write(value.get()), keeping a plain value itself instead of
  // a copy of it.
  void writeOwned(std::unique_ptr<CScriptObject> value);
  // The same as writeOwned(value.clone()) for a plain value. Inline for a
  // call's first parameter, into the frame just opened (empty).
  [[gnu::always_inline]] void writeCopy(const CScriptObject& value) {
    CScriptVariableScope* s = scope();
    CScriptVariableMap* map = s ? s->currentMap() : nullptr;
    if (map && map->size() == 0 && symbol_ && !getName().empty()) return keepSlot(*map, map->addCopy(*symbol_, value));
    writeCopyElsewhere(value);
  }
  CScriptObject* exec() override;
  using CScriptObject::setValue;
  // Becomes what a clone of other (a variable of the same class) would be.
  void takeVariableOf(const CScriptVariableObject& other);
  // Creates the variable in its scope when it has none, as naming it does.
  // Inline: a call's first run of a body names its every variable.
  void declare() {
    CScriptVariableScope* s = scope();
    CScriptVariableMap* map = s ? s->currentMap() : nullptr;
    // Usually named already; the slot is kept for the first use.
    if (map && symbol_) {
      if (CScriptVariableMap::Slot* at = map->slot(*symbol_)) return keepSlot(*map, at);
      return declareMissing(*map);
    }
    declareNew();
  }
  bool isLocal() const { return scopeTag_ == detail::scopeLocal; }
  // exec of a variable holding a plain value, which is then also its
  // result; none, with nothing done, for any other. inGuardedFrame: from
  // the frame of a guard that has checked the stack.
  CScriptObject* execPlain(bool inGuardedFrame = false) {
    CScriptObject* stored = storedValue(scope());
    if (!stored || !stored->hasPlainText()) return nullptr;
    // Running a plain value reads and changes nothing (its outcome is
    // itself): no need to keep it, nor to open the guard it checks.
    if (inGuardedFrame)
      CScriptDepthGuard::checkGroups(getLine(), kExecLocation);
    else
      CScriptDepthGuard::check(getLine(), kExecLocation, CScriptDepthGuard::Level::group);
    if (stored->getKind() == kindNull) stored->setLine(getLine());
    return stored;
  }
  // The variable that x is when it is a local one (its exec and result
  // those of this class), for the plain read's shortcut.
  static CScriptVariableObject* asLocal(CScriptObject* x) {
    return x && &typeid(*x) == &typeid(CScriptVariableObject) ? static_cast<CScriptVariableObject*>(x) : nullptr;
  }
  // Whether the stored value is a plain one (whose text is its own).
  bool holdsPlainValue() {
    CScriptVariableMap::Slot* at = storedSlot(scope());
    return at && (!*at || (*at)->hasPlainText());
  }

 protected:
  // The scope this class works on; none before the engine starts.
  CScriptVariableScope* scope() const { return detail::variableScopes[scopeTag_]; }
  void setPrototypeName(const char* key);
  void setScopeTag(detail::ScopeTag tag) { scopeTag_ = tag; }

 private:
  static constexpr const char* kExecLocation = "CScriptVariableObject::exec()";
  // writeCopy past its case of an empty map.
  [[gnu::noinline]] void writeCopyElsewhere(const CScriptObject& value);
  // write past its in-place cases (the value set aside included): into the
  // slot at, or a new one.
  [[gnu::noinline]] void writeElsewhere(CScriptVariableScope* s, CScriptObject* value,
                                        CScriptVariableMap::Slot* at);
  // writeElsewhere of a name not in the map.
  [[gnu::noinline]] void writeNew(CScriptVariableScope* s, CScriptObject* value);
  // exec of a missing value or one that is no plain one.
  [[gnu::noinline]] CScriptObject* execGuarded(CScriptObject* stored);
  // Runs a stored value that is no plain one, keeping it alive meanwhile.
  [[gnu::noinline]] static CScriptObject* execStored(CScriptObject& value);
  // Where the stored object of this variable's name in the scope s is
  // stored; none when there is none.
  CScriptVariableMap::Slot* storedSlot(CScriptVariableScope* s) {
    CScriptVariableMap* map = s ? s->currentMap() : nullptr;
    if (map && map->layout() == slotLayout_) return slot_;
    return map ? findSlot(*map) : nullptr;
  }
  CScriptVariableMap::Slot* findSlot(CScriptVariableMap& map);
  // The stored object of the name in the scope s; none when there is none.
  CScriptObject* storedValue(CScriptVariableScope* s) {
    CScriptVariableMap* map = s ? s->currentMap() : nullptr;
    // The slot found last, holding a value made (the usual case).
    if (map && map->layout() == slotLayout_)
      if (CScriptObject* value = slot_->get()) return value;
    return findValue(s);
  }
  [[gnu::noinline]] CScriptObject* findValue(CScriptVariableScope* s);
  // declare without a map, or without the name's symbol known.
  [[gnu::noinline]] void declareNew();
  // declareNew for a name with its symbol, just searched for in the map.
  [[gnu::noinline]] void declareMissing(CScriptVariableMap& map);
  // Keeps the slot found in the map for the next use.
  void keepSlot(CScriptVariableMap& map, CScriptVariableMap::Slot* at) {
    slot_ = at;
    slotLayout_ = map.layout();
  }
  // Whether the name's interned symbol is known (and then held).
  bool bindSymbol() { return symbol_ || lookupSymbol(); }
  bool lookupSymbol();
  // Forgets what was found for the name (when the name changes).
  void unbind() {
    symbol_.reset();
    slotLayout_ = 0;
  }

  // The name's interned symbol once it is known; dropped whenever the name
  // changes (setName, assign, clear).
  std::optional<stx::ansistring_symbol> symbol_;
  // The slot last found for the name, valid while the map it was found in
  // keeps that layout (layouts are never reused; 0 is none).
  CScriptVariableMap::Slot* slot_ = nullptr;
  std::uint64_t slotLayout_ = 0;
  detail::ScopeTag scopeTag_ = detail::scopeLocal;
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
  CScriptObject* exec() override;
  void hook() override {}
};

// ---- process-wide managers (none before createScriptVariableManagers)

void createScriptVariableManagers();
void releaseScriptVariableManagers();
// The local scope's manager: inline, as every user-function call asks.
inline CScriptVariableManager* localVariables() {
  return static_cast<CScriptVariableManager*>(detail::variableScopes[detail::scopeLocal]);
}
CScriptVariableManager* globalVariables();
CScriptVariableManager* moduleVariables();
CScriptVariableManager* systemVariables();
CScriptJobVariableManager* jobVariables();

// Stored values that their own evaluation replaced or dropped (a closure
// that assigns its variable) stay alive until the outermost macro run ends,
// so the outcome they handed out stays valid for their caller.
void retireScriptValue(std::unique_ptr<CScriptObject> value);
void releaseRetiredScriptValues();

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
