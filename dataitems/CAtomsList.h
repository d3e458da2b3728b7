#pragma once
// The cells of one item, at most one per field id, owned here, in ascending
// id order, with a cursor and a stack of saved cursor positions.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "dataitems/CDataObject.h"

class CDataItem;

class CAtomsList {
 public:
  explicit CAtomsList(CDataItem* owner = nullptr) : owner_(owner) {}
  virtual ~CAtomsList();
  CAtomsList(const CAtomsList&) = delete;
  // Unless `other` is this list: this list takes clones of the other's
  // cells (no owner, no sender). The walk over the other list leaves its
  // cursor at the end, and this list's cursor is at the end too.
  virtual CAtomsList& operator=(const CAtomsList& other);

  // Deletes every cell; the cursor goes to the end, saved positions stay.
  void clear();
  void first() const;
  void next() const;
  void toEnd() const;
  bool isEnd() const;
  // Id of the cell at the cursor; 0 at the end.
  int currentID() const;
  CDataAtom* current() const;
  // Cursor to the cell of the id (true) or to the end (false).
  bool find(int id) const;
  // The cell of the id without moving the cursor; null when absent.
  CDataAtom* get(int id) const;
  std::size_t count() const { return cells_.size(); }

  // A cell not yet in the list: the list's owner, the id and its default
  // value ("0" for the flag fields, which marks the owner modified).
  std::unique_ptr<CDataAtom> newAtom(int id) const;
  // The cell of the id, created and adopted when missing (bound to the
  // owner's information sender).
  CDataAtom* getOrCreate(int id);
  // Stores the cell under its own id, deleting a cell of that id; the
  // cursor goes to the end. Returns the stored cell.
  CDataAtom* adopt(std::unique_ptr<CDataAtom> cell);
  // Deletes the cell of the id if any; the cursor goes to the end.
  void remove(int id);

  // Saved positions name the field id the cursor stood on (or the end), so
  // a cell removed meanwhile cannot leave a dangling position: popping a
  // position whose cell is gone puts the cursor at the end.
  void pushPosition();
  // An empty stack is ignored.
  void popPosition();

  CDataItem* getOwner() const { return owner_; }

  // Visits every cell in ascending id order without moving the cursor.
  template <class F>
  void forEach(F&& f) const {
    for (const auto& [id, cell] : cells_) f(*cell);
  }

 private:
  using Map = std::map<int, std::unique_ptr<CDataAtom>>;

  Map cells_;
  // The cursor is walk state, not content: const walks move it.
  mutable Map::const_iterator cursor_ = cells_.end();
  std::vector<std::optional<int>> saved_;
  CDataItem* owner_;
};
