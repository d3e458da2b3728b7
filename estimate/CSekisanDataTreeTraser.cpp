/*
 * Finds every upward path from a line node to a target sheet and merges them into one trace graph,
 * then folds that graph back into an amount. The tracer keeps its walk in an explicit stack
 * (path_) with a count of how often each object stands on it (onPath_). It turns each path that
 * reaches the target into items hung under a root that stands for the top node. Items are reused
 * per object, so paths that meet share their common part. The summer walks that graph children
 * first with its own frame stack and keeps each item's sum in sums_, so a shared item is worked
 * out once per calc.
 */
#include "estimate/CSekisanDataTreeTraser.h"

#include <cmath>
#include <exception>
#include <unordered_set>

#include "dataitems/FieldIDs.h"
#include "dataitems/KindCodes.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "macro/CScriptVariables.h"

// ------------------------------------------------------------ trace items

void CTraseTreeItem::addChild(CTraseTreeItem* child) {
  // A child already held is skipped, so holders_ counts each holder once however often the same
  // path is recorded.
  for (const CTraseTreeItem* existing : children_)
    if (existing == child) return;
  ++child->holders_;
  children_.push_back(child);
}

bool CTraseTreeItem::holds(const CTraseTreeItem* child) const {
  for (const CTraseTreeItem* existing : children_)
    if (existing == child) return true;
  return false;
}

bool CTraseTreeItem::reaches(const CTraseTreeItem* item) const {
  // Iterative depth-first search with a seen set: a shared part of the graph is visited once, and
  // the answer is true for this item itself.
  std::vector<const CTraseTreeItem*> open{this};
  std::unordered_set<const CTraseTreeItem*> seen{this};
  while (!open.empty()) {
    const CTraseTreeItem* current = open.back();
    open.pop_back();
    if (current == item) return true;
    for (const CTraseTreeItem* child : current->children_)
      if (seen.insert(child).second) open.push_back(child);
  }
  return false;
}

// ----------------------------------------------------------------- tracer

namespace {

CSekisanData* asSheet(CDataItem* item) { return dynamic_cast<CSekisanData*>(item); }

// The node that links to the sheet at a position of its linking list; null
// past the end.
CDataItem* linkingNodeAt(CDataItem* sheet, int position) {
  const std::vector<CLinkageInterface*> nodes = asSheet(sheet)->getLinkingNodes();
  // A negative position or one past the list gives null; the caller then moves on to the next
  // branch.
  if (position < 0 || static_cast<std::size_t>(position) >= nodes.size()) return nullptr;
  return nodes[static_cast<std::size_t>(position)];
}

}  // namespace

CSekisanDataTreeTraser::CSekisanDataTreeTraser(CDataItem* topNode, CDataItem* dustBox, CDataItem* targetSheet)
    : topNode_(topNode), dustBox_(dustBox), target_(targetSheet) {}

bool CSekisanDataTreeTraser::traceNode(IEstimateLineNode& node) {
  return traseNode(dynamic_cast<CDataItem*>(&node));
}

bool CSekisanDataTreeTraser::traseNode(CDataItem* node) {
  // Only the walk state is cleared; root_ and the items stay, so nodes traced one after another
  // merge into the same trace tree.
  clearPath();
  // The node step: the node joins the path, the walk goes on at the sheet
  // that holds it (a parent that is gone reads as none).
  while (node != nullptr) {
    // A node entry has count 0, so nextBranch pops it at once instead of branching from it.
    pushEntry({-1, 0, node});
    CDataItem* parent = node->getParent();
    node = sheetStep(asSheet(parent) != nullptr ? parent : nullptr);
  }
  clearPath();
  return root_ != nullptr;
}

CDataItem* CSekisanDataTreeTraser::sheetStep(CDataItem* sheet) {
  // A stop sheet or a sheet already on the path is a dead end; this guard is what keeps links that
  // form a cycle from looping forever.
  if (sheet != nullptr && !isStop(sheet) && !isOnPath(sheet)) {
    const int count = static_cast<int>(asSheet(sheet)->linkingCount());
    if (count > 0) {
      // The count is taken once here; if the list later shrinks, linkingNodeAt returns null and
      // the loop below tries the next branch.
      pushEntry({0, count, sheet});
      if (CDataItem* next = linkingNodeAt(sheet, 0)) return next;
    }
    // A sheet that no node links is a dead end like any other: its
    // amount reaches the target by no path, whichever branch got here.
  } else if (sheet != nullptr && sheet == target_) {
    // The target itself is never pushed, so path_ runs from the traced node up to the node that
    // links the target.
    recordPath();
  }
  while (nextBranch()) {
    const Entry& top = path_.back();
    if (CDataItem* next = linkingNodeAt(top.object, top.position)) return next;
  }
  return nullptr;
}

bool CSekisanDataTreeTraser::nextBranch() {
  while (!path_.empty()) {
    Entry& top = path_.back();
    // Only sheet entries branch: position moves to the next linking node. An exhausted entry is
    // popped and its onPath_ count lowered.
    if (top.count > 0 && ++top.position < top.count) return true;
    // The entry is erased at zero, so a sheet left by one branch can stand on the path again in
    // another branch.
    if (auto on = onPath_.find(top.object); on != onPath_.end() && --on->second == 0) onPath_.erase(on);
    path_.pop_back();
  }
  return false;
}

void CSekisanDataTreeTraser::recordPath() {
  // The root is made on the first recorded path and maps the top node in itemOf_.
  if (root_ == nullptr) root_ = makeItem(topNode_);
  // From the node whose sheet is the target down to the traced node.
  CTraseTreeItem* holder = root_;
  for (auto entry = path_.rbegin(); entry != path_.rend(); ++entry) {
    auto found = itemOf_.find(entry->object);
    CTraseTreeItem* item = found != itemOf_.end() ? found->second : nullptr;
    // An item that already holds the holder would close a loop (only links
    // that form a cycle of sheets get here): a new item instead. A child of
    // the holder already (a part shared with an earlier path) cannot.
    if (item == nullptr || (!holder->holds(item) && item->reaches(holder))) item = makeItem(entry->object);
    holder->addChild(item);
    holder = item;
  }
}

CTraseTreeItem* CSekisanDataTreeTraser::makeItem(CDataItem* object) {
  items_.push_back(std::make_unique<CTraseTreeItem>(object));
  CTraseTreeItem* item = items_.back().get();
  // emplace keeps the first item made for an object, so later copies made to break loops are never
  // found by lookup.
  itemOf_.emplace(object, item);
  return item;
}

bool CSekisanDataTreeTraser::isStop(const CDataItem* sheet) const {
  return sheet == target_ || sheet == topNode_ || sheet == dustBox_;
}

bool CSekisanDataTreeTraser::isOnPath(const CDataItem* sheet) const { return onPath_.count(sheet) != 0; }

void CSekisanDataTreeTraser::pushEntry(const Entry& entry) {
  path_.push_back(entry);
  ++onPath_[entry.object];
}

void CSekisanDataTreeTraser::clearPath() {
  path_.clear();
  onPath_.clear();
}

// ----------------------------------------------------------------- summer

CCalcSumOfKingakuOnFlag::CCalcSumOfKingakuOnFlag(const std::string& mode)
    : mode_(mode.empty() ? Script::getTrimmedSystemVariable("$SyobunhiMode") : mode) {}

double CCalcSumOfKingakuOnFlag::calc(const IEstimateTraceTree& root, int fieldId, std::uint32_t bit) {
  fieldId_ = fieldId;
  bit_ = bit;
  // The memo is per call; a root that is not a CTraseTreeItem casts to null and sums to 0.
  sums_.clear();
  return sumItem(dynamic_cast<const CTraseTreeItem*>(&root));
}

double CCalcSumOfKingakuOnFlag::sumItem(const CTraseTreeItem* item) {
  if (item == nullptr || item->getObject() == nullptr) return 0.0;
  // Children first, each item's children summed in their order; the walk
  // keeps its own stack, however deep the trace tree.
  struct Frame {
    const CTraseTreeItem* item;
    std::size_t next;
    double x;
  };
  std::vector<Frame> frames{{item, 0, 0.0}};
  double last = 0.0;
  while (!frames.empty()) {
    const std::size_t at = frames.size() - 1;
    const CTraseTreeItem* current = frames[at].item;
    const CDataItem* object = current->getObject();
    const bool sheet = dynamic_cast<const CSekisanData*>(object) != nullptr;
    const bool node = !sheet && dynamic_cast<const CSekisanNodeData*>(object) != nullptr;
    double sum = 0.0;
    if (auto known = sums_.find(current); known != sums_.end()) {
      sum = known->second;
    } else if (node && current->isLeaf()) {
      sum = fieldNumber(*object, fid::Kingaku);
      sums_.emplace(current, sum);
    } else if (sheet || node) {
      const std::vector<CTraseTreeItem*>& children = current->getChildren();
      if (frames[at].next < children.size()) {
        const CTraseTreeItem* child = children[frames[at].next++];
        // A null child or an item without an object is stepped over; the loop comes back to the
        // same frame with next already advanced.
        if (child != nullptr && child->getObject() != nullptr) frames.push_back({child, 0, 0.0});
        continue;
      }
      sum = sheet ? sheetRule(*object, frames[at].x, mode_) : nodeRule(*object, frames[at].x, mode_);
      sums_.emplace(current, sum);
    } else {
      // An object that is neither sheet nor node contributes 0 but is still remembered.
      sums_.emplace(current, sum);
    }
    frames.pop_back();
    // The finished sum is added to the parent frame's x; the last frame's sum is the answer.
    if (frames.empty())
      last = sum;
    else
      frames.back().x += sum;
  }
  return last;
}

CRoundDecorator CCalcSumOfKingakuOnFlag::roundingFor(const CDataItem* item, const std::string& mode) {
  // Any item other than UT, or any item in AllRound mode, uses its own amount rounding. A UT item
  // outside AllRound, and a null item, get the cut rule built below.
  if (item != nullptr && (item->getKind() != kinds::UT || mode == "AllRound")) return item->getAmountRounding();
  CRound cut;
  cut.setMethod(CRound::kCut);
  cut.setPositionMode(CRound::kDecimalPosition);
  cut.setDigits(1);
  CRoundDecorator rounding(0);
  rounding.setRule(cut);
  return rounding;
}

double CCalcSumOfKingakuOnFlag::fieldNumber(const CDataItem& item, int id) {
  const double value = item.getFieldNumber(id);
  // Example: 5e-8 reads as 0.0, so near-zero noise cannot make a unit quantity count as nonzero.
  return std::fabs(value) <= 1e-7 ? 0.0 : value;
}

double CCalcSumOfKingakuOnFlag::sheetRule(const CDataItem& sheet, double x, const std::string& mode) {
  try {
    const double unit = sheet.getQuantityRounding().round(fieldNumber(sheet, fid::TaniSuuryou));
    // A unit of 0 returns x as it is instead of dividing. Example: x = 1000 with unit 4 gives
    // round(250).
    if (unit == 0.0) return x;
    return roundingFor(&sheet, mode).round(x / unit);
  } catch (const std::exception&) {
    return x;
  }
}

double CCalcSumOfKingakuOnFlag::nodeRule(const CDataItem& node, double x, const std::string& mode) {
  try {
    // Example: a child sum of 250 with Suuryou 3 gives round(750).
    return roundingFor(&node, mode).round(x * fieldNumber(node, fid::Suuryou));
  } catch (const std::exception&) {
    return x;
  }
}

// ---------------------------------------------------------------- service

namespace {

class FlagSumService : public IEstimateFlagSumService {
 public:
  std::unique_ptr<IEstimateTreeTracer> makeTracer(CDataItem* topNode, CDataItem* dustBox,
                                                  CDataItem* targetSheet) override {
    return std::make_unique<CSekisanDataTreeTraser>(topNode, dustBox, targetSheet);
  }
  std::unique_ptr<IEstimateFlagSummer> makeSummer(const std::string& mode) override {
    return std::make_unique<CCalcSumOfKingakuOnFlag>(mode);
  }
};

}  // namespace

std::shared_ptr<IEstimateFlagSumService> makeEstimateFlagSumService() { return std::make_shared<FlagSumService>(); }
