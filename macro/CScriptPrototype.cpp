/*
 * Keeps one process-wide registry that maps keys for keywords, operators and token types to
 * prototype objects, and turns each lexer token into a clone of the matching prototype. The
 * instance is built on first request from the value, operator and function tables, then from the
 * extra tables in the order they were added. A row whose key is already present replaces the
 * earlier prototype. The extra tables sit in a static list that outlives reset. Adding or removing
 * one also updates an instance already built, and every change bumps the generation counter.
 * create runs prototypeFor, then createFrom.
 */
#include "macro/CScriptPrototype.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "macro/CScriptLex.h"

namespace Script {

namespace {

// reset empties this slot and the next getInstance fills it again; a caller still holding the old
// shared_ptr keeps the old registry alive.
std::shared_ptr<CScriptPrototype>& instanceSlot() {
  static std::shared_ptr<CScriptPrototype> instance;
  return instance;
}

std::vector<std::span<const PrototypeEntry>>& extraTables() {
  static std::vector<std::span<const PrototypeEntry>> tables;
  return tables;
}

// Tables match by storage address and length, not by contents: equal rows in two different arrays
// count as two tables.
auto findTable(std::span<const PrototypeEntry> table) {
  auto& tables = extraTables();
  return std::find_if(tables.begin(), tables.end(), [&](std::span<const PrototypeEntry> t) {
    return t.data() == table.data() && t.size() == table.size();
  });
}

// For example "a_1" passes, while "_a", "1a" and "" fail.
bool isPlainWord(const std::string& name) {
  if (name.empty()) return false;
  auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

}  // namespace

const char* variableKeyFor(const std::string& word) {
  const char c1 = word.empty() ? '\0' : word[0];
  // The second character is read only for words longer than two characters. So "&&m" gives
  // MODULEVAR and "##j" gives JOBVAR, but "&&" alone and "#a" both give GLOBALVAR; "$x" gives
  // SYSTEMVAR and "x" gives VARIABLE.
  const char c2 = word.size() > 2 ? word[1] : '\0';
  if (c1 == '$') return "SYSTEMVAR";
  if (c1 != '&' && c1 != '#') return "VARIABLE";
  if (c1 == '&' && c2 == '&') return "MODULEVAR";
  if (c1 == '#' && c2 == '#') return "JOBVAR";
  return "GLOBALVAR";
}

CScriptPrototype::CScriptPrototype() {
  registerPrototypes(valuePrototypes());
  registerPrototypes(operatorPrototypes());
  registerPrototypes(functionPrototypes());
  // The order matters: on a shared key, the last table applied wins.
  for (std::span<const PrototypeEntry> table : extraTables()) registerPrototypes(table);
}

std::shared_ptr<CScriptPrototype> CScriptPrototype::getInstance() {
  std::shared_ptr<CScriptPrototype>& slot = instanceSlot();
  if (!slot) slot.reset(new CScriptPrototype());
  return slot;
}

void CScriptPrototype::reset() {
  instanceSlot().reset();
  ++generation_;
}

void CScriptPrototype::addExtraTable(std::span<const PrototypeEntry> table) {
  if (hasExtraTable(table)) return;
  extraTables().push_back(table);
  ++generation_;
  if (const std::shared_ptr<CScriptPrototype>& live = instanceSlot()) live->registerPrototypes(table);
}

void CScriptPrototype::removeExtraTable(std::span<const PrototypeEntry> table) {
  auto it = findTable(table);
  if (it == extraTables().end()) return;
  extraTables().erase(it);
  ++generation_;
  // The table has already left the list, so each of its keys gets back what the remaining tables
  // give it, or is erased.
  if (const std::shared_ptr<CScriptPrototype>& live = instanceSlot())
    for (const PrototypeEntry& entry : table) live->restoreKey(entry.key);
}

bool CScriptPrototype::hasExtraTable(std::span<const PrototypeEntry> table) {
  return findTable(table) != extraTables().end();
}

void CScriptPrototype::restoreKey(const std::string& key) {
  const PrototypeEntry* last = nullptr;
  // The last match wins, which mirrors the build order, so a restored key ends up as a fresh build
  // would have made it.
  auto scan = [&](std::span<const PrototypeEntry> table) {
    for (const PrototypeEntry& entry : table)
      if (std::strcmp(entry.key, key.c_str()) == 0) last = &entry;
  };
  scan(valuePrototypes());
  scan(operatorPrototypes());
  scan(functionPrototypes());
  for (std::span<const PrototypeEntry> table : extraTables()) scan(table);
  if (last != nullptr) {
    registerPrototype(key, last->make());
    return;
  }
  prototypes_.erase(key);
  ++generation_;
}

void CScriptPrototype::registerPrototype(const std::string& key, std::unique_ptr<CScriptObject> object) {
  // A factory that returns none leaves any earlier prototype and the generation unchanged.
  if (!object) return;
  prototypes_[key] = std::move(object);
  ++generation_;
}

void CScriptPrototype::registerPrototypes(std::span<const PrototypeEntry> table) {
  for (const PrototypeEntry& entry : table) registerPrototype(entry.key, entry.make());
}

CScriptObject* CScriptPrototype::find(const std::string& key) const {
  auto it = prototypes_.find(key);
  return it == prototypes_.end() ? nullptr : it->second.get();
}

bool CScriptPrototype::canDefineFunction(const std::string& name) const {
  // These three names are refused even when no prototype holds them.
  if (!isPlainWord(name) || name == "true" || name == "false" || name == "PI") return false;
  const CScriptObject* existing = find(name);
  // An existing function key may be redefined; a key of any other kind stays as it is.
  return !existing || existing->getKind() == kindFunction;
}

namespace {
// The key a token's object is registered under, when its type decides it.
const char* keyOfType(std::uint8_t tokenType) {
  switch (tokenType) {
    case ctNumber: return "NUMBER";
    case ctList: return "{LIST}";
    case ctClosure: return "[CLOSURE]";
    case ctParenthesis: return "(PARENTHESIS)";
    case ctString: return "STRING";
    default: return nullptr;
  }
}
}  // namespace

const CScriptObject* CScriptPrototype::prototypeFor(std::uint8_t tokenType, const std::string& text,
                                                    bool* variable) const {
  if (variable) *variable = false;
  const char* key = keyOfType(tokenType);
  // Typed tokens look up their type key, while words and symbols look up their own text. A keyword
  // word is therefore found before its prefix is ever checked.
  if (const CScriptObject* prototype = find(key ? std::string(key) : text)) return prototype;
  // Only a word falls back to a variable prototype; an unknown symbol run gives none.
  if (tokenType != ctWord) return nullptr;
  if (variable) *variable = true;
  return find(variableKeyFor(text));
}

std::unique_ptr<CScriptObject> CScriptPrototype::createFrom(const CScriptObject& prototype, bool variable,
                                                            std::uint8_t tokenType, const std::string& text,
                                                            std::int32_t line) const {
  std::unique_ptr<CScriptObject> object = prototype.clone();
  // A variable clone is named by its text and starts with an empty value.
  if (variable) {
    object->setName(text);
    object->setValue(std::string());
  } else if (const char* key = keyOfType(tokenType)) {
    object->setName(key);
    object->setValue(text);
  } else {
    object->setName(text);
    // "true" and "false" keep the value their prototype carries.
    if (text != "true" && text != "false") object->setValue(text);
  }
  object->setLine(line);
  return object;
}

std::unique_ptr<CScriptObject> CScriptPrototype::create(std::uint8_t tokenType, const std::string& text,
                                                        std::int32_t line) {
  bool variable = false;
  const CScriptObject* prototype = prototypeFor(tokenType, text, &variable);
  return prototype ? createFrom(*prototype, variable, tokenType, text, line) : nullptr;
}

}  // namespace Script
