#pragma once
// Flagged sums over the estimate tree. The tracer walks upward from a line
// node through the sheet that holds it and the nodes that link to that
// sheet, and so on, and merges every path that reaches the target sheet into
// one trace tree whose root stands for the top node. The summer folds the
// tree back into an amount: a leaf node gives its Kingaku, a node multiplies
// its children's sum by its Suuryou, a sheet divides it by its TaniSuuryou,
// each step rounded.
//
// Paths that meet share their common part, so the trace tree is a graph:
// an item may be the child of several items. The tracer owns every item it
// made and frees them together.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dataitems/EstimateLinks.h"
#include "foundation/CRoundDecorator.h"

class CDataItem;

// One item of the trace tree: the estimate object it stands for (not owned)
// and its children in the order they were added.
class CTraseTreeItem : public IEstimateTraceTree {
 public:
  explicit CTraseTreeItem(CDataItem* object) : object_(object) {}

  CDataItem* getObject() const { return object_; }
  // Nothing when the item is already a child; else appended, and the item
  // counts one more holder.
  void addChild(CTraseTreeItem* child);
  const std::vector<CTraseTreeItem*>& getChildren() const { return children_; }
  bool isLeaf() const { return children_.empty(); }
  // The number of items that hold this one as a child.
  int holderCount() const { return holders_; }
  // Whether the item is a child of this one.
  bool holds(const CTraseTreeItem* child) const;
  // Whether the item is this one or lies below it.
  bool reaches(const CTraseTreeItem* item) const;

 private:
  CDataItem* object_;
  std::vector<CTraseTreeItem*> children_;
  int holders_ = 0;
};

class CSekisanDataTreeTraser : public IEstimateTreeTracer {
 public:
  // The three objects at which a walk stops; none is owned.
  CSekisanDataTreeTraser(CDataItem* topNode, CDataItem* dustBox, CDataItem* targetSheet);

  // Walks from the node (depth first, each sheet left through each of its
  // linking nodes in turn) and adds every path that reaches the target to
  // the trace tree; true when a trace tree exists, from this node or an
  // earlier one. A walk ends without a record at the top node, at the dust
  // box, at a node that no sheet holds, and at a sheet that no node links
  // (its other branches are still tried). A sheet met twice on one path is
  // a dead end, so links that form a cycle cannot make a walk endless.
  bool traseNode(CDataItem* node);
  // The root, standing for the top node; null while no path reached the
  // target.
  CTraseTreeItem* getTraseTree() const { return root_; }

  bool traceNode(IEstimateLineNode& node) override;
  bool hasTree() const override { return root_ != nullptr; }
  const IEstimateTraceTree* treeRoot() const override { return root_; }

 private:
  // One step of the path: a node (position -1, count 0) or a sheet with the
  // index of the linking node followed now and the number of its linking
  // nodes when the entry was made.
  struct Entry {
    int position;
    int count;
    CDataItem* object;
  };

  // From a sheet (or none) to the next node to walk from; null when the
  // walk is over.
  CDataItem* sheetStep(CDataItem* sheet);
  // Moves to the next untried linking node of the path; false when none is
  // left.
  bool nextBranch();
  // Adds the current path to the trace tree.
  void recordPath();
  CTraseTreeItem* makeItem(CDataItem* object);
  bool isStop(const CDataItem* sheet) const;
  bool isOnPath(const CDataItem* sheet) const;
  void pushEntry(const Entry& entry);
  void clearPath();

  CDataItem* topNode_;
  CDataItem* dustBox_;
  CDataItem* target_;
  std::vector<Entry> path_;
  // How often each object stands on the path now.
  std::unordered_map<const CDataItem*, int> onPath_;
  std::vector<std::unique_ptr<CTraseTreeItem>> items_;
  // The first item made for each object.
  std::unordered_map<const CDataItem*, CTraseTreeItem*> itemOf_;
  CTraseTreeItem* root_ = nullptr;
};

class CCalcSumOfKingakuOnFlag : public IEstimateFlagSummer {
 public:
  // An empty mode takes the trimmed value of "$SyobunhiMode" (empty when it
  // is not set).
  explicit CCalcSumOfKingakuOnFlag(const std::string& mode);

  const std::string& getMode() const { return mode_; }
  // The amount of the root; the field and bit are kept with the sum.
  double calc(const IEstimateTraceTree& root, int fieldId, std::uint32_t bit) override;
  double sumItem(const CTraseTreeItem* item);

  // The steps of a sum on one object, for sums made elsewhere: a sheet's
  // x divided by its rounded TaniSuuryou, a node's x times its Suuryou,
  // each rounded by the object's rule; x unrounded when the division or a
  // rounding fails (a unit quantity of 0).
  static double sheetRule(const CDataItem& sheet, double x, const std::string& mode);
  static double nodeRule(const CDataItem& node, double x, const std::string& mode);
  // A "UT" item outside the "AllRound" mode (and no item) is cut to whole
  // numbers; every other item rounds by its amount rounding.
  static CRoundDecorator roundingFor(const CDataItem* item, const std::string& mode);
  // A field's number; a magnitude up to 1e-7 counts as 0.
  static double fieldNumber(const CDataItem& item, int id);

 private:
  std::string mode_;
  int fieldId_ = 0;
  std::uint32_t bit_ = 0;
  // The sums of shared items, each worked out once per calc.
  std::unordered_map<const CTraseTreeItem*, double> sums_;
};

// The flagged-sum service of the estimate data: makes the tracer and the
// summer above.
std::shared_ptr<IEstimateFlagSumService> makeEstimateFlagSumService();
