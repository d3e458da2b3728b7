#pragma once
// The frames: what a running macro keeps apart from its code (the code is
// CScriptParse.h; code never points here). Everything that varies lives in
// a state record (CScriptState), one per copy being run, reached by the
// slot numbers its parse gave the objects:
//  - held: the held result of an operator, function or bracket group, the
//    outcome getResult gives. An "if" that takes no branch, a "select"
//    that finds nothing, a "catch" whose side gives nothing and a user
//    function whose result variable stays unset give the one of their
//    earlier run, so it lives as long as the copy does.
//  - inner: the record of a group's own text (a block, a list, a
//    function's arguments), made when the group first runs. Making it is
//    what the group's first parse did: the variables the text names are
//    created then, in the scopes current at that moment.
//  - extra: what a class keeps besides (a user-function call's parameters,
//    body and argument values; a rounding function's rule).
// A record lives as long as the copy it stands for: a runner's sentence for
// one run, a loop's body across its rounds, a call site's body across its
// calls (a recursion has one per level). A record keeps the parses of the
// groups of its copy (each parsed at its own first run); the records of a
// stored value's frames take theirs from the value (CScriptNestedCode), so
// that every frame runs the same code. A stored value's runs each take a
// frame of their own (CScriptTreeFrames); the last to end rests for the
// next. No two runs in progress share a record, so one run never writes or
// frees what another reads. Nothing in a record is code and nothing in the
// code is a record's: the code holds no record, memo, count or spare (the
// records find their parses, the call frames and the counts live on the run
// side), and no run writes a parse's objects.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stx_symbol.h"
#include "macro/CScriptObject.h"
#include "macro/CScriptParse.h"

namespace Script {

// What a class keeps in a slot besides its held result and inner record.
class CScriptSlotExtra {
 public:
  virtual ~CScriptSlotExtra() = default;
  // Back to what a copy never run has, for the record to serve again.
  virtual void makeNew() = 0;
  // The record's run ended and it stays for its shape only
  // (CScriptState::releaseValues): nothing of the run's values may stay.
  virtual void releaseValues() { makeNew(); }
};

struct CScriptSlot {
  std::unique_ptr<CScriptObject> held;
  std::unique_ptr<CScriptState> inner;
  std::unique_ptr<CScriptSlotExtra> extra;
  // The record's age it was last made new for (CScriptState::makeNew).
  std::uint32_t age = 0;
  // Made new since its held result was last written: the held result reads
  // as a copy never run holds it (CScriptObject::heldIn), while the object
  // stays for the next result to be written into.
  bool fresh = false;
  // The held result, to be written (what it held may be reused).
  std::unique_ptr<CScriptObject>& written() {
    fresh = false;
    return held;
  }
};

class CScriptState {
 public:
  // The record of a kept parse's trees, or of one element of it, or of a
  // tree of its own (count slots). `once`: the record runs at most once
  // (see once below).
  explicit CScriptState(CScriptParseRef parse, bool once = false);
  CScriptState(CScriptParseRef parse, std::size_t element);
  explicit CScriptState(std::uint32_t count, bool once = false);
  ~CScriptState();
  CScriptState(const CScriptState&) = delete;
  CScriptState& operator=(const CScriptState&) = delete;

  // The slot of an object numbered in this record's range; a slot outside
  // it (an object of another copy's code) is a fault of the caller.
  CScriptSlot& slot(std::uint32_t number) {
    const std::uint32_t at = number - base_;
    if (at >= count_) outOfRange();
    CScriptSlot& slot = at_[at];
    if (slot.age != age_) makeNew(slot);
    return slot;
  }
  const CScriptParse* parse() const { return parse_.get(); }
  const CScriptParseRef& sharedParse() const { return parse_; }
  // The parses the stored group this record runs keeps for the groups of
  // its parse; none for a copy's record (its groups' records keep theirs).
  CScriptNestedHold code;

  // The parse naming the local names known in the record's text (none for
  // its own, or for a group's record whose local names are all among those
  // known around it, that one's), and the local scope's names
  // (CScriptVariableMap::names) when they last existed, 0 when unknown.
  CScriptParseRef known;
  std::uint64_t localNames = 0;
  // Runs in progress on this record: a record being run is kept alive
  // until the outermost macro run ends when its owner lets it go.
  int running = 0;
  // Whether the record runs at most once: a runner's sentence, and a
  // record made by an object of such a record that cannot run again in it
  // (one outside every loop). Nothing can read such a record after its
  // run: a call site in it keeps no body record of its own, its call takes
  // the call frame of its depth (CScriptCallFrames).
  const bool once = false;
  // Whether a record made by `object` of this record runs at most once.
  bool onceFor(const CScriptObject& object) const { return once && !object.repeats(); }

  // A record with no slots, for the objects that keep nothing (values,
  // variables) and for reading a kept parse's objects outside a run.
  static CScriptState& empty();

  // Back to what a record never run has (a kept parse's whole record):
  // each slot is made new when next used, and the names its text makes are
  // due to be made again (replayDue) by whoever runs it next.
  void makeNew() {
    ++age_;
    replayDue_ = true;
    localNames = 0;
  }
  // The same as a whole record of `parse`, whichever parse it served: the
  // slots stay to be used again (what a slot holds is made new, or made
  // anew when of another class, when next used).
  void makeNewFor(CScriptParseRef parse) {
    if (parse == parse_)
      makeNew();
    else
      takeParse(std::move(parse));
  }
  bool replayDue() const { return replayDue_; }
  void replayDone() { replayDue_ = false; }
  // A call frame back from its call, made new at once: it keeps its slots
  // and the class of what they hold (an emptied text stays to be written
  // into), never a value of the call, and the records below it the same.
  // The next call over the same parse takes it as it is.
  void releaseValues();

  // A record let go of while it runs, kept until the outermost macro run
  // ends; that end drops them all.
  static void retire(std::unique_ptr<CScriptState> state);
  static void runClosed();

 private:
  [[noreturn]] static void outOfRange();
  void makeSlots();
  // makeNewFor another parse. Its slots may stand for objects of other
  // classes now: a class's extra goes, an inner record keeps its slots but
  // no parse.
  void takeParse(CScriptParseRef parse);
  // What hangs below a slot of an earlier age made new in its turn.
  static void makeNewBelow(CScriptSlot& slot);
  [[gnu::noinline]] void makeNew(CScriptSlot& slot) {
    slot.age = age_;
    slot.fresh = true;
    if (slot.inner || slot.extra) makeNewBelow(slot);
  }
  friend class CScriptCallFrames;
  // CScriptObject::roomsTaken when a call took the record as its frame.
  std::uint64_t roomsAtTake_ = 0;
  bool replayDue_ = false;
  std::uint32_t age_ = 0;
  // Most records have a few slots: they stay in place, others go to the
  // heap.
  static constexpr std::uint32_t kInPlace = 4;
  std::uint32_t base_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = kInPlace;
  CScriptParseRef parse_;
  CScriptSlot inPlace_[kInPlace];
  // The slots: inPlace_, or an array of capacity_ the record owns.
  CScriptSlot* at_ = inPlace_;
};

// The frames of the trees outside every kept parse (stored values, trees
// built by hand), by the tree's root. Each run takes a frame of its own:
// the resting one (the last run's results, for getResult and the next
// run), or a new one while another run holds that; ending, it rests.
class CScriptTreeFrames {
 public:
  struct Entry {
    std::unique_ptr<CScriptState> resting;
    std::uint32_t slots = 0;
    bool gone = false;  // the tree changed or went while a run had a frame
  };
  // The tree's entry, none before its first use (made by make).
  static Entry* peek(const CScriptObject* root) { return root == cachedRoot_ ? cached_ : find(root).get(); }
  static std::shared_ptr<Entry> find(const CScriptObject* root);
  static Entry& make(const CScriptObject* root, std::uint32_t slots);
  // The tree changed or goes: its frames go (a running one when its run ends).
  static void drop(const CScriptObject* root);

  // One run of a tree: its frame, taken for as long as the run lasts.
  class Run {
   public:
    explicit Run(const CScriptObject* root);
    ~Run();
    CScriptState& frame() { return *frame_; }

   private:
    std::shared_ptr<Entry> entry_;
    std::unique_ptr<CScriptState> frame_;
  };

 private:
  static inline const CScriptObject* cachedRoot_ = nullptr;
  static inline Entry* cached_ = nullptr;
};

// Lets go of a record (a slot's, a tree's own): one being run stays alive
// until the outermost macro run ends (CScriptState::runClosed).
inline void releaseState(std::unique_ptr<CScriptState> state) {
  if (state && state->running > 0) CScriptState::retire(std::move(state));
}

// The body records of the calls that cannot run again in their record (a
// call site outside every loop, run once by its copy: each level of a
// recursion), one per call depth, as a stack of call frames: the first call
// at a depth makes it, every later call there (of any function, in any
// run) takes it made new. A run of a recursion makes no record after the
// first run. A frame given back keeps its shape and lets go of every value
// of its call (CScriptState::releaseValues), as the record the call would
// make for itself goes with the call; what the language keeps between runs
// of one object (a call site's held result) is that object's. The frames
// live with the engine (released by finalizeScriptEngine). kEnabled =
// false: every such call makes its own.
class CScriptCallFrames {
 public:
  static constexpr bool kEnabled = true;
  // The body record of a call at call depth `depth` over `parse`, as new.
  static std::unique_ptr<CScriptState> take(int depth, CScriptParseRef parse) {
    const auto at = static_cast<std::size_t>(depth);
    if (!kEnabled || at >= frames_->size() || !(*frames_)[at]) return make(at, std::move(parse));
    std::unique_ptr<CScriptState> record = std::move((*frames_)[at]);
    // Made new when given back (give).
    if (record->parse() != parse.get()) record->makeNewFor(std::move(parse));
    record->roomsAtTake_ = CScriptObject::roomsTaken();
    return record;
  }
  // The record back when its call has ended, for the next call there,
  // made new: a call that made no value with room of its own
  // (CScriptObject::roomsTaken) left none in it, any other lets go of what
  // it left.
  static void give(int depth, std::unique_ptr<CScriptState> record);
  // Every frame goes (the engine ends).
  static void release();

 private:
  static std::unique_ptr<CScriptState> make(std::size_t at, CScriptParseRef parse);
  // By depth. Never destroyed with the program's statics: what the frames
  // hold goes with release.
  static inline std::vector<std::unique_ptr<CScriptState>>* const frames_ =
      new std::vector<std::unique_ptr<CScriptState>>();
};

inline CScriptObject* CScriptObject::heldIn(CScriptState& state) {
  if (slot_ == kNoSlot) return nullptr;
  CScriptSlot& slot = state.slot(slot_);
  if (!slot.held || slot.fresh) makeFreshHeld(slot);
  return slot.held.get();
}

}  // namespace Script
