/*
 * Parses bracket texts into frozen element trees and caches the results. `of` calls parseNow,
 * which runs parseText while this parse is the recorder, so the variables and groups the parser
 * meets are noted on the parse instead of being created. parseNow then numbers each element's
 * slots one after another, freezes the trees and lets the attacher add faster runs. While openRun
 * has been called more often than closeRun, parses are kept by text and first line for the current
 * registry generation, and makeGroupParse also caches group parses per slot on the enclosing
 * parse. replayNames later declares the recorded names and raises any stored parse failure again.
 */
#include "macro/CScriptParse.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

#include "foundation/CScriptException.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptParser.h"
#include "macro/CScriptVariables.h"

namespace Script {

namespace {
// Nesting count of open runs: parses are kept only while it is above zero.
int openRuns = 0;
}  // namespace

// A caught parse error kept on the parse, so that every replay raises it again with the same
// message, line and location; a ScriptBadTerminalException keeps its type, and any other stored
// type is raised as a syntax error.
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

// Cache key: equal only when both the text and the first line match, so the same text at another
// line is parsed separately and its errors carry their own line.
struct ParseKey {
  std::string text;
  std::int32_t line;
  bool operator==(const ParseKey& other) const { return line == other.line && text == other.text; }
};
struct ParseKeyHash {
  std::size_t operator()(const ParseKey& key) const {
    // Combines the string hash with the line multiplied by a fixed 64-bit constant, so one text at
    // different lines lands in different buckets.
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

}  // namespace

void CScriptParse::recordGroup() { recorder_->hasGroups_ = true; }

// Linear search over the names recorded so far; the scope and the name must both match to count as
// a repeat.
void CScriptParse::recordNamed(std::uint8_t scope, const stx::ansistring_symbol& name) {
  // A name declared again changes nothing: noted once.
  for (const Named& named : recorder_->named_)
    if (named.scope == scope && named.name == name) return;
  recorder_->named_.push_back({scope, name});
}

void CScriptParse::openRun() {
  ++openRuns;
}

void CScriptParse::closeRun() {
  // Only the close that brings the count down to zero drops the kept parses; an inner close leaves
  // them for the outer run.
  if (--openRuns > 0) return;
  kept().parses.clear();
}

bool CScriptParse::runOpen() { return openRuns > 0; }

CScriptParseRef CScriptParse::of(const std::string& text, std::int32_t line) {
  // Called so that the registry exists before its generation is read.
  CScriptPrototype::getInstance();
  const std::uint64_t generation = CScriptPrototype::generation();
  // With no run open, nothing is kept: each call parses afresh.
  if (openRuns == 0) return parseNow(text, line);
  KeptParses& k = kept();
  // Parses made under older keyword definitions may have a different tree, so a generation change
  // drops all of them. Within one open run, of("a+1", 3) asked twice gives the same parse.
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

CScriptParseRef CScriptParse::makeGroupParse(std::uint32_t slot, const std::string& text, std::int32_t line) const {
  // Falls back to `of` when the registry generation has changed since this parse was made, when
  // the slot is out of range, or on the first ask. groupAsks_ is incremented only while the table
  // is missing: the first ask gives 1 (< 2, so no table), the second gives 2 and makes it.
  if (generation_ != CScriptPrototype::generation() || slot >= slotCount_ || (!groupParses_ && ++groupAsks_ < 2))
    return of(text, line);
  if (!groupParses_) groupParses_ = std::make_unique<CScriptParseRef[]>(slotCount_);
  // Stored here, so later groupParse calls for this slot return it without consulting `of`.
  return groupParses_[slot] = of(text, line);
}

CScriptParseRef CScriptParse::parseNow(const std::string& text, std::int32_t line) {
  auto* made = new CScriptParse();
  // Held before parsing, so the parse is freed if parseText throws something it does not catch.
  CScriptParseRef held(made);
  made->parseText(text, line);
  for (const std::unique_ptr<CScriptObject>& element : made->elements_) {
    const std::uint32_t first = made->slotCount_;
    // numberSlots gets the next free number and returns the next free one after the element's
    // subtree. Elements of 3 and 2 slots give ranges (0,3) and (3,2) and a slotCount_ of 5.
    // Freezing happens after numbering.
    made->slotCount_ = element->numberSlots(first);
    element->freeze();
    made->ranges_.emplace_back(first, made->slotCount_ - first);
  }
  // True only for a text that parsed, whose names are all local, with one name per element and
  // each element a lone variable without operands. Since names are recorded once, "a:a" gives two
  // elements but one name, so it is false.
  made->bareLocals_ = !made->failure_ && made->localNamed_ == made->named_.size() &&
                      made->named_.size() == made->elements_.size() &&
                      std::all_of(made->elements_.begin(), made->elements_.end(), [](const auto& e) {
                        return e->getKind() == kindVariable && !e->getLeft() && !e->getRight();
                      });
  // The attacher fills attached_ by element index, which runElement relies on.
  if (attacher) attacher(*made, made->attached_);
  return held;
}

void CScriptParse::parseText(const std::string& text, std::int32_t line) {
  text_ = text;
  line_ = line;
  generation_ = CScriptPrototype::generation();
  struct Recording {
    CScriptParse* outer;
    // Saves the enclosing recorder and restores it on exit, including on an exception, so a group
    // parsed during another parse records into its own parse and the outer one resumes afterwards.
    explicit Recording(CScriptParse& parse) : outer(recorder_) { recorder_ = &parse; }
    ~Recording() { recorder_ = outer; }
  } recording(*this);
  CScriptLex lexer;
  CScriptSentenceNode sentence;
  try {
    lexer.setSource(text + ":", line);
    while (lexer.hasMoreTokens()) {
      std::unique_ptr<CScriptObject> element = sentence.parse(lexer);
      // An empty sentence (one that starts with a terminal token) is rejected as a syntax error.
      if (!element)
        throw ScriptSyntaxErrorException("以下の箇所に文法ミスがあります", lexer.getLine(),
                                         "CScriptListInterface::createList()");
      elements_.push_back(std::move(element));
    }
  } catch (const ScriptSyntaxErrorException& e) {
    // Errors are stored, not thrown: the parse is still returned and kept, with the elements made
    // before the error, and replay raises the error on each run.
    failure_ = std::make_shared<Failure>(Failure{&typeid(e), e.getMessage(), e.getLine(), e.getLocation()});
  } catch (const ScriptBadTerminalException& e) {
    failure_ = std::make_shared<Failure>(Failure{&typeid(e), e.getMessage(), e.getLine(), e.getLocation()});
  }
  // Which map a name goes to is all that its place in the list decides.
  localNamed_ = static_cast<std::size_t>(
      std::stable_partition(named_.begin(), named_.end(), [](const Named& named) { return named.scope == scopeLocal; }) -
      named_.begin());
}

bool CScriptParse::localsAmong(const CScriptParse& around) const {
  const auto aroundEnd = around.named_.begin() + static_cast<std::ptrdiff_t>(around.localNamed_);
  // Names are compared without their scope, against around's local names only; a text with no
  // local names gives true.
  return std::all_of(named_.begin(), named_.begin() + static_cast<std::ptrdiff_t>(localNamed_), [&](const Named& n) {
    return std::any_of(around.named_.begin(), aroundEnd, [&](const Named& a) { return a.name == n.name; });
  });
}

void CScriptParse::replayNames(bool localsKnown) const {
  // The local names first, into the one map they all go to.
  std::size_t i = localsKnown ? localNamed_ : 0;
  if (localNamed_ > 0)
    if (CScriptVariableManager* locals = detail::scopeManagers[scopeLocal]) {
      CScriptVariableMap& map = locals->current();
      for (; i < localNamed_; ++i) map.declare(named_[i].name);
    }
  for (; i < named_.size(); ++i) declareScriptVariable(named_[i].scope, named_[i].name);
  // Raised after the names are declared, so the names recorded before the error still exist.
  if (failure_) failure_->raise();
}

CScriptNestedCode& CScriptNestedCode::make(std::uint32_t slot, std::uint32_t slots) {
  // The table is sized by the first call's slot count and never resized.
  if (!inner_) {
    inner_ = std::make_unique<std::unique_ptr<CScriptNestedCode>[]>(slots);
    slots_ = slots;
  }
  // A slot past the parse's is a fault of the caller.
  if (slot >= slots_) throw std::logic_error("a group's code is asked for outside its parse");
  inner_[slot] = std::make_unique<CScriptNestedCode>();
  return *inner_[slot];
}

}  // namespace Script
