/*
 * Helpers behind readLines and writeLines: reading a log's lines, turning unreadable date text
 * into the error readLines catches, warning about a bad line, and writing a log back.
 */
#include "Src/DBModuleV2/LogFileSupport.h"

#include <cstdint>

#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace VantrelDBModuleV2::logfile {

std::vector<std::string> readAllLines(const std::string& path) {
  // A missing file reads as no lines instead of failing.
  if (!plat::path::fileExists(path)) return {};
  return plat::loadLinesFromFile(path);
}

void checkDate(const std::string& text, const char* location) {
  try {
    plat::DateTime::parse(text);
  } catch (const plat::EConvertError&) {
    // Only the location text is kept as the message; the conversion error's own text is dropped.
    throw plat::EInOutError(location);
  }
}

bool isBlankLine(const std::string& line) { return plat::cp932::trim(line).empty(); }

void reportBadLine(const std::string& path, const char* caption, std::size_t lineNumber) {
  plat::showMessage(caption,
                    path + "\r\n" + plat::intToStr(static_cast<std::int64_t>(lineNumber)) +
                        "行目のデータに誤りがあります。",
                    plat::MsgIcon::Warning);
}

void writeLines(const std::string& path, bool onFixedDrive, const std::vector<std::string>& lines) {
  // Either condition unmet returns without writing and without an error.
  if (!onFixedDrive) return;
  if (!plat::path::directoryExists(plat::path::parent(path))) return;
  plat::saveLinesToFile(path, lines);
}

}  // namespace VantrelDBModuleV2::logfile
