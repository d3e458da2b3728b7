#pragma once
// The unit-price sheet: an item whose price comes from its breakdown. It
// holds its rows (standard records, breakdown lines, further sheets; rows
// are shared, CDataList) and owns the decorator through which macros reach
// them; calculating it runs every row's macros in order, totals the rows'
// Kingaku into Total and divides the total by TaniSuuryou into Tanka.
//
// The calculation raises the process-wide calculation level for its row
// loop, so a sheet calculated as a row of another runs at level 2 or more
// and its macros show no messages. Whatever way a calculation ends, the
// calculation level, the data stack, the global macro scope and the macro
// host (decorator, parent object, message switch) are back as they were.
// A row that raises one of the program's exceptions ends the calculation
// with a RunTimeException naming the sheet, the row number and the row.
//
// Rows may hold the sheet itself (as a row, or below a row). The walks down
// the rows visit such a sheet once; a calculation or a copy that would
// enter a sheet it is already inside raises a RunTimeException instead, and
// the copy changes nothing.
//
// Sheets below sheets (as rows, or as the items breakdown lines stand for)
// may go any number of levels deep: copying, clearing and letting go of
// them take the stack of one level, whatever the depth, also where the
// chain goes through items walked their own way (estimate sheets: the
// walks hand over to each other, item_walks). A calculation
// recurses: one nested more than kMaxCalculationDepth sheets deep, or
// with too little stack left for the macros of another level, ends the
// whole calculation with one SheetTooDeepException before that level
// changes anything.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataItem.h"
#include "dataitems/CDataList.h"
#include "dataitems/CDataListDecorator.h"

class CTankahyouData : public CDataItem {
 public:
  static constexpr std::uint8_t kDataType = 3;
  // Unit-price calculations nested inside one another on a thread.
  static constexpr unsigned kMaxCalculationDepth = 1000;

  CTankahyouData();
  // The item copy, then clones of the other's rows.
  CTankahyouData(const CTankahyouData& other);
  ~CTankahyouData() override;

  // The sources must be sheets: the reference forms raise std::bad_cast,
  // the pointer forms ignore anything else. The sheet itself as source
  // changes nothing; a source among its own rows raises RunTimeException
  // before anything changes.
  void assign(const CDataObject& src) override;
  void assign(const CDataObject* src) override;
  CTankahyouData& operator=(const CDataObject& src) override;
  CTankahyouData& operator=(const CDataItem& other) override;
  CTankahyouData& operator=(const CTankahyouData& other);
  void assignItem(const CDataItem& other) override;
  void assignFrom(const CDataItem* other) override;

  std::string evaluate() override;
  // The sheet calculation; gives the result of the sheet's own text. A
  // sheet already being calculated raises RunTimeException.
  std::string evaluateText(const std::string& context) override;
  std::unique_ptr<CTankahyouData> clone() const { return std::unique_ptr<CTankahyouData>(cloneImpl()); }
  // The item's clear, the form fields emptied, then every row but ZZ ones.
  void clear() override;
  void recalculate() override;
  std::uint8_t getDataType() const override { return kDataType; }
  bool hasChildren() const override { return rows_.hasItems(); }
  void clearAtoms() override;
  // The sheet's shares of its rows dropped (a row held elsewhere stays
  // whole), then the sheet's own cells.
  void clearDeep() override;
  // Message switch by calculation level, the sheet as macro host, fresh
  // global variables, then the input form's values as "#name" globals.
  void prepareScriptEnvironment() override;
  void clearStateText() override;
  std::string calculateRow(const std::string& context) override;
  // Rows by RowIndex (trimmed integer, 0 for no integer), renumbered.
  void sortRows() override;

  CDataList& getRows() { return rows_; }
  const CDataList& getRows() const { return rows_; }
  const CDataList* heldRows() const override { return &rows_; }
  CDataListDecorator& getDecorator() { return decorator_; }

 protected:
  CTankahyouData* cloneImpl() const override;

 private:
  // The walks down the rows that keep a path (OnItemPath), a bit each.
  enum class Walk : unsigned { Calculation, Copy, Clear, StateText };

  // The item copy without rows (what the copy constructor makes before
  // the rows), for the copy walk to fill.
  struct WithoutRows {};
  CTankahyouData(const CTankahyouData& other, WithoutRows);

  // The sheet and the sheets below it, depth first with an explicit list:
  // visit.sheet for each sheet's own part, then its rows in order, those
  // visit.skips passes over left out; a breakdown line's own part goes to
  // visit.line, then its item is visited as a row; rows and items of
  // other classes go to visit.other whole. A sheet already on the walk's
  // path is not visited again.
  template <class Visit>
  void walkDown(Walk walk, Visit& visit);
  void assignSheet(const CTankahyouData& other);
  // Clones of the rows, in order; raises when the sheet is already being
  // copied further up (it lies among its own rows).
  std::vector<std::shared_ptr<CDataItem>> cloneRows() const;
  void becomeHost();
  // The row loop: every row's macros and amount; gives the rows' total.
  double runRows();
  void runRow(CDataItem& row, const std::string& rowText);

  // The decorator is declared after the list it works on: it goes first.
  CDataList rows_;
  CDataListDecorator decorator_;
  // The walks whose path holds the sheet now; a copy starts on none.
  mutable std::uint32_t onPath_ = 0;
};
