#pragma once
// An ordered list of items (rows) with a cursor, a row index kept beside
// it, the item that owns the list and a stack of saved cursor positions.
//
// Ownership: rows given with add() belong to the list and are freed by it.
// Rows given with addShared() and the rows that assignLinked() and
// assignShared() take from another list stay with their owner: this list
// only refers to them and never frees them, so no row is freed twice.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataItem.h"

class CDataList {
 public:
  // What remove() took out: whether the row was found, and the row itself
  // when the list owned it (the caller owns it now).
  struct RemovedRow {
    bool found = false;
    std::unique_ptr<CDataItem> item;
    explicit operator bool() const { return found; }
  };

  CDataList() = default;
  explicit CDataList(CDataItem* owner) : owner_(owner) {}
  virtual ~CDataList();
  CDataList(const CDataList&) = delete;
  CDataList& operator=(const CDataList&) = delete;

  // Empties the list: owned rows are freed, referred rows forgotten.
  void clear();
  void deleteAll();
  // Owned rows get clearDeep before they are freed; referred rows are only
  // forgotten.
  void clearAndDeleteAll();
  // The other list's row objects, referred to; this list's owner becomes
  // their parent. Cursor on the first row.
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
  // Row at a position (no cursor move); null outside the list.
  CDataItem* at(std::size_t position) const;
  // Whether the list frees the row at that position.
  bool ownsAt(std::size_t position) const;
  CDataItem* getOwner() const { return owner_; }

  // Appends a row the list owns (null appends a null entry); the list's
  // owner becomes its parent.
  void add(std::unique_ptr<CDataItem> item);
  // Appends a row owned elsewhere; its parent is unchanged.
  void addShared(CDataItem* item);
  // Cursor on that very object; false (cursor at the end) when absent.
  bool find(const CDataItem* item);
  // Takes the entry out (the row is not freed: an owned row passes to the
  // caller in the result); the cursor stands on the following row.
  [[nodiscard]] RemovedRow remove(const CDataItem* item);
  // Refreshes the row at the cursor from an item. A row that stands for
  // another item (data type 17) may take the item over (then `item` is
  // emptied and true returned); a line-node row (14) is left unchanged;
  // any other row takes the item's cell values and the item stays with
  // the caller.
  bool updateCurrent(std::unique_ptr<CDataItem>& item);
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
  struct Row {
    CDataItem* item = nullptr;
    std::unique_ptr<CDataItem> owned;
  };
  class SavedCursor;

  void forget();

  std::vector<Row> rows_;
  std::size_t pos_ = 0;
  std::size_t index_ = 0;
  CDataItem* owner_ = nullptr;
  std::vector<std::size_t> saved_;
};
