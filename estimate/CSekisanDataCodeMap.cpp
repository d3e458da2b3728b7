#include "estimate/CSekisanDataCodeMap.h"

#include <cstdio>

#include "dataitems/FieldIDs.h"
#include "estimate/CSekisanData.h"
#include "platform/cp932.h"

const char CSekisanDataCodeMap::kTopNodeCode[] = "00000000";
const char CSekisanDataCodeMap::kDustBoxCode[] = "99999999";

std::string CSekisanDataCodeMap::codeText(int number) {
  char buffer[16];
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

bool CSekisanDataCodeMap::add(std::shared_ptr<CSekisanData> sheet) {
  if (!sheet) return false;
  const std::string code = plat::cp932::trim(sheet->getFieldText(fid::DataCode));
  return sheets_.emplace(code, std::move(sheet)).second;
}

bool CSekisanDataCodeMap::contains(const CSekisanData* sheet) const {
  if (sheet == nullptr) return false;
  for (const auto& entry : sheets_)
    if (entry.second.get() == sheet) return true;
  return false;
}

bool CSekisanDataCodeMap::remove(const CSekisanData* sheet) {
  for (auto it = sheets_.begin(); it != sheets_.end(); ++it) {
    if (it->second.get() != sheet) continue;
    cursor_ = it;
    if (sheet->linkingCount() > 0) return false;
    // The entry goes before the share: a sheet that dies with it finds the
    // registry consistent.
    std::shared_ptr<CSekisanData> released = std::move(it->second);
    cursor_ = sheets_.erase(it);
    return true;
  }
  return false;
}

std::string CSekisanDataCodeMap::nextFreeCode() const {
  // Keys in text order; the eight-digit ones are in number order among
  // themselves, so the first gap among them is the answer.
  int wanted = 1;
  for (auto it = sheets_.lower_bound(codeText(1)); it != sheets_.end() && wanted <= highest_; ++it) {
    if (it->first == codeText(wanted))
      ++wanted;
    else if (it->first > codeText(wanted))
      break;
  }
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
