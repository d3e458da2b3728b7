/*
 * Stores an item's cells in a map keyed by id, with a cursor that even const methods move. Walks,
 * find and getOrCreate on an existing cell move the cursor. adopt, remove, clear and assignment
 * send it to the end, so creating or deleting a cell during a walk ends that walk. Saved positions
 * hold ids, and each pop looks its id up again.
 */
#include "dataitems/CAtomsList.h"

#include "dataitems/CDataItem.h"

namespace {

// New cells of these ids start at "0"; cells of every other id keep CDataAtom's own default.
bool isFlagField(int id) {
  switch (id) {
    case 170:  // ExtFlag
    case 188:  // FixedFlag
    case 189:  // WorksFlag
    case 312:  // UsingCount
    case 320:  // MarkupFlag
    case 321:  // UserMarkupFlag
    case 322:  // UserFixedFlag
    case 323:  // UserExtFlag
      return true;
    default:
      return false;
  }
}

}  // namespace

CAtomsList::~CAtomsList() = default;

CAtomsList& CAtomsList::operator=(const CAtomsList& other) {
  if (&other == this) return *this;
  clear();
  // The walk moves the other list's cursor even though it is const.
  for (other.first(); !other.isEnd(); other.next()) {
    std::unique_ptr<CDataAtom> copy = other.current()->clone();
    int id = copy->getID();
    // Clones are filed under their own id, so a later cell with a repeated id replaces an earlier
    // one.
    cells_[id] = std::move(copy);
  }
  cursor_ = cells_.end();
  return *this;
}

void CAtomsList::clear() {
  cells_.clear();
  cursor_ = cells_.end();
}

void CAtomsList::first() const { cursor_ = cells_.begin(); }

void CAtomsList::next() const {
  if (cursor_ != cells_.end()) ++cursor_;
}

void CAtomsList::toEnd() const { cursor_ = cells_.end(); }

bool CAtomsList::isEnd() const { return cursor_ == cells_.end(); }

int CAtomsList::currentID() const { return isEnd() ? 0 : cursor_->first; }

CDataAtom* CAtomsList::current() const { return isEnd() ? nullptr : cursor_->second.get(); }

bool CAtomsList::find(int id) const {
  cursor_ = cells_.find(id);
  return cursor_ != cells_.end();
}

CDataAtom* CAtomsList::get(int id) const {
  auto it = cells_.find(id);
  return it == cells_.end() ? nullptr : it->second.get();
}

std::unique_ptr<CDataAtom> CAtomsList::newAtom(int id) const {
  auto cell = std::make_unique<CDataAtom>(id);
  cell->setOwner(owner_);
  if (isFlagField(id)) cell->setValue("0");
  return cell;
}

CDataAtom* CAtomsList::getOrCreate(int id) {
  // An existing cell leaves the cursor on it; a new one is adopted, which leaves the cursor at the
  // end.
  if (find(id)) return cursor_->second.get();
  CDataAtom* cell = adopt(newAtom(id));
  if (owner_ != nullptr) cell->setInformationSender(owner_->getInformationSender());
  return cell;
}

CDataAtom* CAtomsList::adopt(std::unique_ptr<CDataAtom> cell) {
  if (!cell) return nullptr;
  int id = cell->getID();
  CDataAtom* raw = cell.get();
  cells_[id] = std::move(cell);  // a cell of the same id is deleted
  cursor_ = cells_.end();
  return raw;
}

void CAtomsList::remove(int id) {
  cells_.erase(id);
  cursor_ = cells_.end();
}

void CAtomsList::pushPosition() {
  // The end is saved as an empty value, so popping it returns the cursor to the end.
  saved_.push_back(isEnd() ? std::nullopt : std::optional<int>(cursor_->first));
}

void CAtomsList::popPosition() {
  if (saved_.empty()) return;
  std::optional<int> id = saved_.back();
  saved_.pop_back();
  // If that id's cell is gone, find itself leaves the cursor at the end.
  if (id)
    find(*id);
  else
    toEnd();
}
