#pragma once
// The estimate data (sheets and line nodes) is built above the data items.
// These are the faces of it that the data items use; the estimate classes
// derive from CDataItem and from the face that fits, so a row is told apart
// with dynamic_cast. Services the data items call into (the flagged-sum
// tracer and summer) are registered by the estimate data at start-up.
// Tests use fakes.
#include <cstdint>
#include <memory>
#include <string>

class CDataItem;

// An estimate sheet (data type 6). A breakdown line linked to one reads it
// only through CDataItem operations.
class IEstimateSheet {
 public:
  virtual ~IEstimateSheet() = default;
};

// A line node of an estimate sheet (data type 14). The list decorator's
// input-form writes go to the sheet the node links; the item list hands a
// node row's refresh to the node.
class IEstimateLineNode {
 public:
  virtual ~IEstimateLineNode() = default;
  // The sheet the node links; null when it links none.
  virtual CDataItem* linkedSheet() const = 0;
  // Refreshes the node from an item handed over; returns the item when the
  // node did not take it. Here: the node stays as it is.
  virtual std::unique_ptr<CDataItem> refreshFrom(std::unique_ptr<CDataItem> item);
  // The same for an item that stays the caller's.
  virtual void refreshFrom(const CDataItem& item);
};

// The root of a trace tree: the paths from flagged line nodes up to a
// target sheet. Only the estimate data looks inside.
class IEstimateTraceTree {
 public:
  virtual ~IEstimateTraceTree() = default;
};

// Walks upward from line nodes and gathers the paths that reach the target
// sheet into one trace tree; lives for one flagged sum.
class IEstimateTreeTracer {
 public:
  virtual ~IEstimateTreeTracer() = default;
  // Traces one node; true when a trace tree exists (from this node or an
  // earlier one).
  virtual bool traceNode(IEstimateLineNode& node) = 0;
  virtual bool hasTree() const = 0;
  // The tree's root; null while no path reached the target.
  virtual const IEstimateTraceTree* treeRoot() const = 0;
};

// Folds a trace tree into the rounded amount of the flagged rows.
class IEstimateFlagSummer {
 public:
  virtual ~IEstimateFlagSummer() = default;
  virtual double calc(const IEstimateTraceTree& root, int fieldId, std::uint32_t bit) = 0;
};

// Makes the tracer and the summer of one flagged sum.
class IEstimateFlagSumService {
 public:
  virtual ~IEstimateFlagSumService() = default;
  // The three sheets at which a trace stops; none is owned.
  virtual std::unique_ptr<IEstimateTreeTracer> makeTracer(CDataItem* topNode, CDataItem* dustBox,
                                                          CDataItem* targetSheet) = 0;
  // An empty mode takes the mode from the macro system variable.
  virtual std::unique_ptr<IEstimateFlagSummer> makeSummer(const std::string& mode) = 0;
};

// The process-wide flagged-sum service; null until the estimate data
// registers one (null unregisters).
void setEstimateFlagSumService(std::shared_ptr<IEstimateFlagSumService> service);
std::shared_ptr<IEstimateFlagSumService> getEstimateFlagSumService();
