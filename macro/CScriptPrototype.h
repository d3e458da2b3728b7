#pragma once
// The keyword registry: one prototype object per keyword, operator symbol
// and token kind; every object of a parsed macro is a clone of one. Words
// that are no keyword become variables of the scope their prefix names.
//
// The registry is filled from tables of entries (key, factory), in table
// order: the values, the operators and the built-in functions (see
// ScriptBuiltins.cpp), then the tables that higher layers added (the
// estimate data's data functions), in the order they were added. A later
// table entry with a key already present replaces the earlier prototype.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "foundation/stx_symbol.h"
#include "macro/CScriptObject.h"

namespace Script {

// One row of a prototype table.
struct PrototypeEntry {
  const char* key;
  std::unique_ptr<CScriptObject> (*make)();
};

// The factory of a table row for a class with a default constructor.
template <class T>
std::unique_ptr<CScriptObject> makePrototype() {
  return std::make_unique<T>();
}

// The built-in tables, in registration order.
std::span<const PrototypeEntry> valuePrototypes();
std::span<const PrototypeEntry> operatorPrototypes();
std::span<const PrototypeEntry> functionPrototypes();

class CScriptPrototype {
 public:
  static std::shared_ptr<CScriptPrototype> getInstance();
  // Drops the registry (user functions included); the next getInstance
  // builds it afresh.
  static void reset();

  // Tables added by a higher layer stay for the process (a reset keeps
  // them): every build applies them after the built-in tables. Adding
  // applies the table to a registry already built; removing puts back, in
  // the registry built, what the remaining tables give each of its keys.
  // The table's storage must outlive its use; adding it twice adds it once.
  static void addExtraTable(std::span<const PrototypeEntry> table);
  static void removeExtraTable(std::span<const PrototypeEntry> table);
  static bool hasExtraTable(std::span<const PrototypeEntry> table);

  // Changes whenever what a text parses into may change: a build, a reset,
  // a prototype registered or restored, a table added or removed. Caches of
  // parsed texts key on it. Inline: asked at every first run of a group.
  static std::uint64_t generation() { return generation_; }

  // A new object for a token (type and text as the lexer gives them), or
  // none for a symbol run that is no key.
  std::unique_ptr<CScriptObject> create(std::uint8_t tokenType, const std::string& text, std::int32_t line);
  // The prototype create copies for the token, or none; `variable` tells
  // whether it is a variable's, chosen by the word's prefix.
  const CScriptObject* prototypeFor(std::uint8_t tokenType, const std::string& text, bool* variable = nullptr) const;
  // create's object, from the prototype prototypeFor gave.
  std::unique_ptr<CScriptObject> createFrom(const CScriptObject& prototype, bool variable, std::uint8_t tokenType,
                                            const std::string& text, std::int32_t line) const;

  // Adds the prototype or replaces the one under the key.
  void registerPrototype(const std::string& key, std::unique_ptr<CScriptObject> object);
  void registerPrototypes(std::span<const PrototypeEntry> table);

  // Whether a user function may take this name: a plain word (a letter,
  // then letters, digits and "_") that is no key yet or the key of a
  // function. Values, variables, groups, the terminal, operators and the
  // constants keep their keys, so no macro text can break later parses.
  bool canDefineFunction(const std::string& name) const;

  // The prototype under a key, or none.
  CScriptObject* find(const std::string& key) const;
  std::size_t size() const { return prototypes_.size(); }

 private:
  inline static std::uint64_t generation_ = 0;
  CScriptPrototype();
  // The key's prototype as the built-in and extra tables give it; the key
  // goes when no table has it.
  void restoreKey(const std::string& key);
  // By the key's text: a parse asks for a key per token, and a text that
  // names no key is looked for without being interned.
  std::unordered_map<std::string, std::unique_ptr<CScriptObject>> prototypes_;
};

// The variable key ("VARIABLE", "GLOBALVAR", "SYSTEMVAR", "MODULEVAR",
// "JOBVAR") that a word's first characters choose.
const char* variableKeyFor(const std::string& word);

}  // namespace Script
