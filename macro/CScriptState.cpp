#include "macro/CScriptState.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

#include "foundation/CScriptException.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptListInterface.h"
#include "macro/CScriptParser.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptNumericPlan.h"
#include "macro/ScriptValues.h"

namespace Script {

// ---- records

CScriptState::CScriptState(CScriptParseRef parse, bool once)
    : once(once), parse_(std::move(parse)), count_(parse_->slotCount()) {
  makeSlots();
}

CScriptState::CScriptState(CScriptParseRef parse, std::size_t element) : parse_(std::move(parse)) {
  const auto [first, count] = parse_->elementSlots(element);
  base_ = first;
  count_ = count;
  makeSlots();
}

CScriptState::CScriptState(std::uint32_t count, bool once) : once(once), count_(count) { makeSlots(); }

void CScriptState::makeSlots() {
  if (count_ <= kInPlace) return;
  rest_ = std::make_unique<CScriptSlot[]>(count_);
  at_ = rest_.get();
}

CScriptState::~CScriptState() = default;


CScriptState& CScriptState::empty() {
  static CScriptState none(0u);
  return none;
}

void CScriptState::outOfRange() {
  throw std::logic_error("a parsed object runs in the record of its own copy");
}

namespace {
// Records let go of while they ran, dropped when the outermost run ends
// (a stored block that assigns its own variable, a tree changed by a host
// while it ran).
std::vector<std::unique_ptr<CScriptState>>& retiredStates() {
  static std::vector<std::unique_ptr<CScriptState>> states;
  return states;
}
int openRuns = 0;
}  // namespace

namespace {
std::unordered_map<const CScriptParse*, std::vector<std::unique_ptr<CScriptState>>>& poolSpares() {
  static std::unordered_map<const CScriptParse*, std::vector<std::unique_ptr<CScriptState>>> spares;
  return spares;
}
}  // namespace

CScriptRecordPool::Spares* CScriptRecordPool::findSpares(const CScriptParse* parse) {
  if (openRuns == 0) return nullptr;
  lastParse_ = parse;
  last_ = &poolSpares()[parse];
  return last_;
}

void CScriptRecordPool::clear() {
  lastParse_ = nullptr;
  last_ = nullptr;
  // Dropping a spare gives nothing back (no run is open): taken out first
  // all the same.
  auto spares = std::move(poolSpares());
  poolSpares().clear();
}

void CScriptRecordPool::retireRunning(std::unique_ptr<CScriptState> state) {
  retiredStates().push_back(std::move(state));
}

namespace {
std::unordered_map<const CScriptObject*, std::shared_ptr<CScriptTreeFrames::Entry>>& treeFrames() {
  static std::unordered_map<const CScriptObject*, std::shared_ptr<CScriptTreeFrames::Entry>> frames;
  return frames;
}
}  // namespace

CScriptTreeFrames::Entry* CScriptTreeFrames::lookUp(const CScriptObject* root) {
  auto& frames = treeFrames();
  auto found = frames.find(root);
  if (found == frames.end()) return nullptr;
  cachedRoot_ = root;
  cached_ = found->second.get();
  return cached_;
}

std::shared_ptr<CScriptTreeFrames::Entry> CScriptTreeFrames::share(const CScriptObject* root) {
  auto& frames = treeFrames();
  auto found = frames.find(root);
  return found == frames.end() ? nullptr : found->second;
}

CScriptTreeFrames::Entry& CScriptTreeFrames::make(const CScriptObject* root, std::uint32_t slots) {
  auto entry = std::make_shared<Entry>();
  entry->slots = slots;
  cachedRoot_ = root;
  cached_ = entry.get();
  treeFrames()[root] = std::move(entry);
  return *cached_;
}

void CScriptTreeFrames::drop(const CScriptObject* root) {
  auto& frames = treeFrames();
  auto found = frames.find(root);
  if (found == frames.end()) return;
  std::shared_ptr<Entry> entry = std::move(found->second);
  frames.erase(found);
  if (cachedRoot_ == root) {
    cachedRoot_ = nullptr;
    cached_ = nullptr;
  }
  entry->gone = true;
  releaseState(std::move(entry->resting));
}

CScriptTreeFrames::Run::Run(const CScriptObject* root) : entry_(share(root)) {
  frame_ = entry_->resting ? std::move(entry_->resting) : std::make_unique<CScriptState>(entry_->slots);
  ++frame_->running;
}

CScriptTreeFrames::Run::~Run() {
  --frame_->running;
  // The run's outcome may live in the frame: one that cannot rest stays
  // until the outermost run ends.
  if (entry_->gone)
    CScriptRecordPool::retireRunning(std::move(frame_));
  else
    entry_->resting = std::move(frame_);
}

void CScriptState::makeNewBelow(CScriptSlot& slot) {
  if (slot.inner) slot.inner->makeNew();
  if (slot.extra) slot.extra->makeNew();
}

// ---- parses


struct CScriptParse::Failure {
  const std::type_info* type;
  std::string message;
  std::int32_t line;
  std::string location;
  [[noreturn]] void raise() const {
    if (*type == typeid(ScriptBadTerminalException)) throw ScriptBadTerminalException(message, line, location);
    throw ScriptSyntaxErrorException(message, line, location);
  }
};

namespace {

struct ParseKey {
  std::string text;
  std::int32_t line;
  bool operator==(const ParseKey& other) const { return line == other.line && text == other.text; }
};
struct ParseKeyHash {
  std::size_t operator()(const ParseKey& key) const {
    return std::hash<std::string>()(key.text) ^ (static_cast<std::size_t>(key.line) * 0x9E3779B97F4A7C15ULL);
  }
};

// The parses kept while a run is open, for the registry generation they
// were made under (a new generation starts them afresh).
struct KeptParses {
  std::uint64_t generation = 0;
  std::unordered_map<ParseKey, CScriptParseRef, ParseKeyHash> parses;
};
KeptParses& kept() {
  static KeptParses k;
  return k;
}

// The names a parse in progress records (none: no parse is recorded).
std::vector<CScriptParse::Named>* recorder = nullptr;

}  // namespace

bool CScriptParse::recording() { return recorder != nullptr; }

void CScriptParse::recordNamed(std::uint8_t scope, const stx::ansistring_symbol& name) {
  // A name declared again changes nothing: noted once.
  for (const Named& named : *recorder)
    if (named.scope == scope && named.name == name) return;
  recorder->push_back({scope, name});
}

void CScriptParse::openRun() {
  ++openRuns;
}

void CScriptParse::closeRun() {
  if (--openRuns > 0) return;
  CScriptRecordPool::clear();
  KeptParses& k = kept();
  k.parses.clear();
  // Dropping a record may let go of further ones: take the list out first.
  while (!retiredStates().empty()) {
    std::vector<std::unique_ptr<CScriptState>> states;
    states.swap(retiredStates());
  }
}

CScriptParseRef CScriptParse::of(const std::string& text, std::int32_t line) {
  CScriptPrototype::getInstance();
  const std::uint64_t generation = CScriptPrototype::generation();
  if (openRuns == 0) return parseNow(text, line);
  KeptParses& k = kept();
  if (k.generation != generation) {
    k.parses.clear();
    k.generation = generation;
  }
  ParseKey key{text, line};
  auto it = k.parses.find(key);
  if (it != k.parses.end()) return it->second;
  CScriptParseRef parse = parseNow(text, line);
  // The parse may have changed the registry? It cannot: parsing only reads
  // it. Kept under the generation it was made with.
  k.parses.emplace(std::move(key), parse);
  return parse;
}

CScriptParseRef CScriptParse::parseNow(const std::string& text, std::int32_t line) {
  auto* made = new CScriptParse();
  CScriptParseRef held(made);
  made->parseText(text, line);
  for (const std::unique_ptr<CScriptObject>& element : made->elements_) {
    const std::uint32_t first = made->slotCount_;
    made->slotCount_ = element->numberSlots(first);
    element->freeze();
    // Plans are for operators: a lone leaf has none.
    if (element->getLeft() || element->getRight()) CScriptNumericPlan::planTree(*element);
    made->ranges_.emplace_back(first, made->slotCount_ - first);
  }
  return held;
}

void CScriptParse::parseText(const std::string& text, std::int32_t line) {
  text_ = text;
  line_ = line;
  generation_ = CScriptPrototype::generation();
  struct Recording {
    std::vector<Named>* outer;
    explicit Recording(std::vector<Named>& names) : outer(recorder) { recorder = &names; }
    ~Recording() { recorder = outer; }
  } recording(named_);
  CScriptLex lexer;
  CScriptSentenceNode sentence;
  try {
    lexer.setSource(text + ":", line);
    while (lexer.hasMoreTokens()) {
      std::unique_ptr<CScriptObject> element = sentence.parse(lexer);
      if (!element)
        throw ScriptSyntaxErrorException("以下の箇所に文法ミスがあります", lexer.getLine(),
                                         "CScriptListInterface::createList()");
      elements_.push_back(std::move(element));
    }
  } catch (const ScriptSyntaxErrorException& e) {
    failure_ = std::make_shared<Failure>(Failure{&typeid(e), e.getMessage(), e.getLine(), e.getLocation()});
  } catch (const ScriptBadTerminalException& e) {
    failure_ = std::make_shared<Failure>(Failure{&typeid(e), e.getMessage(), e.getLine(), e.getLocation()});
  }
  // Which map a name goes to is all that its place in the list decides.
  localNamed_ = static_cast<std::size_t>(
      std::stable_partition(named_.begin(), named_.end(), [](const Named& named) { return named.scope == scopeLocal; }) -
      named_.begin());
}

void CScriptParse::replayNames() const {
  // The local names first, into the one map they all go to.
  std::size_t i = 0;
  if (localNamed_ > 0)
    if (CScriptVariableManager* locals = detail::scopeManagers[scopeLocal]) {
      CScriptVariableMap& map = locals->current();
      for (; i < localNamed_; ++i) map.declare(named_[i].name);
    }
  for (; i < named_.size(); ++i) declareScriptVariable(named_[i].scope, named_[i].name);
  if (failure_) failure_->raise();
}

}  // namespace Script
