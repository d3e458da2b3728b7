#pragma once
// Rules the install log and the kit log share: how a log file is read line by
// line, when it may be written, and the run-wise ordering of their sorts.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace VantrelDBModuleV2::logfile {

// Each non-blank line of the file goes to `parse`; a line that raises
// plat::EInOutError is reported in a warning box captioned `caption`
// (path, line number, "行目のデータに誤りがあります。") and skipped. A
// missing file reads as no lines.
template <class Parse>
void readLines(const std::string& path, const char* caption, Parse&& parse);

// Writes the lines (replacing the file) only when the log lives on a fixed
// drive and its folder exists.
void writeLines(const std::string& path, bool onFixedDrive, const std::vector<std::string>& lines);

// A record's date text that the sort cannot read makes its line faulty:
// plat::EInOutError (the location) instead of a conversion error that would
// refuse the whole log.
void checkDate(const std::string& text, const char* location);

// Log lines that did not parse are reported through this.
void reportBadLine(const std::string& path, const char* caption, std::size_t lineNumber);
std::vector<std::string> readAllLines(const std::string& path);
bool isBlankLine(const std::string& line);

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

}  // namespace VantrelDBModuleV2::logfile

#include "platform/errors.h"

template <class Parse>
void VantrelDBModuleV2::logfile::readLines(const std::string& path, const char* caption, Parse&& parse) {
  const std::vector<std::string> lines = readAllLines(path);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (isBlankLine(lines[i])) continue;
    try {
      parse(lines[i]);
    } catch (const plat::EInOutError&) {
      reportBadLine(path, caption, i + 1);
    }
  }
}
