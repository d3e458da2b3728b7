#include "macro/CScriptState.h"

#include <stdexcept>
#include <unordered_map>

namespace Script {

// ---- records

CScriptState::CScriptState(CScriptParseRef parse, bool once)
    : once(once), count_(parse->slotCount()), parse_(std::move(parse)) {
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
  at_ = new CScriptSlot[count_];
  capacity_ = count_;
}

void CScriptState::takeParse(CScriptParseRef parse) {
  const std::uint32_t count = parse->slotCount();
  if (count > capacity_) {
    // What the slots hold moves along, to be used again.
    auto* more = new CScriptSlot[count];
    for (std::uint32_t i = 0; i < capacity_; ++i) more[i] = std::move(at_[i]);
    if (at_ != inPlace_) delete[] at_;
    at_ = more;
    capacity_ = count;
  }
  for (std::uint32_t i = 0; i < capacity_; ++i) {
    at_[i].extra.reset();
    if (at_[i].inner) at_[i].inner->parse_.reset();
  }
  parse_ = std::move(parse);
  base_ = 0;
  count_ = count;
  known.reset();
  makeNew();
}

CScriptState::~CScriptState() {
  if (at_ != inPlace_) delete[] at_;
}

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
}  // namespace

void CScriptState::retire(std::unique_ptr<CScriptState> state) { retiredStates().push_back(std::move(state)); }

void CScriptState::runClosed() {
  // Dropping a record may let go of further ones: take the list out first.
  while (!retiredStates().empty()) {
    std::vector<std::unique_ptr<CScriptState>> states;
    states.swap(retiredStates());
  }
}

std::unique_ptr<CScriptState> CScriptCallFrames::make(std::size_t at, CScriptParseRef parse) {
  // Room for the frame now: giving it back (as a call unwinds) allocates nothing.
  if (kEnabled && at >= frames_->size()) frames_->resize(at + 1);
  auto record = std::make_unique<CScriptState>(std::move(parse), true);
  record->roomsAtTake_ = CScriptObject::roomsTaken();
  return record;
}

void CScriptCallFrames::give(int depth, std::unique_ptr<CScriptState> record) {
  const auto at = static_cast<std::size_t>(depth);
  if (kEnabled && record->running == 0 && at < frames_->size() && !(*frames_)[at]) {
    if (CScriptObject::roomsTaken() != record->roomsAtTake_)
      record->releaseValues();
    else
      record->makeNew();
    (*frames_)[at] = std::move(record);
  } else
    releaseState(std::move(record));
}

void CScriptCallFrames::release() {
  // Dropping a frame may let go of other records: taken out first.
  std::vector<std::unique_ptr<CScriptState>> frames;
  frames.swap(*frames_);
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
    CScriptState::retire(std::move(frame_));
  else
    entry_->resting = std::move(frame_);
}

void CScriptState::releaseValues() {
  replayDue_ = true;
  localNames = 0;
  // Every slot, also one last used before the record (a group's, a loop's
  // round) was last made new: it may still hold a value of the call.
  for (std::uint32_t i = 0; i < count_; ++i) {
    CScriptSlot& slot = at_[i];
    // A plain held value keeps its object for the next result to be
    // written into; it reads as new (a slot of an earlier age is made new
    // when next used in any case).
    slot.fresh = true;
    if (slot.held && !slot.held->releaseText()) slot.held.reset();
    if (slot.inner) {
      if (slot.inner->running == 0)
        slot.inner->releaseValues();
      else
        slot.inner->makeNew();
    }
    if (slot.extra) slot.extra->releaseValues();
  }
}

void CScriptState::makeNewBelow(CScriptSlot& slot) {
  if (slot.inner) slot.inner->makeNew();
  if (slot.extra) slot.extra->makeNew();
}

}  // namespace Script
