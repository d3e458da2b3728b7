#include "macro/private/ScriptParseCache.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <type_traits>
#include <typeinfo>

#include "foundation/CScriptException.h"
#include "macro/CScriptArithmeticOperators.h"
#include "macro/CScriptFunctions.h"
#include "macro/CScriptOperators.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/SmallStack.h"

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
  std::unordered_map<Key, ParsedTexts::Entry, KeyHash, KeyEqual> entries;
};

// Runs open, and the times every entry went (so that older hints are
// known stale): plain values, read at every call of a shared body.
int openRuns = 0;
std::uint64_t cacheEpoch = 1;

Cache& cache() {
  static Cache c;
  return c;
}

// Copies of deeper trees would recurse too deep; they are parsed each time.
constexpr std::size_t kMaxKeptDepth = 64;

// Visits every node of a tree without recursing; false stops the walk.
template <class Visit>
bool walk(CScriptObject* root, Visit visit) {
  SmallStack<std::pair<CScriptObject*, std::size_t>, 32> pending;
  pending.push({root, 1});
  while (!pending.empty()) {
    auto [node, depth] = pending.pop();
    if (!visit(*node, depth)) return false;
    if (node->getLeft()) pending.push({node->getLeft(), depth + 1});
    if (node->getRight()) pending.push({node->getRight(), depth + 1});
  }
  return true;
}

}  // namespace

ParsedTexts::Entry* ParsedTexts::find(const std::string& text, std::int32_t line, ParseHint* hint) {
  if (openRuns == 0) return nullptr;
  Cache& c = cache();
  Entry* entry = nullptr;
  if (hint && hint->entry && hint->epoch == cacheEpoch && hint->entry->line == line && *hint->entry->text == text) {
    entry = hint->entry;
  } else {
    auto found = c.entries.find(KeyView{text, line});
    if (found == c.entries.end()) {
      found = c.entries.emplace(Key{text, line}, Entry()).first;
      found->second.text = std::make_shared<const std::string>(text);
      found->second.line = line;
    }
    entry = &found->second;
    if (hint) *hint = ParseHint{entry, cacheEpoch};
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

void ParsedTexts::open() { ++openRuns; }

void ParsedTexts::close() {
  if (openRuns > 0 && --openRuns == 0) {
    Cache& c = cache();
    c.entries.clear();
    ++cacheEpoch;
  }
}

}  // namespace Script::detail

// ---- shared user-function bodies

namespace Script::detail {

namespace {

// Every class whose whole between-run state is its held result, a group's
// parse or a call site's own state. The class's entry, or none.
const std::type_info* sharedKind(const CScriptObject& node) {
  static const std::type_info* const kinds[] = {
      &typeid(CScriptNullObject),           &typeid(CScriptNumberObject),
      &typeid(CScriptPiNumberObject),       &typeid(CScriptBoolObject),
      &typeid(CScriptStringObject),         &typeid(CScriptTerminalObject),
      &typeid(CScriptVariableObject),       &typeid(CScriptGlobalVariableObject),
      &typeid(CScriptSystemVariableObject), &typeid(CScriptModuleVariableObject),
      &typeid(CScriptJobVariableObject),    &typeid(CScriptAssignObject),
      &typeid(CScriptAssign2Object),        &typeid(CScriptPlusObject),
      &typeid(CScriptMinusObject),          &typeid(CScriptMultiplyObject),
      &typeid(CScriptDoObject),             &typeid(CScriptDivideObject),
      &typeid(CScriptDivideIntegerObject),  &typeid(CScriptQuoteIntObject),
      &typeid(CScriptPowerObject),          &typeid(CScriptEqualObject),
      &typeid(CScriptNotEqualObject),       &typeid(CScriptLessObject),
      &typeid(CScriptLessOrEqualObject),    &typeid(CScriptGreaterObject),
      &typeid(CScriptGreaterOrEqualObject), &typeid(CScriptAndObject),
      &typeid(CScriptOrObject),             &typeid(CScriptIfTrueObject),
      &typeid(CScriptIfFalseObject),        &typeid(CScriptListObject),
      &typeid(CScriptClosureObject),        &typeid(CScriptParenthesisObject),
      &typeid(CScriptFunctionIfObject),     &typeid(CScriptFunctionUserFuncObject),
  };
  const std::type_info& type = typeid(node);
  // Mostly the very same type_info: no name compared.
  for (const std::type_info* kind : kinds)
    if (kind == &type) return kind;
  for (const std::type_info* kind : kinds)
    if (*kind == type) return kind;
  return nullptr;
}

bool sharable(const CScriptObject& node) { return sharedKind(node) != nullptr; }

// The classes that run each of their parts at most once per run of their
// own: not a loop, nor a list (its readers run its elements), nor a
// variable (which runs none).
bool runsPartsOnce(const CScriptObject& node) {
  const std::type_info* kind = sharedKind(node);
  return kind && kind != &typeid(CScriptDoObject) && kind != &typeid(CScriptListObject) &&
         node.getKind() != kindVariable;
}

// The classes that never change the result they are made with.
bool keepsItsResult(const CScriptObject& node) {
  const std::type_info& type = typeid(node);
  return type == typeid(CScriptAssignObject) || type == typeid(CScriptAssign2Object) ||
         type == typeid(CScriptIfTrueObject) || type == typeid(CScriptIfFalseObject) || type == typeid(CScriptDoObject);
}

// Groups nested deeper, or bodies larger, are not shared.
constexpr int kMaxGroupNesting = 32;
constexpr std::size_t kMaxSharedNodes = 4096;

// The nodes of a tree in walk order.
std::vector<CScriptObject*> nodesOf(CScriptObject* root) {
  std::vector<CScriptObject*> nodes;
  walk(root, [&nodes](CScriptObject& node, std::size_t) {
    nodes.push_back(&node);
    return true;
  });
  return nodes;
}

// While one lives, naming a variable creates it nowhere: a copy parsed
// ahead names its variables when a call site first runs its groups.
class ScopesAside {
 public:
  ScopesAside() {
    for (int i = 0; i < scopeCount; ++i) {
      kept_[i] = variableScopes[i];
      variableScopes[i] = nullptr;
    }
  }
  ~ScopesAside() {
    for (int i = 0; i < scopeCount; ++i) variableScopes[i] = kept_[i];
  }
  ScopesAside(const ScopesAside&) = delete;
  ScopesAside& operator=(const ScopesAside&) = delete;

 private:
  CScriptVariableScope* kept_[scopeCount];
};

}  // namespace

// The nodes of a copy with a state of their own, in a fixed order: every
// one's held result, the groups' (call sites included) first-run marks,
// the call sites' own state.
struct BodyCopy {
  std::unique_ptr<CScriptClosureObject> root;
  std::vector<CScriptObject*> results;
  std::vector<CScriptListInterface*> groups;
  std::vector<CScriptFunctionUserFuncObject*> sites;
  // The nodes inside a group follow its own: per group, the position of
  // its own result and the ends of its inner results and groups.
  std::vector<std::uint32_t> groupSlot;
  std::vector<std::uint32_t> resultsEnd;
  std::vector<std::uint32_t> groupsEnd;
  // The nodes with a held result right inside each group (its inner
  // groups' own included, not their inner nodes), by group: those a run
  // of the group may change (positions in BodyPool::directAt), each with
  // what it holds in the copy never run.
  struct Direct {
    CScriptObject* node;
    const CScriptHeldResult* fresh;
  };
  std::vector<Direct> direct;
  // The call sites in the order of BodyPool::siteOrder: by the group they
  // are right inside.
  std::vector<CScriptFunctionUserFuncObject*> sitesByGroup;
  // What the end of an only call does for a set of groups that ran (bit g
  // for group g; bodies of at most 64 groups), made when first met: fill
  // planned[begin, pending) in place, make planned[pending, end) pending
  // NULLs, give plannedSites[sites, sitesEnd) the state of a site never
  // run; a node whose fresh result is an object leaves the copy not ready.
  struct Plan {
    std::uint64_t ran;
    std::uint32_t begin, pending, end, sites, sitesEnd;
    bool makesObjects;
    // The same ranges in planned and plannedSites as they stand (set
    // again whenever a plan is added).
    const Direct *plainAt, *pendingAt, *endAt;
    CScriptFunctionUserFuncObject* const *sitesAt, *const *sitesEndAt;
  };
  static constexpr std::size_t kPlans = 8;
  std::vector<Plan> plans;
  std::vector<Direct> planned;
  std::vector<CScriptFunctionUserFuncObject*> plannedSites;
  // Per group: the nodes right inside it hold what they hold in the copy
  // never run (all of them do while the copy is ready). Neither is ever
  // true when they do not.
  std::unique_ptr<bool[]> innerFresh;
  // A group of it parsed as any group would (its shape may have changed).
  bool tainted = false;
  // It runs its site's only call: nothing it holds is kept after.
  bool onlyCall = false;
  // In its pool's spares with the whole state of the copy never run: its
  // last turn, an only call's, put it back at its end.
  bool ready = false;
  // CScriptObject::pendingNullsMade() when its only call began.
  std::uint64_t nullsMadeBefore = 0;
};

namespace {

// The held results a record keeps: a group the site has never run has run
// none of its inner nodes, which hold what the copy never run holds; they
// are not kept. Calls keep(begin, end) for each run of kept positions.
template <class Keep>
void forKeptResults(const BodyCopy& shape, const bool* run, Keep keep) {
  const std::size_t groups = shape.groups.size();
  std::size_t next = 0;
  for (std::size_t g = 0; g < groups;) {
    if (run[g]) {
      ++g;
      continue;
    }
    keep(next, shape.groupSlot[g] + std::size_t{1});
    next = shape.resultsEnd[g];
    g = shape.groupsEnd[g];
  }
  keep(next, shape.results.size());
}

}  // namespace

class BodyPool {
 public:
  ~BodyPool() {
    for (CScriptHeldResult& held : fresh) held.clear();
    for (void* chunk : chunks) giveChunk(chunk);
  }
  // The records of the pool's call sites, all of one size, mostly go
  // together at the run's end: they are carved from chunks that go with
  // the pool, and one freed before is used again.
  void* recordBlock(std::size_t bytes) {
    if (!detail::kPooled) return ::operator new(bytes);
    if (void* block = freeRecords) {
      freeRecords = *static_cast<void**>(block);
      return block;
    }
    if (static_cast<std::size_t>(chunkEnd - chunkNext) < bytes) {
      const std::size_t room = std::max<std::size_t>(kChunkBytes, bytes);
      chunks.reserve(chunks.size() + 1);
      chunkNext = static_cast<char*>(room == kChunkBytes ? takeChunk() : ::operator new(room));
      chunkEnd = chunkNext + room;
      chunks.push_back(chunkNext);
    }
    void* block = chunkNext;
    chunkNext += bytes;
    return block;
  }
  void giveBack(void* block) noexcept {
    if (!detail::kPooled) return ::operator delete(block);
    *static_cast<void**>(block) = freeRecords;
    freeRecords = block;
  }
  std::uint64_t generation = 0;
  bool usable = false;
  // The records made and not freed; while there are any, the pool keeps
  // itself (counted here rather than by each record's own reference).
  std::size_t records = 0;
  std::shared_ptr<BodyPool> self;
  // A copy never run: the state of a site's first call.
  BodyCopy pristine;
  // What the pristine copy's body and nodes hold, for a site's first call.
  std::vector<CScriptHeldResult> fresh;
  // Where the pristine copy's nodes with a state of their own stand among
  // all its nodes (in the order allNodes gives): a copy of the same shape
  // finds its own there.
  std::vector<std::uint32_t> resultAt;
  std::vector<std::uint32_t> groupAt;
  std::vector<std::uint32_t> siteAt;
  // The positions of BodyCopy::direct among the results: group by group
  // the nodes but the variables holding a pending NULL (see GroupFill),
  // then group by group those (from variablesStart[g] to
  // variablesStart[g + 1]); and what each holds in the copy never run.
  // Noted when the first copy is made.
  std::vector<std::uint32_t> directAt;
  std::vector<std::uint32_t> variablesStart;
  std::vector<const CScriptHeldResult*> directFresh;
  // Per group, its part of directAt by what the end of an only call does
  // with each: [plain, pending) fill a plain value in place, [pending,
  // other) make a pending NULL, [other, end) would make an object; and
  // [sites, sitesEnd) of siteOrder, the call sites right inside it.
  struct GroupFill {
    std::uint32_t plain, pending, other, end, sites, sitesEnd;
  };
  std::vector<GroupFill> fill;
  std::vector<std::uint32_t> siteOrder;
  std::vector<std::unique_ptr<BodyCopy>> spare;
  // Copies made: the room the spare ones may need.
  std::size_t copies = 0;
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  // Chunks of pools gone, for the next run's pools: given back to the
  // heap at every run's end, they would be trimmed and faulted in again.
  static constexpr std::size_t kChunksKept = 256;
  static std::vector<void*>& keptChunks() {
    static std::vector<void*>* kept = new std::vector<void*>();  // never destroyed
    return *kept;
  }
  static void* takeChunk() {
    std::vector<void*>& kept = keptChunks();
    if (kept.empty()) return ::operator new(kChunkBytes);
    void* chunk = kept.back();
    kept.pop_back();
    return chunk;
  }
  static void giveChunk(void* chunk) noexcept {
    std::vector<void*>& kept = keptChunks();
    if (kept.size() < kChunksKept && kept.size() < kept.capacity())
      kept.push_back(chunk);
    else if (kept.size() < kChunksKept && reserveKept(kept))
      kept.push_back(chunk);
    else
      ::operator delete(chunk);
  }
  static bool reserveKept(std::vector<void*>& kept) noexcept {
    try {
      kept.reserve(kChunksKept);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  std::vector<void*> chunks;
  char* chunkNext = nullptr;
  char* chunkEnd = nullptr;
  void* freeRecords = nullptr;
};

static_assert(sizeof(CallState) % alignof(CScriptHeldResult) == 0 &&
              sizeof(CScriptHeldResult) % alignof(SiteState) == 0);
static_assert(std::is_trivially_destructible_v<CScriptHeldResult> && std::is_trivially_destructible_v<SiteState>);

std::unique_ptr<CallState> CallState::make(const std::shared_ptr<BodyPool>& pool) {
  const BodyCopy& shape = pool->pristine;
  const std::size_t bytes = sizeof(CallState) + shape.results.size() * sizeof(CScriptHeldResult) +
                            shape.sites.size() * sizeof(SiteState) + shape.groups.size() * sizeof(bool);
  auto* state = new (pool->recordBlock(bytes)) CallState();
  state->results = static_cast<std::uint32_t>(shape.results.size());
  state->sites = static_cast<std::uint32_t>(shape.sites.size());
  state->groups = static_cast<std::uint32_t>(shape.groups.size());
  state->pool = pool.get();
  if (pool->records++ == 0) pool->self = pool;
  // Left unfilled until the first call ends.
  for (std::uint32_t i = 0; i < state->results; ++i) new (state->heldResults() + i) CScriptHeldResult;
  for (std::uint32_t i = 0; i < state->sites; ++i) new (state->siteStates() + i) SiteState;
  return std::unique_ptr<CallState>(state);
}

CallState::~CallState() {
  if (!ran) return;
  SiteState* site = siteStates();
  for (std::uint32_t i = 0; i < sites; ++i) {
    delete site[i].call;
    delete site[i].ownBody;
  }
}

void CallState::operator delete(CallState* state, std::destroying_delete_t) {
  BodyPool* pool = state->pool;
  if (state->ran && state->ownsResults) {
    CScriptHeldResult* held = state->heldResults();
    forKeptResults(pool->pristine, state->groupsRun(), [held](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) held[i].clear();
    });
  }
  state->~CallState();
  pool->giveBack(state);
  // The pool may go with its last record.
  if (--pool->records == 0) std::shared_ptr<BodyPool> last = std::move(pool->self);
}

// Parse-ahead and copying of bodies, with friend access to groups and sites.
class BodyBuilder {
  using Site = CScriptFunctionUserFuncObject;

 public:
  // Parses every group of the tree under `group` (itself included) through
  // the cache, naming no variable; false when the tree is not to be shared.
  static bool parseAhead(CScriptListInterface& group, int nesting, std::size_t& count, std::uint64_t generation,
                         BodyCopy& copy) {
    if (nesting > kMaxGroupNesting) return false;
    group.createOwnList();
    mark(group, generation, copy);
    for (std::size_t i = 0; i < group.elements_.size(); ++i) {
      for (CScriptObject* node : nodesOf(group.elements_[i])) {
        if (++count > kMaxSharedNodes || !sharable(*node)) return false;
        if (node->isList() &&
            !parseAhead(static_cast<CScriptListInterface&>(*node), nesting + 1, count, generation, copy))
          return false;
      }
    }
    return true;
  }

  // Gives `to` (a clone of `from`) copies of every group's elements.
  static void copyGroups(CScriptListInterface& to, const CScriptListInterface& from, BodyCopy& copy) {
    {
      CScriptParseCopy copying;
      to.elements_.reserve(from.elements_.size());
      for (std::size_t i = 0; i < from.elements_.size(); ++i) to.elements_.push_back(from.elements_[i]->clone());
    }
    to.parsedText_ = from.parsedText_;
    to.ownTextParsed_ = true;
    to.noteText();
    mark(to, from.pooled_->generation, copy);
    // The groups among the elements, met in step in both trees.
    std::vector<std::pair<CScriptObject*, const CScriptObject*>> pending;
    for (std::size_t i = from.elements_.size(); i-- > 0;) pending.emplace_back(to.elements_[i], from.elements_[i]);
    while (!pending.empty()) {
      auto [target, source] = pending.back();
      pending.pop_back();
      if (source->isList())
        copyGroups(static_cast<CScriptListInterface&>(*target), static_cast<const CScriptListInterface&>(*source),
                   copy);
      if (source->getRight()) pending.emplace_back(target->getRight(), source->getRight());
      if (source->getLeft()) pending.emplace_back(target->getLeft(), source->getLeft());
    }
  }

  // The nodes with a state of their own, in a fixed order.
  static void index(BodyCopy& copy) {
    copy.results.push_back(copy.root.get());
    copy.groups.push_back(copy.root.get());
    copy.groupSlot.push_back(0);
    copy.resultsEnd.push_back(0);
    copy.groupsEnd.push_back(0);
    index(*copy.root, copy);
    copy.resultsEnd[0] = static_cast<std::uint32_t>(copy.results.size());
    copy.groupsEnd[0] = static_cast<std::uint32_t>(copy.groups.size());
    copy.innerFresh = std::make_unique<bool[]>(copy.groups.size());
  }

  // Every node under root, the elements of groups included, in a fixed
  // order.
  static std::vector<CScriptObject*> allNodes(CScriptObject& root) {
    std::vector<CScriptObject*> all;
    std::vector<CScriptObject*> pending{&root};
    while (!pending.empty()) {
      CScriptObject* node = pending.back();
      pending.pop_back();
      all.push_back(node);
      if (node->getRight()) pending.push_back(node->getRight());
      if (node->getLeft()) pending.push_back(node->getLeft());
      if (node->isList()) {
        const CScriptElements& elements = static_cast<CScriptListInterface&>(*node).elements_;
        for (std::size_t i = elements.size(); i-- > 0;) pending.push_back(elements[i]);
      }
    }
    return all;
  }

  // Notes where the pristine copy's indexed nodes stand among all its nodes.
  static void notePositions(BodyPool& pool) {
    const BodyCopy& pristine = pool.pristine;
    std::unordered_map<const CScriptObject*, std::uint32_t> at;
    const std::vector<CScriptObject*> all = allNodes(*pristine.root);
    for (std::size_t i = 0; i < all.size(); ++i) at.emplace(all[i], static_cast<std::uint32_t>(i));
    for (const CScriptObject* node : pristine.results) pool.resultAt.push_back(at.at(node));
    for (const CScriptObject* node : pristine.groups) pool.groupAt.push_back(at.at(node));
    for (const CScriptObject* node : pristine.sites) pool.siteAt.push_back(at.at(node));
  }

  // Indexes a copy of the pristine one's shape as the pristine one is.
  static void indexAsPristine(BodyCopy& copy, const BodyPool& pool) {
    const BodyCopy& pristine = pool.pristine;
    const std::vector<CScriptObject*> all = allNodes(*copy.root);
    copy.results.reserve(pool.resultAt.size());
    for (std::uint32_t i : pool.resultAt) copy.results.push_back(all[i]);
    copy.groups.reserve(pool.groupAt.size());
    for (std::uint32_t i : pool.groupAt) copy.groups.push_back(static_cast<CScriptListInterface*>(all[i]));
    copy.sites.reserve(pool.siteAt.size());
    for (std::uint32_t i : pool.siteAt) copy.sites.push_back(static_cast<Site*>(all[i]));
    copy.groupSlot = pristine.groupSlot;
    copy.resultsEnd = pristine.resultsEnd;
    copy.groupsEnd = pristine.groupsEnd;
    copy.direct = directOf(copy, pool);
    copy.sitesByGroup.reserve(pool.siteOrder.size());
    for (std::uint32_t i : pool.siteOrder) copy.sitesByGroup.push_back(copy.sites[i]);
    copy.innerFresh = std::make_unique<bool[]>(copy.groups.size());
  }

  // Marks the groups of a copy never run that run at most once per run of
  // the copy; the copies made from it take the marks by position.
  static void markOnce(BodyCopy& pristine) {
    markOnce(*pristine.root, [](CScriptListInterface& group) { group.pooled_->onceInCopy = true; });
  }
  static void takeOnceMarks(BodyCopy& copy, const BodyCopy& pristine) {
    for (std::size_t g = 0; g < copy.groups.size(); ++g)
      copy.groups[g]->pooled_->onceInCopy = pristine.groups[g]->pooled_->onceInCopy;
  }

  // Visits the groups under `root` (itself included) that run at most once
  // per run of the root; only through the elements of groups when
  // `intoGroups`.
  template <class Visit>
  static void markOnce(CScriptObject& root, Visit visit, bool intoGroups = true) {
    SmallStack<CScriptObject*, 32> pending;
    pending.push(&root);
    while (!pending.empty()) {
      CScriptObject* node = pending.pop();
      auto* group = node->isList() ? static_cast<CScriptListInterface*>(node) : nullptr;
      if (group) visit(*group);
      const bool intoElements = group && intoGroups && !group->elements_.empty();
      if ((!intoElements && !node->getLeft() && !node->getRight()) || !runsPartsOnce(*node)) continue;
      if (intoElements)
        for (std::size_t i = 0; i < group->elements_.size(); ++i) pending.push(group->elements_[i]);
      if (node->getLeft()) pending.push(node->getLeft());
      if (node->getRight()) pending.push(node->getRight());
    }
  }

  // Gives the copy the site's state: the one kept in its record, or on
  // its first call the state of the copy never run. What may allocate is
  // done before anything is taken out of the record.
  static void restore(BodyCopy& copy, CallState& state, const BodyPool& pool) {
    if (!state.ran) {
      restoreFresh(copy, pool);
      return;
    }
    const std::size_t results = copy.results.size();
    const std::size_t sites = copy.sites.size();
    const std::size_t groups = copy.groups.size();
    CScriptHeldResult* held = state.heldResults();
    SiteState* kept = state.siteStates();
    const bool* run = state.groupsRun();
    bool* fresh = copy.innerFresh.get();
    // A ready copy's marks are stale: all its nodes hold the fresh state.
    if (copy.ready) {
      std::fill(fresh, fresh + groups, true);
      copy.ready = false;
    }
    // The kept results made ready, the inner nodes of the groups not run
    // given the fresh state.
    std::size_t next = 0;
    for (std::size_t g = 0; g < groups;) {
      if (run[g]) {
        fresh[g] = false;
        ++g;
        continue;
      }
      for (const std::size_t end = copy.groupSlot[g]; next <= end; ++next)
        copy.results[next]->readyHeldResultFor(held[next]);
      takeFreshInner(copy, pool, g);
      next = copy.resultsEnd[g];
      g = copy.groupsEnd[g];
    }
    for (; next < results; ++next) copy.results[next]->readyHeldResultFor(held[next]);
    for (std::size_t i = 0; i < sites; ++i)
      if (!copy.sites[i]->body_ && kept[i].mode != static_cast<std::uint8_t>(Site::BodyMode::own))
        copy.sites[i]->body_ = pristineBody(pool, i);
    // Nothing fails from here on.
    forKeptResults(copy, run, [&copy, held](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) copy.results[i]->putBackHeldResult(held[i]);
    });
    state.ownsResults = false;
    for (std::size_t i = 0; i < groups; ++i) setFirstRun(*copy.groups[i], !run[i]);
    for (std::size_t i = 0; i < sites; ++i) {
      Site& site = *copy.sites[i];
      SiteState& at = kept[i];
      site.called_ = at.called;
      site.mode_ = static_cast<Site::BodyMode>(at.mode);
      if (site.mode_ == Site::BodyMode::own)
        site.body_.reset(at.ownBody);
      else
        site.state_.reset(at.call);
      at.ownBody = nullptr;
      at.call = nullptr;
    }
  }

  // Gives the copy the state of the copy never run (which an only call's
  // end mostly gave it already).
  [[gnu::always_inline]] static void restoreFresh(BodyCopy& copy, const BodyPool& pool) {
    copy.nullsMadeBefore = CScriptObject::pendingNullsMade();
    if (copy.ready)
      copy.ready = false;
    else
      restoreAll(copy, pool);
  }

  [[gnu::noinline]] static void restoreAll(BodyCopy& copy, const BodyPool& pool) {
    copy.results[0]->takeFreshResult(pool.fresh[0]);
    takeFreshInner(copy, pool, 0);
    for (CScriptListInterface* group : copy.groups) setFirstRun(*group, true);
    for (std::size_t i = 0; i < copy.sites.size(); ++i) {
      Site& site = *copy.sites[i];
      site.called_ = false;
      site.mode_ = Site::BodyMode::undecided;
      if (!site.body_) site.body_ = pristineBody(pool, i);
    }
  }

  // At the end of a site's only call: the copy is given back the state of
  // the copy never run, keeping nothing of this one (the records of the
  // sites inside go, their own parses too), as far as that makes nothing:
  // the rest waits for its next turn. Only the groups that ran changed
  // what the nodes right inside them hold, and a variable's pending NULL
  // goes only when read. False when its shape may have changed.
  [[gnu::always_inline]] static bool finishOnly(BodyCopy& copy, const BodyPool& pool) noexcept {
    if (copy.tainted) return false;
    const std::size_t groups = copy.groups.size();
    CScriptListInterface* const* group = copy.groups.data();
    const BodyCopy::Plan* plan = nullptr;
    if (groups <= 64) {
      // Which groups ran, bit g for group g: a group whose text changed
      // leaves the copy as it is. In a copy not tainted, only a group's
      // first run and setFirstRun set its marks, so that the one is the
      // other's opposite.
      std::uint64_t unrun = 0;
      bool changed = false;
      for (std::size_t g = groups; g-- > 0;) {
        CScriptListInterface& at = *group[g];
        changed |= at.textChanged();
        unrun = unrun << 1 | std::uint64_t{at.pooledFirstRun_};
        setFirstRun(at, true);
      }
      // A copy has a group at least: its body.
      const std::uint64_t ran = ~unrun & (~std::uint64_t{0} >> (64 - groups));
      if (changed) {
        for (std::size_t g = 0; g < groups; ++g) setFirstRun(*group[g], !(ran >> g & 1));
        return false;
      }
      plan = planFor(copy, pool, ran);
      // Past the plans a copy keeps: group by group.
      if (!plan) writeFresh(copy, ran);
    } else {
      bool changed = false;
      for (std::size_t g = 0; g < groups; ++g) changed |= group[g]->textChanged();
      if (changed) return false;
      for (std::size_t g = 0; g < groups; ++g) {
        CScriptListInterface& at = *group[g];
        copy.innerFresh[g] = at.pooledFirstRun_;
        setFirstRun(at, true);
      }
    }
    // The body's own result first (results[0]).
    bool ready = copy.root->takeFreshResultInPlace(pool.fresh[0]);
    if (plan) {
      for (const BodyCopy::Direct *k = plan->plainAt, *end = plan->pendingAt; k != end; ++k)
        if (!k->node->takeFreshPlainInPlace(*k->fresh)) ready = false;
      for (const BodyCopy::Direct *k = plan->pendingAt, *end = plan->endAt; k != end; ++k)
        k->node->takeFreshPendingNull();
      for (Site* const *k = plan->sitesAt, *const *end = plan->sitesEndAt; k != end; ++k)
        if (!takeUnrunSiteState(**k)) ready = false;
      if (plan->makesObjects) ready = false;
    } else {
      ready &= takeFreshByGroup(copy, pool);
    }
    // A variable's pending NULL goes only when read.
    if (CScriptObject::pendingNullsMade() != copy.nullsMadeBefore) {
      if (plan) writeFresh(copy, plan->ran);
      const bool* fresh = copy.innerFresh.get();
      const std::uint32_t* variables = pool.variablesStart.data();
      const BodyCopy::Direct* direct = copy.direct.data();
      for (std::size_t g = 0; g < groups; ++g)
        if (!fresh[g])
          for (std::uint32_t k = variables[g]; k < variables[g + 1]; ++k) direct[k].node->takeFreshPendingNull();
    }
    // Not ready: the nodes of the groups that ran take it on the next turn,
    // as innerFresh tells (all of them hold the fresh state once ready).
    if (!ready && plan) writeFresh(copy, plan->ran);
    copy.ready = ready;
    return true;
  }

  // At the end of a turn: notes in the record which groups the site has
  // run and keeps the copy's state there (allocating nothing); false,
  // keeping nothing, when the copy's shape may have changed.
  static bool finish(BodyCopy& copy, CallState& state) noexcept {
    // A tainted copy's groups may be gone.
    if (copy.tainted) return false;
    copy.ready = false;
    bool* run = state.groupsRun();
    bool* fresh = copy.innerFresh.get();
    bool changed = false;
    for (std::size_t g = 0; g < copy.groups.size(); ++g) {
      const CScriptListInterface& group = *copy.groups[g];
      const bool ran = !group.pooledFirstRun_;
      run[g] = ran;
      if (ran) fresh[g] = false;
      changed |= group.textChanged();
    }
    if (changed) return false;
    save(copy, state);
    return true;
  }

  // Keeps the copy's state in the site's record (which groups it has run
  // noted already); allocates nothing.
  static void save(BodyCopy& copy, CallState& state) noexcept {
    CScriptHeldResult* held = state.heldResults();
    SiteState* kept = state.siteStates();
    bool owns = false;
    forKeptResults(copy, state.groupsRun(), [&copy, held, &owns](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) owns |= copy.results[i]->keepHeldResult(held[i]);
    });
    state.ownsResults = owns;
    for (std::size_t i = 0; i < copy.sites.size(); ++i) {
      Site& site = *copy.sites[i];
      SiteState& at = kept[i];
      at.called = site.called_;
      at.mode = static_cast<std::uint8_t>(site.mode_);
      // Its own parse goes with its state; the copy's site is given a
      // body of the copy never run before its next turn.
      at.ownBody = site.mode_ == Site::BodyMode::own ? site.body_.release() : nullptr;
      at.call = site.state_.release();
    }
    state.ran = true;
  }

  // A copy for a call: a spare one, or a new one (with room kept for every
  // copy to come back without allocating).
  [[gnu::always_inline]] static std::unique_ptr<BodyCopy> takeCopy(BodyPool& pool) {
    if (!pool.spare.empty()) {
      std::unique_ptr<BodyCopy> copy = std::move(pool.spare.back());
      pool.spare.pop_back();
      return copy;
    }
    return makeCopy(pool);
  }

  [[gnu::noinline]] static std::unique_ptr<BodyCopy> makeCopy(BodyPool& pool) {
    pool.spare.reserve(++pool.copies);
    // What the nodes hold in the copy never run is known by now.
    if (pool.fill.empty()) noteDirect(pool);
    auto copy = std::make_unique<BodyCopy>();
    {
      CScriptParseCopy copying;
      copy->root.reset(static_cast<CScriptClosureObject*>(pool.pristine.root->clone().release()));
    }
    copyGroups(*copy->root, *pool.pristine.root, *copy);
    indexAsPristine(*copy, pool);
    takeOnceMarks(*copy, pool.pristine);
    return copy;
  }

  // A copy whose shape may have changed is the site's own from now on,
  // with the site's state in it.
  static void giveOwn(Site& site, BodyCopy& copy) {
    release(*copy.root);
    site.body_ = std::move(copy.root);
    site.mode_ = Site::BodyMode::own;
    site.state_.reset();
  }

  // The copy becomes the site's own body: the groups the site has not run
  // parse when it first runs them, as in a body of its own.
  static void release(CScriptListInterface& group) {
    group.pooled_.reset();
    if (group.pooledFirstRun_) {
      group.pooledFirstRun_ = false;
      group.clearList();
      return;
    }
    for (std::size_t i = 0; i < group.elements_.size(); ++i)
      for (CScriptObject* node : nodesOf(group.elements_[i]))
        if (node->isList()) release(static_cast<CScriptListInterface&>(*node));
  }

  static bool firstRun(CScriptListInterface& group) {
    const bool firstHere = group.pooledFirstRun_;
    // Its usual first run was the group's own (takePooledFirstRun).
    if (!firstHere && group.ownTextParsed_ && !group.textChanged()) return true;  // an empty parse
    // Parsed ahead under another registry, or its text changed: it parses
    // as any group (one the site has not run as if never parsed), and its
    // copy goes to the site that runs it.
    group.pooled_->copy->tainted = true;
    group.pooled_.reset();
    group.pooledFirstRun_ = false;
    if (firstHere) group.clearList();
    return false;
  }

 private:
  static void writeFresh(BodyCopy& copy, std::uint64_t ran) noexcept {
    for (std::size_t g = 0; g < copy.groups.size(); ++g) copy.innerFresh[g] = !(ran >> g & 1);
  }

  // A call site whose call ended gets the state of a site never run;
  // false when that needs a new body.
  [[gnu::always_inline]] static bool takeUnrunSiteState(Site& site) noexcept {
    site.state_.reset();
    site.called_ = false;
    const bool own = site.mode_ == Site::BodyMode::own;
    if (own) site.body_.reset();
    site.mode_ = Site::BodyMode::undecided;
    return !own;
  }

  // The nodes right inside each group that ran (innerFresh false) given
  // what they hold in the copy never run, as far as that makes nothing;
  // false when something is left.
  static bool takeFreshByGroup(BodyCopy& copy, const BodyPool& pool) noexcept {
    bool ready = true;
    const BodyCopy::Direct* direct = copy.direct.data();
    Site* const* sites = copy.sitesByGroup.data();
    for (std::size_t g = 0; g < copy.groups.size(); ++g) {
      if (copy.innerFresh[g]) continue;
      const BodyPool::GroupFill& f = pool.fill[g];
      for (std::uint32_t k = f.plain; k < f.pending; ++k)
        if (!direct[k].node->takeFreshPlainInPlace(*direct[k].fresh)) ready = false;
      for (std::uint32_t k = f.pending; k < f.other; ++k) direct[k].node->takeFreshPendingNull();
      if (f.other != f.end) ready = false;
      for (std::uint32_t k = f.sites; k < f.sitesEnd; ++k)
        if (!takeUnrunSiteState(*sites[k])) ready = false;
    }
    return ready;
  }

  // The copy's plan for the groups that ran, made when first met; none
  // when the copy keeps as many as it may, or there is no room for one.
  static const BodyCopy::Plan* planFor(BodyCopy& copy, const BodyPool& pool, std::uint64_t ran) noexcept {
    for (const BodyCopy::Plan& plan : copy.plans)
      if (plan.ran == ran) return &plan;
    if (copy.plans.size() >= BodyCopy::kPlans) return nullptr;
    return makePlan(copy, pool, ran);
  }

  [[gnu::noinline]] static const BodyCopy::Plan* makePlan(BodyCopy& copy, const BodyPool& pool,
                                                            std::uint64_t ran) noexcept {
    const std::size_t planned = copy.planned.size();
    const std::size_t plannedSites = copy.plannedSites.size();
    try {
      copy.plans.reserve(BodyCopy::kPlans);
      BodyCopy::Plan plan{ran, 0, 0, 0, 0, 0, false, nullptr, nullptr, nullptr, nullptr, nullptr};
      const BodyCopy::Direct* direct = copy.direct.data();
      auto take = [&](std::uint32_t BodyPool::GroupFill::*from, std::uint32_t BodyPool::GroupFill::*to) {
        for (std::size_t g = 0; g < copy.groups.size(); ++g)
          if (ran >> g & 1)
            copy.planned.insert(copy.planned.end(), direct + pool.fill[g].*from, direct + pool.fill[g].*to);
      };
      plan.begin = static_cast<std::uint32_t>(copy.planned.size());
      take(&BodyPool::GroupFill::plain, &BodyPool::GroupFill::pending);
      plan.pending = static_cast<std::uint32_t>(copy.planned.size());
      take(&BodyPool::GroupFill::pending, &BodyPool::GroupFill::other);
      plan.end = static_cast<std::uint32_t>(copy.planned.size());
      plan.sites = static_cast<std::uint32_t>(copy.plannedSites.size());
      for (std::size_t g = 0; g < copy.groups.size(); ++g)
        if (ran >> g & 1) {
          const BodyPool::GroupFill& f = pool.fill[g];
          plan.makesObjects |= f.other != f.end;
          copy.plannedSites.insert(copy.plannedSites.end(), copy.sitesByGroup.begin() + f.sites,
                                   copy.sitesByGroup.begin() + f.sitesEnd);
        }
      plan.sitesEnd = static_cast<std::uint32_t>(copy.plannedSites.size());
      copy.plans.push_back(plan);
      locatePlans(copy);
      return &copy.plans.back();
    } catch (const std::bad_alloc&) {
      copy.planned.resize(planned);
      copy.plannedSites.resize(plannedSites);
      locatePlans(copy);
      return nullptr;
    }
  }

  // The plans' ranges where planned and plannedSites stand now.
  static void locatePlans(BodyCopy& copy) noexcept {
    for (BodyCopy::Plan& at : copy.plans) {
      at.plainAt = copy.planned.data() + at.begin;
      at.pendingAt = copy.planned.data() + at.pending;
      at.endAt = copy.planned.data() + at.end;
      at.sitesAt = copy.plannedSites.data() + at.sites;
      at.sitesEndAt = copy.plannedSites.data() + at.sitesEnd;
    }
  }

  // Gives the inner nodes of group g what they hold in the copy never
  // run, skipping the groups whose nodes hold it already.
  static void takeFreshInner(BodyCopy& copy, const BodyPool& pool, std::size_t g) {
    bool* fresh = copy.innerFresh.get();
    const BodyPool::GroupFill* fill = pool.fill.data();
    const std::uint32_t* variables = pool.variablesStart.data();
    for (std::size_t h = g, end = copy.groupsEnd[g]; h < end; ++h) {
      if (fresh[h]) continue;
      for (std::uint32_t k = fill[h].plain; k < fill[h].end; ++k)
        copy.direct[k].node->takeFreshResult(*copy.direct[k].fresh);
      for (std::uint32_t k = variables[h]; k < variables[h + 1]; ++k)
        copy.direct[k].node->takeFreshResult(*copy.direct[k].fresh);
      fresh[h] = true;
    }
  }

  // Notes where the nodes right inside each group stand among the results,
  // and which call sites are right inside each.
  static void noteDirect(BodyPool& pool) {
    const BodyCopy& pristine = pool.pristine;
    const std::size_t groups = pristine.groups.size();
    // The site of each group that is one.
    std::vector<std::uint32_t> siteOf(groups, UINT32_MAX);
    for (std::size_t g = 0, i = 0; g < groups && i < pristine.sites.size(); ++g)
      if (pristine.groups[g] == pristine.sites[i]) siteOf[g] = static_cast<std::uint32_t>(i++);
    std::vector<std::uint32_t> others;
    std::vector<std::uint32_t> variables;
    std::vector<std::uint32_t> variablesStart;
    std::vector<BodyPool::GroupFill> fill;
    std::vector<std::uint32_t> siteOrder;
    for (std::size_t g = 0; g < groups; ++g) {
      variablesStart.push_back(static_cast<std::uint32_t>(variables.size()));
      BodyPool::GroupFill f{};
      f.sites = static_cast<std::uint32_t>(siteOrder.size());
      // By what takeFreshResultInPlace does: pending NULLs, plain values,
      // the rest.
      std::vector<std::uint32_t> byForm[3];
      std::size_t next = pristine.groupSlot[g] + std::size_t{1};
      std::size_t h = g + 1;
      while (next < pristine.resultsEnd[g]) {
        const CScriptObject& node = *pristine.results[next];
        const CScriptHeldResult& held = pool.fresh[next];
        if (held.isPendingNull() && dynamic_cast<const CScriptVariableObject*>(&node))
          variables.push_back(static_cast<std::uint32_t>(next));
        else
          byForm[CScriptObject::freshInPlaceForm(held)].push_back(static_cast<std::uint32_t>(next));
        if (h < pristine.groupsEnd[g] && pristine.groupSlot[h] == next) {
          if (siteOf[h] != UINT32_MAX) siteOrder.push_back(siteOf[h]);
          next = pristine.resultsEnd[h];
          h = pristine.groupsEnd[h];
        } else {
          ++next;
        }
      }
      f.plain = static_cast<std::uint32_t>(others.size());
      others.insert(others.end(), byForm[1].begin(), byForm[1].end());
      f.pending = static_cast<std::uint32_t>(others.size());
      others.insert(others.end(), byForm[0].begin(), byForm[0].end());
      f.other = static_cast<std::uint32_t>(others.size());
      others.insert(others.end(), byForm[2].begin(), byForm[2].end());
      f.end = static_cast<std::uint32_t>(others.size());
      f.sitesEnd = static_cast<std::uint32_t>(siteOrder.size());
      fill.push_back(f);
    }
    variablesStart.push_back(static_cast<std::uint32_t>(variables.size()));
    for (std::uint32_t& at : variablesStart) at += static_cast<std::uint32_t>(others.size());
    others.insert(others.end(), variables.begin(), variables.end());
    std::vector<const CScriptHeldResult*> directFresh;
    for (std::uint32_t at : others) directFresh.push_back(&pool.fresh[at]);
    pool.directAt = std::move(others);
    pool.variablesStart = std::move(variablesStart);
    pool.directFresh = std::move(directFresh);
    pool.siteOrder = std::move(siteOrder);
    pool.fill = std::move(fill);
  }

  static std::vector<BodyCopy::Direct> directOf(const BodyCopy& copy, const BodyPool& pool) {
    std::vector<BodyCopy::Direct> direct;
    direct.reserve(pool.directAt.size());
    for (std::size_t k = 0; k < pool.directAt.size(); ++k)
      direct.push_back({copy.results[pool.directAt[k]], pool.directFresh[k]});
    return direct;
  }

  static void setFirstRun(CScriptListInterface& group, bool first) {
    group.pooledFirstRun_ = first;
    group.ownTextParsed_ = !first;
  }

  static void mark(CScriptListInterface& group, std::uint64_t generation, BodyCopy& copy) {
    group.pooled_ = std::make_unique<PooledGroup>();
    group.pooled_->generation = generation;
    group.pooled_->copy = &copy;
    setFirstRun(group, true);
    for (std::size_t i = 0; i < group.elements_.size(); ++i)
      walk(group.elements_[i], [&group](CScriptObject& node, std::size_t) {
        if (node.getKind() == kindVariable)
          group.pooled_->variables.push_back(static_cast<CScriptVariableObject*>(&node));
        return true;
      });
  }

  static void index(CScriptListInterface& group, BodyCopy& copy) {
    for (std::size_t i = 0; i < group.elements_.size(); ++i)
      for (CScriptObject* node : nodesOf(group.elements_[i])) {
        if (node->hasPlainText() || keepsItsResult(*node)) continue;
        copy.results.push_back(node);
        if (!node->isList()) continue;
        auto& inner = static_cast<CScriptListInterface&>(*node);
        const std::size_t at = copy.groups.size();
        copy.groups.push_back(&inner);
        copy.groupSlot.push_back(static_cast<std::uint32_t>(copy.results.size() - 1));
        copy.resultsEnd.push_back(0);
        copy.groupsEnd.push_back(0);
        if (typeid(*node) == typeid(Site)) copy.sites.push_back(static_cast<Site*>(node));
        index(inner, copy);
        copy.resultsEnd[at] = static_cast<std::uint32_t>(copy.results.size());
        copy.groupsEnd[at] = static_cast<std::uint32_t>(copy.groups.size());
      }
  }

  // A body as the site's in the copy never run.
  static std::unique_ptr<CScriptClosureObject> pristineBody(const BodyPool& pool, std::size_t site) {
    return std::unique_ptr<CScriptClosureObject>(
        static_cast<CScriptClosureObject*>(pool.pristine.sites[site]->body_->clone().release()));
  }
};

[[gnu::always_inline]] inline ParsedEntry* BodyPools::sharedEntry(CScriptFunctionUserFuncObject& site) {
  // A call site in a copy names the same body each time: what it found
  // stands while the entries and the registry stay (the entries go, and
  // the epoch moves on, when the last run closes; an entry is made anew,
  // pool and all, only under another generation).
  const std::uint64_t generation = CScriptPrototype::generation();
  PooledGroup* known = site.pooled_.get();
  if (known && known->calleeEpoch == cacheEpoch && known->calleeGeneration == generation) return known->callee;
  return findEntry(site, known, generation);
}

ParsedEntry* BodyPools::findEntry(CScriptFunctionUserFuncObject& site, PooledGroup* known, std::uint64_t generation) {
  ParsedEntry* found = site.body_->sharedParse();
  if (!found) return nullptr;
  if (!found->pool) {
    auto pool = std::make_shared<BodyPool>();
    pool->generation = generation;
    pool->pristine.root.reset(static_cast<CScriptClosureObject*>(site.body_->clone().release()));
    try {
      ScopesAside aside;
      std::size_t count = 0;
      pool->usable = BodyBuilder::parseAhead(*pool->pristine.root, 0, count, pool->generation, pool->pristine);
    } catch (const CScriptException&) {
      pool->usable = false;
    }
    if (pool->usable) {
      BodyBuilder::index(pool->pristine);
      BodyBuilder::notePositions(*pool);
      BodyBuilder::markOnce(pool->pristine);
      pool->fresh.resize(pool->pristine.results.size());
      for (std::size_t i = 0; i < pool->pristine.results.size(); ++i)
        pool->pristine.results[i]->keepFreshResult(pool->fresh[i]);
    }
    // The parse may have found the entry again under another registry.
    found = site.body_->sharedParse();
    if (!found) return nullptr;
    found->pool = std::move(pool);
  }
  const std::uint64_t now = CScriptPrototype::generation();
  const BodyPool& pool = *found->pool;
  ParsedEntry* shared = pool.usable && pool.generation == now ? found : nullptr;
  if (known) {
    known->callee = shared;
    known->calleeEpoch = cacheEpoch;
    known->calleeGeneration = now;
  }
  return shared;
}

bool BodyPools::share(CScriptFunctionUserFuncObject& site) {
  ParsedEntry* entry = sharedEntry(site);
  if (!entry) return false;
  site.state_ = CallState::make(entry->pool);
  return true;
}

void BodyPools::run(CScriptFunctionUserFuncObject& site) {
  CallState& state = *site.state_;
  BodyPool& pool = *state.pool;
  std::unique_ptr<BodyCopy> copy = BodyBuilder::takeCopy(pool);
  BodyBuilder::restore(*copy, state, pool);
  struct Turn {
    CScriptFunctionUserFuncObject& site;
    std::unique_ptr<BodyCopy>& copy;
    ~Turn() {
      CallState& state = *site.state_;
      if (BodyBuilder::finish(*copy, state))
        state.pool->spare.push_back(std::move(copy));
      else
        BodyBuilder::giveOwn(site, *copy);
    }
  } turn{site, copy};
  // Nobody takes the body's outcome.
  copy->root->execIgnoringOutcome();
}

bool BodyPools::onlyCall(const CScriptFunctionUserFuncObject& site) {
  if (site.called_ || site.state_ || site.mode_ != CScriptFunctionUserFuncObject::BodyMode::undecided) return false;
  if (site.runOnce_) return true;
  const PooledGroup* pooled = site.pooled_.get();
  return pooled && pooled->onceInCopy && pooled->copy->onlyCall;
}

// The end of an only call runs in line with its start: the call's frame
// grows by a few words. Under the address sanitizer, whose frames a deep
// recursion stacks up a thousand times over, it stays a call.
#if defined(__SANITIZE_ADDRESS__)
#define VT_TURN_END_INLINE [[gnu::noinline]]
#else
#define VT_TURN_END_INLINE [[gnu::always_inline]]
#endif

bool BodyPools::runOnly(CScriptFunctionUserFuncObject& site) {
  ParsedEntry* entry = sharedEntry(site);
  if (!entry) return false;
  // No record keeps the pool while the call runs (the entry may go).
  BodyPool& pool = *entry->pool;
  if (pool.records++ == 0) pool.self = entry->pool;
  struct Held {
    BodyPool& pool;
    ~Held() {
      if (--pool.records == 0) std::shared_ptr<BodyPool> last = std::move(pool.self);
    }
  } held{pool};
  std::unique_ptr<BodyCopy> copy = BodyBuilder::takeCopy(pool);
  BodyBuilder::restoreFresh(*copy, pool);
  copy->onlyCall = true;
  struct Turn {
    CScriptFunctionUserFuncObject& site;
    std::unique_ptr<BodyCopy>& copy;
    BodyPool& pool;
    VT_TURN_END_INLINE ~Turn() {
      copy->onlyCall = false;
      if (BodyBuilder::finishOnly(*copy, pool))
        pool.spare.push_back(std::move(copy));
      else
        BodyBuilder::giveOwn(site, *copy);
    }
  } turn{site, copy, pool};
  copy->root->execIgnoringOutcome();
  return true;
}

void BodyPools::markRunOnce(CScriptObject& root) {
  BodyBuilder::markOnce(
      root,
      [](CScriptListInterface& group) {
        if (group.getCategory() == categoryUserFunction && typeid(group) == typeid(CScriptFunctionUserFuncObject))
          static_cast<CScriptFunctionUserFuncObject&>(group).runOnce_ = true;
      },
      false);
}

bool BodyPools::firstRun(CScriptListInterface& group) { return BodyBuilder::firstRun(group); }

}  // namespace Script::detail
