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

ParsedTexts::Entry* ParsedTexts::find(const std::string& text, std::int32_t line) {
  Cache& c = cache();
  if (c.open == 0) return nullptr;
  auto found = c.entries.find(KeyView{text, line});
  if (found == c.entries.end()) {
    found = c.entries.emplace(Key{text, line}, Entry()).first;
    found->second.text = std::make_shared<const std::string>(text);
  }
  Entry& entry = found->second;
  const std::uint64_t generation = CScriptPrototype::generation();
  if (entry.generation != generation) {
    std::shared_ptr<const std::string> kept = std::move(entry.text);
    entry = Entry();
    entry.generation = generation;
    entry.text = std::move(kept);
  }
  return &entry;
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
  for (const auto& element : entry.elements)
    walk(element.get(), [&entry](CScriptObject& node, std::size_t) {
      if (node.getKind() == kindVariable)
        if (auto* variable = dynamic_cast<CScriptVariableObject*>(&node)) entry.variables.push_back(variable);
      return true;
    });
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
  if (c.open > 0 && --c.open == 0) c.entries.clear();
}

}  // namespace Script::detail
