#include "macro/private/ScriptParseCache.h"

#include <unordered_map>

#include "macro/CScriptPrototype.h"

namespace Script::detail {

namespace {

struct Cache {
  int open = 0;
  std::unordered_map<std::string, ParsedTexts::Entry> entries;
};

Cache& cache() {
  static Cache c;
  return c;
}

// Copies of deeper trees would recurse too deep; they are parsed each time.
constexpr std::size_t kMaxKeptDepth = 64;

// Visits every node of a tree without recursing; false stops the walk.
template <class Visit>
bool walk(CScriptObject* root, Visit visit) {
  std::vector<std::pair<CScriptObject*, std::size_t>> pending{{root, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!visit(*node, depth)) return false;
    if (node->getLeft()) pending.emplace_back(node->getLeft(), depth + 1);
    if (node->getRight()) pending.emplace_back(node->getRight(), depth + 1);
  }
  return true;
}

}  // namespace

ParsedTexts::Entry* ParsedTexts::find(const std::string& text, std::int32_t line) {
  Cache& c = cache();
  if (c.open == 0) return nullptr;
  std::string key = text;
  key.append(reinterpret_cast<const char*>(&line), sizeof line);
  Entry& entry = c.entries[std::move(key)];
  const std::uint64_t generation = CScriptPrototype::generation();
  if (entry.generation != generation) {
    entry = Entry();
    entry.generation = generation;
  }
  return &entry;
}

void ParsedTexts::parsed(Entry& entry, const ElementList& parsed) {
  if (!entry.seen) {
    entry.seen = true;
    return;
  }
  if (!entry.elements.empty()) return;
  for (const auto& element : parsed)
    if (!walk(element.get(), [](CScriptObject&, std::size_t depth) { return depth <= kMaxKeptDepth; })) return;
  CScriptParseCopy copying;
  for (const auto& element : parsed) entry.elements.push_back(element->clone());
}

void ParsedTexts::copy(const Entry& entry, ElementList& out) {
  {
    CScriptParseCopy copying;
    for (const auto& element : entry.elements) out.push_back(element->clone());
  }
  // Naming a variable while parsing creates it in its scope.
  for (const auto& element : out)
    walk(element.get(), [](CScriptObject& node, std::size_t) {
      if (node.getKind() == kindVariable) node.setName(node.getName());
      return true;
    });
}

void ParsedTexts::open() { ++cache().open; }

void ParsedTexts::close() {
  Cache& c = cache();
  if (c.open > 0 && --c.open == 0) c.entries.clear();
}

}  // namespace Script::detail
