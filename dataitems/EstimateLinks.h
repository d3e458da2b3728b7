#pragma once
// The estimate data (sheets and line nodes) is built above the data items.
// These are the faces of it that the data items use; the estimate classes
// derive from CDataItem and from the face that fits, so a row is told apart
// with dynamic_cast. Tests use fakes.
class CDataItem;

// An estimate sheet (data type 6). A breakdown line linked to one reads it
// only through CDataItem operations.
class IEstimateSheet {
 public:
  virtual ~IEstimateSheet() = default;
};

// A line node of an estimate sheet (data type 14).
class IEstimateLineNode {
 public:
  virtual ~IEstimateLineNode() = default;
  // The sheet the node links; null when it links none.
  virtual CDataItem* linkedSheet() const = 0;
};
