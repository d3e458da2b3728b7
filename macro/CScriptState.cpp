#include "macro/CScriptState.h"

#include <stdexcept>
#include <unordered_map>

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
std::unordered_map<const CScriptParse*, std::vector<std::unique_ptr<CScriptState>>>& poolSpares() {
  static std::unordered_map<const CScriptParse*, std::vector<std::unique_ptr<CScriptState>>> spares;
  return spares;
}
}  // namespace

CScriptRecordPool::Spares* CScriptRecordPool::findSpares(const CScriptParse* parse) {
  if (!CScriptParse::runOpen()) return nullptr;
  lastParse_ = parse;
  last_ = &poolSpares()[parse];
  return last_;
}

void CScriptRecordPool::runClosed() {
  // Dropping a record may let go of further ones: take the list out first.
  while (!retiredStates().empty()) {
    std::vector<std::unique_ptr<CScriptState>> states;
    states.swap(retiredStates());
  }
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

std::shared_ptr<CScriptTreeFrames::Entry> CScriptTreeFrames::find(const CScriptObject* root) {
  auto found = treeFrames().find(root);
  if (found == treeFrames().end()) return nullptr;
  cachedRoot_ = root;
  cached_ = found->second.get();
  return found->second;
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
  std::shared_ptr<Entry> entry = find(root);
  if (!entry) return;
  treeFrames().erase(root);
  cachedRoot_ = nullptr;
  entry->gone = true;
  releaseState(std::move(entry->resting));
}

CScriptTreeFrames::Run::Run(const CScriptObject* root) : entry_(find(root)) {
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

}  // namespace Script
