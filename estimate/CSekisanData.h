#pragma once
// An estimate sheet: one page of an estimate, a two-split item of data type
// 6 with a list of lines (mostly line nodes, each of which may link to a
// sub-sheet, so sheets and nodes form a tree) and the macros that compute
// it. Calculating a sheet runs its own macro text and every line in order,
// totals the lines' Kingaku into Total, divides the total by the rounded
// unit quantity into Tanka, recalculates the active split and runs the
// sheet's closing macro "&Finally". The tree walks (recalculation down,
// dirtiness up and down, flags over a subtree, the containment test) start
// here.
//
// Lines are shared: the line list holds a share of each line, a copy of a
// sheet shares the source's lines, and clearing or destroying a sheet drops
// only its own shares. A calculation or walk holds a share of the sheet (when
// it is held by shares) and of the line it is on, so a macro that lets
// either go does not free it mid-use.
//
// While it is read-only (and force edit is off), a sheet refuses every
// field and cell write silently.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataList.h"
#include "dataitems/CDataListDecorator.h"
#include "dataitems/EstimateLinks.h"
#include "estimate/CLinkageInterface.h"

class CNormalSekisanData;
class CSekisanDataCodeMap;

namespace estimate_walks {
class OnPath;
class PathMark;
}

// The recursive walks of the sheet tree. Each keeps a path of its own: the
// sheets it is inside at the moment (estimate_walks::OnPath). The dirty
// walks and the containment test keep a list of their own instead.
enum class SheetWalk : unsigned {
  RecalcTree,
  RecalcTreeSplit,
  FixedTree,
  EvaluationOffTree,
  ScriptEnvironment,
  StateText,
  SplitValues,
  Clear,
  Layer,
  Removal,
  Calculation,
  TreeCopy,
  TreeSave,
  FlagRegistration,
};

class CSekisanData : public CLinkageListInterface, public IEstimateSheet {
 public:
  // An empty line list owned by the sheet, and a decorator over it.
  CSekisanData();
  // The same (the line list starts empty) on the item copy.
  CSekisanData(const CSekisanData& source);
  ~CSekisanData() override;

  bool hasChildren() const override { return lines_.hasItems(); }
  // Own cells and text emptied; the line list drops its shares.
  void clearAtoms() override;
  // clearAtoms, then every split is freed: for a sheet about to go.
  void clearDeep() override;

  CDataListDecorator& getDecorator() { return decorator_; }
  CDataList& getLines() { return lines_; }
  const CDataList& getLines() const { return lines_; }
  const CDataList* heldRows() const override { return &lines_; }

  virtual std::unique_ptr<CSekisanData> createCopy() const = 0;
  virtual void runFinallyMacro() = 0;
  virtual bool isSameSheet(const CDataItem* sheet) const = 0;
  virtual std::unique_ptr<CDataItem> toRecord() = 0;
  virtual bool containsSheet(const CDataItem* sheet) const = 0;
  // Whether the line stands on this sheet or on a sheet below it, through
  // line nodes, lines that are sheets and the sheets breakdown lines stand
  // for (each sheet looked at once).
  bool holdsLine(const CDataItem* line) const;
  virtual void setEvaluationOffTree(bool on) = 0;
  virtual void setFixedTree(bool on) = 0;
  virtual void markTreeDirty() = 0;
  virtual bool isFixedGUIDatas() const = 0;
  virtual void setFixedGUIDatas(bool on) = 0;
  virtual void installMacroHost() = 0;

  // The code registry (one container's books) that holds the sheet; null
  // while none does. A copy starts in none.
  const CSekisanDataCodeMap* registry() const { return registry_; }
  // The books whose lines the sheet holds (CSekisanDataCodeMap::booksId):
  // those of the registry that holds or last held it, else those of the
  // sheet it was copied from or whose lines it took over; 0 for none.
  std::uint64_t books() const { return books_; }

 protected:
  void setBooks(std::uint64_t books) { books_ = books; }

 private:
  friend class estimate_walks::OnPath;
  friend class estimate_walks::PathMark;
  friend class CSekisanDataCodeMap;
  const CSekisanDataCodeMap* registry_ = nullptr;
  std::uint64_t books_ = 0;

  // The decorator is declared after the list it works on: it goes first.
  CDataList lines_;
  CDataListDecorator decorator_;
  // The walks whose path holds the sheet now, a bit per SheetWalk; a copy
  // starts on none.
  mutable std::uint32_t onPath_ = 0;
};

class CNormalSekisanData : public CSekisanData {
 public:
  static constexpr std::uint8_t kDataType = 6;

  // Two fresh splits, empty input-form data, "0" in RowIndex, WorksFlag,
  // MarkupFlag, UserMarkupFlag, FixedFlag, UserFixedFlag and RptIndex.
  CNormalSekisanData();
  // The item copy (marked modified), copies of the source's splits, empty
  // input-form data, and the source's very lines (not made its children).
  CNormalSekisanData(const CNormalSekisanData& source);
  // Leaves the macro host, releases its linking nodes, drops its lines.
  ~CNormalSekisanData() override;

  // ---- copying: the reference forms (operator=, assignItem) take only
  // sheets of this class (std::bad_cast before anything changes)
  using CAbstractSekisanData::operator=;
  CNormalSekisanData& operator=(const CNormalSekisanData& other) {
    assignSheet(other);
    return *this;
  }
  void assignSekisanData(const CAbstractSekisanData& source) override;
  // Own text, roundings and cells of the object (not its identity cells;
  // its fixed flags last), then both splits take the object.
  void mergeItem(const CDataItem& other) override;
  // The source's lines (made this sheet's children), item part and splits.
  // Refused as a link that closes a loop is (RunTimeException, nothing
  // changed) when one of those lines links or is this sheet or a sheet that
  // reaches it, and when the join would bring two containers' books into
  // one tree (joinMixesBooks: the sheets above this one, the source, its
  // lines' sheets and everything below them; a loose sheet with nothing
  // above takes the lines of any one container).
  void copySekisanData(const CAbstractSekisanData& source) override;
  std::unique_ptr<CNormalSekisanData> clone() const {
    return std::unique_ptr<CNormalSekisanData>(cloneImpl());
  }

  // ---- calculation
  std::string evaluate() override { return evaluateText(std::string()); }
  // The sheet calculation; the result is the sheet's own macro's.
  std::string evaluateText(const std::string& context) override;
  // The empty text while read-only; else the calculation.
  std::string calculateRow(const std::string& context) override;
  // The active split's Kingaku.
  void recalculate() override;
  void runFinallyMacro() override;
  void installMacroHost() override;
  void prepareScriptEnvironment() override;

  // ---- fields (refused while read-only without force edit)
  void putAtom(const CDataAtom* cell) override;
  void putAtomAt(int id, const CDataAtom* cell) override;
  void setFieldText(int id, const std::string& text) override;
  void setFieldValue(int id, const CDataAtom* cell) override;
  void setFieldSource(int id, const std::string& text) override;
  void setFieldSourceFromAtom(int id, const CDataAtom* cell) override;
  // The sheet's own cell, never a split's.
  void setFieldFromObject(int id, const CDataObject* object) override;
  void copyField(int id, CDataItem* item) override;
  // A split found has its Hash emptied (unmarked).
  CSplitData* fetchSplit(int index) override;
  // The sheet's splits, then every line node's.
  void clearSplitValues(int index) override;

  // ---- other slots
  // The implementation's clear, the form fields emptied through the sheet's
  // own writes, then every line that is not "ZZ".
  void clear() override;
  void setDefaultValues() override;
  void clearStateText() override;
  void sortRows() override;
  // Same kind, texts and, per split, TaniSuuryou and Tanka.
  bool isSameItem(const CDataItem* other) const override;
  // The sheet's own dirty flag; for an "ST" sheet its line nodes' own
  // flags; then every node that links to the sheet (and so every sheet
  // above).
  void setDirty() override;

  // ---- tree
  void recalcTree() override;
  void recalcTreeSplit(int index) override;
  void recalcSplit(int index) override;
  std::unique_ptr<CSekisanData> createCopy() const override;
  bool isSameSheet(const CDataItem* sheet) const override;
  std::unique_ptr<CDataItem> toRecord() override;
  // This sheet, or a sheet below it through the line nodes, the lines that
  // are sheets themselves and the sheets breakdown lines stand for.
  bool containsSheet(const CDataItem* sheet) const override;
  void setEvaluationOffTree(bool on) override;
  void setFixedTree(bool on) override;
  void markTreeDirty() override;
  bool isFixedGUIDatas() const override;
  void setFixedGUIDatas(bool on) override;

  // ---- non-virtual
  // The item part, then the splits, from another sheet (its lines stay).
  void assignSheet(const CNormalSekisanData& source);
  // The sheet as the macro host of its calculation, with fresh global
  // variables and the input form's values as "#name" globals.
  void installCalcHost(CDataListDecorator* decorator);
  // One line of the calculation: its macros as its kind and the sheet's
  // switches say, then its recalculation.
  void calculateLine(CDataItem& row, const std::string& context, CDataListDecorator* decorator);
  // The calculation of a read-only sheet: lines and Tanka, no macro of the
  // sheet itself, Total untouched.
  void calculateLocked();
  void recalcActiveSplit();
  bool compareSheets(const CNormalSekisanData* other) const;

 protected:
  CNormalSekisanData* cloneImpl() const override;

 private:
  bool isEditRefusedBySheet() const;
  // clear's step on this sheet alone: the implementation's clear and the
  // form fields emptied through the sheet's own writes.
  void clearOwnPart();
  // The unit price of a total over the unit quantity, rounded into Tanka.
  void storeUnitPrice(double total, double unitQuantity);
};

// The one rule of every join of sheets: a link joins the sheets above a
// node with the tree of the sheet it links, a take-over the sheets above
// the taker with the source and the trees of its lines, a placement the
// placing container with the tree above the sheet, an import the
// importing container with the tree it copies. The sheets of one tree keep
// to one container's books (its code registry; a sheet in no books goes
// with any), so that no container saves or discards rows of another; a
// container that joins for itself keeps to its own. A sheet behind a
// breakdown line belongs to the tree above the line. True when the join
// would bring sheets of two books, or of books other than `own`, into one
// tree. at: the node or sheet joined at (null: none); below: the sheet
// whose tree comes there, with the sheets its lines stand on, and the
// tree above it through the line it stands behind or the sheets it is a
// line of; above `at`: the sheets that hold it (its parent and every sheet
// whose lines share it), the breakdown line it stands behind, the sheets
// holding the nodes that link that sheet, and so on up to the first sheet
// or node with books on each way (every join
// keeping a tree to one container's, the sheets above that one are in the
// same books). The books are CSekisanData::books() and
// CSekisanNodeData::books(). `found`, when given, gets the books of the
// join (0 for none) unless it mixes.
bool joinMixesBooks(const CDataItem* at, const CSekisanData* below, const CSekisanDataCodeMap* own = nullptr,
                    std::uint64_t* found = nullptr);
// The books of a sheet or node, else those of the first item with books
// up through the sheets that hold it (its parent, those sharing it) and
// the breakdown line it stands behind; 0 for none.
std::uint64_t booksAbove(const CDataItem* item);

// A new sheet.
std::unique_ptr<CNormalSekisanData> makeSheet();
// A copy of a sheet of this class sharing its lines; null otherwise.
std::unique_ptr<CNormalSekisanData> makeSheetCopy(const CDataItem* sheet);

// The walks of clearSplitValues and clearStateText from a sheet down (the
// sheet itself included), for a sheet or a node above it that measured
// the tree first.
void clearSplitValuesBelow(CSekisanData& top, int index);
void clearStateTextBelow(CSekisanData& top);
// The tree recalculation from a sheet down (every split for index -1,
// else the one at the index), for a sheet or a node above it that measured
// the tree first.
void recalcTreeBelow(CSekisanData& top, int index);
