/*
 * Keeps the kit log file of a folder as records, one comma-separated line each, behind one shared
 * instance. bind points the instance at a folder and empties it; load reads the file, keeping one
 * record per kit name, then sorts. find and add work through a cursor into records_, and save
 * writes every record back.
 */
#include "Src/DBModuleV2/CInstallerKitLog.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "foundation/FileUtils.h"
#include "Src/DBModuleV2/LogFileSupport.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace VantrelDBModuleV2 {

namespace {

constexpr const char* kLogFileName = "Brellmark.Log";

std::shared_ptr<CInstallerKitLog>& instanceSlot() {
  static std::shared_ptr<CInstallerKitLog> instance;
  return instance;
}

}  // namespace

std::shared_ptr<CInstallerKitLog> CInstallerKitLog::getInstance(const std::string& folder) {
  auto& slot = instanceSlot();
  // There is one instance per process: a call with another folder rebinds it, emptying the records
  // and cursor for every holder of an earlier pointer.
  if (!slot)
    slot.reset(new CInstallerKitLog(folder));
  else if (slot->folder_ != folder)
    slot->bind(folder);
  return slot;
}

void CInstallerKitLog::resetInstanceForTest() { instanceSlot().reset(); }

CInstallerKitLog::CInstallerKitLog(const std::string& folder) { bind(folder); }

void CInstallerKitLog::bind(const std::string& folder) {
  folder_ = folder;
  logPath_ = plat::path::includeTrailingDelimiter(folder) + kLogFileName;
  // An empty folder counts as not fixed without asking isFixedDrive; save hands this flag to
  // writeLines.
  fixedDrive_ = !folder.empty() && isFixedDrive(folder);
  records_.clear();
  cursor_ = 0;
}

void CInstallerKitLog::load() {
  records_.clear();
  cursor_ = 0;
  // What add does, with an index by kit name in place of its walk through
  // the list: a log of many lines loads in linear time.
  std::unordered_map<std::string, std::size_t> byName;
  logfile::readLines(logPath_, "CInstallerKitLog::load", [&](const std::string& line) {
    ST_LogData d = convToStruct(line);
    logfile::checkDate(d.installTime, "CInstallerKitLog::load");
    // A later line for a kit name already seen replaces the earlier record and keeps its first
    // position.
    auto [at, fresh] = byName.try_emplace(d.kitName, records_.size());
    if (fresh)
      records_.push_back(std::move(d));
    else
      records_[at->second] = std::move(d);
  });
  sort();
}

void CInstallerKitLog::save() const {
  std::vector<std::string> lines;
  lines.reserve(records_.size());
  for (const auto& r : records_) lines.push_back(toText(r));
  logfile::writeLines(logPath_, fixedDrive_, lines);
}

std::string CInstallerKitLog::nameKey(const std::string& kitName) {
  // "Kit Alpha 2" gives the half-width, trimmed "Kit Alpha"; a name with no blank gives an empty
  // key, which sorts first.
  std::size_t blank = plat::cp932::rfindChar(kitName, ' ');
  if (blank == std::string::npos) return {};
  return toHalfWidth(plat::cp932::trim(std::string_view(kitName).substr(0, blank)));
}

void CInstallerKitLog::sort() {
  struct Entry {
    std::string day;
    std::string nameKey;
    ST_LogData data;
  };
  // Keys first, so that a bad date leaves the records as they were.
  std::vector<Entry> keyed;
  keyed.reserve(records_.size());
  for (auto& r : records_)
    keyed.push_back(Entry{plat::DateTime::parse(r.installTime).toDateText(), nameKey(r.kitName), r});

  // Orders by descending day text; sortRuns then orders runs of equal day by descending
  // kitIdPart2, and runs of equal kitIdPart2 by ascending name key.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Entry& a, const Entry& b) { return a.day > b.day; });
  logfile::sortRuns(
      keyed, [](const Entry& a, const Entry& b) { return a.day == b.day; },
      [](const Entry& a, const Entry& b) { return a.data.kitIdPart2 > b.data.kitIdPart2; });
  logfile::sortRuns(
      keyed, [](const Entry& a, const Entry& b) { return a.data.kitIdPart2 == b.data.kitIdPart2; },
      [](const Entry& a, const Entry& b) { return a.nameKey < b.nameKey; });

  for (std::size_t i = 0; i < keyed.size(); ++i) records_[i] = std::move(keyed[i].data);
  cursor_ = 0;
}

bool CInstallerKitLog::find(const ST_LogData& data) {
  // Leaves the cursor on the first match, or at the end when there is none; add relies on this to
  // replace the record in place.
  for (cursor_ = 0; cursor_ < records_.size(); ++cursor_)
    if (records_[cursor_].kitName == data.kitName) return true;
  return false;
}

void CInstallerKitLog::add(const ST_LogData& data) {
  if (find(data))
    records_[cursor_] = data;
  else
    records_.push_back(data);
}

CInstallerKitLog::ST_LogData CInstallerKitLog::getCurrent() const {
  if (isEnd()) throw plat::EInvalidOperation("CInstallerKitLog::getCurrent");
  return records_[cursor_];
}

CInstallerKitLog::ST_LogData CInstallerKitLog::convToStruct(const std::string& line) {
  std::vector<std::string> v = plat::commaTextSplit(line);
  // A five-field line gets an empty kitIdPart3 from the resize; any other count throws
  // EInOutError.
  if (v.size() != 5 && v.size() != 6) throw plat::EInOutError("CInstallerKitLog::convToStruct");
  v.resize(6);
  ST_LogData d;
  d.kitName = std::move(v[0]);
  d.installTime = std::move(v[1]);
  d.kitIdPart4 = std::move(v[2]);
  d.kitIdPart1 = std::move(v[3]);
  d.kitIdPart2 = std::move(v[4]);
  d.kitIdPart3 = std::move(v[5]);
  return d;
}

std::string CInstallerKitLog::toText(const ST_LogData& data) {
  // Fields are written in the order convToStruct reads them, so a saved log loads back the same.
  return plat::commaTextJoin({toOneLine(data.kitName), toOneLine(data.installTime), toOneLine(data.kitIdPart4),
                              toOneLine(data.kitIdPart1), toOneLine(data.kitIdPart2), toOneLine(data.kitIdPart3)});
}

}  // namespace VantrelDBModuleV2
