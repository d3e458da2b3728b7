/*
 * Keeps the rows as shared pointers in a vector, with a cursor (pos_) and an index (index_).
 * Navigation sets the index to the cursor, while findByFieldText leaves it on the match. Each row
 * records which lists hold it through firstIn_ and moreIn_: held adds an entry on every append or
 * assignment, and letGo removes one on every removal or clear. Walks over the whole list are
 * wrapped in SavedCursor, which pushes the cursor onto saved_ and pops it on exit. updateCurrent
 * dispatches on the row's data type, and the sum helpers add up each row's Kingaku.
 */
#include "dataitems/CDataList.h"

#include <algorithm>

#include "dataitems/CLineData.h"
#include "dataitems/EstimateLinks.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemRelease.h"
#include "dataitems/KindCodes.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

constexpr int kRowIndex = fid::RowIndex;
constexpr int kKingaku = fid::Kingaku;
// The data type that marks line-node rows; both updateCurrent forms dispatch on it.
constexpr std::uint8_t kLineNodeDataType = 14;

}  // namespace

// Saves the cursor for a whole-list walk and restores it on every way out.
class CDataList::SavedCursor {
 public:
  explicit SavedCursor(CDataList& list) : list_(list) { list_.pushPosition(); }
  // The pop runs in the destructor, so the cursor comes back even when a row read throws during
  // the walk.
  ~SavedCursor() { list_.popPosition(); }
  SavedCursor(const SavedCursor&) = delete;
  SavedCursor& operator=(const SavedCursor&) = delete;

 private:
  CDataList& list_;
};

// clear lets go of every row, so no surviving row still names this list in its holder record once
// the list is gone.
CDataList::~CDataList() {
  saved_.clear();
  clear();
}

// The first holder fills firstIn_ and later ones go into moreIn_. A row added to list A and then
// to list B ends with firstIn_ = A and moreIn_ = {B}. A list that holds the row twice gets two
// entries.
void CDataList::held(const std::shared_ptr<CDataItem>& row) const {
  if (!row) return;
  if (row->firstIn_ == nullptr)
    row->firstIn_ = this;
  else
    row->moreIn_.push_back(this);
}

void CDataList::letGo(const std::shared_ptr<CDataItem>& row) const {
  if (!row) return;
  std::vector<const CDataList*>& more = row->moreIn_;
  // The search runs from the back and erases the last entry for this list; firstIn_ is cleared
  // only when moreIn_ has none. With firstIn_ = A and moreIn_ = {B, A}, letGo from A removes the
  // moreIn_ entry and A stays in firstIn_.
  const auto entry = std::find(more.rbegin(), more.rend(), this);
  if (entry != more.rend())
    more.erase(std::next(entry).base());
  else if (row->firstIn_ == this)
    row->firstIn_ = nullptr;
}

void CDataList::clear() {
  // The vector is emptied before any row can die, so a dying row never
  // sees a half-emptied list; rows that own rows go one after another.
  std::vector<std::shared_ptr<CDataItem>> rows;
  rows.swap(rows_);
  pos_ = 0;
  index_ = 0;
  // Each row's holder entry is removed before the rows are released, while this list's shares
  // still keep them alive.
  for (const auto& row : rows) letGo(row);
  item_release::release(rows);
}

void CDataList::deleteAll() { clear(); }

void CDataList::clearAndDeleteAll() {
  // This reaches rows that other lists share too, before this list drops its own shares.
  for (const auto& r : rows_)
    if (r) r->clearDeep();
  clear();
}

void CDataList::assignLinked(const CDataList& other) {
  if (&other == this) return;
  // The other list may die with this list's old rows: its rows first.
  std::vector<std::shared_ptr<CDataItem>> taken = other.rows_;
  clear();
  // add makes this list's owner the parent of each row and records this list as a holder.
  for (auto& r : taken) add(std::move(r));
  first();
}

void CDataList::assignShared(const CDataList& other) {
  if (&other == this) return;
  std::vector<std::shared_ptr<CDataItem>> taken = other.rows_;
  clear();
  // The copied shares are recorded as held before they become this list's rows, so both lists own
  // the same rows.
  for (const auto& row : taken) held(row);
  rows_.swap(taken);
  first();
}

void CDataList::first() {
  pos_ = 0;
  index_ = 0;
}

void CDataList::next() {
  // The cursor stops at the end, and the index follows it.
  if (pos_ < rows_.size()) ++pos_;
  index_ = pos_;
}

void CDataList::seek(std::size_t position) {
  // A position past the end clamps to the end, so current() then gives null.
  pos_ = position < rows_.size() ? position : rows_.size();
  index_ = pos_;
}

CDataItem* CDataList::current() const { return isEnd() ? nullptr : rows_[pos_].get(); }

std::shared_ptr<CDataItem> CDataList::currentShared() const { return isEnd() ? nullptr : rows_[pos_]; }

CDataItem* CDataList::at(std::size_t position) const {
  return position < rows_.size() ? rows_[position].get() : nullptr;
}

std::shared_ptr<CDataItem> CDataList::sharedAt(std::size_t position) const {
  return position < rows_.size() ? rows_[position] : nullptr;
}

void CDataList::add(std::shared_ptr<CDataItem> item) {
  if (item) item->setParent(owner_);
  addShared(std::move(item));
}

void CDataList::addShared(std::shared_ptr<CDataItem> item) {
  rows_.push_back(std::move(item));
  held(rows_.back());
}

bool CDataList::find(const CDataItem* item) {
  // Matches by address, not by content; when nothing matches, the cursor is left at the end.
  for (first(); !isEnd(); next())
    if (current() == item) return true;
  return false;
}

bool CDataList::remove(const std::shared_ptr<CDataItem>& item) {
  if (!find(item.get())) return false;
  // The caller's share keeps the row alive through letGo and erase. After the erase, the next row
  // slides into pos_, so the cursor stands on it.
  letGo(rows_[pos_]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos_));
  index_ = pos_;
  return true;
}

std::unique_ptr<CDataItem> CDataList::updateCurrent(std::unique_ptr<CDataItem> item) {
  CDataItem* row = current();
  if (!item || row == nullptr) return item;
  if (row->getDataType() == CLineData::kDataType) {
    if (auto* line = dynamic_cast<CLineData*>(row)) return line->setReference(std::move(item));
  } else if (row->getDataType() == kLineNodeDataType) {
    if (auto* node = dynamic_cast<IEstimateLineNode*>(row)) {
      // This share keeps the row alive through refreshFrom, even if that call drops this list's
      // share of it.
      const std::shared_ptr<CDataItem> keep = currentShared();
      return node->refreshFrom(std::move(item));
    }
    // A row of the node data type that is not an IEstimateLineNode stays unchanged, and the item
    // goes back to the caller.
    return item;
  }
  row->takeCellValues(*item);
  return item;
}

bool CDataList::updateCurrent(const CDataItem* item) {
  CDataItem* row = current();
  if (item == nullptr || row == nullptr) return false;
  if (row->getDataType() == CLineData::kDataType) {
    if (auto* line = dynamic_cast<CLineData*>(row)) {
      // A clone shares the item's rows: of an item that holds the line the
      // line refuses it. A clone the line does not take dies here.
      const std::unique_ptr<CDataItem> refused = line->setReference(item->clone());
      return refused == nullptr;
    }
  } else if (row->getDataType() == kLineNodeDataType) {
    auto* node = dynamic_cast<IEstimateLineNode*>(row);
    if (node == nullptr) return false;
    const std::shared_ptr<CDataItem> keep = currentShared();
    // The result of refreshFrom is not used; reaching this line counts as the row having taken the
    // item.
    node->refreshFrom(*item);
    return true;
  }
  row->takeCellValues(*item);
  return true;
}

void CDataList::sortByRowIndex() {
  auto key = [](const std::shared_ptr<CDataItem>& r) -> std::int64_t {
    if (!r) return 0;
    auto v = plat::tryStrToInt(plat::cp932::trim(r->getFieldText(kRowIndex)));
    return v ? *v : 0;
  };
  // Each key is paired with the row's original position. Because stable_sort keeps equal keys in
  // list order, RowIndex texts "3", "", "1" give keys 3, 0, 1 and the order blank, "1", "3",
  // renumbered 1, 2, 3.
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) keys.emplace_back(key(rows_[i]), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<CDataItem>> sorted;
  sorted.reserve(rows_.size());
  // The moved-from rows_ is swapped out right away. The holder records stay valid because the same
  // rows remain.
  for (const auto& k : keys) sorted.push_back(std::move(rows_[k.second]));
  rows_.swap(sorted);
  renumberRowIndex();
}

void CDataList::renumberRowIndex() {
  SavedCursor keep(*this);
  std::int64_t counter = 1;
  for (const auto& r : rows_) {
    if (r) r->setFieldText(kRowIndex, plat::intToStr(counter));
    // The counter also advances for null entries, so each number is the position plus one.
    ++counter;
  }
}

void CDataList::pushPosition() { saved_.push_back(pos_); }

void CDataList::popPosition() {
  if (saved_.empty()) return;
  std::size_t p = saved_.back();
  saved_.pop_back();
  // Rows may have been removed since the push, so the saved position clamps to the end.
  pos_ = p < rows_.size() ? p : rows_.size();
  index_ = pos_;
}

CDataItem* CDataList::findByFieldText(int id, const std::string& text) {
  CDataItem* found = nullptr;
  std::size_t foundAt = rows_.size();
  {
    SavedCursor keep(*this);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      CDataItem* row = rows_[i].get();
      // Only the row side is trimmed here, so the caller passes text that is already
      // right-trimmed.
      if (row != nullptr && plat::cp932::trimRight(row->getFieldText(id)) == text) {
        found = row;
        foundAt = i;
        break;
      }
    }
  }
  // This is set after the inner block closes, because the SavedCursor pop resets index_ to the
  // cursor.
  index_ = foundAt;
  return found;
}

std::string CDataList::sumKingaku() {
  SavedCursor keep(*this);
  double sum = 0.0;
  bool any = false;
  for (const auto& r : rows_) {
    // Rows with a blank Kingaku are skipped, so a list with no amounts gives the empty text rather
    // than a zero.
    if (!r || plat::cp932::trim(r->getFieldText(kKingaku)).empty()) continue;
    sum += r->getFieldNumber(kKingaku);
    any = true;
  }
  return any ? floatToText(sum) : std::string();
}

double CDataList::sumKingakuThrough(std::size_t last) {
  SavedCursor keep(*this);
  double sum = 0.0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]) sum += rows_[i]->getFieldNumber(kKingaku);
    // The break comes after the row is added, so last = 1 sums rows 0 and 1.
    if (i == last) break;
  }
  return sum;
}

double CDataList::sumKingakuWhere(int id, const std::string& text) {
  SavedCursor keep(*this);
  const std::string wanted = plat::cp932::trimRight(text);
  double sum = 0.0;
  for (const auto& r : rows_)
    if (r && plat::cp932::trimRight(r->getFieldText(id)) == wanted) sum += r->getFieldNumber(kKingaku);
  return sum;
}

double CDataList::sumKingakuFlagged(int id, std::uint32_t mask) {
  SavedCursor keep(*this);
  double sum = 0.0;
  for (const auto& r : rows_) {
    if (!r) continue;
    std::int32_t v = flagValue(r->getFieldText(id));
    // A row counts when its flag value shares a bit with the mask: with mask 2, a flag of 3 counts
    // and a flag of 1 does not.
    if ((v & static_cast<std::int32_t>(mask)) > 0) sum += r->getFieldNumber(kKingaku);
  }
  return sum;
}
