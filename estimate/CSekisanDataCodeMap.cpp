/*
 * Keeps each sheet in a map keyed by its trimmed DataCode, and add stamps the sheet with this
 * registry and its books id. find, remove and the first/next walk all move the one cursor that
 * currentSheet reads. remove erases only sheets no node links to and lowers lowestFree_, so
 * nextFreeCode's scan restarts at the freed code.
 */
#include "estimate/CSekisanDataCodeMap.h"

#include <atomic>
#include <cstdio>

#include "dataitems/FieldIDs.h"
#include "estimate/CSekisanData.h"
#include "platform/cp932.h"

const char CSekisanDataCodeMap::kTopNodeCode[] = "00000000";
const char CSekisanDataCodeMap::kDustBoxCode[] = "99999999";

std::string CSekisanDataCodeMap::codeText(int number) {
  char buffer[16];
  // Zero-padding to eight digits (42 gives "00000042") makes text order match number order among
  // ordinary codes.
  std::snprintf(buffer, sizeof buffer, "%08d", number);
  return buffer;
}

bool CSekisanDataCodeMap::isFixedSheet(const CDataItem& sheet) {
  const std::string code = plat::cp932::trim(sheet.getFieldText(fid::DataCode));
  return code == kTopNodeCode || code == kDustBoxCode;
}

CSekisanData* CSekisanDataCodeMap::find(const std::string& code) {
  cursor_ = sheets_.find(plat::cp932::trim(code));
  return currentSheet();
}

namespace {

std::uint64_t nextBooksId() {
  // Counting starts above zero, so 0 stays free to mean "no books".
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

CSekisanDataCodeMap::CSekisanDataCodeMap() : booksId_(nextBooksId()) {}

CSekisanDataCodeMap::~CSekisanDataCodeMap() {
  // Only back-pointers still naming this registry are cleared; books_ is left as it was.
  for (auto& entry : sheets_)
    if (entry.second && entry.second->registry_ == this) entry.second->registry_ = nullptr;
}

bool CSekisanDataCodeMap::add(std::shared_ptr<CSekisanData> sheet) {
  if (!sheet || sheet->registry_ != nullptr) return false;
  const std::string code = plat::cp932::trim(sheet->getFieldText(fid::DataCode));
  CSekisanData* added = sheet.get();
  // A taken code leaves the new sheet without a registry or books.
  if (!sheets_.emplace(code, std::move(sheet)).second) return false;
  added->registry_ = this;
  added->books_ = booksId_;
  return true;
}

namespace {

// The number of an ordinary code key (eight decimal digits); 0 for any
// other key.
int codeNumber(const std::string& key) {
  // "00000042" gives 42; a key of another length or with a non-digit gives 0, which never lowers
  // lowestFree_.
  if (key.size() != 8) return 0;
  int number = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

CSekisanDataCodeMap::Map::iterator CSekisanDataCodeMap::entryOf(const CSekisanData* sheet) {
  if (sheet == nullptr) return sheets_.end();
  // Mostly under its own code; a sheet whose code changed since is looked
  // for among all.
  if (CDataItem::isAlive(sheet)) {
    // The fast lookup under the current code needs a live sheet to read its field; otherwise the
    // linear scan finds an entry still under an old key.
    auto it = sheets_.find(plat::cp932::trim(sheet->getFieldText(fid::DataCode)));
    if (it != sheets_.end() && it->second.get() == sheet) return it;
  }
  for (auto it = sheets_.begin(); it != sheets_.end(); ++it)
    if (it->second.get() == sheet) return it;
  return sheets_.end();
}

bool CSekisanDataCodeMap::contains(const CSekisanData* sheet) const {
  return const_cast<CSekisanDataCodeMap*>(this)->entryOf(sheet) != sheets_.end();
}

bool CSekisanDataCodeMap::remove(const CSekisanData* sheet) {
  const auto it = entryOf(sheet);
  if (it == sheets_.end()) return false;
  cursor_ = it;
  // Even when refused, the cursor is left on the sheet's entry.
  if (sheet->linkingCount() > 0) return false;
  // Removing 00000003 while lowestFree_ is 10 makes the next search start at 3.
  if (const int number = codeNumber(it->first); number > 0 && number < lowestFree_) lowestFree_ = number;
  // The entry goes before the share: a sheet that dies with it finds the
  // registry consistent.
  std::shared_ptr<CSekisanData> released = std::move(it->second);
  cursor_ = sheets_.erase(it);
  released->registry_ = nullptr;
  return true;
}

std::string CSekisanDataCodeMap::nextFreeCode() const {
  // Keys in text order; the eight-digit ones are in number order among
  // themselves, so the first gap among them is the answer.
  int wanted = lowestFree_;
  // With keys 00000001, 00000002 and 00000005 and wanted at 1, wanted rises to 3, then "00000005"
  // sorts past "00000003" and the loop stops at 3.
  for (auto it = sheets_.lower_bound(codeText(wanted)); it != sheets_.end() && wanted <= highest_; ++it) {
    if (it->first == codeText(wanted))
      ++wanted;
    else if (it->first > codeText(wanted))
      break;
  }
  lowestFree_ = wanted;
  // When every code up to highest_ was taken, wanted ends past it and the empty text is returned.
  return wanted <= highest_ ? codeText(wanted) : std::string();
}

void CSekisanDataCodeMap::first() { cursor_ = sheets_.begin(); }

void CSekisanDataCodeMap::next() {
  if (cursor_ != sheets_.end()) ++cursor_;
}

bool CSekisanDataCodeMap::isEnd() const { return cursor_ == sheets_.end(); }

CSekisanData* CSekisanDataCodeMap::currentSheet() const {
  return cursor_ != sheets_.end() ? cursor_->second.get() : nullptr;
}
