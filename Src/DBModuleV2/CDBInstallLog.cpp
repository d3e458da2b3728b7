/*
 * Keeps one kind folder's install log as a vector of records with a single cursor. load reads
 * lines through logfile::readLines, turns each into a record with convToStruct, checks its date
 * and then sorts. save turns every record back into a line with toText and passes them to
 * logfile::writeLines with the fixed-drive flag worked out once in the constructor. find, update
 * and put all move or use cursor_, so put's update depends on find having left the cursor on the
 * matching record.
 */
#include "Src/DBModuleV2/CDBInstallLog.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/FileUtils.h"
#include "foundation/TextUtils.h"
#include "Src/DBModuleV2/LogFileSupport.h"
#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace VantrelDBModuleV2 {

namespace {

constexpr const char* kLogFileName = "Installed.Log";

}  // namespace

// An empty folder is never probed and counts as not fixed, so that log is never written.
CDBInstallLog::CDBInstallLog(const std::string& folder)
    : logPath_(plat::path::includeTrailingDelimiter(folder) + kLogFileName),
      fixedDrive_(!folder.empty() && isFixedDrive(folder)) {}

void CDBInstallLog::load() {
  records_.clear();
  cursor_ = 0;
  logfile::readLines(logPath_, "CDBInstallLog::load", [this](const std::string& line) {
    ST_LogData d = convToStruct(line);
    logfile::checkDate(d.installDate, "CDBInstallLog::load");
    records_.push_back(std::move(d));
  });
  sort();
}

void CDBInstallLog::save() const {
  std::vector<std::string> lines;
  lines.reserve(records_.size());
  for (const auto& r : records_) lines.push_back(toText(r));
  logfile::writeLines(logPath_, fixedDrive_, lines);
}

void CDBInstallLog::sort() {
  // Keys first, so that a bad date leaves the records as they were.
  std::vector<std::pair<std::string, ST_LogData>> keyed;
  keyed.reserve(records_.size());
  // Every key is parsed before any record moves, so a bad date throws here with records_ still
  // untouched.
  for (auto& r : records_) keyed.emplace_back(plat::DateTime::parse(r.installDate).toDateText(), r);

  using Entry = std::pair<std::string, ST_LogData>;
  // A descending stable sort on the date text puts equal days next to each other; sortRuns then
  // reorders inside each run of equal keys.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Entry& a, const Entry& b) { return a.first > b.first; });
  logfile::sortRuns(
      keyed, [](const Entry& a, const Entry& b) { return a.first == b.first; },
      [](const Entry& a, const Entry& b) { return a.second.installInfo > b.second.installInfo; });
  logfile::sortRuns(
      keyed, [](const Entry& a, const Entry& b) { return a.second.installInfo == b.second.installInfo; },
      [](const Entry& a, const Entry& b) {
        if (a.second.productID != b.second.productID) return a.second.productID > b.second.productID;
        return a.second.name < b.second.name;
      });

  // keyed holds exactly one pair per record, so the records are written back in place by index.
  for (std::size_t i = 0; i < keyed.size(); ++i) records_[i] = std::move(keyed[i].second);
  cursor_ = 0;
}

bool CDBInstallLog::find(const std::string& name) {
  // cursor_ is the loop variable, so a miss leaves it at records_.size(), which isEnd reports as
  // the end.
  for (cursor_ = 0; cursor_ < records_.size(); ++cursor_)
    if (records_[cursor_].name == name) return true;
  return false;
}

void CDBInstallLog::update(const ST_LogData& data) {
  if (isEnd()) throw plat::EInvalidOperation("CDBInstallLog::update");
  records_[cursor_] = data;
}

void CDBInstallLog::add(const ST_LogData& data) { records_.push_back(data); }

void CDBInstallLog::put(const ST_LogData& data) {
  // When find is true the cursor is on a record, so update does not throw here.
  if (find(data.name))
    update(data);
  else
    add(data);
}

CDBInstallLog::ST_LogData CDBInstallLog::getCurrent() const {
  if (isEnd()) throw plat::EInvalidOperation("CDBInstallLog::getCurrent");
  return records_[cursor_];
}

CDBInstallLog::ST_LogData CDBInstallLog::convToStruct(const std::string& line) {
  std::vector<std::string> v = plat::commaTextSplit(line);
  // A line with exactly five separating commas gives six values; any other count is refused.
  if (v.size() != 6) throw plat::EInOutError("CDBInstallLog::convToStruct");
  ST_LogData d;
  d.installDate = std::move(v[0]);
  d.buildDate = std::move(v[1]);
  d.productID = std::move(v[2]);
  d.name = std::move(v[3]);
  d.installInfo = std::move(v[4]);
  // Only the exact text "TRUE" reads as true; "true" or an empty value reads as false.
  d.overWrite = v[5] == "TRUE";
  return d;
}

std::string CDBInstallLog::toText(const ST_LogData& data) {
  // overWrite is written as "TRUE" or "FALSE", so convToStruct reads it back the same.
  return plat::commaTextJoin({toOneLine(data.installDate), toOneLine(data.buildDate), toOneLine(data.productID),
                              toOneLine(data.name), toOneLine(data.installInfo), data.overWrite ? "TRUE" : "FALSE"});
}

}  // namespace VantrelDBModuleV2
