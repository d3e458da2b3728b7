#pragma once
// A random walk over the estimate as a host drives it, shared by the walk
// test (choices from a seeded generator) and the fuzz harness (choices from
// the input bytes). Each step is one operation of the public surface:
// sheets and nodes made and placed, links (among them links that must be
// refused: cycles through shared lines, the top node, the dust box),
// copies, deep copies, assignments, removals with and without discard,
// row refreshes, saves, releases, tree walks, and data-function macros run
// with the host's decorator installed directly or from inside a sheet's
// calculation (among them writes of the books' keys and of Tanka under
// every label form), take-overs of lines that are sheets, breakdown lines
// standing for chains of sheets (whose last may link a registered sheet)
// and the walks through them. Two constructions' books are walked, a
// quarter of the steps in the second (installed for the step); links,
// take-overs and imports across them must be refused and change nothing,
// and removals and saves of the other's sheets leave them as they are. The
// host keeps some sheets past the end: a worker thread's step hands some to
// a thread_local made first on that thread, and a step hands some to a
// static that dies at the program's end. After each step check() tests the
// invariants of both books: the registry's entries are live sheets, each
// found under its own trimmed DataCode (so codes are unique); the top node
// and the dust box stay; the links form no cycle; no two lines of a
// registered sheet share a Hash; a node that links a sheet names it
// (ChdDataCode) and the sheet is registered in the same books, a node that
// links nothing names nothing; the data functions' host objects are live. Steps check their own outcome too (a link that
// must be refused is refused and changes nothing; a walk in split -1
// changes nothing; a deep copy's unlinked lines name nothing).
//
// The walk is a careful host: it links registered sheets only, except where
// the link must be refused; it assigns a registered sheet only from a copy
// of itself and an item only from a record of itself; container operations
// get registered sheets. So whatever breaks an invariant is the estimate's
// doing, not the walk's. It also keeps the trees small: a link or copy that
// would make the walks visit more than kPathBudget sheets is not made
// (walks visit a shared sheet once per path).
//
// No test framework here: the test and the harness report what check()
// and step() give.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Src/DBModuleV2/CDBAccess.h"
#include "Src/DBModuleV2/UniqueHash.h"
#include "dataitems/CLineData.h"
#include "dataitems/CSplitData.h"
#include "dataitems/CSplitList.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanDataComplex.h"
#include "estimate/CSekisanNodeData.h"
#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "macro/CScriptDataFunctions.h"
#include "macro/CScriptVariables.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "tests/estimate/estimate_host.h"
#include "tests/estimate/recording_module.h"
#include "tests/estimate/sheet_chains.h"
#include "tests/support/stand_in_module.h"
#include "tests/support/thread_stack.h"

namespace estimate_walk {

// ------------------------------------------------------------------ choices

class Chooser {
 public:
  virtual ~Chooser() = default;
  // No more choices (the walk ends).
  virtual bool exhausted() const = 0;
  // A number from 0 to n - 1 (0 when n < 2).
  virtual int below(int n) = 0;
  bool chance(int percent) { return below(100) < percent; }
  template <class T>
  const T& oneOf(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(below(static_cast<int>(from.size())))];
  }
};

class SeededChooser : public Chooser {
 public:
  explicit SeededChooser(std::uint64_t seed) : rng_(seed) {}
  bool exhausted() const override { return false; }
  int below(int n) override { return n < 2 ? 0 : static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

 private:
  std::mt19937_64 rng_;
};

// One byte a choice; past the end every choice is 0 and the walk is over.
class ByteChooser : public Chooser {
 public:
  explicit ByteChooser(std::string_view bytes) : bytes_(bytes) {}
  bool exhausted() const override { return pos_ >= bytes_.size(); }
  int below(int n) override {
    if (pos_ >= bytes_.size()) return 0;
    const auto byte = static_cast<unsigned char>(bytes_[pos_++]);
    return n < 2 ? 0 : byte % n;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// --------------------------------------------------------------------- host

// One construction's books: its record, its container (six recording
// modules of its own, saving on, top node and dust box made).
struct WalkBooks {
  WalkBooks(const char* name) {
    construction.setFieldText(fid::Name, name);
    complex = estimate_test::makeHostContainer(construction, log, modules);
    top = CItemRef(complex->getTopNode());
    dust = CItemRef(complex->getDustBox());
    complex->setSaveSwitch(1);
  }

  CStdData construction;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<estimate_test::RecordingModule>> modules;
  std::unique_ptr<CSekisanDataComplex> complex;
  CItemRef top, dust;
};

// The host of one walk: the macro language with the data functions, boxes
// recorded, Hashes drawn from a seeded source, two constructions' books
// (the first installed; a step on the second installs it for its length),
// an item accessor with one record for update, the console line dropped.
class WalkHost {
 public:
  explicit WalkHost(std::uint64_t seed) : hashDraws_(seed) {
    estimate_test::startEstimateHost();
    VantrelDBModuleV2::setUniqueHashSources(
        {[] { return plat::DateTime(plat::DateTime::fromYmd(2024, 5, 17).serial() + 0.5); },
         [this](int bound) { return bound < 2 ? 0 : static_cast<int>(hashDraws_() % static_cast<unsigned>(bound)); }});
    setDataFunctionConsole([](const std::string&) {});
    books[0] = std::make_unique<WalkBooks>("工事W");
    books[1] = std::make_unique<WalkBooks>("工事X");
    setSekisanDataComplex(books[0]->complex.get());

    access.addModule("SD", &datas);
    access.setDBCodeSD("K1");
    datas.addDatabase("K1");
    auto record = std::make_unique<CStdData>(1);
    for (auto [id, text] : {std::pair{fid::GroupCodeL, "010"}, {fid::GroupCodeM, "01"}, {fid::GroupCodeS, "010"},
                            {fid::DataCode, "0001"}, {fid::ProductID, "K1"}, {fid::Attribute, "SD"},
                            {fid::Meisyou, "杭"}, {fid::Tanka, "100"}})
      record->setFieldText(id, text);
    datas.addRow("K1", std::move(record));
    Script::CScriptFunctionUpdateObject::setDBAccess(&access);
  }
  ~WalkHost() {
    Script::resetDataFunctionHosts();
    for (auto& one : books) one.reset();
    setDataFunctionConsole(nullptr);
    VantrelDBModuleV2::setUniqueHashSources({});
    estimate_test::stopEstimateHost();
  }
  WalkHost(const WalkHost&) = delete;
  WalkHost& operator=(const WalkHost&) = delete;

  plat::ScopedRecordingMessageBox box;
  std::mt19937 hashDraws_;
  std::unique_ptr<WalkBooks> books[2];
  vt_test::StandInModule datas{"Datas"};
  VantrelDBModuleV2::CDBAccess access;
};

// -------------------------------------------------------------- kept items

// What the host keeps on a worker thread until the thread ends: made as
// the thread's first thing, it dies after whatever else the thread made,
// on the thread's way out.
inline std::vector<std::shared_ptr<CDataItem>>& keptByThisThread() {
  thread_local std::vector<std::shared_ptr<CDataItem>> kept;
  return kept;
}

// What the host keeps to the program's end, in a static that dies after
// the threads' locals (the main thread's among them); a few at most.
inline std::vector<std::shared_ptr<CDataItem>>& keptToTheEnd() {
  static std::vector<std::shared_ptr<CDataItem>> kept;
  return kept;
}

// A chain behind breakdown lines as a host's document holds it: estimate
// sheets, or (mixed) every third level a unit-price sheet.
inline std::shared_ptr<CDataItem> keptChain(unsigned levels, bool mixed) {
  return estimate_test::chainBehindLines(levels, [mixed](unsigned level) { return mixed && level % 3 == 2; });
}

// ------------------------------------------------------------ what is left

// The items made since `mark` (CDataItem::lastSerial) still alive, less
// those the host keeps to the program's end and what they hold: once the
// host and the walk have let go, nothing else may live on (a breakdown
// line owning a sheet that holds it would: a cycle of shares that only
// the live-items table still sees). Empty when none is left; else how
// many, and the first few.
inline std::string leftAlive(std::uint64_t mark) {
  std::set<const CDataItem*> kept;
  std::vector<const CDataItem*> open;
  for (const std::shared_ptr<CDataItem>& item : keptToTheEnd())
    if (item) open.push_back(item.get());
  while (!open.empty()) {
    const CDataItem* item = open.back();
    open.pop_back();
    if (!kept.insert(item).second) continue;
    if (const CDataList* rows = item->heldRows())
      for (std::size_t i = 0; i < rows->count(); ++i)
        if (const CDataItem* row = rows->at(i)) open.push_back(row);
    if (const auto* line = dynamic_cast<const CLineData*>(item))
      if (const CDataItem* reference = line->getReference()) open.push_back(reference);
    if (const auto* split = dynamic_cast<const CAbstractSekisanData*>(item))
      for (unsigned n = 0; n < split->splitList().count(); ++n)
        if (const CDataItem* block = split->splitList().at(n)) open.push_back(block);
  }
  std::vector<const CDataItem*> left;
  for (const CDataItem* item : CDataItem::liveSince(mark))
    if (kept.count(item) == 0) left.push_back(item);
  if (left.empty()) return std::string();
  std::string text = std::to_string(left.size()) + " items the walk made outlive the host:";
  for (std::size_t i = 0; i < left.size() && i < 6; ++i) {
    const CDataItem* item = left[i];
    const char* what = dynamic_cast<const CLineData*>(item) != nullptr           ? "line"
                       : dynamic_cast<const CSekisanNodeData*>(item) != nullptr  ? "node"
                       : dynamic_cast<const CSekisanData*>(item) != nullptr      ? "sheet"
                       : dynamic_cast<const CTankahyouData*>(item) != nullptr    ? "unit-price sheet"
                       : dynamic_cast<const CSplitData*>(item) != nullptr        ? "split"
                       : dynamic_cast<const CStdData*>(item) != nullptr          ? "record"
                                                                                 : "item";
    text += std::string(" ") + what + " \"" + item->getFieldText(fid::Meisyou) + "\" [" +
            plat::cp932::trim(item->getFieldText(fid::DataCode)) + "] in " + std::to_string(item->rowHolds()) +
            " lists" + (item->getHoldingLine() != nullptr ? ", behind a line" : "") + ";";
  }
  return text;
}

// ------------------------------------------------------------------ the tree

// The sheets the walk can see (registered ones in code order, then the
// walk's own unregistered copies, then any other sheet a node links to),
// their node lines, and the links between them.
struct Graph {
  std::vector<CSekisanData*> sheets;
  std::map<const CDataItem*, int> index;
  // Per sheet: the sheets its node lines link to, once per line.
  std::vector<std::vector<int>> below;
  // Every node seen, in the order met; the sheets that hold each.
  std::vector<CSekisanNodeData*> nodes;
  std::map<const CDataItem*, std::vector<int>> holders;
  std::size_t registered = 0;

  int indexOf(const CDataItem* sheet) const {
    auto it = index.find(sheet);
    return it == index.end() ? -1 : it->second;
  }
  // Sheet `from` reaches sheet `to` through links (itself included).
  bool reaches(int from, int to) const {
    std::vector<char> seen(sheets.size(), 0);
    std::vector<int> todo{from};
    while (!todo.empty()) {
      const int s = todo.back();
      todo.pop_back();
      if (s == to) return true;
      if (seen[static_cast<std::size_t>(s)]) continue;
      seen[static_cast<std::size_t>(s)] = 1;
      for (int t : below[static_cast<std::size_t>(s)]) todo.push_back(t);
    }
    return false;
  }
  // Whether linking the node to the sheet would close a cycle: the sheet
  // is one that holds the node, or reaches one.
  bool closesCycle(const CDataItem* node, const CDataItem* sheet) const {
    const int t = indexOf(sheet);
    auto it = holders.find(node);
    if (t < 0 || it == holders.end()) return false;
    for (int h : it->second)
      if (reaches(t, h)) return true;
    return false;
  }
  // Whether the sheet reaches the node's parent: a link the estimate may
  // refuse (a node removed from its sheet, or one that took another's
  // parent by assignment, still names it), though it closes no cycle.
  bool reachesParent(const CDataItem* node, const CDataItem* sheet) const {
    const int t = indexOf(sheet);
    const int p = node != nullptr ? indexOf(node->getParent()) : -1;
    return t >= 0 && p >= 0 && reaches(t, p);
  }
  // A cycle among the links, named by the sheets on it; empty for none.
  std::string findCycle() const;
  // Per sheet, the sheets a walk from it visits (once per path); valid
  // while there is no cycle.
  std::vector<double> pathCounts() const;
  // Per sheet, the paths that end at it (starting anywhere).
  std::vector<double> reachCounts() const;
};

inline std::string codeOf(const CDataItem* item) {
  return item != nullptr ? plat::cp932::trim(item->getFieldText(fid::DataCode)) : std::string("(none)");
}

inline std::string Graph::findCycle() const {
  const std::size_t n = sheets.size();
  std::vector<int> state(n, 0), parent(n, -1);
  for (std::size_t root = 0; root < n; ++root) {
    if (state[root] != 0) continue;
    // Iterative depth-first walk: (sheet, next link to follow).
    std::vector<std::pair<int, std::size_t>> stack{{static_cast<int>(root), 0}};
    state[root] = 1;
    while (!stack.empty()) {
      auto& [s, next] = stack.back();
      const auto& links = below[static_cast<std::size_t>(s)];
      if (next < links.size()) {
        const int t = links[next++];
        if (state[static_cast<std::size_t>(t)] == 1) {
          std::string text = "S:" + codeOf(sheets[static_cast<std::size_t>(t)]);
          for (auto it = stack.rbegin(); it != stack.rend() && it->first != t; ++it)
            text = "S:" + codeOf(sheets[static_cast<std::size_t>(it->first)]) + " -> " + text;
          return "S:" + codeOf(sheets[static_cast<std::size_t>(t)]) + " -> " + text;
        }
        if (state[static_cast<std::size_t>(t)] == 0) {
          state[static_cast<std::size_t>(t)] = 1;
          stack.emplace_back(t, 0);
        }
      } else {
        state[static_cast<std::size_t>(s)] = 2;
        stack.pop_back();
      }
    }
  }
  return std::string();
}

inline std::vector<double> Graph::pathCounts() const {
  const std::size_t n = sheets.size();
  std::vector<double> count(n, 0);
  std::vector<char> done(n, 0);
  for (std::size_t root = 0; root < n; ++root) {
    if (done[root]) continue;
    std::vector<std::pair<int, std::size_t>> stack{{static_cast<int>(root), 0}};
    while (!stack.empty()) {
      auto& [s, next] = stack.back();
      const auto& links = below[static_cast<std::size_t>(s)];
      if (next < links.size()) {
        const int t = links[next++];
        if (!done[static_cast<std::size_t>(t)]) stack.emplace_back(t, 0);
      } else {
        double total = 1;
        for (int t : links) total += count[static_cast<std::size_t>(t)];
        count[static_cast<std::size_t>(s)] = std::min(total, 1e12);
        done[static_cast<std::size_t>(s)] = 1;
        stack.pop_back();
      }
    }
  }
  return count;
}

inline std::vector<double> Graph::reachCounts() const {
  // Paths ending at t: 1 + the paths ending at each sheet that links to t,
  // in an order where every sheet comes after those above it.
  const std::size_t n = sheets.size();
  std::vector<int> incoming(n, 0);
  for (const auto& links : below)
    for (int t : links) ++incoming[static_cast<std::size_t>(t)];
  std::vector<double> count(n, 1);
  std::vector<int> ready;
  for (std::size_t s = 0; s < n; ++s)
    if (incoming[s] == 0) ready.push_back(static_cast<int>(s));
  while (!ready.empty()) {
    const int s = ready.back();
    ready.pop_back();
    for (int t : below[static_cast<std::size_t>(s)]) {
      count[static_cast<std::size_t>(t)] = std::min(count[static_cast<std::size_t>(t)] + count[static_cast<std::size_t>(s)], 1e12);
      if (--incoming[static_cast<std::size_t>(t)] == 0) ready.push_back(t);
    }
  }
  return count;
}

// ---------------------------------------------------------------- the walk

// Faults the walk found that wait for their mend elsewhere: while a flag is
// on, the walk does not take the step that shows that fault (and so goes on
// to find others). Strict() takes every step again. A finding whose mend
// is not at hand gets a flag here, and the step that shows it asks for the
// flag.
struct Steering {
  static Steering strict() { return Steering{}; }
};

class Walk {
 public:
  // Sheets a walk may visit, counted once per path; a step that would make
  // more is not taken.
  static constexpr double kPathBudget = 400;
  static constexpr std::size_t kMaxSheets = 48;
  static constexpr std::size_t kMaxLines = 7;
  static constexpr std::size_t kMaxLoose = 3;

  Walk(WalkHost& host, Chooser& choose) : host_(host), choose_(choose) {}
  ~Walk() {
    for (Side& side : sides_) {
      side.nodes.clear();
      side.sheets.clear();
    }
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // One operation; what it did and how it ended. Step-specific failures
  // (a link that had to be refused, a refusal that changed something) are
  // kept for check().
  std::string step();
  // The invariants and the last step's own checks; empty when all hold.
  std::string check();
  // The walk met a cycle: no further step may enter the tree.
  bool stopped() const { return stopped_; }
  // Told what a step is about to do, before it acts (the operation's name,
  // then what it picked), so a step that never returns can be named.
  std::function<void(const std::string&)> onDoing;
  Steering steer;

 private:
  using Op = std::string (Walk::*)();
  struct Weighted {
    int weight;
    Op op;
    const char* name;
  };

  // The books the step works in (the other's: `other()`).
  WalkBooks& books() { return *host_.books[cur_]; }
  WalkBooks& otherBooks() { return *host_.books[1 - cur_]; }
  CSekisanDataComplex& complex() { return *books().complex; }
  CSekisanDataComplex& other() { return *otherBooks().complex; }
  CSekisanData* top() { return dynamic_cast<CSekisanData*>(books().top.get()); }
  CSekisanData* dust() { return dynamic_cast<CSekisanData*>(books().dust.get()); }
  std::vector<std::shared_ptr<CNormalSekisanData>>& looseSheets() { return sides_[cur_].sheets; }
  std::vector<std::shared_ptr<CNormalSekisanNodeData>>& looseNodes() { return sides_[cur_].nodes; }
  Graph graph();
  void doing(const std::string& what) {
    if (onDoing) onDoing(what);
  }
  void fail(const std::string& what) {
    if (failure_.empty()) failure_ = what;
  }

  // ---- picking (null when there is nothing to pick)
  std::vector<CSekisanData*> registeredSheets();
  // A registered sheet (the top node and the dust box too when fixedToo;
  // only one with lines when withLines).
  CSekisanData* pickRegistered(bool fixedToo, bool withLines = false);
  CSekisanData* pickAnySheet();
  CSekisanNodeData* pickNode(const Graph& g);
  CSekisanNodeData* pickLineOf(CSekisanData* sheet);
  std::string kind();
  std::string macro(int depth = 0);
  std::string argument(int depth);
  // "S:<code>" a registered sheet, "S:<code>(copy)" another, "N:<code>/<Hash>" a node.
  std::string name(const CDataItem* item);

  // ---- operations
  std::string newSheet();
  std::string copySheet();
  std::string dropLoose();
  std::string newNode();
  std::string link();
  std::string assignNode();
  std::string assignSheet();
  std::string takeOverLines();
  std::string removeNode();
  std::string removeLines();
  std::string releaseSheet();
  std::string deepCopy();
  std::string refreshRow();
  std::string save();
  std::string treeWalk();
  std::string recalcNoSplit();
  std::string hostMacro();
  std::string calcMacro();
  std::string hostSwitch();
  std::string sheetFlags();
  std::string rawCycle();
  std::string keyWrites();
  std::string foreignTakeOver();
  std::string sheetLineTakeOver();
  std::string crossLink();
  std::string crossDiscard();
  std::string crossImport();
  std::string breakdownLine();
  std::string behindTheirLine();
  std::string refreshLineFromAbove();
  std::string keepToTheEnd();

  // The invariants of the step's books (cur_); the decorators of their
  // sheets are added to the set.
  std::string checkBooks(std::set<const CDataListDecorator*>& decorators);
  // Both books as they stand: each registered sheet with its node lines
  // (their links and names) and linking count, and each container's log.
  std::string booksPrint();
  // A step across the two books that must be refused and change nothing
  // (the books, and what `more` prints).
  std::string expectRefused(const std::string& text, const std::function<void()>& act,
                            const std::function<std::string()>& more = {});
  // A sheet behind a breakdown line: its node lines with their links and
  // names, and whether the line still stands for it.
  static std::string behindPrint(const CLineData* line, const CSekisanData* sheet);
  // A registered sheet of the other books (with lines when withLines), and
  // a node on one; null when there is none.
  CSekisanData* pickTheirs(bool withLines);
  CSekisanNodeData* pickTheirNode();
  // A loose sheet whose tree reaches the sheet: through a node, two loose
  // levels down, or behind a breakdown line. The walk holds what it makes
  // in `made`.
  std::shared_ptr<CNormalSekisanData> looseReaching(CSekisanData* sheet, std::vector<std::shared_ptr<CDataItem>>& made);
  // Some of the walk's sheets handed to a holder of the host's that outlives
  // this thread's releases (a worker thread's thread_local, made first).
  void keepOnThisThread();

  // Runs the link as `how` says and checks the outcome: refused (a
  // RunTimeException, nothing changed) when it must be, made otherwise.
  std::string tryLink(CSekisanNodeData* node, CSekisanData* target, int how, const Graph& g);
  // Runs a macro text, errors being a fine outcome.
  static std::string runMacro(const std::string& text);
  // Whether a link to the target keeps the walks within kPathBudget.
  bool withinBudget(const Graph& g, const CDataItem* node, const CDataItem* target);
  // The split texts of every item (Tanka and BkupTanka of both splits).
  std::string splitFingerprint(const Graph& g);

  WalkHost& host_;
  Chooser& choose_;
  // Per books: the walk's own loose sheets (copies of that container's) and
  // nodes (made by it on no sheet, or taken out of one).
  struct Side {
    std::vector<std::shared_ptr<CNormalSekisanData>> sheets;
    std::vector<std::shared_ptr<CNormalSekisanNodeData>> nodes;
  };
  Side sides_[2];
  int cur_ = 0;
  std::string failure_;
  bool stopped_ = false;
};

// Runs `work`; an exception the public surface may raise ends it with its
// text, anything else flies on.
template <class Work>
std::string guarded(Work work) {
  try {
    return work();
  } catch (const CScriptException& e) {
    return "macro error: " + e.getMessage();
  } catch (const CException& e) {
    return "raised: " + e.getMessage();
  } catch (const std::exception& e) {
    return std::string("raised std: ") + e.what();
  }
}

inline std::string Walk::name(const CDataItem* item) {
  if (item == nullptr) return "(none)";
  // The second construction's items are named "X/...".
  const auto books = [&](const CDataItem* sheet) {
    return host_.books[1]->complex->isRegistered(sheet) ? std::string("X/") : std::string();
  };
  if (item->getDataType() == CNormalSekisanData::kDataType) {
    const bool registered =
        host_.books[0]->complex->isRegistered(item) || host_.books[1]->complex->isRegistered(item);
    return "S:" + books(item) + codeOf(item) + (registered ? "" : "(copy)");
  }
  return "N:" + books(item->getParent()) + codeOf(item) + "/" + plat::cp932::trim(item->getFieldText(fid::Hash));
}

// The sheet a breakdown line stands for; null for any other line.
inline CSekisanData* sheetOfLine(CDataItem* line) {
  auto* breakdown = dynamic_cast<CLineData*>(line);
  return breakdown != nullptr ? dynamic_cast<CSekisanData*>(breakdown->getReference()) : nullptr;
}

inline Graph Walk::graph() {
  Graph g;
  auto addSheet = [&](CSekisanData* sheet) {
    if (sheet == nullptr || g.index.count(sheet) != 0) return;
    g.index[sheet] = static_cast<int>(g.sheets.size());
    g.sheets.push_back(sheet);
    g.below.emplace_back();
  };
  for (CSekisanData* sheet : registeredSheets()) addSheet(sheet);
  g.registered = g.sheets.size();
  for (const auto& loose : looseSheets()) addSheet(loose.get());
  std::set<const CDataItem*> nodeSeen;
  auto addNode = [&](CSekisanNodeData* node) {
    if (nodeSeen.insert(node).second) g.nodes.push_back(node);
  };
  // Sheets found through links, lines that are sheets and breakdown lines
  // join the end, so the loop reaches them too.
  for (std::size_t s = 0; s < g.sheets.size(); ++s) {
    const CDataList& lines = g.sheets[s]->getLines();
    for (std::size_t i = 0; i < lines.count(); ++i) {
      CSekisanData* down = nullptr;
      if (auto* node = dynamic_cast<CSekisanNodeData*>(lines.at(i))) {
        addNode(node);
        g.holders[node].push_back(static_cast<int>(s));
        down = node->getSubSheet();
      } else if (auto* inner = dynamic_cast<CSekisanData*>(lines.at(i))) {
        down = inner;
      } else {
        down = sheetOfLine(lines.at(i));
      }
      if (down != nullptr) {
        addSheet(down);
        g.below[s].push_back(g.index[down]);
      }
    }
  }
  for (const auto& node : looseNodes()) {
    addNode(node.get());
    if (CSekisanData* sub = node->getSubSheet()) addSheet(sub);
  }
  return g;
}

inline std::vector<CSekisanData*> Walk::registeredSheets() {
  std::vector<CSekisanData*> sheets;
  CSekisanDataCodeMap& codes = complex().getCodeMap();
  for (codes.first(); !codes.isEnd(); codes.next()) sheets.push_back(codes.currentSheet());
  return sheets;
}

inline CSekisanData* Walk::pickRegistered(bool fixedToo, bool withLines) {
  std::vector<CSekisanData*> sheets = registeredSheets();
  sheets.erase(std::remove_if(sheets.begin(), sheets.end(),
                              [&](CSekisanData* s) {
                                return (!fixedToo && (s == top() || s == dust())) ||
                                       (withLines && !s->getLines().hasItems());
                              }),
               sheets.end());
  return sheets.empty() ? nullptr : choose_.oneOf(sheets);
}

inline CSekisanData* Walk::pickAnySheet() {
  if (!looseSheets().empty() && choose_.chance(15))
    return choose_.oneOf(looseSheets()).get();
  return pickRegistered(true);
}

inline CSekisanNodeData* Walk::pickNode(const Graph& g) {
  if (!looseNodes().empty() && choose_.chance(10)) return choose_.oneOf(looseNodes()).get();
  return g.nodes.empty() ? nullptr : choose_.oneOf(g.nodes);
}

inline CSekisanNodeData* Walk::pickLineOf(CSekisanData* sheet) {
  if (sheet == nullptr || !sheet->getLines().hasItems()) return nullptr;
  const int i = choose_.below(static_cast<int>(sheet->getLines().count()));
  return dynamic_cast<CSekisanNodeData*>(sheet->getLines().at(static_cast<std::size_t>(i)));
}

inline std::string Walk::kind() {
  static const std::vector<std::string> kinds = {"SD", "SD", "ST", "LL", "UT", "MS", "ZZ", "SU", "SZ", "XX"};
  return choose_.oneOf(kinds);
}

// A data-function macro: one to three statements, each a call, a write or
// a sum, whose arguments may hold further calls (reconnect among them).
inline std::string Walk::macro(int depth) {
  static const std::vector<std::string> labels = {
      "\"A\"",           "\"D\"",       "\"E\"",       "\"F\"",          "\"G\"",           "\"H\"",
      "\"VR\"",          "\"MR\"",      "\"Meisyou\"", "\"Tanka\"",      "\"Kingaku\"",     "\"DataCode\"",
      "\"ChdDataCode\"", "\"Hash\"",    "\"0C\"",      "\"*DataCode\"",  "\"*0C\"",         "\"*Tanka\"",
      "\"*E\"",          "\"*Hash\"",   "\"*D\"",      "\"*Meisyou\"",   "\"*ChdDataCode\""};
  static const std::vector<std::string> keys = {"\"=E1\"", "\"=E2\"", "\"=E3\"", "\"=M\"", "\"=S\"",
                                                "\"*\"",   "\"!\"",   "\"#SD\"", "\"\""};
  auto label = [&] { return choose_.chance(25) ? argument(depth + 1) : choose_.oneOf(labels); };
  auto row = [&] { return choose_.chance(25) ? argument(depth + 1) : plat::intToStr(choose_.below(5)); };
  auto value = [&] { return choose_.chance(20) ? argument(depth + 1) : plat::intToStr(choose_.below(1000)); };
  std::string text;
  const int statements = depth > 0 ? 1 : 1 + choose_.below(3);
  for (int n = 0; n < statements; ++n) {
    if (n > 0) text += " : ";
    switch (choose_.below(16)) {
      case 0: text += "cell[" + row() + " : " + label() + "]"; break;
      case 1: text += "cell[" + label() + "] = " + value(); break;
      case 2: text += "cell[" + row() + " : " + label() + "] = " + value(); break;
      case 3: text += "vcell[" + row() + " : " + label() + "]"; break;
      case 4: text += "cellm[" + row() + " : " + label() + "]"; break;
      case 5: text += "kingaku[" + (choose_.chance(20) ? argument(depth + 1) : choose_.oneOf(keys)) + "]"; break;
      case 6: text += "parent[" + label() + "]" + (choose_.chance(40) ? " = " + value() : std::string()); break;
      case 7: text += "edit[" + label() + "]" + (choose_.chance(40) ? " = " + value() : std::string()); break;
      case 8: text += "rec_edit[" + label() + "]" + (choose_.chance(40) ? " = " + value() : std::string()); break;
      case 9: text += "send[" + (choose_.chance(30) ? argument(depth + 1) : "\"W\"") + " : " + value() + "]"; break;
      case 10:
        text += "update[" + row() + " : \"SD\" : \"01001010\" : " +
                (choose_.chance(30) ? argument(depth + 1) : "\"0001\"") + "]";
        break;
      case 11:
      case 12: text += "reconnect[" + row() + " : \"parent\"]"; break;
      case 13: text += "rsum[" + (choose_.chance(25) ? argument(depth + 1) : choose_.oneOf(keys)) + "]"; break;
      case 14: text += "rsum[" + choose_.oneOf(keys) + " : 5 : \"AllRound\"]"; break;
      default: text += "merge[" + argument(depth + 1) + " : " + argument(depth + 1) + "]"; break;
    }
  }
  return text;
}

// An argument: a literal, or (not too deep) a call merged with a literal,
// so that the call runs while the outer function holds its view.
inline std::string Walk::argument(int depth) {
  static const std::vector<std::string> literals = {"1", "2", "\"A\"", "\"E\"", "\"=E1\"", "\"0001\"", "\"W\""};
  if (depth > 2 || choose_.chance(30)) return choose_.oneOf(literals);
  const std::string inner = choose_.chance(50) ? "reconnect[" + plat::intToStr(choose_.below(3)) + " : \"parent\"]"
                                               : macro(depth + 1);
  return "merge[" + inner + " : " + choose_.oneOf(literals) + "]";
}

inline std::string Walk::runMacro(const std::string& text) {
  return guarded([&] {
    std::unique_ptr<Script::CScriptObject> result = CScript::instance().exec(text);
    return std::string("ran");
  });
}

inline bool Walk::withinBudget(const Graph& g, const CDataItem* node, const CDataItem* target) {
  const int t = g.indexOf(target);
  if (t < 0) return true;
  const std::vector<double> paths = g.pathCounts();
  const std::vector<double> reach = g.reachCounts();
  double total = 0;
  for (double p : paths) total += p;
  auto it = g.holders.find(node);
  if (it != g.holders.end())
    for (int h : it->second) total += reach[static_cast<std::size_t>(h)] * paths[static_cast<std::size_t>(t)];
  return total <= kPathBudget;
}

inline std::string Walk::splitFingerprint(const Graph& g) {
  std::string text;
  auto add = [&](CAbstractSekisanData* item) {
    for (int split : {0, 1}) {
      const CSplitData* block = nullptr;
      try {
        block = item->splitAt(split);
      } catch (const std::exception&) {
      }
      if (block == nullptr) continue;
      text += block->getFieldText(fid::Tanka) + "/" + block->getFieldText(fid::BkupTanka) + "/" +
              block->getFieldText(fid::Kingaku) + ";";
    }
  };
  for (CSekisanData* sheet : g.sheets) add(sheet);
  for (CSekisanNodeData* node : g.nodes) add(node);
  return text;
}

// ------------------------------------------------------------------ steps

inline std::string Walk::step() {
  static const Weighted ops[] = {
      {9, &Walk::newSheet, "newSheet"},
      {3, &Walk::copySheet, "copySheet"},
      {2, &Walk::dropLoose, "dropLoose"},
      {14, &Walk::newNode, "newNode"},
      {14, &Walk::link, "link"},
      {4, &Walk::assignNode, "assignNode"},
      {3, &Walk::assignSheet, "assignSheet"},
      {5, &Walk::removeNode, "removeNode"},
      {2, &Walk::removeLines, "removeLines"},
      {3, &Walk::releaseSheet, "releaseSheet"},
      {3, &Walk::deepCopy, "deepCopy"},
      {5, &Walk::refreshRow, "refreshRow"},
      {4, &Walk::save, "save"},
      {5, &Walk::treeWalk, "treeWalk"},
      {1, &Walk::recalcNoSplit, "recalcNoSplit"},
      {8, &Walk::hostMacro, "hostMacro"},
      {8, &Walk::calcMacro, "calcMacro"},
      {2, &Walk::hostSwitch, "hostSwitch"},
      {1, &Walk::sheetFlags, "sheetFlags"},
      {2, &Walk::rawCycle, "rawCycle"},
      {3, &Walk::keyWrites, "keyWrites"},
      {2, &Walk::foreignTakeOver, "foreignTakeOver"},
      {2, &Walk::sheetLineTakeOver, "sheetLineTakeOver"},
      {3, &Walk::crossLink, "crossLink"},
      {2, &Walk::crossDiscard, "crossDiscard"},
      {2, &Walk::crossImport, "crossImport"},
      {4, &Walk::breakdownLine, "breakdownLine"},
      {3, &Walk::behindTheirLine, "behindTheirLine"},
      {3, &Walk::refreshLineFromAbove, "refreshLineFromAbove"},
      {1, &Walk::keepToTheEnd, "keepToTheEnd"},
  };
  // A quarter of the steps work in the second construction's books, which
  // the host installs for the step.
  cur_ = choose_.chance(25) ? 1 : 0;
  struct Installed {
    CSekisanDataComplex* first;
    ~Installed() { setSekisanDataComplex(first); }
  } installed{host_.books[0]->complex.get()};
  setSekisanDataComplex(&complex());
  host_.box->clear();
  for (auto& one : host_.books) one->log.clear();
  int total = 0;
  for (const Weighted& w : ops) total += w.weight;
  int pick = choose_.below(total);
  // Now and then a step runs on a host's worker thread with a short stack.
  const std::size_t stack = choose_.chance(12) ? vt_test::kShortStacks[choose_.below(3)] : 0;
  for (const Weighted& w : ops) {
    if (pick < w.weight) {
      if (stack == 0) {
        doing(w.name);
        return guarded([&] { return (this->*w.op)(); });
      }
      const std::string on = " (on a " + std::to_string(stack >> 20) + " MB thread)";
      doing(w.name + on);
      return guarded([&] {
        std::string did;
        vt_test::onThreadStack(stack, [&] {
          keepOnThisThread();
          did = (this->*w.op)();
        });
        return did + on;
      });
    }
    pick -= w.weight;
  }
  return "nothing";
}

inline std::string Walk::newSheet() {
  if (complex().getCodeMap().count() >= kMaxSheets) return "newSheet: enough sheets";
  CNormalSekisanData* sheet = choose_.chance(20) ? complex().createListData() : complex().createLineData();
  if (sheet == nullptr) return "newSheet: none";
  const std::string k = choose_.chance(80) ? kind() : std::string("LL");
  CForceEdit force;
  sheet->setFieldText(fid::Attribute, k);
  sheet->setFieldText(fid::Meisyou, "sheet " + codeOf(sheet));
  if (choose_.chance(50))
    for (int split : {0, 1}) {
      CPushPopActiveSplit keep;
      setActiveSplit(split);
      sheet->setFieldText(fid::TaniSuuryou, plat::intToStr(choose_.below(3)));
    }
  if (choose_.chance(15)) sheet->setText(macro());
  return "newSheet " + name(sheet) + " " + k;
}

// An unregistered copy sharing the lines (the walk holds it), or a
// registered copy without lines.
inline std::string Walk::copySheet() {
  CSekisanData* source = pickRegistered(true);
  if (source == nullptr) return "copySheet: no sheet";
  if (choose_.chance(30)) {
    if (complex().getCodeMap().count() >= kMaxSheets) return "copyLineData: enough sheets";
    CNormalSekisanData* copy = complex().copyLineData(source);
    return "copyLineData " + name(source) + " -> " + name(copy);
  }
  if (looseSheets().size() >= kMaxLoose) return "makeSheetCopy: enough copies";
  const Graph g = graph();
  const int s = g.indexOf(source);
  if (s >= 0 && g.pathCounts()[static_cast<std::size_t>(s)] * 2 > kPathBudget) return "makeSheetCopy: too big";
  std::unique_ptr<CNormalSekisanData> copy =
      choose_.chance(50) ? makeSheetCopy(source) : dynamic_cast<CNormalSekisanData&>(*source).clone();
  if (!copy) return "makeSheetCopy: none";
  looseSheets().push_back(std::move(copy));
  return "makeSheetCopy " + name(source) + " -> loose copy";
}

inline std::string Walk::dropLoose() {
  if (!looseNodes().empty() && (looseSheets().empty() || choose_.chance(50))) {
    const auto at = looseNodes().begin() + choose_.below(static_cast<int>(looseNodes().size()));
    const std::string text = "drop loose node " + name(at->get());
    looseNodes().erase(at);
    return text;
  }
  if (looseSheets().empty()) return "drop: nothing loose";
  const auto at = looseSheets().begin() + choose_.below(static_cast<int>(looseSheets().size()));
  const std::string text = "drop loose copy of " + name(at->get());
  looseSheets().erase(at);
  return text;
}

inline std::string Walk::newNode() {
  CSekisanData* sheet = pickAnySheet();
  if (sheet == nullptr) return "newNode: no sheet";
  if (sheet->getLines().count() >= kMaxLines) return "newNode: " + name(sheet) + " is full";
  const Graph g = graph();
  CSekisanNodeData* source = choose_.chance(30) ? pickNode(g) : nullptr;
  const std::string from = source != nullptr ? " from " + name(source) : std::string();
  const int position = 1 + choose_.below(static_cast<int>(sheet->getLines().count()) + 2);
  std::shared_ptr<CNormalSekisanNodeData> node;
  std::string how;
  switch (choose_.below(4)) {
    case 0:
      how = "createNode";
      node = complex().createNode(sheet, position);
      break;
    case 1:
      how = "createNodeFrom";
      node = complex().createNodeFrom(sheet, position, source);
      break;
    case 2:
      if (looseNodes().size() < kMaxLoose) {
        how = "createNode(no sheet)";
        node = complex().createNode(nullptr, position);
        if (node) looseNodes().push_back(node);
        break;
      }
      [[fallthrough]];
    default:
      how = "appendNode";
      node = complex().appendNode(sheet, source);
      break;
  }
  if (!node) return how + " on " + name(sheet) + from + ": none";
  if (source == nullptr || choose_.chance(30)) {
    CForceEdit force;
    node->setFieldText(fid::Attribute, kind());
  }
  if (choose_.chance(15)) node->setText(macro());
  if (choose_.chance(10)) node->setFieldSource(fid::Suuryou, macro());
  return how + " on " + name(sheet) + from + " -> " + name(node.get());
}

inline std::string Walk::tryLink(CSekisanNodeData* node, CSekisanData* target, int how, const Graph& g) {
  static const char* const ways[] = {"linkNode", "linkSheet", "setLinkOnly"};
  const bool fixedSheet = target != nullptr && (target == top() || target == dust());
  const bool cycle = g.closesCycle(node, target);
  const bool mustRefuse = fixedSheet || cycle;
  const std::string text = std::string(ways[how]) + " " + name(node) + " -> " + name(target) +
                           (cycle ? " (closes a cycle)" : fixedSheet ? " (a fixed sheet)" : "");
  doing(text);
  const CItemRef nodeRef(node);
  CSekisanData* before = node->getSubSheet();
  const std::string chdBefore = node->getFieldText(fid::ChdDataCode);
  const std::size_t targetLinks = target != nullptr ? target->linkingCount() : 0;
  bool refused = false;
  std::string outcome;
  try {
    switch (how) {
      case 0: complex().linkNode(node, target); break;
      case 1: node->linkSheet(target); break;
      default: node->setLinkOnly(target); break;
    }
    outcome = "made";
  } catch (const RunTimeException& e) {
    refused = true;
    outcome = "refused: " + e.getMessage();
  }
  if (mustRefuse && !refused) {
    fail(text + ": the link was made, it must be refused");
    if (cycle) stopped_ = true;
  } else if (refused && nodeRef.get() != nullptr) {
    if (node->getSubSheet() != before || node->getFieldText(fid::ChdDataCode) != chdBefore ||
        (target != nullptr && target->linkingCount() != targetLinks))
      fail(text + ": refused, but the link changed");
    if (!mustRefuse && !g.reachesParent(node, target)) fail(text + ": refused, though it closes no cycle");
  } else if (!refused && nodeRef.get() != nullptr && node->getSubSheet() != target) {
    fail(text + ": made, but the node links " + name(node->getSubSheet()));
  }
  return text + ": " + outcome;
}

inline std::string Walk::link() {
  const Graph g = graph();
  CSekisanNodeData* node = pickNode(g);
  if (node == nullptr) return "link: no node";
  // A target that must be refused about a third of the time: a loose copy
  // holding the node, a sheet above it, the top node, the dust box.
  std::vector<CSekisanData*> refusals, fine;
  for (std::size_t s = 0; s < g.sheets.size(); ++s) {
    CSekisanData* sheet = g.sheets[s];
    const bool loose = s >= g.registered;
    if (sheet == top() || sheet == dust() || g.closesCycle(node, sheet))
      refusals.push_back(sheet);
    else if (!loose && withinBudget(g, node, sheet))
      fine.push_back(sheet);
  }
  CSekisanData* target = nullptr;
  if (!refusals.empty() && (fine.empty() || choose_.chance(35)))
    target = choose_.oneOf(refusals);
  else if (!fine.empty() && !choose_.chance(8))
    target = choose_.oneOf(fine);
  const bool mustRefuse = target != nullptr && (target == top() || target == dust() || g.closesCycle(node, target));
  // setLinkOnly takes nothing over (ChdDataCode stays): only where the link
  // must be refused.
  const int how = mustRefuse ? choose_.below(3) : choose_.below(2);
  return tryLink(node, target, how, g);
}

// *a = *b between nodes (the link comes along), an item from a record of
// itself, a node from another's content.
inline std::string Walk::assignNode() {
  const Graph g = graph();
  CSekisanNodeData* a = pickNode(g);
  CSekisanNodeData* b = pickNode(g);
  if (a == nullptr || b == nullptr) return "assignNode: no node";
  auto* na = dynamic_cast<CNormalSekisanNodeData*>(a);
  auto* nb = dynamic_cast<CNormalSekisanNodeData*>(b);
  switch (choose_.below(3)) {
    case 0: {
      CSekisanData* sub = b->getSubSheet();
      if (a != b && sub != nullptr && !g.closesCycle(a, sub) && !withinBudget(g, a, sub))
        return "assignNode: too big";
      if (a != b && (sub == top() || sub == dust())) return "assignNode: source links a fixed sheet";
      const bool cycle = a != b && g.closesCycle(a, sub);
      const std::string text = "*" + name(a) + " = *" + name(b) + (cycle ? " (closes a cycle)" : "");
      doing(text);
      const CItemRef aRef(a);
      CSekisanData* before = a->getSubSheet();
      try {
        *na = *nb;
      } catch (const RunTimeException& e) {
        if (!cycle && !g.reachesParent(a, sub)) fail(text + ": refused, though it closes no cycle");
        if (aRef.get() != nullptr && a->getSubSheet() != before) fail(text + ": refused, but the link changed");
        return text + ": refused: " + e.getMessage();
      }
      if (cycle) {
        fail(text + ": the assignment linked a sheet that closes a cycle");
        stopped_ = true;
      }
      return text + ": made";
    }
    case 1: {
      // A record of the item itself, edited: its identity and link stay.
      const std::string text = name(a) + "->assignFrom(record of itself)";
      CStdData record(*a);
      record.setFieldText(fid::Meisyou, "record " + plat::intToStr(choose_.below(100)));
      record.setFieldText(fid::Suuryou, plat::intToStr(choose_.below(9)));
      a->assignFrom(&record);
      return text;
    }
    default: {
      const std::string text = name(a) + "->copySekisanData(" + name(b) + ")";
      a->copySekisanData(*b);
      return text;
    }
  }
}

// A registered sheet from a copy of itself; a loose copy from any sheet
// (taking over its lines with copySekisanData).
inline std::string Walk::assignSheet() {
  if (choose_.chance(30)) return takeOverLines();
  if (!looseSheets().empty() && choose_.chance(50)) {
    CNormalSekisanData* loose = choose_.oneOf(looseSheets()).get();
    auto* source = dynamic_cast<CNormalSekisanData*>(pickRegistered(true));
    if (source == nullptr) return "assignSheet: no sheet";
    const Graph g = graph();
    const int s = g.indexOf(source);
    if (s >= 0 && g.pathCounts()[static_cast<std::size_t>(s)] * 2 > kPathBudget) return "assignSheet: too big";
    if (choose_.chance(50)) {
      loose->copySekisanData(*source);
      return "loose->copySekisanData(" + name(source) + ")";
    }
    *loose = *source;
    return "*loose = *" + name(source);
  }
  auto* sheet = dynamic_cast<CNormalSekisanData*>(pickRegistered(false));
  if (sheet == nullptr) return "assignSheet: no sheet";
  std::unique_ptr<CNormalSekisanData> copy = makeSheetCopy(sheet);
  {
    CForceEdit force;
    copy->setFieldText(fid::Meisyou, "edited " + codeOf(sheet));
    copy->setFieldText(fid::TaniSuuryou, plat::intToStr(choose_.below(4)));
  }
  if (choose_.chance(50)) {
    *sheet = *copy;
    return "*" + name(sheet) + " = *(its own copy)";
  }
  CStdData record(*sheet);
  record.setFieldText(fid::Kikaku, "record");
  sheet->assignFrom(&record);
  return name(sheet) + "->assignFrom(record of itself)";
}

// A linked sheet asked to take another registered sheet's lines over
// (copySekisanData) where one of those lines links the sheet or a sheet
// that reaches it: refused, with nothing changed. (A take-over that closes
// no loop takes the source's identity with its item part: a careful host
// makes it on loose copies only, assignSheet.)
inline std::string Walk::takeOverLines() {
  const Graph g = graph();
  std::vector<CSekisanData*> linked;
  for (std::size_t i = 0; i < g.registered; ++i)
    if (g.sheets[i] != top() && g.sheets[i] != dust() && g.sheets[i]->linkingCount() > 0)
      linked.push_back(g.sheets[i]);
  auto* target = dynamic_cast<CNormalSekisanData*>(linked.empty() ? pickRegistered(false) : choose_.oneOf(linked));
  auto* source = dynamic_cast<CNormalSekisanData*>(pickRegistered(false, true));
  if (target == nullptr || source == nullptr || target == source) return "takeOverLines: no sheets";
  const int t = g.indexOf(target);
  const int s = g.indexOf(source);
  if (t < 0 || s < 0) return "takeOverLines: no sheets";
  bool closes = false;
  for (int sub : g.below[static_cast<std::size_t>(s)]) closes = closes || g.reaches(sub, t);
  if (!closes) return "takeOverLines: closes no cycle";
  const std::string text = name(target) + "->copySekisanData(" + name(source) + ") (closes a cycle)";
  doing(text);
  std::vector<const CDataItem*> lines, parents;
  for (std::size_t i = 0; i < target->getLines().count(); ++i) lines.push_back(target->getLines().at(i));
  for (std::size_t i = 0; i < source->getLines().count(); ++i) parents.push_back(source->getLines().at(i)->getParent());
  const std::string meisyou = target->getFieldText(fid::Meisyou);
  try {
    target->copySekisanData(*source);
  } catch (const RunTimeException& e) {
    std::vector<const CDataItem*> after, parentsAfter;
    for (std::size_t i = 0; i < target->getLines().count(); ++i) after.push_back(target->getLines().at(i));
    for (std::size_t i = 0; i < source->getLines().count(); ++i)
      parentsAfter.push_back(source->getLines().at(i)->getParent());
    if (after != lines || parentsAfter != parents || target->getFieldText(fid::Meisyou) != meisyou)
      fail(text + ": refused, but the sheet changed");
    return text + ": refused: " + e.getMessage();
  }
  fail(text + ": the take-over closed a cycle");
  stopped_ = true;
  return text + ": made";
}

inline std::string Walk::removeNode() {
  const bool discard = choose_.chance(50);
  if (!looseNodes().empty() && choose_.chance(10)) {
    CSekisanNodeData* node = choose_.oneOf(looseNodes()).get();
    const std::string text = "removeNode(no sheet, " + name(node) + ", " + (discard ? "discard" : "keep") + ")";
    doing(text);
    complex().removeNode(nullptr, node, discard);
    return text;
  }
  CSekisanData* sheet = pickRegistered(true, true);
  CSekisanNodeData* node = pickLineOf(sheet);
  if (node == nullptr) return "removeNode: no line";
  const std::string text = "removeNode(" + name(sheet) + ", " + name(node) + ", " + (discard ? "discard" : "keep") + ")";
  doing(text);
  // The node lives on in the walk's hands now and then.
  if (!discard && looseNodes().size() < kMaxLoose && choose_.chance(30))
    if (auto share = std::dynamic_pointer_cast<CNormalSekisanNodeData>(node->weak_from_this().lock()))
      looseNodes().push_back(share);
  complex().removeNode(sheet, node, discard);
  return text;
}

inline std::string Walk::removeLines() {
  CSekisanData* sheet = pickRegistered(true);
  if (sheet == nullptr) return "removeNodeLines: no sheet";
  const bool discard = choose_.chance(50);
  const std::string text = "removeNodeLines(" + name(sheet) + ", " + (discard ? "discard" : "keep") + ")";
  doing(text);
  complex().removeNodeLines(sheet, discard);
  return text;
}

inline std::string Walk::releaseSheet() {
  CSekisanData* sheet = pickRegistered(true);
  if (sheet == nullptr) return "release: no sheet";
  const bool discard = choose_.chance(50);
  const std::string how = discard ? "discard" : "keep";
  doing("release " + name(sheet) + ", " + how);
  const std::string on = name(sheet) + ", " + how + ")";
  switch (choose_.below(3)) {
    case 0:
      complex().releaseSheet(sheet, discard);
      return "releaseSheet(" + on;
    case 1:
      complex().disposeSheet(sheet, discard);
      return "disposeSheet(" + on;
    default:
      complex().deleteSheet(sheet);
      return "deleteSheet(" + on;
  }
}

inline std::string Walk::deepCopy() {
  CSekisanData* sheet = pickRegistered(false);
  if (sheet == nullptr) return "copySheetTree: no sheet";
  const Graph g = graph();
  const double paths = g.pathCounts()[static_cast<std::size_t>(g.indexOf(sheet))];
  if (paths > 24 || complex().getCodeMap().count() + static_cast<std::size_t>(paths) > kMaxSheets + 8)
    return "copySheetTree " + name(sheet) + ": too big";
  static const int options[] = {0, CSekisanDataComplex::kKeepIndexCaption, 20};
  const int option = options[choose_.below(3)];
  // Now and then the codes run out half-way.
  const bool scarce = choose_.chance(15);
  doing("copySheetTree " + name(sheet));
  CSekisanDataCodeMap& codes = complex().getCodeMap();
  const int highest = codes.getHighestCode();
  if (scarce) codes.setHighestCode(static_cast<int>(codes.count()) + choose_.below(3));
  CNormalSekisanData* copy = complex().copySheetTree(sheet, option);
  if (scarce) codes.setHighestCode(highest);
  if (copy != nullptr) {
    // A copied node whose sheet could not be copied links nothing and
    // names nothing.
    const CDataList& lines = copy->getLines();
    for (std::size_t i = 0; i < lines.count(); ++i)
      if (auto* node = dynamic_cast<CSekisanNodeData*>(lines.at(i)))
        if (node->getSubSheet() == nullptr && !plat::cp932::trim(node->getFieldText(fid::ChdDataCode)).empty())
          fail("copySheetTree " + name(sheet) + ": copied line " + name(node) + " links nothing but names " +
               node->getFieldText(fid::ChdDataCode));
  }
  return "copySheetTree(" + name(sheet) + ", " + plat::intToStr(option) + (scarce ? ", codes scarce" : "") +
         ") -> " + name(copy);
}

// A line-node row refreshed from an item: a record, a unit-price sheet, a
// registered sheet, a loose copy.
inline std::string Walk::refreshRow() {
  CSekisanData* sheet = pickRegistered(true, true);
  if (sheet == nullptr) return "refresh: no row";
  CDataList& lines = sheet->getLines();
  const int row = choose_.below(static_cast<int>(lines.count()));
  const std::string text = "refresh " + name(sheet) + " row " + plat::intToStr(row + 1);
  const bool byDecorator = choose_.chance(50);
  doing(text);
  auto position = [&] {
    if (byDecorator)
      sheet->getDecorator().setRow(row + 1);
    else
      lines.seek(static_cast<std::size_t>(row));
  };
  const Graph g = graph();
  // A breakdown line takes what it stands for over whole: a copy of a
  // sheet there would share that sheet's lines. (The decorator's row is
  // the list's next one.)
  const std::size_t at = byDecorator ? std::min<std::size_t>(static_cast<std::size_t>(row) + 1, lines.count() - 1)
                                     : static_cast<std::size_t>(row);
  const bool breakdown = dynamic_cast<CLineData*>(lines.at(at)) != nullptr;
  switch (choose_.below(breakdown ? 2 : 4)) {
    case 0: {
      auto record = std::make_unique<CStdData>(1);
      record->setFieldText(fid::Attribute, choose_.chance(50) ? "SD" : kind());
      record->setFieldText(fid::Meisyou, "record");
      record->setFieldText(fid::Tanka, plat::intToStr(choose_.below(500)));
      position();
      std::unique_ptr<CDataItem> back = byDecorator ? sheet->getDecorator().updateCurrent(std::move(record))
                                                    : lines.updateCurrent(std::move(record));
      return text + " from a record";
    }
    case 1: {
      auto unit = std::make_unique<CTankahyouData>();
      unit->setFieldText(fid::Attribute, "ST");
      unit->setFieldText(fid::Meisyou, "unit sheet");
      for (const char* k : {"SD", "LL"}) {
        auto line = std::make_shared<CLineData>();
        if (std::string(k) == "SD") {
          auto reference = std::make_unique<CStdData>(1);
          reference->setFieldText(fid::Attribute, "SD");
          reference->setFieldText(fid::Tanka, "100");
          std::unique_ptr<CDataItem> refused = line->setReference(std::move(reference));
        }
        line->setFieldText(fid::Attribute, k);
        line->setFieldText(fid::Suuryou, "2");
        line->setFieldText(fid::Tani, "式");
        unit->getRows().add(line);
      }
      position();
      std::unique_ptr<CDataItem> back =
          byDecorator ? sheet->getDecorator().updateCurrent(std::unique_ptr<CDataItem>(std::move(unit)))
                      : lines.updateCurrent(std::unique_ptr<CDataItem>(std::move(unit)));
      return text + " from a unit-price sheet";
    }
    case 2: {
      CSekisanData* other = pickRegistered(false);
      if (other == nullptr) return text + ": no sheet";
      auto* node = dynamic_cast<CSekisanNodeData*>(lines.at(static_cast<std::size_t>(row)));
      if (node != nullptr && !g.closesCycle(node, other) && !withinBudget(g, node, other))
        return text + ": too big";
      position();
      if (byDecorator)
        sheet->getDecorator().updateCurrent(other);
      else
        lines.updateCurrent(other);
      return text + " from " + name(other);
    }
    default: {
      if (looseSheets().empty()) return text + ": no copy";
      CNormalSekisanData* loose = choose_.oneOf(looseSheets()).get();
      const int l = g.indexOf(loose);
      if (l >= 0 && g.pathCounts()[static_cast<std::size_t>(l)] > 24) return text + ": too big";
      position();
      if (byDecorator)
        sheet->getDecorator().updateCurrent(loose);
      else
        lines.updateCurrent(loose);
      return text + " from a loose copy";
    }
  }
}

inline std::string Walk::save() {
  estimate_test::RecordingModule* failing = nullptr;
  if (choose_.chance(10)) {
    failing = books().modules[static_cast<std::size_t>(choose_.below(6))].get();
    failing->failWrites = true;
  }
  struct Restore {
    estimate_test::RecordingModule* module;
    ~Restore() {
      if (module != nullptr) module->failWrites = false;
    }
  } restore{failing};
  const std::string how = failing != nullptr ? " (" + failing->getName() + " fails)" : std::string();
  switch (choose_.below(3)) {
    case 0: {
      CSekisanData* sheet = pickAnySheet();
      const std::string text = "saveSheet(" + name(sheet) + ")" + how;
      complex().saveSheet(sheet);
      return text;
    }
    case 1: {
      CSekisanData* sheet = pickRegistered(true);
      const std::string text = "saveSheetTree(" + name(sheet) + ")" + how;
      complex().saveSheetTree(sheet);
      return text;
    }
    default: {
      const Graph g = graph();
      CSekisanNodeData* node = pickNode(g);
      const std::string text = "saveNode(" + name(node) + ")" + how;
      complex().saveNode(node);
      return text;
    }
  }
}

// The recursive walks down a tree (and a calculation).
inline std::string Walk::treeWalk() {
  CSekisanData* sheet = choose_.chance(30) ? top() : pickAnySheet();
  if (sheet == nullptr) return "treeWalk: no sheet";
  const std::string on = name(sheet);
  doing("treeWalk " + on);
  switch (choose_.below(12)) {
    case 0: sheet->recalcTree(); return "recalcTree " + on;
    case 1: {
      const int split = choose_.below(2);
      sheet->recalcTreeSplit(split);
      return "recalcTreeSplit(" + plat::intToStr(split) + ") " + on;
    }
    case 2: sheet->markTreeDirty(); return "markTreeDirty " + on;
    case 3: {
      CSekisanData* other = pickAnySheet();
      return "containsSheet " + on + " " + name(other) + ": " + (sheet->containsSheet(other) ? "yes" : "no");
    }
    case 4: {
      const Graph g = graph();
      CSekisanNodeData* node = pickNode(g);
      if (node == nullptr) return "setLayer: no node";
      const std::string which = name(node);
      node->setLayer(0);
      return "setLayer(0) " + which;
    }
    case 5: complex().registerSheetNodes(sheet); return "registerSheetNodes " + on;
    case 6: {
      const Graph g = graph();
      CSekisanNodeData* node = pickNode(g);
      if (node == nullptr) return "node walk: no node";
      const std::string which = name(node);
      switch (choose_.below(5)) {
        case 0: node->recalcTree(); return "node recalcTree " + which;
        case 1: node->refreshLinked(); return "refreshLinked " + which;
        case 2: node->takeLinkedValues(); return "takeLinkedValues " + which;
        case 3: node->sendToLinked(); return "sendToLinked " + which;
        default: node->retakeSource(); return "retakeSource " + which;
      }
    }
    case 7: sheet->clearStateText(); return "clearStateText " + on;
    case 8: sheet->prepareScriptEnvironment(); return "prepareScriptEnvironment " + on;
    case 9: {
      // Clear of a breakdown line's chain with no node in it (a node's
      // cells are its place in the books).
      const CDataList& lines = sheet->getLines();
      for (std::size_t i = 0; i < lines.count(); ++i) {
        auto* line = dynamic_cast<CLineData*>(lines.at(i));
        if (line == nullptr) continue;
        bool nodeBelow = false;
        for (CSekisanData* down = sheetOfLine(line); down != nullptr && !nodeBelow;) {
          CSekisanData* next = nullptr;
          for (std::size_t j = 0; j < down->getLines().count(); ++j) {
            nodeBelow = nodeBelow || dynamic_cast<CSekisanNodeData*>(down->getLines().at(j)) != nullptr;
            if (CSekisanData* further = sheetOfLine(down->getLines().at(j))) next = further;
          }
          down = next;
        }
        if (nodeBelow) continue;
        line->clear();
        return "clear breakdown line " + plat::intToStr(static_cast<int>(i) + 1) + " of " + on;
      }
      return "clear: no breakdown line without nodes on " + on;
    }
    default: sheet->evaluate(); return "evaluate " + on;
  }
}

// A walk in split -1 (there is none): nothing changes.
inline std::string Walk::recalcNoSplit() {
  const Graph g = graph();
  CSekisanData* sheet = pickAnySheet();
  CSekisanNodeData* node = pickNode(g);
  const std::string before = splitFingerprint(g);
  std::string text;
  if (node != nullptr && choose_.chance(50)) {
    text = "recalcLinkedSplit(-1) " + name(node);
    node->recalcLinkedSplit(-1);
  } else if (sheet != nullptr) {
    text = "recalcTreeSplit(-1) " + name(sheet);
    sheet->recalcTreeSplit(-1);
  } else {
    return "recalc -1: nothing";
  }
  if (splitFingerprint(graph()) != before) fail(text + ": changed split values");
  return text;
}

// A macro run with the host's objects installed directly.
inline std::string Walk::hostMacro() {
  CSekisanData* sheet = pickAnySheet();
  if (sheet == nullptr) return "hostMacro: no sheet";
  const Graph g = graph();
  auto anyItem = [&]() -> CDataObject* {
    switch (choose_.below(4)) {
      case 0: return nullptr;
      case 1: return sheet;
      case 2: return pickNode(g);
      default: return pickAnySheet();
    }
  };
  setScriptDataListDecorator(&sheet->getDecorator());
  sheet->getDecorator().setRow(choose_.below(static_cast<int>(sheet->getLines().count()) + 1));
  if (choose_.chance(60)) setScriptParentObject(anyItem());
  if (choose_.chance(40)) Script::CScriptFunctionEditObject::setEditObject(anyItem());
  if (choose_.chance(40)) Script::CScriptFunctionRecEditObject::setEditObject(anyItem());
  const std::string text = "host " + name(sheet) + " runs " + macro();
  doing(text);
  return text + ": " + runMacro(text.substr(text.find(" runs ") + 6));
}

// A macro run from inside a calculation: the sheet's own, a line's, or a
// line's cell.
inline std::string Walk::calcMacro() {
  CSekisanData* sheet = pickAnySheet();
  if (sheet == nullptr) return "calcMacro: no sheet";
  const std::string text = macro();
  std::string where = "sheet";
  CSekisanNodeData* line = choose_.chance(50) ? pickLineOf(sheet) : nullptr;
  if (line == nullptr) {
    sheet->setText(text);
  } else if (choose_.chance(70)) {
    where = "line " + name(line);
    line->setText(text);
  } else {
    where = "cell of " + name(line);
    line->setFieldSource(fid::Suuryou, text);
  }
  if (choose_.chance(30)) Script::CScriptFunctionEditObject::setEditObject(sheet);
  const std::string on = name(sheet);
  doing("calc " + on + " with " + where + " macro " + text);
  sheet->evaluate();
  return "calc " + on + " with " + where + " macro " + text;
}

// The host's own switches: the active split, the construction record (and
// its mode), saving.
inline std::string Walk::hostSwitch() {
  switch (choose_.below(4)) {
    case 0: {
      const int split = choose_.below(2);
      setActiveSplit(split);
      return "active split " + plat::intToStr(split);
    }
    case 1: {
      const bool none = complex().getConstructionRecord() != nullptr;
      complex().setConstructionRecord(none ? nullptr : &books().construction);
      return none ? "no construction record" : "the construction record back";
    }
    case 2: {
      const std::string mode = choose_.chance(50) ? "D" : "";
      books().construction.setFieldText(fid::Mode, mode);
      return "mode \"" + mode + "\"";
    }
    default: {
      const std::uint8_t on = choose_.chance(70) ? 1 : 0;
      complex().setSaveSwitch(on);
      return on != 0 ? "saving on" : "saving off";
    }
  }
}

inline std::string Walk::sheetFlags() {
  CSekisanData* sheet = pickRegistered(false);
  if (sheet == nullptr) return "flags: no sheet";
  const bool on = choose_.chance(40);
  if (choose_.chance(50)) {
    sheet->setFixedTree(on);
    return "setFixedTree(" + std::string(on ? "on" : "off") + ") " + name(sheet);
  }
  sheet->setEvaluationOffTree(on);
  return "setEvaluationOffTree(" + std::string(on ? "on" : "off") + ") " + name(sheet);
}

// A cycle made past the refusal (the node side's own link, which checks
// nothing), one walk or calculation over it, and the link put back: the
// walks must end on a cyclic tree too.
inline std::string Walk::rawCycle() {
  const Graph g = graph();
  std::vector<std::pair<CSekisanNodeData*, CSekisanData*>> cycles;
  for (CSekisanNodeData* node : g.nodes)
    for (std::size_t s = 0; s < g.registered; ++s)
      if (g.sheets[s] != top() && g.sheets[s] != dust() && g.closesCycle(node, g.sheets[s]) &&
          g.holders.count(node) != 0)
        cycles.emplace_back(node, g.sheets[s]);
  if (cycles.empty()) return "rawCycle: none to make";
  auto [node, target] = cycles[static_cast<std::size_t>(choose_.below(static_cast<int>(cycles.size())))];
  CSekisanData* holder = g.sheets[static_cast<std::size_t>(g.holders.at(node).front())];
  const CItemRef nodeRef(node);
  CLinkageListInterface* before = node->getLinkedSheet();
  const std::string chd = node->getFieldText(fid::ChdDataCode);
  std::string text = "raw link " + name(node) + " -> " + name(target) + ", then ";
  node->link(target);
  // The sheet linked before may go while the cycle stands (a macro's
  // refresh releases it, nothing linking it): the node then links nothing.
  const CItemRef beforeRef(before);
  struct PutBack {
    const CItemRef& ref;
    CSekisanNodeData* node;
    CSekisanData* target;
    CLinkageListInterface* before;
    const CItemRef& beforeRef;
    const std::string& chd;
    ~PutBack() {
      if (ref.get() == nullptr || node->getLinkedSheet() != target) return;
      const bool gone = before != nullptr && beforeRef.get() == nullptr;
      node->link(gone ? nullptr : before);
      CForceEdit force;
      node->setFieldText(fid::ChdDataCode, gone ? std::string() : chd);
    }
  } putBack{nodeRef, node, target, before, beforeRef, chd};
  CSekisanData* from = choose_.chance(50) ? holder : target;
  text += name(from) + " ";
  static const char* const walks[] = {"containsSheet", "markTreeDirty", "recalcTree",
                                      "recalcTreeSplit(1)", "setEvaluationOffTree(off)", "setFixedTree(off)",
                                      "setLayer(0)", "setDirty", "evaluate"};
  const int which = choose_.below(9);
  text += walks[which];
  doing(text);
  switch (which) {
    case 0: from->containsSheet(top()); break;
    case 1: from->markTreeDirty(); break;
    case 2: from->recalcTree(); break;
    case 3: from->recalcTreeSplit(1); break;
    case 4: from->setEvaluationOffTree(false); break;
    case 5: from->setFixedTree(false); break;
    case 6: node->setLayer(0); break;
    case 7: from->setDirty(); break;
    default: return text + ": " + guarded([&] { return from->evaluate(); });
  }
  return text;
}

// ---------------------------------------------------------------- the checks

// Writes of the books' keys (DataCode, ChdDataCode, Hash) under every label
// form by every writing function, and of Tanka by the cell functions in
// job mode "M" or "J": none of them changes a key of a sheet or node, nor
// Tanka of an "SD" row.
inline std::string Walk::keyWrites() {
  CSekisanData* sheet = pickAnySheet();
  if (sheet == nullptr) return "keyWrites: no sheet";
  const Graph g = graph();
  static const std::vector<std::string> keys = {"DataCode",  "datacode", "0C",           "*DataCode",
                                                "*0C",       "*datacode", "ChdDataCode", "*ChdDataCode",
                                                "Hash",      "*Hash",     "*hash",       "**DataCode"};
  static const std::vector<std::string> tanka = {"E", "Tanka", "tanka", "*Tanka", "*E", "*tanka"};
  auto anyItem = [&]() -> CDataObject* {
    switch (choose_.below(3)) {
      case 0: return sheet;
      case 1: return pickNode(g);
      default: return pickAnySheet();
    }
  };
  setScriptDataListDecorator(&sheet->getDecorator());
  sheet->getDecorator().setRow(choose_.below(static_cast<int>(sheet->getLines().count()) + 1));
  setScriptParentObject(anyItem());
  Script::CScriptFunctionEditObject::setEditObject(anyItem());
  Script::CScriptFunctionRecEditObject::setEditObject(anyItem());
  const std::string mode = choose_.chance(50) ? "M" : "J";
  std::string text;
  const int statements = 1 + choose_.below(4);
  for (int n = 0; n < statements; ++n) {
    if (n > 0) text += " : ";
    const bool price = choose_.chance(30);
    const std::string label = "\"" + choose_.oneOf(price ? tanka : keys) + "\"";
    const std::string row = choose_.chance(50) ? plat::intToStr(choose_.below(5))
                                               : "\"" + std::string(choose_.chance(50) ? "SD" : "T1") + "\"";
    const std::string value = plat::intToStr(1 + choose_.below(999));
    switch (choose_.below(price ? 4 : 7)) {
      case 0: text += "cell[" + label + "] = " + value; break;
      case 1: text += "cell[" + row + " : " + label + "] = " + value; break;
      case 2: text += "vcell[" + row + " : " + label + "] = " + value; break;
      case 3: text += "cellm[" + row + " : " + label + "] = " + value; break;
      case 4: text += "parent[" + label + "] = " + value; break;
      case 5: text += "edit[" + label + "] = " + value; break;
      default: text += "rec_edit[" + label + "] = " + value; break;
    }
  }
  // What no write may change: the keys of every item, Tanka and its
  // source of the "SD" nodes.
  auto fingerprint = [&] {
    std::string print;
    auto keysOf = [&](const CDataItem* item) {
      for (int id : {fid::DataCode, fid::ChdDataCode, fid::Hash})
        print += item->getFieldText(id) + "/" + item->getFieldSource(id) + ";";
    };
    for (const CSekisanData* s : g.sheets) keysOf(s);
    for (const CSekisanNodeData* node : g.nodes) {
      keysOf(node);
      if (plat::cp932::trim(node->getFieldText(fid::Attribute)) == "SD")
        print += node->getFieldText(fid::Tanka) + "/" + node->getFieldSource(fid::Tanka) + ";";
    }
    return print;
  };
  const std::string was = Script::getTrimmedSystemVariable("$JobMode");
  const std::string what = "keys of " + name(sheet) + " in mode " + mode + ": " + text;
  doing(what);
  const std::string before = fingerprint();
  runMacro("$JobMode = \"" + mode + "\"");
  const std::string outcome = runMacro(text);
  runMacro("$JobMode = \"" + was + "\"");
  if (fingerprint() != before) fail(what + ": a key or an \"SD\" row's Tanka changed");
  return what + ": " + outcome;
}

// A registered sheet asked to take over lines of the other books: a sheet
// of theirs, a loose copy that shares its lines, a loose sheet whose tree
// reaches theirs (through a node, two levels down, behind a breakdown
// line); or a loose sheet below ours asked to take theirs. Refused, with
// nothing changed in either.
inline std::string Walk::foreignTakeOver() {
  auto* taker = dynamic_cast<CNormalSekisanData*>(pickRegistered(false));
  if (taker == nullptr) return "foreignTakeOver: no sheet";
  // The other books get a sheet linking another when they have none.
  if (pickTheirs(true) == nullptr) {
    CNormalSekisanData* above = other().createLineData();
    CNormalSekisanData* below = other().createLineData();
    if (above == nullptr || below == nullptr) return "foreignTakeOver: no sheets there";
    std::shared_ptr<CNormalSekisanNodeData> node = other().appendNode(above, nullptr);
    if (node) other().linkNode(node.get(), below);
  }
  auto* theirs = dynamic_cast<CNormalSekisanData*>(pickTheirs(true));
  if (theirs == nullptr) return "foreignTakeOver: no sheets there";
  std::vector<std::shared_ptr<CDataItem>> made;
  CNormalSekisanData* source = theirs;
  std::string how = "their " + name(theirs);
  switch (choose_.below(4)) {
    case 0: break;
    case 1: {
      auto loose = std::make_shared<CNormalSekisanData>(*theirs);
      made.push_back(loose);
      source = loose.get();
      how = "a loose copy of their " + name(theirs);
      break;
    }
    case 2: {
      std::shared_ptr<CNormalSekisanData> loose = looseReaching(theirs, made);
      source = loose.get();
      how = "a loose sheet reaching their " + name(theirs);
      break;
    }
    default: {
      // A loose sheet hanging below ours takes theirs; the node that hangs
      // it there goes again after.
      auto hanging = std::make_shared<CNormalSekisanData>();
      made.push_back(hanging);
      std::shared_ptr<CNormalSekisanNodeData> node = complex().appendNode(taker, nullptr);
      if (!node) return "foreignTakeOver: no node";
      complex().linkNode(node.get(), hanging.get());
      const std::string text = "a loose sheet below " + name(taker) + "->copySekisanData(their " + name(theirs) + ")";
      const std::string outcome = expectRefused(text, [&] { hanging->copySekisanData(*theirs); });
      complex().removeNode(taker, node.get(), true);
      return outcome;
    }
  }
  return expectRefused(name(taker) + "->copySekisanData(" + how + ")", [&] { taker->copySekisanData(*source); });
}

// A registered sheet asked to take over the lines of a loose sheet where
// one line is a sheet that is, or leads back to, the taker: refused, with
// nothing changed.
inline std::string Walk::sheetLineTakeOver() {
  auto* taker = dynamic_cast<CNormalSekisanData*>(pickRegistered(false));
  if (taker == nullptr) return "sheetLineTakeOver: no sheet";
  const std::shared_ptr<CDataItem> takerShare = taker->shared_from_this();
  auto source = std::make_shared<CNormalSekisanData>();
  auto middle = std::make_shared<CNormalSekisanData>();
  std::string how;
  switch (choose_.below(3)) {
    case 0:
      source->getLines().add(takerShare);
      how = "the taker as a line";
      break;
    case 1:
      middle->getLines().add(takerShare);
      source->getLines().add(middle);
      how = "a sheet line holding the taker";
      break;
    default: {
      std::shared_ptr<CNormalSekisanNodeData> node = complex().createNode(nullptr, 1);
      if (!node) return "sheetLineTakeOver: no node";
      middle->getLines().add(node);
      node->linkSheet(taker);
      source->getLines().add(middle);
      how = "a sheet line whose node links the taker";
      break;
    }
  }
  const std::string text = name(taker) + "->copySekisanData(loose sheet with " + how + ")";
  doing(text);
  std::vector<const CDataItem*> lines;
  for (std::size_t i = 0; i < taker->getLines().count(); ++i) lines.push_back(taker->getLines().at(i));
  const std::string identity = taker->getFieldText(fid::DataCode) + "/" + taker->getFieldText(fid::Meisyou);
  try {
    taker->copySekisanData(*source);
  } catch (const RunTimeException& e) {
    std::vector<const CDataItem*> after;
    for (std::size_t i = 0; i < taker->getLines().count(); ++i) after.push_back(taker->getLines().at(i));
    if (after != lines || taker->getFieldText(fid::DataCode) + "/" + taker->getFieldText(fid::Meisyou) != identity)
      fail(text + ": refused, but the sheet changed");
    return text + ": refused: " + e.getMessage();
  }
  fail(text + ": the sheet came to hold itself");
  stopped_ = true;
  return text + ": made";
}

// ------------------------------------------------------ across the books

inline CSekisanData* Walk::pickTheirs(bool withLines) {
  std::vector<CSekisanData*> sheets;
  CSekisanDataCodeMap& codes = other().getCodeMap();
  for (codes.first(); !codes.isEnd(); codes.next()) {
    CSekisanData* sheet = codes.currentSheet();
    if (!CSekisanDataCodeMap::isFixedSheet(*sheet) && (!withLines || sheet->getLines().hasItems()))
      sheets.push_back(sheet);
  }
  return sheets.empty() ? nullptr : choose_.oneOf(sheets);
}

inline CSekisanNodeData* Walk::pickTheirNode() {
  std::vector<CSekisanNodeData*> nodes;
  CSekisanDataCodeMap& codes = other().getCodeMap();
  for (codes.first(); !codes.isEnd(); codes.next()) {
    const CDataList& lines = codes.currentSheet()->getLines();
    for (std::size_t i = 0; i < lines.count(); ++i)
      if (auto* node = dynamic_cast<CSekisanNodeData*>(lines.at(i))) nodes.push_back(node);
  }
  return nodes.empty() ? nullptr : choose_.oneOf(nodes);
}

inline std::shared_ptr<CNormalSekisanData> Walk::looseReaching(CSekisanData* sheet,
                                                               std::vector<std::shared_ptr<CDataItem>>& made) {
  // A loose node's link is no join of books: these links are made.
  const auto linking = [&](CSekisanData* sub) {
    auto loose = std::make_shared<CNormalSekisanData>();
    std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
    loose->getLines().add(node);
    node->linkSheet(sub);
    made.push_back(loose);
    return loose;
  };
  switch (choose_.below(3)) {
    case 0: return linking(sheet);
    case 1: return linking(linking(sheet).get());
    default: {
      std::unique_ptr<CNormalSekisanData> behind = makeSheet();
      std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
      behind->getLines().add(node);
      node->linkSheet(sheet);
      auto line = std::make_shared<CLineData>();
      std::unique_ptr<CDataItem> refused = line->setReference(std::move(behind));
      auto loose = std::make_shared<CNormalSekisanData>();
      loose->getLines().add(line);
      made.push_back(loose);
      return loose;
    }
  }
}

inline std::string Walk::booksPrint() {
  std::string text;
  for (const auto& one : host_.books) {
    CSekisanDataCodeMap& codes = one->complex->getCodeMap();
    for (codes.first(); !codes.isEnd(); codes.next()) {
      CSekisanData* sheet = codes.currentSheet();
      text += codeOf(sheet) + "(" + std::to_string(sheet->linkingCount()) + ")[";
      const CDataList& lines = sheet->getLines();
      for (std::size_t i = 0; i < lines.count(); ++i) {
        const CDataItem* line = lines.at(i);
        const auto* node = dynamic_cast<const CSekisanNodeData*>(line);
        text += node == nullptr ? std::string("-")
                                : node->getFieldText(fid::Hash) + ">" + name(node->getSubSheet()) + "/" +
                                      node->getFieldText(fid::ChdDataCode);
        text += ",";
      }
      text += "]";
    }
    text += "|";
    for (const std::string& entry : one->log) text += entry + ";";
    text += "|";
  }
  return text;
}

inline std::string Walk::expectRefused(const std::string& text, const std::function<void()>& act,
                                       const std::function<std::string()>& more) {
  doing(text);
  const auto print = [&] { return booksPrint() + (more ? "|" + more() : std::string()); };
  const std::string before = print();
  try {
    act();
  } catch (const RunTimeException& e) {
    if (print() != before) fail(text + ": refused, but the books changed");
    return text + ": refused: " + e.getMessage();
  }
  fail(text + ": made; it joins the two books");
  stopped_ = true;
  return text + ": made";
}

// A link between the two books: by either container, by a node of ours
// (one on a registered sheet of ours), from their node to our sheet, to a
// loose sheet whose tree reaches theirs, or an assignment that brings their
// node's link. Refused, nothing changed in either.
inline std::string Walk::crossLink() {
  CSekisanData* theirs = pickTheirs(false);
  if (theirs == nullptr) return "crossLink: no sheet there";
  const Graph g = graph();
  std::vector<CSekisanNodeData*> placed;
  for (CSekisanNodeData* node : g.nodes)
    if (complex().isRegistered(node->getParent())) placed.push_back(node);
  CSekisanNodeData* ours = placed.empty() ? nullptr : choose_.oneOf(placed);
  CSekisanNodeData* anyOfOurs = pickNode(g);
  std::vector<std::shared_ptr<CDataItem>> made;
  switch (choose_.below(6)) {
    case 0:
      if (anyOfOurs == nullptr) return "crossLink: no node";
      return expectRefused("linkNode(" + name(anyOfOurs) + ", their " + name(theirs) + ")",
                           [&] { complex().linkNode(anyOfOurs, theirs); });
    case 1:
      if (ours == nullptr) return "crossLink: no node";
      if (choose_.chance(50))
        return expectRefused(name(ours) + "->linkSheet(their " + name(theirs) + ")", [&] { ours->linkSheet(theirs); });
      return expectRefused(name(ours) + "->setLinkOnly(their " + name(theirs) + ")",
                           [&] { ours->setLinkOnly(theirs); });
    case 2:
      if (ours == nullptr) return "crossLink: no node";
      return expectRefused("their linkNode(" + name(ours) + ", their " + name(theirs) + ")",
                           [&] { other().linkNode(ours, theirs); });
    case 3: {
      CSekisanNodeData* theirNode = pickTheirNode();
      CSekisanData* mine = pickRegistered(false);
      if (theirNode == nullptr || mine == nullptr) return "crossLink: no node there";
      switch (choose_.below(3)) {
        case 0:
          return expectRefused(name(theirNode) + "->linkSheet(our " + name(mine) + ")",
                               [&] { theirNode->linkSheet(mine); });
        case 1:
          return expectRefused("linkNode(their " + name(theirNode) + ", " + name(mine) + ")",
                               [&] { complex().linkNode(theirNode, mine); });
        default:
          return expectRefused("their linkNode(" + name(theirNode) + ", our " + name(mine) + ")",
                               [&] { other().linkNode(theirNode, mine); });
      }
    }
    case 4: {
      if (anyOfOurs == nullptr) return "crossLink: no node";
      std::shared_ptr<CNormalSekisanData> loose = looseReaching(theirs, made);
      if (ours != nullptr && choose_.chance(40))
        return expectRefused(name(ours) + "->linkSheet(a loose sheet reaching their " + name(theirs) + ")",
                             [&] { ours->linkSheet(loose.get()); });
      return expectRefused("linkNode(" + name(anyOfOurs) + ", a loose sheet reaching their " + name(theirs) + ")",
                           [&] { complex().linkNode(anyOfOurs, loose.get()); });
    }
    default: {
      auto* theirNode = dynamic_cast<CNormalSekisanNodeData*>(pickTheirNode());
      auto* mine = dynamic_cast<CNormalSekisanNodeData*>(ours);
      if (theirNode == nullptr || mine == nullptr || theirNode->getSubSheet() == nullptr)
        return "crossLink: no linking node there";
      return expectRefused("*" + name(mine) + " = *their " + name(theirNode), [&] { *mine = *theirNode; });
    }
  }
}

// Our container asked to remove, release, delete or save the other books'
// sheets and nodes: nothing changes in either, and our modules are asked
// for nothing.
inline std::string Walk::crossDiscard() {
  CSekisanData* theirs = pickTheirs(choose_.chance(60));
  CSekisanNodeData* theirNode = pickTheirNode();
  if (theirs == nullptr || theirNode == nullptr) return "crossDiscard: nothing there";
  const bool discard = choose_.chance(50);
  const std::string how = discard ? "discard" : "keep";
  auto* holder = dynamic_cast<CSekisanData*>(theirNode->getParent());
  const std::string sheet = "their " + name(theirs);
  const std::string node = "their " + name(theirNode);
  const std::vector<std::pair<std::string, std::function<void()>>> acts = {
      {"removeNode(" + name(holder) + ", " + node + ", " + how + ")",
       [&] { complex().removeNode(holder, theirNode, discard); }},
      {"removeNode(none, " + node + ", " + how + ")", [&] { complex().removeNode(nullptr, theirNode, discard); }},
      {"removeNodeLines(" + sheet + ", " + how + ")", [&] { complex().removeNodeLines(theirs, discard); }},
      {"releaseSheet(" + sheet + ", " + how + ")", [&] { complex().releaseSheet(theirs, discard); }},
      {"disposeSheet(" + sheet + ", " + how + ")", [&] { complex().disposeSheet(theirs, discard); }},
      {"deleteSheet(" + sheet + ")", [&] { complex().deleteSheet(theirs); }},
      {"deleteNode(" + node + ")", [&] { complex().deleteNode(theirNode); }},
      {"saveSheet(" + sheet + ")", [&] { complex().saveSheet(theirs); }},
      {"saveSheetTree(" + sheet + ")", [&] { complex().saveSheetTree(theirs); }},
      {"saveNode(" + node + ")", [&] { complex().saveNode(theirNode); }},
  };
  const auto& [text, act] = choose_.oneOf(acts);
  {
    CForceEdit force;
    theirs->setFieldText(fid::Meisyou, "theirs, " + text);
  }
  doing(text);
  const std::string before = booksPrint();
  act();
  if (booksPrint() != before) fail(text + ": the other books changed");
  return text;
}

// Imports across the books, our container installed: their sheet
// converted, a row of ours refreshed from their sheet, a row of theirs
// refreshed from an item (we convert it, then the link is refused and what
// we made goes). Refused, nothing changed in either.
inline std::string Walk::crossImport() {
  CSekisanData* theirs = pickTheirs(false);
  if (theirs == nullptr) return "crossImport: no sheet there";
  switch (choose_.below(3)) {
    case 0:
      return expectRefused("convertData(their " + name(theirs) + ")", [&] { complex().convertData(theirs); });
    case 1: {
      CSekisanData* mine = pickRegistered(true, true);
      if (mine == nullptr) return "crossImport: no row";
      CDataList& lines = mine->getLines();
      const auto row = static_cast<std::size_t>(choose_.below(static_cast<int>(lines.count())));
      if (dynamic_cast<CSekisanNodeData*>(lines.at(row)) == nullptr) return "crossImport: no node row";
      return expectRefused("refresh " + name(mine) + " row " + plat::intToStr(static_cast<int>(row) + 1) +
                               " from their " + name(theirs),
                           [&] {
                             lines.seek(row);
                             lines.updateCurrent(theirs);
                           });
    }
    default: {
      CSekisanNodeData* theirNode = pickTheirNode();
      auto* holder = theirNode != nullptr ? dynamic_cast<CSekisanData*>(theirNode->getParent()) : nullptr;
      if (holder == nullptr) return "crossImport: no row there";
      return expectRefused("refresh their " + name(theirNode) + " from a record", [&] {
        auto record = std::make_unique<CStdData>(1);
        record->setFieldText(fid::Attribute, "SD");
        record->setFieldText(fid::Tanka, "100");
        CDataList& lines = holder->getLines();
        if (!lines.find(theirNode)) throw RunTimeException("no row", "crossImport");
        std::unique_ptr<CDataItem> back = lines.updateCurrent(std::move(record));
      });
    }
  }
}

// A breakdown line standing for a chain of one to three estimate sheets
// behind breakdown lines of their own, the last of which may hold a node
// linking a registered sheet (one that does not reach the line's sheet),
// put on a registered sheet as a host edits its lines. A line of a list
// kind has its sheets calculated with the sheet.
inline std::string Walk::breakdownLine() {
  CSekisanData* on = pickRegistered(true);
  if (on == nullptr || on == dust()) return "breakdownLine: no sheet";
  if (on->getLines().count() >= kMaxLines) return "breakdownLine: " + name(on) + " is full";
  const Graph g = graph();
  const int levels = 1 + choose_.below(3);
  const int o = g.indexOf(on);
  CSekisanData* target = choose_.chance(60) ? pickRegistered(false) : nullptr;
  if (target != nullptr) {
    const int t = g.indexOf(target);
    double total = 0;
    const std::vector<double> paths = g.pathCounts();
    for (double p : paths) total += p;
    if (t < 0 || o < 0 || target == on || g.reaches(t, o) ||
        total + g.reachCounts()[static_cast<std::size_t>(o)] * (levels + paths[static_cast<std::size_t>(t)]) >
            kPathBudget)
      target = nullptr;
  }
  const std::string k = choose_.chance(50) ? std::string("ST") : kind();
  std::unique_ptr<CDataItem> below;
  {
    std::unique_ptr<CNormalSekisanData> bottom = makeSheet();
    CForceEdit force;
    bottom->setFieldText(fid::Attribute, k);
    bottom->setFieldText(fid::Meisyou, "behind a line");
    if (target != nullptr) {
      std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
      node->setFieldText(fid::Attribute, kind());
      node->setFieldText(fid::Hash, "B1");
      bottom->getLines().add(node);
      try {
        node->linkSheet(target);
      } catch (const RunTimeException& e) {
        fail("a node behind a breakdown line on " + name(on) + " -> " + name(target) + ": refused: " + e.getMessage());
        return "breakdownLine: refused";
      }
    }
    below = std::move(bottom);
  }
  for (int i = 1; i <= levels; ++i) {
    auto line = std::make_shared<CLineData>();
    std::unique_ptr<CDataItem> refused = line->setReference(std::move(below));
    line->setFieldText(fid::Attribute, k);
    line->setFieldText(fid::Suuryou, plat::intToStr(1 + choose_.below(3)));
    if (i == levels) {
      on->getLines().add(line);
      break;
    }
    std::unique_ptr<CNormalSekisanData> above = makeSheet();
    above->getLines().add(line);
    below = std::move(above);
  }
  return "breakdownLine " + k + " on " + name(on) + ", " + plat::intToStr(levels) + " sheets deep" +
         (target != nullptr ? ", linking " + name(target) : std::string());
}

// ------------------------------------------------ behind breakdown lines

// A breakdown line standing for an estimate sheet, the sheet that holds
// it, and the registered sheet its chain of lines starts from.
struct LineAt {
  CLineData* line;
  CSekisanData* holder;
  CSekisanData* top;
};

// The breakdown lines on a container's registered sheets and, below them,
// on the sheets such lines stand for (each sheet looked at once).
inline std::vector<LineAt> breakdownLinesOf(CSekisanDataComplex& complex) {
  std::vector<LineAt> found;
  std::set<const CSekisanData*> seen;
  CSekisanDataCodeMap& codes = complex.getCodeMap();
  std::vector<CSekisanData*> tops;
  for (codes.first(); !codes.isEnd(); codes.next()) tops.push_back(codes.currentSheet());
  for (CSekisanData* top : tops) {
    std::vector<CSekisanData*> open{top};
    while (!open.empty()) {
      CSekisanData* sheet = open.back();
      open.pop_back();
      if (!seen.insert(sheet).second) continue;
      const CDataList& lines = sheet->getLines();
      for (std::size_t i = 0; i < lines.count(); ++i)
        if (auto* line = dynamic_cast<CLineData*>(lines.at(i)))
          if (CSekisanData* behind = sheetOfLine(line)) {
            found.push_back({line, sheet, top});
            open.push_back(behind);
          }
    }
  }
  return found;
}

inline std::string Walk::behindPrint(const CLineData* line, const CSekisanData* sheet) {
  std::string text = line->getReference() == sheet ? "[" : "lost[";
  const CDataList& lines = sheet->getLines();
  for (std::size_t i = 0; i < lines.count(); ++i) {
    const auto* node = dynamic_cast<const CSekisanNodeData*>(lines.at(i));
    text += node == nullptr ? std::string("-")
                            : node->getFieldText(fid::Hash) + ">" + codeOf(node->getSubSheet()) + "/" +
                                  node->getFieldText(fid::ChdDataCode);
    text += ",";
  }
  return text + "]";
}

// A sheet behind a breakdown line of the other books (a new one on their
// sheet, with a node their container placed or a plain one, or one there
// already, down a chain too) belongs to their tree: its node linking our
// sheet and our node linking it, in the five forms of a link; our
// container placing a node on it; a take-over either way; its import:
// refused, nothing changed. Our container's saves, removals and deletes
// leave it and its node as they are.
inline std::string Walk::behindTheirLine() {
  std::vector<LineAt> theirs = breakdownLinesOf(other());
  if (theirs.empty() || choose_.chance(35)) {
    CSekisanData* on = pickTheirs(false);
    if (on != nullptr && on->getLines().count() < kMaxLines) {
      std::unique_ptr<CNormalSekisanData> made = makeSheet();
      {
        CForceEdit force;
        made->setFieldText(fid::Attribute, "ST");
        made->setFieldText(fid::Meisyou, "behind their line");
      }
      CNormalSekisanData* sheet = made.get();
      auto line = std::make_shared<CLineData>();
      std::unique_ptr<CDataItem> refused = line->setReference(std::move(made));
      if (refused) {
        fail("a new sheet behind a new line on their " + name(on) + ": refused");
        return "behindTheirLine: refused";
      }
      line->setFieldText(fid::Attribute, choose_.chance(50) ? std::string("ST") : kind());
      on->getLines().add(line);
      if (choose_.chance(50)) {
        try {
          other().appendNode(sheet, nullptr);
        } catch (const RunTimeException& e) {
          fail("their appendNode behind their own line on " + name(on) + ": refused: " + e.getMessage());
          return "behindTheirLine: refused";
        }
      } else {
        std::shared_ptr<CNormalSekisanNodeData> plain = makeNode();
        CForceEdit force;
        plain->setFieldText(fid::Hash, "B1");
        sheet->getLines().add(plain);
      }
      theirs.push_back({line.get(), on, on});
    }
  }
  if (theirs.empty()) return "behindTheirLine: no line there";
  const LineAt at = choose_.oneOf(theirs);
  auto* behind = dynamic_cast<CNormalSekisanData*>(sheetOfLine(at.line));
  if (behind == nullptr) return "behindTheirLine: no sheet behind the line";
  CSekisanNodeData* node = nullptr;
  for (std::size_t i = 0; i < behind->getLines().count() && node == nullptr; ++i)
    node = dynamic_cast<CSekisanNodeData*>(behind->getLines().at(i));
  if (node == nullptr) {
    std::shared_ptr<CNormalSekisanNodeData> plain = makeNode();
    CForceEdit force;
    plain->setFieldText(fid::Hash, "B2");
    behind->getLines().add(plain);
    node = plain.get();
  }
  const std::shared_ptr<CDataItem> keepLine = at.line->shared_from_this();
  const std::shared_ptr<CDataItem> keepNode = node->shared_from_this();
  const std::string where = " behind their line on " + name(at.top);
  const std::string theSheet = "the sheet" + where;
  const std::string theNode = "the node " + plat::cp932::trim(node->getFieldText(fid::Hash)) + where;
  const auto more = [&] { return behindPrint(at.line, behind); };
  auto* mine = dynamic_cast<CNormalSekisanData*>(pickRegistered(false));
  const Graph g = graph();
  std::vector<CSekisanNodeData*> placed;
  for (CSekisanNodeData* each : g.nodes)
    if (complex().isRegistered(each->getParent())) placed.push_back(each);
  CSekisanNodeData* ours = placed.empty() ? nullptr : choose_.oneOf(placed);
  // The five forms of a link of a node to a sheet.
  const auto linkForms = [&](CSekisanNodeData* from, CSekisanData* to, const std::string& what) {
    switch (choose_.below(5)) {
      case 0: return expectRefused("linkNode(" + what + ")", [&] { complex().linkNode(from, to); }, more);
      case 1: return expectRefused("linkSheet: " + what, [&] { from->linkSheet(to); }, more);
      case 2: return expectRefused("setLinkOnly: " + what, [&] { from->setLinkOnly(to); }, more);
      case 3: return expectRefused("linkItem: " + what, [&] { from->linkItem(to); }, more);
      default:
        return expectRefused("refreshFrom: " + what,
                             [&] { from->refreshFrom(static_cast<const CDataItem&>(*to)); }, more);
    }
  };
  switch (choose_.below(6)) {
    case 0:
      if (mine == nullptr) return "behindTheirLine: no sheet of ours";
      return linkForms(node, mine, theNode + " -> our " + name(mine));
    case 1:
      if (ours == nullptr) return "behindTheirLine: no node of ours";
      return linkForms(ours, behind, name(ours) + " -> " + theSheet);
    case 2:
      switch (choose_.below(4)) {
        case 0: return expectRefused("appendNode(" + theSheet + ")", [&] { complex().appendNode(behind, nullptr); }, more);
        case 1:
          return expectRefused("appendNode(" + theSheet + ", a copy of " + name(ours) + ")",
                               [&] { complex().appendNode(behind, ours); }, more);
        case 2: return expectRefused("createNode(" + theSheet + ")", [&] { complex().createNode(behind, 1); }, more);
        default:
          return expectRefused("createNodeFrom(" + theSheet + ", " + theNode + ")",
                               [&] { complex().createNodeFrom(behind, 1, node); }, more);
      }
    case 3:
      if (mine == nullptr) return "behindTheirLine: no sheet of ours";
      if (choose_.chance(50))
        return expectRefused(theSheet + "->copySekisanData(our " + name(mine) + ")",
                             [&] { behind->copySekisanData(*mine); }, more);
      return expectRefused(name(mine) + "->copySekisanData(" + theSheet + ")", [&] { mine->copySekisanData(*behind); },
                           more);
    case 4:
      return expectRefused("convertData(" + theSheet + ")",
                           [&] { complex().convertData(static_cast<const CDataItem*>(behind)); }, more);
    default: {
      const bool discard = choose_.chance(50);
      const std::string how = discard ? "discard" : "keep";
      const std::vector<std::pair<std::string, std::function<void()>>> acts = {
          {"saveNode(" + theNode + ")", [&] { complex().saveNode(node); }},
          {"saveSheet(" + theSheet + ")", [&] { complex().saveSheet(behind); }},
          {"saveSheetTree(" + theSheet + ")", [&] { complex().saveSheetTree(behind); }},
          {"removeNode(" + theSheet + ", " + theNode + ", " + how + ")",
           [&] { complex().removeNode(behind, node, discard); }},
          {"removeNodeLines(" + theSheet + ", " + how + ")", [&] { complex().removeNodeLines(behind, discard); }},
          {"deleteNode(" + theNode + ")", [&] { complex().deleteNode(node); }},
          {"deleteSheet(" + theSheet + ")", [&] { complex().deleteSheet(behind); }},
          {"releaseSheet(" + theSheet + ", " + how + ")", [&] { complex().releaseSheet(behind, discard); }},
          {"disposeSheet(" + theSheet + ", " + how + ")", [&] { complex().disposeSheet(behind, discard); }},
      };
      const auto& [text, act] = choose_.oneOf(acts);
      {
        CForceEdit force;
        node->setFieldText(fid::Kikaku, "theirs, " + text);
        behind->setFieldText(fid::Kikaku, "theirs, " + text);
      }
      doing(text);
      const std::string before = booksPrint() + "|" + more();
      act();
      if (booksPrint() + "|" + more() != before) fail(text + ": the other books changed");
      return text;
    }
  }
}

// A breakdown line refreshed from the sheet that holds it or from a sheet
// above it (up its chain of lines, or leading down to it through links),
// in every form of the refresh and of the reference: refused, the line as
// it was, and the caller told so (a line that took it would own a copy
// sharing the rows it stands among, or loop). From a sheet that does not
// lead down to it, the line takes the copy.
inline std::string Walk::refreshLineFromAbove() {
  const std::vector<LineAt> all = breakdownLinesOf(complex());
  if (all.empty()) return "refreshLineFromAbove: no line";
  const LineAt at = choose_.oneOf(all);
  const Graph g = graph();
  const int h = g.indexOf(at.holder);
  if (h < 0) return "refreshLineFromAbove: the line's sheet is not seen";
  // Every sheet whose lines hold the line (copies share lines), and every
  // sheet that leads down to one of them, lies above it.
  std::vector<int> holding;
  for (std::size_t s = 0; s < g.sheets.size(); ++s) {
    const CDataList& lines = g.sheets[s]->getLines();
    for (std::size_t i = 0; i < lines.count(); ++i)
      if (lines.at(i) == at.line) holding.push_back(static_cast<int>(s));
  }
  std::vector<CSekisanData*> above{at.holder};
  std::vector<CSekisanData*> apart;
  const std::vector<double> paths = g.pathCounts();
  const std::vector<double> reach = g.reachCounts();
  double total = 0;
  for (double p : paths) total += p;
  for (std::size_t s = 0; s < g.sheets.size(); ++s) {
    if (static_cast<int>(s) == h) continue;
    if (std::any_of(holding.begin(), holding.end(), [&](int x) { return g.reaches(static_cast<int>(s), x); }))
      above.push_back(g.sheets[s]);
    else if (paths[s] <= 24 && total + reach[static_cast<std::size_t>(h)] * paths[s] <= kPathBudget)
      apart.push_back(g.sheets[s]);
  }
  const bool loops = apart.empty() || choose_.chance(75);
  CSekisanData* source = loops ? choose_.oneOf(above) : choose_.oneOf(apart);
  CDataList& rows = at.holder->getLines();
  const std::shared_ptr<CDataItem> keepHolder = at.holder->weak_from_this().lock();
  const std::shared_ptr<CDataItem> keepLine = at.line->shared_from_this();
  const std::size_t count = rows.count();
  const CDataItem* was = at.line->getReference();
  std::string text = "refresh the line on " + name(at.holder) + " (below " + name(at.top) + ") from " +
                     (source == at.holder ? std::string("its own sheet ") : std::string()) + name(source);
  doing(text);
  bool took = false;
  switch (choose_.below(4)) {
    case 0:
      text += " by the list";
      rows.find(at.line);
      took = rows.updateCurrent(static_cast<const CDataItem*>(source));
      break;
    case 1:
      text += " by the decorator";
      rows.find(at.line);
      took = at.holder->getDecorator().updateCurrent(static_cast<const CDataItem*>(source));
      break;
    case 2: {
      text += " by the list, a copy handed over";
      rows.find(at.line);
      std::unique_ptr<CDataItem> back = rows.updateCurrent(std::unique_ptr<CDataItem>(makeSheetCopy(source)));
      took = back == nullptr;
      break;
    }
    default: {
      text += " by setReference, a copy";
      std::unique_ptr<CDataItem> back = at.line->setReference(std::unique_ptr<CDataItem>(makeSheetCopy(source)));
      took = back == nullptr;
      break;
    }
  }
  if (loops) {
    if (took || at.line->getReference() != was || rows.count() != count)
      fail(text + ": the line took a sheet it lies below");
    return text + ": refused";
  }
  if (!took || at.line->getReference() == was) fail(text + ": refused, though the sheet does not lead to the line");
  return text + ": taken";
}

// A loose copy, or a chain behind breakdown lines, handed to a holder of
// the host's that lives to the program's end.
inline std::string Walk::keepToTheEnd() {
  std::vector<std::shared_ptr<CDataItem>>& kept = keptToTheEnd();
  if (kept.size() >= 6) kept.erase(kept.begin());
  if (!looseSheets().empty() && choose_.chance(50)) {
    const auto at = looseSheets().begin() + choose_.below(static_cast<int>(looseSheets().size()));
    const std::string text = "kept " + name(at->get()) + " to the end";
    kept.push_back(*at);
    looseSheets().erase(at);
    return text;
  }
  const int levels = 1 + choose_.below(400);
  kept.push_back(keptChain(static_cast<unsigned>(levels), choose_.chance(50)));
  return "kept a chain of " + plat::intToStr(levels) + " behind breakdown lines to the end";
}

inline void Walk::keepOnThisThread() {
  std::vector<std::shared_ptr<CDataItem>>& kept = keptByThisThread();
  if (!choose_.chance(50)) return;
  if (!looseSheets().empty() && choose_.chance(50)) {
    const auto at = looseSheets().begin() + choose_.below(static_cast<int>(looseSheets().size()));
    kept.push_back(*at);
    looseSheets().erase(at);
  }
  kept.push_back(keptChain(static_cast<unsigned>(1 + choose_.below(400)), choose_.chance(50)));
}

inline std::string Walk::check() {
  if (!failure_.empty()) {
    std::string f = failure_;
    failure_.clear();
    return f;
  }
  std::set<const CDataListDecorator*> decorators;
  const int was = cur_;
  for (int side : {0, 1}) {
    cur_ = side;
    const std::string broken = checkBooks(decorators);
    if (!broken.empty()) {
      cur_ = was;
      return (side == 1 ? "[second books] " : "") + broken;
    }
  }
  cur_ = was;
  // The host's objects are live ones (or none).
  for (const std::shared_ptr<CDataItem>& kept : keptToTheEnd())
    if (const auto* sheet = dynamic_cast<const CSekisanData*>(kept.get()))
      decorators.insert(&const_cast<CSekisanData*>(sheet)->getDecorator());
  for (CDataListDecorator* installed :
       {Script::CScriptFunctionCellObject::getDataListDecorator(), Script::CScriptFunctionKingakuObject::getDataListDecorator(),
        Script::CScriptFunctionReconnectObject::getDataListDecorator(),
        Script::CScriptFunctionRSumObject::getDataListDecorator()})
    if (installed != nullptr && decorators.count(installed) == 0) return "the installed decorator is no live sheet's";
  const std::pair<const char*, CDataObject*> objects[] = {
      {"parent", Script::CScriptFunctionParentObject::getParentObject()},
      {"edit", Script::CScriptFunctionEditObject::getEditObject()},
      {"rec_edit", Script::CScriptFunctionRecEditObject::getEditObject()}};
  for (const auto& [function, object] : objects)
    if (object != nullptr &&
        CDataItem::liveSerial(reinterpret_cast<const CDataItem*>(reinterpret_cast<std::uintptr_t>(object))) == 0)
      return std::string("the host object of ") + function + " is no live item";
  return std::string();
}

inline std::string Walk::checkBooks(std::set<const CDataListDecorator*>& decorators) {
  const Graph g = graph();
  // The registry: each entry a live sheet registered once, found under its
  // own trimmed DataCode (so keys and codes are one and unique).
  std::set<const CDataItem*> seen;
  for (std::size_t s = 0; s < g.registered; ++s) {
    CSekisanData* sheet = g.sheets[s];
    if (sheet == nullptr || CDataItem::liveSerial(sheet) == 0) return "the registry holds a dead sheet";
    if (!seen.insert(sheet).second) return name(sheet) + " is registered twice";
  }
  for (std::size_t s = 0; s < g.registered; ++s) {
    CSekisanData* sheet = g.sheets[s];
    const std::string code = codeOf(sheet);
    if (complex().findSheet(code) != sheet)
      return name(sheet) + " is not registered under its DataCode \"" + code + "\"";
  }
  if (top() == nullptr || complex().findSheet(CSekisanDataCodeMap::kTopNodeCode) != top())
    return "the top node is gone";
  if (dust() == nullptr || complex().findSheet(CSekisanDataCodeMap::kDustBoxCode) != dust())
    return "the dust box is gone";
  // Every walk ends: no cycle among the links.
  const std::string cycle = g.findCycle();
  if (!cycle.empty()) {
    stopped_ = true;
    return "the links form a cycle: " + cycle;
  }
  for (std::size_t s = 0; s < g.sheets.size(); ++s) {
    CSekisanData* sheet = g.sheets[s];
    std::set<std::string> hashes;
    const CDataList& lines = sheet->getLines();
    for (std::size_t i = 0; i < lines.count(); ++i) {
      auto* node = dynamic_cast<CSekisanNodeData*>(lines.at(i));
      if (node == nullptr) continue;
      const std::string hash = plat::cp932::trim(node->getFieldText(fid::Hash));
      if (s < g.registered && !hashes.insert(hash).second)
        return name(sheet) + " holds two lines of Hash \"" + hash + "\"";
    }
  }
  for (CSekisanNodeData* node : g.nodes) {
    CSekisanData* sub = node->getSubSheet();
    const std::string chd = node->getFieldText(fid::ChdDataCode);
    if (sub != nullptr) {
      if (chd != sub->getFieldText(fid::DataCode))
        return name(node) + " links " + name(sub) + " but names \"" + chd + "\"";
      if (!complex().isRegistered(sub)) return name(node) + " links " + name(sub) + ", which is not registered";
    } else if (!plat::cp932::trim(chd).empty()) {
      return name(node) + " links nothing but names \"" + chd + "\"";
    }
  }
  // The sheets' decorators, and those of the unit-price sheets breakdown
  // lines stand for (their script environment installs them).
  for (CSekisanData* sheet : g.sheets) {
    decorators.insert(&sheet->getDecorator());
    for (std::size_t i = 0; i < sheet->getLines().count(); ++i)
      if (auto* line = dynamic_cast<CLineData*>(sheet->getLines().at(i)))
        if (auto* unit = dynamic_cast<CTankahyouData*>(line->getReference())) decorators.insert(&unit->getDecorator());
  }
  return std::string();
}

}  // namespace estimate_walk
