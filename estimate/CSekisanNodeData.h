#pragma once
// A line node: one line of an estimate sheet (the sheet that holds it is
// its parent), a two-split item of data type 14 that may link to one
// sub-sheet. Through the link the node and its sub-sheet exchange data both
// ways: linking takes over the sub-sheet's identity, header and prices; by
// the node's kind, recalculation pulls the sub-sheet's unit price up (list
// kinds "ST", "UT", "MS", "TP", "DB") or pushes the node's quantity, price
// and amount down (the others; "ZZ" its amount only).
//
// A node's flags (fixed, evaluation off, quantity and price fixed, bits 1
// and 8) are its sub-sheet's, false without a link; so a node under a fixed
// sub-sheet refuses every write but its fixed flags unless forced.
//
// A node never frees or empties its sub-sheet: the sheet's owner lets it
// go. A link that would close a cycle (to a sheet that holds the node,
// itself or below it, or to its parent or a sheet above that) is refused
// with a RunTimeException, and so are a link to the top node or the dust
// box and one that would bring two containers' books into one tree.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/EstimateLinks.h"
#include "estimate/CLinkageInterface.h"

class CScriptException;
class CSekisanData;

class CSekisanNodeData : public CLinkageInterface, public IEstimateLineNode {
 public:
  CSekisanNodeData() = default;
  CSekisanNodeData(const CSekisanNodeData& source) : CLinkageInterface(source), books_(source.books_) {}

  CDataItem* linkedSheet() const override;
  // Through the installed container (CSekisanDataComplex::refreshNode): the
  // node links to the item's registered sheet and is saved. Without one the
  // node stays as it is (the item handed back).
  std::unique_ptr<CDataItem> refreshFrom(std::unique_ptr<CDataItem> item) override;
  void refreshFrom(const CDataItem& item) override;

  virtual void unlinkChecked() = 0;
  virtual void unlinkNode() = 0;
  virtual void relink() = 0;
  virtual void linkItem(CDataItem* item) = 0;
  virtual CSekisanData* getSubSheet() const = 0;
  virtual void linkSheet(CSekisanData* sheet) = 0;
  virtual void retakeSource() = 0;
  virtual void takeSource(CDataItem* item) = 0;
  virtual void sendValues(CDataItem* item, int splitIndex) = 0;
  virtual void sendToLinked() = 0;
  virtual void sendSplitToLinked(int index) = 0;
  virtual void refreshLinked() = 0;
  virtual void setLinkOnly(CSekisanData* sheet) = 0;
  virtual void setLayer(int level) = 0;
  virtual std::unique_ptr<CDataItem> toRecord() = 0;
  virtual bool containsSheet(const CDataItem* sheet) const = 0;
  virtual void takeHeaderFromLinked() = 0;
  virtual bool hasFixedFlag8() const = 0;
  using CDataItem::hasFixedFlag8;

  // The books (CSekisanDataCodeMap::booksId) of the container that placed
  // the node, whatever sheet holds it now (a copy starts in its source's);
  // 0 for a node no container placed.
  std::uint64_t books() const { return books_; }
  void setBooks(std::uint64_t books) { books_ = books; }

  // The text of the refusal of a link that would close a loop.
  static const char* cycleMessage();
  // The text of the refusal of a link that would bring two containers'
  // books into one tree (joinMixesBooks).
  static const char* foreignMessage();

 private:
  std::uint64_t books_ = 0;
};

class CNormalSekisanNodeData : public CSekisanNodeData {
 public:
  static constexpr std::uint8_t kDataType = 14;

  // Two fresh splits, RowIndex "0", Layer "1"; no sub-sheet, no parent.
  CNormalSekisanNodeData();
  // The item copy and copies of the source's splits; not linked, on no
  // sheet.
  CNormalSekisanNodeData(const CNormalSekisanNodeData& source);
  // Out of its sub-sheet's list; cells and text emptied.
  ~CNormalSekisanNodeData() override;

  // ---- copying: the reference forms (operator=, assignItem) take only
  // nodes of this class (std::bad_cast before anything changes)
  using CAbstractSekisanData::operator=;
  CNormalSekisanNodeData& operator=(const CNormalSekisanNodeData& other) {
    assignNode(other);
    return *this;
  }
  void assignSekisanData(const CAbstractSekisanData& source) override;
  // Own text, roundings and cells of the object (not its identity and
  // place cells, nor the name of its link; its fixed flags last), then both
  // splits take the object.
  void mergeItem(const CDataItem& other) override;
  // Under force edit: mergeItem's item part, then split by split.
  void copySekisanData(const CAbstractSekisanData& source) override;
  // Links to the source's sub-sheet, then takes its item part and splits;
  // the node keeps its parent and its identity and place cells (Hash,
  // codes, RowIndex, Layer).
  void assignNode(const CNormalSekisanNodeData& source);
  std::unique_ptr<CNormalSekisanNodeData> clone() const {
    return std::unique_ptr<CNormalSekisanNodeData>(cloneImpl());
  }

  // ---- evaluation
  std::string evaluate() override { return evaluateText(std::string()); }
  // Reference macro, line macro, cell macros; then the quantity, price or
  // amount pushed to the sub-sheet as the kind says. Only while the active
  // split is calculable and the node needs recalculation.
  std::string evaluateText(const std::string& context) override;
  void runRefScript(const std::string& context) override;
  std::string evaluateLine(const std::string& context) override;
  void executeAtoms(const std::string& context) override;
  void executeAtoms() override { executeAtoms(std::string()); }
  // A list-kind sub-sheet is calculated and its header taken up; then
  // recalculate(). Always the empty text.
  std::string calculateRow(const std::string& context) override;
  void recalculate() override;
  void prepareScriptEnvironment() override;
  void clearStateText() override;
  // The node's own dirty flag, then its sheet's setDirty.
  void setDirty() override;
  bool hasChildren() const override;
  // Unlinks (ChdDataCode emptied), then cells and text; the sub-sheet
  // stays as it is.
  void clearDeep() override;
  void setDefaultValues() override;
  // The node's own cell, never a split's.
  void setFieldFromObject(int id, const CDataObject* object) override;
  // A split found carries the node's Hash (unmarked).
  CSplitData* fetchSplit(int index) override;
  // The node's splits, then the sub-sheet's.
  void clearSplitValues(int index) override;

  // ---- flags: the sub-sheet's (both flag fields), false without a link
  bool hasFixedBit1(int flagId) const override;
  bool isFixed(int flagId) const override;
  bool isEvaluationOff(int flagId) const override;
  bool isQuantityFixed(int flagId) const override;
  bool isPriceFixed(int flagId) const override;
  bool hasFixedFlag8(int flagId) const override;
  bool hasFixedFlag8() const override { return hasFixedFlag8(0); }

  // ---- link
  void takeLinkedValues() override;
  void takeLinkedSplitValues(int index) override;
  // The node's own step of a tree recalculation (backup prices of every
  // split, or of the one at the index); gives the sub-sheet to go down
  // into, null when there is none or it is fixed or read-only.
  CSekisanData* takeBackupPrices(int index);
  void recalcTree() override;
  void recalcTreeSplit(int index) override;
  void recalcLinkedSplit(int index) override;
  void unlinkChecked() override;
  void unlinkNode() override;
  void relink() override;
  // Only an estimate sheet of data type 6.
  void linkItem(CDataItem* item) override;
  CSekisanData* getSubSheet() const override;
  // Links and takes the sheet over (ChdDataCode = its DataCode), a fixed
  // sheet too; none unlinks. A cycle is refused before anything changes.
  void linkSheet(CSekisanData* sheet) override;
  void retakeSource() override;
  // Identity, header and, split by split, reference and prices of the
  // item. A failure is shown and ends the copy; what was written stays.
  void takeSource(CDataItem* item) override;
  // The node's header and, for split -1 (both) or the one given, its
  // reference and prices into the item, as the node's kind allows.
  void sendValues(CDataItem* item, int splitIndex) override;
  void sendToLinked() override;
  void sendSplitToLinked(int index) override;
  // sendValues to the sub-sheet, then its Tanka and Kingaku per split.
  void refreshLinked() override;
  // Links without taking anything over; a cycle is refused.
  void setLinkOnly(CSekisanData* sheet) override;
  // linkSheet for a node and a sheet both just made by one import, the
  // sheet's tree all its own: no loop can close through them, so the tree
  // below is not searched (the fixed sheets are refused still).
  void linkMadeSheet(CSekisanData* sheet);
  // Layer = level + 1, and the sub-sheet's nodes level + 1 below.
  void setLayer(int level) override;
  // A node record (data type 16) for the caller.
  std::unique_ptr<CDataItem> toRecord() override;
  bool containsSheet(const CDataItem* sheet) const override;
  void takeHeaderFromLinked() override;

 protected:
  CNormalSekisanNodeData* cloneImpl() const override;

 private:
  // Raises when the sheet is the top node or the dust box, or when linking
  // to it would close a loop.
  void refuseLink(const CSekisanData* sheet) const;
  // The sub-sheet's answer on both flag fields; false without a link.
  template <class Query>
  bool subSheetFlag(Query query) const;
  // The calculation steps inside beginCalculation/endCalculation.
  std::string calculateNode(const std::string& context);
  // The macro error box of the node's own macros: the trace, the node's
  // line, then what failed.
  void reportNodeError(CScriptException& e, const std::string& what);
};

// A new node.
std::unique_ptr<CNormalSekisanNodeData> makeNode();
// A copy of a node of this class; null otherwise.
std::unique_ptr<CNormalSekisanNodeData> makeNodeCopy(const CDataItem* item);
