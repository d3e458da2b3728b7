#include "CDBInstallLog.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "FileUtils.h"
#include "cp932.h"
#include "datetime.h"
#include "errors.h"
#include "msgbox.h"
#include "numtext.h"
#include "paths.h"
#include "stringlist.h"

namespace VantrelDBModuleV2 {

namespace {

constexpr const char* kLogFileName = "Installed.Log";

// Sorts each run of adjacent elements that `same` joins.
template <class T, class Same, class Before>
void sortRuns(std::vector<T>& v, Same same, Before before) {
  for (std::size_t b = 0; b < v.size();) {
    std::size_t e = b + 1;
    while (e < v.size() && same(v[b], v[e])) ++e;
    std::stable_sort(v.begin() + static_cast<std::ptrdiff_t>(b), v.begin() + static_cast<std::ptrdiff_t>(e), before);
    b = e;
  }
}

}  // namespace

CDBInstallLog::CDBInstallLog(const std::string& folder)
    : logPath_(plat::path::includeTrailingDelimiter(folder) + kLogFileName),
      fixedDrive_(!folder.empty() && isFixedDrive(folder)) {}

void CDBInstallLog::load() {
  records_.clear();
  cursor_ = 0;
  if (!plat::path::fileExists(logPath_)) return;
  const std::vector<std::string> lines = plat::loadLinesFromFile(logPath_);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (plat::cp932::trim(lines[i]).empty()) continue;
    try {
      records_.push_back(convToStruct(lines[i]));
    } catch (const plat::EInOutError&) {
      plat::showMessage("CDBInstallLog::load",
                        logPath_ + "\r\n" + plat::intToStr(static_cast<std::int64_t>(i + 1)) +
                            "行目のデータに誤りがあります。",
                        plat::MsgIcon::Warning);
    }
  }
  sort();
}

void CDBInstallLog::save() const {
  if (!fixedDrive_) return;
  if (!plat::path::directoryExists(plat::path::parent(logPath_))) return;
  std::vector<std::string> lines;
  lines.reserve(records_.size());
  for (const auto& r : records_) lines.push_back(toText(r));
  plat::saveLinesToFile(logPath_, lines);
}

void CDBInstallLog::sort() {
  // Keys first, so that a bad date leaves the records as they were.
  std::vector<std::pair<std::string, ST_LogData>> keyed;
  keyed.reserve(records_.size());
  for (auto& r : records_) keyed.emplace_back(plat::DateTime::parse(r.installDate).toDateText(), r);

  using Entry = std::pair<std::string, ST_LogData>;
  std::stable_sort(keyed.begin(), keyed.end(), [](const Entry& a, const Entry& b) { return a.first > b.first; });
  sortRuns(
      keyed, [](const Entry& a, const Entry& b) { return a.first == b.first; },
      [](const Entry& a, const Entry& b) { return a.second.installInfo > b.second.installInfo; });
  sortRuns(
      keyed, [](const Entry& a, const Entry& b) { return a.second.installInfo == b.second.installInfo; },
      [](const Entry& a, const Entry& b) { return a.second.productID > b.second.productID; });

  for (std::size_t i = 0; i < keyed.size(); ++i) records_[i] = std::move(keyed[i].second);
  cursor_ = 0;
}

bool CDBInstallLog::find(const std::string& name) {
  for (cursor_ = 0; cursor_ < records_.size(); ++cursor_)
    if (records_[cursor_].name == name) return true;
  return false;
}

void CDBInstallLog::update(const ST_LogData& data) {
  if (isEnd()) throw plat::EInvalidOperation("CDBInstallLog::update");
  records_[cursor_] = data;
}

void CDBInstallLog::add(const ST_LogData& data) { records_.push_back(data); }

CDBInstallLog::ST_LogData CDBInstallLog::getCurrent() const {
  if (isEnd()) throw plat::EInvalidOperation("CDBInstallLog::getCurrent");
  return records_[cursor_];
}

CDBInstallLog::ST_LogData CDBInstallLog::convToStruct(const std::string& line) {
  std::vector<std::string> v = plat::commaTextSplit(line);
  if (v.size() != 6) throw plat::EInOutError("CDBInstallLog::convToStruct");
  ST_LogData d;
  d.installDate = std::move(v[0]);
  d.buildDate = std::move(v[1]);
  d.productID = std::move(v[2]);
  d.name = std::move(v[3]);
  d.installInfo = std::move(v[4]);
  d.overWrite = v[5] == "TRUE";
  return d;
}

std::string CDBInstallLog::toText(const ST_LogData& data) {
  return plat::commaTextJoin(
      {data.installDate, data.buildDate, data.productID, data.name, data.installInfo, data.overWrite ? "TRUE" : "FALSE"});
}

}  // namespace VantrelDBModuleV2
