#pragma once
// Parses of bracket texts shared within a macro run. A bracket group parses
// its text when it first runs, and every copy of a group (each call site of
// a user function, each run of a body) parses again. While a run is open, a
// text met the second time keeps a pristine copy of its elements, and later
// groups with the same text, first line and keyword registry take copies of
// it instead of parsing. The copies are never run, so what a group keeps
// between its own runs stays its own. The outermost run's end drops them.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "macro/CScriptListInterface.h"
#include "macro/CScriptObject.h"

namespace Script {
class CScriptVariableObject;
class CScriptClosureObject;
class CScriptFunctionUserFuncObject;
}

namespace Script::detail {

using ElementList = std::vector<std::unique_ptr<CScriptObject>>;

class BodyPool;

// The entry of a text. A text's first sighting only marks it; the second
// keeps its elements.
struct ParsedEntry {
  std::uint64_t generation = 0;
  std::int32_t line = 0;
  bool seen = false;
  // The text, for the groups made from it to hold.
  std::shared_ptr<const std::string> text;
  ElementList elements;
  // The variables among the kept elements: a copy creates them in their
  // scopes as the parse did.
  std::vector<CScriptVariableObject*> variables;
  // The body copies of the text as a user function's body, when asked for.
  std::shared_ptr<BodyPool> pool;
};

class ParsedTexts {
 public:
  using Entry = ParsedEntry;
  // The entry of a text, or none when no run is open. A valid hint spares
  // the search; a search updates it.
  static Entry* find(const std::string& text, std::int32_t line, ParseHint* hint = nullptr);
  // After a parse of the entry's text into `parsed`: marks the text, or
  // keeps a copy of the elements when the text was met before.
  static void parsed(Entry& entry, const CScriptElements& parsed);
  // Copies of the kept elements into `out`, with what their parse did to
  // the variable scopes done again.
  static void copy(const Entry& entry, CScriptElements& out);

  // What naming the variables of a parsed tree did: each variable created
  // in its scope when it has none there.
  static void declareVariables(CScriptObject& root);

  // Runs open and close it; the last close drops every entry.
  static void open();
  static void close();
};

// User-function bodies: the call sites of a definition take turns with a
// few copies of its body, each parsed ahead, every group in it included: a
// call takes one for as long as it runs (a recursion one per level). What
// the nodes of a copy keep between runs (held results, which groups the
// site has run, the state of the call sites inside) is saved into the
// site's own state record when its call ends, however it ends, and put
// back when it runs again; a site's first call starts from the state of a
// copy never run, and each group names its variables when the site first
// runs it, as a parse of its own would. A site that can never run again
// (nothing between it and a tree run once runs it twice) keeps no record:
// its only call leaves nothing, its copy given back the state of a copy
// never run as the call ends. Only bodies made of nodes whose
// whole state that covers share copies; a copy whose shape changes while
// it runs (a group whose text changed, a group first run under another
// keyword registry) becomes the site's own.
struct CallState;
struct BodyCopy;

struct PooledGroup {
  std::vector<CScriptVariableObject*> variables;
  std::uint64_t generation = 0;
  // The copy the group is part of (marked when its shape changes).
  BodyCopy* copy = nullptr;
  // Runs at most once per run of the copy: nothing between it and the
  // copy's root runs a part of itself more than once.
  bool onceInCopy = false;
  // A call site's: what BodyPools::sharedEntry found last (none: its body
  // is not shared), which stands while the entries' epoch and the
  // registry's generation stay the ones noted with it.
  ParsedEntry* callee = nullptr;
  std::uint64_t calleeEpoch = 0;
  std::uint64_t calleeGeneration = 0;
};

// What a call site inside a copy keeps for the site running the copy.
struct SiteState {
  // Its own record (shared body) or its own body, owned.
  CallState* call;
  CScriptClosureObject* ownBody;
  bool called;
  std::uint8_t mode;
};

// A call site's record: its pool and, once it has run, the state of the
// copy's nodes by position: the held results (the body's first), whether
// the site has run each group, the state of each call site inside. One
// block, made with room for all of it when the site is first shared, so
// that keeping the state at the end of a call allocates nothing; filled
// when a call ends, emptied when the next starts.
struct CallState {
  // Its pool, alive while it has records or runs a call.
  BodyPool* pool = nullptr;
  std::uint32_t results = 0;
  std::uint32_t sites = 0;
  std::uint32_t groups = 0;
  // Whether it holds the site's state (else it is not filled, and the
  // site's first call starts from the copy never run).
  bool ran = false;
  // Whether a held result in it owns anything (else they go as they are).
  bool ownsResults = false;
  static std::unique_ptr<CallState> make(const std::shared_ptr<BodyPool>& pool);
  CScriptHeldResult* heldResults() { return reinterpret_cast<CScriptHeldResult*>(this + 1); }
  SiteState* siteStates() { return reinterpret_cast<SiteState*>(heldResults() + results); }
  bool* groupsRun() { return reinterpret_cast<bool*>(siteStates() + sites); }
  void operator delete(CallState* state, std::destroying_delete_t);

 private:
  CallState() = default;
  ~CallState();
};

class BodyPools {
 public:
  // Gives the site a record of its body's pool; false when its body is not
  // to be shared (the site then parses its own).
  static bool share(CScriptFunctionUserFuncObject& site);
  // Runs the site's body in a copy taken for the call.
  static void run(CScriptFunctionUserFuncObject& site);
  // Whether this call of the site is the only one its state can serve: the
  // tree it is part of runs once and nothing in between runs it again.
  // Such a call keeps no state record.
  static bool onlyCall(const CScriptFunctionUserFuncObject& site);
  // Runs the site's only call in a copy, keeping nothing after it; false
  // when its body is not to be shared.
  static bool runOnly(CScriptFunctionUserFuncObject& site);
  // Before a tree that is run once and then dropped runs: marks the call
  // sites among its operands that run at most once in it.
  static void markRunOnce(CScriptObject& root);
  // A pooled group asked to parse past its usual first run (which the
  // group takes itself): true when its elements stand; false when it must
  // parse its text as any group would.
  static bool firstRun(CScriptListInterface& group);

 private:
  // The site's body's pool when its body is shared, made when first asked.
  static ParsedEntry* sharedEntry(CScriptFunctionUserFuncObject& site);
  // sharedEntry past its usual case: finds the entry, makes its pool when
  // first asked, and notes the answer in the site's pooled group.
  [[gnu::noinline]] static ParsedEntry* findEntry(CScriptFunctionUserFuncObject& site, PooledGroup* known,
                                                  std::uint64_t generation);
};

}  // namespace Script::detail
