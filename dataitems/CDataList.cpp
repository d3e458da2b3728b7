#include "dataitems/CDataList.h"

#include <algorithm>

#include "dataitems/KindCodes.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

constexpr int kRowIndex = 36;
constexpr int kKingaku = 29;

}  // namespace

// Saves the cursor for a whole-list walk and restores it on every way out.
class CDataList::SavedCursor {
 public:
  explicit SavedCursor(CDataList& list) : list_(list) { list_.pushPosition(); }
  ~SavedCursor() { list_.popPosition(); }
  SavedCursor(const SavedCursor&) = delete;
  SavedCursor& operator=(const SavedCursor&) = delete;

 private:
  CDataList& list_;
};

CDataList::~CDataList() {
  saved_.clear();
  forget();
}

void CDataList::forget() {
  // Free owned rows one by one in list order; the vector is emptied first so
  // a row's destructor never sees a half-destroyed list.
  std::vector<Row> rows;
  rows.swap(rows_);
  for (Row& r : rows) r.owned.reset();
  pos_ = 0;
  index_ = 0;
}

void CDataList::clear() { forget(); }

void CDataList::deleteAll() { forget(); }

void CDataList::clearAndDeleteAll() {
  for (Row& r : rows_)
    if (r.owned) r.owned->clearDeep();
  forget();
}

void CDataList::assignLinked(const CDataList& other) {
  if (&other == this) return;
  clear();
  for (const Row& r : other.rows_) {
    rows_.push_back(Row{r.item, nullptr});
    if (r.item != nullptr) r.item->setParent(owner_);
  }
  first();
}

void CDataList::assignShared(const CDataList& other) {
  if (&other == this) return;
  clear();
  for (const Row& r : other.rows_) rows_.push_back(Row{r.item, nullptr});
  first();
}

void CDataList::first() {
  pos_ = 0;
  index_ = 0;
}

void CDataList::next() {
  if (pos_ < rows_.size()) ++pos_;
  index_ = pos_;
}

void CDataList::seek(std::size_t position) {
  pos_ = position < rows_.size() ? position : rows_.size();
  index_ = pos_;
}

CDataItem* CDataList::current() const { return isEnd() ? nullptr : rows_[pos_].item; }

CDataItem* CDataList::at(std::size_t position) const {
  return position < rows_.size() ? rows_[position].item : nullptr;
}

bool CDataList::ownsAt(std::size_t position) const {
  return position < rows_.size() && rows_[position].owned != nullptr;
}

void CDataList::add(std::unique_ptr<CDataItem> item) {
  CDataItem* raw = item.get();
  if (raw != nullptr) raw->setParent(owner_);
  rows_.push_back(Row{raw, std::move(item)});
}

void CDataList::addShared(CDataItem* item) { rows_.push_back(Row{item, nullptr}); }

bool CDataList::find(const CDataItem* item) {
  for (first(); !isEnd(); next())
    if (current() == item) return true;
  return false;
}

CDataList::RemovedRow CDataList::remove(const CDataItem* item) {
  RemovedRow out;
  if (!find(item)) return out;
  out.found = true;
  out.item = std::move(rows_[pos_].owned);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos_));
  index_ = pos_;
  return out;
}

bool CDataList::updateCurrent(std::unique_ptr<CDataItem>& item) {
  CDataItem* row = current();
  if (!item || row == nullptr) return false;
  switch (row->getDataType()) {
    case 14:
      return false;
    case 17:
      if (row->takeOverReference(item)) return true;
      break;
    default:
      break;
  }
  row->takeCellValues(*item);
  return false;
}

void CDataList::sortByRowIndex() {
  auto key = [](const Row& r) -> std::int64_t {
    if (r.item == nullptr) return 0;
    auto v = plat::tryStrToInt(plat::cp932::trim(r.item->getFieldText(kRowIndex)));
    return v ? *v : 0;
  };
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) keys.emplace_back(key(rows_[i]), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  for (const auto& k : keys) sorted.push_back(std::move(rows_[k.second]));
  rows_.swap(sorted);
  renumberRowIndex();
}

void CDataList::renumberRowIndex() {
  SavedCursor keep(*this);
  std::int64_t counter = 1;
  for (Row& r : rows_) {
    if (r.item != nullptr) r.item->setFieldText(kRowIndex, plat::intToStr(counter));
    ++counter;
  }
}

void CDataList::pushPosition() { saved_.push_back(pos_); }

void CDataList::popPosition() {
  if (saved_.empty()) return;
  std::size_t p = saved_.back();
  saved_.pop_back();
  pos_ = p < rows_.size() ? p : rows_.size();
  index_ = pos_;
}

CDataItem* CDataList::findByFieldText(int id, const std::string& text) {
  CDataItem* found = nullptr;
  std::size_t foundAt = rows_.size();
  {
    SavedCursor keep(*this);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      CDataItem* row = rows_[i].item;
      if (row != nullptr && plat::cp932::trimRight(row->getFieldText(id)) == text) {
        found = row;
        foundAt = i;
        break;
      }
    }
  }
  index_ = foundAt;
  return found;
}

std::string CDataList::sumKingaku() {
  SavedCursor keep(*this);
  double sum = 0.0;
  bool any = false;
  for (const Row& r : rows_) {
    if (r.item == nullptr || plat::cp932::trim(r.item->getFieldText(kKingaku)).empty()) continue;
    sum += r.item->getFieldNumber(kKingaku);
    any = true;
  }
  return any ? floatToText(sum) : std::string();
}

double CDataList::sumKingakuThrough(std::size_t last) {
  SavedCursor keep(*this);
  double sum = 0.0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].item != nullptr) sum += rows_[i].item->getFieldNumber(kKingaku);
    if (i == last) break;
  }
  return sum;
}

double CDataList::sumKingakuWhere(int id, const std::string& text) {
  SavedCursor keep(*this);
  const std::string wanted = plat::cp932::trimRight(text);
  double sum = 0.0;
  for (const Row& r : rows_)
    if (r.item != nullptr && plat::cp932::trimRight(r.item->getFieldText(id)) == wanted)
      sum += r.item->getFieldNumber(kKingaku);
  return sum;
}

double CDataList::sumKingakuFlagged(int id, std::uint32_t mask) {
  SavedCursor keep(*this);
  double sum = 0.0;
  for (const Row& r : rows_) {
    if (r.item == nullptr) continue;
    std::int32_t v = flagValue(r.item->getFieldText(id));
    if ((v & static_cast<std::int32_t>(mask)) > 0) sum += r.item->getFieldNumber(kKingaku);
  }
  return sum;
}
