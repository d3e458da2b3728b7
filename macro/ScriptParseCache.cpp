#include "macro/private/ScriptParseCache.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"

namespace Script::detail {

namespace {

// Entries by text and first line; looked up without building a key.
struct Key {
  std::string text;
  std::int32_t line;
};
struct KeyView {
  std::string_view text;
  std::int32_t line;
};
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(const KeyView& k) const noexcept {
    return std::hash<std::string_view>()(k.text) ^ (static_cast<std::size_t>(k.line) * 0x9E3779B97F4A7C15ull);
  }
  std::size_t operator()(const Key& k) const noexcept { return (*this)(KeyView{k.text, k.line}); }
};
struct KeyEqual {
  using is_transparent = void;
  static KeyView view(const Key& k) { return {k.text, k.line}; }
  static KeyView view(const KeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return view(a).line == view(b).line && view(a).text == view(b).text;
  }
};

struct Cache {
  int open = 0;
  // Counts the times every entry went, so that older hints are known stale.
  std::uint64_t epoch = 1;
  std::unordered_map<Key, ParsedTexts::Entry, KeyHash, KeyEqual> entries;
};

Cache& cache() {
  static Cache c;
  return c;
}

// Copies of deeper trees would recurse too deep; they are parsed each time.
constexpr std::size_t kMaxKeptDepth = 64;

// Visits every node of a tree without recursing; false stops the walk.
// Small trees keep their pending nodes on the stack.
template <class Visit>
bool walk(CScriptObject* root, Visit visit) {
  using Pending = std::pair<CScriptObject*, std::size_t>;
  constexpr std::size_t kOnStack = 32;
  Pending near[kOnStack];
  std::size_t count = 0;
  std::vector<Pending> far;
  auto push = [&](CScriptObject* node, std::size_t depth) {
    if (count < kOnStack)
      near[count++] = {node, depth};
    else
      far.emplace_back(node, depth);
  };
  push(root, 1);
  while (count > 0 || !far.empty()) {
    Pending next;
    if (!far.empty()) {
      next = far.back();
      far.pop_back();
    } else {
      next = near[--count];
    }
    auto [node, depth] = next;
    if (!visit(*node, depth)) return false;
    if (node->getLeft()) push(node->getLeft(), depth + 1);
    if (node->getRight()) push(node->getRight(), depth + 1);
  }
  return true;
}

}  // namespace

ParsedTexts::Entry* ParsedTexts::find(const std::string& text, std::int32_t line, ParseHint* hint) {
  Cache& c = cache();
  if (c.open == 0) return nullptr;
  Entry* entry = nullptr;
  if (hint && hint->entry && hint->epoch == c.epoch && hint->entry->line == line && *hint->entry->text == text) {
    entry = hint->entry;
  } else {
    auto found = c.entries.find(KeyView{text, line});
    if (found == c.entries.end()) {
      found = c.entries.emplace(Key{text, line}, Entry()).first;
      found->second.text = std::make_shared<const std::string>(text);
      found->second.line = line;
    }
    entry = &found->second;
    if (hint) *hint = ParseHint{entry, c.epoch};
  }
  const std::uint64_t generation = CScriptPrototype::generation();
  if (entry->generation != generation) {
    std::shared_ptr<const std::string> kept = std::move(entry->text);
    *entry = Entry();
    entry->generation = generation;
    entry->line = line;
    entry->text = std::move(kept);
  }
  return entry;
}

void ParsedTexts::parsed(Entry& entry, const CScriptElements& parsed) {
  if (!entry.seen) {
    entry.seen = true;
    return;
  }
  if (!entry.elements.empty()) return;
  for (std::size_t i = 0; i < parsed.size(); ++i)
    if (!walk(parsed[i], [](CScriptObject&, std::size_t depth) { return depth <= kMaxKeptDepth; })) return;
  {
    CScriptParseCopy copying;
    for (std::size_t i = 0; i < parsed.size(); ++i) entry.elements.push_back(parsed[i]->clone());
  }
  // The kept groups find their own texts' entries now: their copies take
  // the hint along.
  std::vector<CScriptListInterface*> groups;
  for (const auto& element : entry.elements)
    walk(element.get(), [&entry, &groups](CScriptObject& node, std::size_t) {
      if (node.getKind() == kindVariable)
        if (auto* variable = dynamic_cast<CScriptVariableObject*>(&node)) entry.variables.push_back(variable);
      if (node.isList())
        if (auto* group = dynamic_cast<CScriptListInterface*>(&node)) groups.push_back(group);
      return true;
    });
  for (CScriptListInterface* group : groups) group->rememberParse();
}

void ParsedTexts::copy(const Entry& entry, CScriptElements& out) {
  {
    CScriptParseCopy copying;
    out.reserve(out.size() + entry.elements.size());
    for (const auto& element : entry.elements) out.push_back(element->clone());
  }
  // Naming a variable while parsing creates it in its scope; the kept
  // variable of the same class and name does it for its copy.
  for (CScriptVariableObject* variable : entry.variables) variable->declare();
}

void ParsedTexts::declareVariables(CScriptObject& root) {
  // Mostly a bare name.
  if (!root.getLeft() && !root.getRight()) {
    if (root.getKind() == kindVariable)
      if (auto* variable = dynamic_cast<CScriptVariableObject*>(&root)) variable->declare();
    return;
  }
  walk(&root, [](CScriptObject& node, std::size_t) {
    if (node.getKind() == kindVariable)
      if (auto* variable = dynamic_cast<CScriptVariableObject*>(&node)) variable->declare();
    return true;
  });
}

void ParsedTexts::open() { ++cache().open; }

void ParsedTexts::close() {
  Cache& c = cache();
  if (c.open > 0 && --c.open == 0) {
    c.entries.clear();
    ++c.epoch;
  }
}

}  // namespace Script::detail
