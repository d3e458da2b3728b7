#pragma once
// An ordered list of items (rows) with a cursor, a row index kept beside
// it, the item that owns the list and a stack of saved cursor positions.
//
// Ownership: rows are shared. A list holds a share of each row, so lists
// that took the same rows (assignLinked, assignShared) and a caller that
// took a row out (remove) keep it alive in any order; a row dies when its
// last share goes. A caller that has only a row's address takes a share
// with shared_from_this().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataItem.h"

class CDataList {
 public:
  CDataList() = default;
  explicit CDataList(CDataItem* owner) : owner_(owner) {}
  virtual ~CDataList();
  CDataList(const CDataList&) = delete;
  CDataList& operator=(const CDataList&) = delete;

  // Drops this list's shares; cursor at the end, index 0.
  void clear();
  // The same: a row no one else shares dies with it.
  void deleteAll();
  // clearDeep on every row (shared ones too), then clear.
  void clearAndDeleteAll();
  // Shares the other list's very rows; this list's owner becomes their
  // parent. Cursor on the first row.
  void assignLinked(const CDataList& other);
  // The same without touching their parent.
  void assignShared(const CDataList& other);

  void first();
  void next();
  bool isEnd() const { return pos_ >= rows_.size(); }
  std::size_t count() const { return rows_.size(); }
  bool hasItems() const { return !rows_.empty(); }
  // Past the end: cursor at the end, index = count.
  void seek(std::size_t position);
  std::size_t getIndex() const { return index_; }
  CDataItem* current() const;
  std::shared_ptr<CDataItem> currentShared() const;
  // Row at a position (no cursor move); null outside the list.
  CDataItem* at(std::size_t position) const;
  std::shared_ptr<CDataItem> sharedAt(std::size_t position) const;
  CDataItem* getOwner() const { return owner_; }

  // Appends a row (null appends a null entry); the list's owner becomes
  // its parent. A unique_ptr converts on the call.
  void add(std::shared_ptr<CDataItem> item);
  // Appends a row; its parent is unchanged.
  void addShared(std::shared_ptr<CDataItem> item);
  // Cursor on that very object; false (cursor at the end) when absent.
  bool find(const CDataItem* item);
  // Takes the entry out; the row is not deleted. The caller names the row by
  // its share, so the row lives on in the caller's hands whatever the list
  // held: `if (list.remove(row)) row->...` is safe. The cursor stands on the
  // following row. False when absent.
  bool remove(const std::shared_ptr<CDataItem>& item);
  // Refreshes the row at the cursor from an item handed over. A breakdown
  // line (CLineData) links it and takes it over; a line-node row (data
  // type 14) refreshes itself (IEstimateLineNode::refreshFrom; other rows
  // of that type stay unchanged); any other row takes the item's cell
  // values. Returns the item when the row did not take it (null when it
  // did, or when the line copied and freed it).
  std::unique_ptr<CDataItem> updateCurrent(std::unique_ptr<CDataItem> item);
  // The same for an item that stays the caller's (a sheet owned
  // elsewhere): a breakdown line links a clone of it, a line node never
  // frees it. False when the row took nothing: no row or item, a row of
  // the node data type that is no line node, or a breakdown line that
  // refused the clone (one of the wrong class, or of an item the line lies
  // below, which the line would come to own or loop through:
  // CLineData::setReference); a line node's own refusal is its exception.
  bool updateCurrent(const CDataItem* item);
  // Ascending integer RowIndex (trimmed; 0 when no integer), then
  // renumbered. The cursor keeps its position number.
  void sortByRowIndex();
  // RowIndex := 1, 2, 3 ... in list order (null entries count).
  void renumberRowIndex();

  void pushPosition();
  // An empty stack is ignored; a saved position past the end is the end.
  void popPosition();

  // First row whose field text, right-trimmed, equals the text. The cursor
  // is kept; the index is left on the row found (count when none).
  CDataItem* findByFieldText(int id, const std::string& text);

  // Sum of the Kingaku of the rows whose Kingaku is not blank, as the
  // canonical number text; the empty text when no row counts.
  std::string sumKingaku();
  // Rows 0 .. last, both included; a position past the end sums all rows.
  double sumKingakuThrough(std::size_t last);
  // Rows whose field text, right-trimmed, equals the text right-trimmed.
  double sumKingakuWhere(int id, const std::string& text);
  // Rows whose flag field (read as an integer) shares a bit with the mask.
  double sumKingakuFlagged(int id, std::uint32_t mask);

 private:
  class SavedCursor;

  // The row's entry for this list among the lists that hold it
  // (CDataItem::rowHolders).
  void held(const std::shared_ptr<CDataItem>& row) const;
  void letGo(const std::shared_ptr<CDataItem>& row) const;

  std::vector<std::shared_ptr<CDataItem>> rows_;
  std::size_t pos_ = 0;
  std::size_t index_ = 0;
  CDataItem* owner_ = nullptr;
  std::vector<std::size_t> saved_;
};
