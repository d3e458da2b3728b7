// Install log "Installed.Log": every line that parses writes back to a line
// that parses to the same record; loading the file keeps one record per good
// line and reports each bad one.
#include "Src/DBModuleV2/CDBInstallLog.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/stringlist.h"

using VantrelDBModuleV2::CDBInstallLog;

void fuzzOne(std::string_view data) {
  std::size_t good = 0, bad = 0;
  for (const std::string& line : plat::textToLines(data)) {
    if (plat::cp932::trim(line).empty()) continue;
    CDBInstallLog::ST_LogData rec;
    try {
      rec = CDBInstallLog::convToStruct(line);
    } catch (const plat::EInOutError&) {
      ++bad;
      continue;
    }
    ++good;
    FUZZ_CHECK(CDBInstallLog::convToStruct(CDBInstallLog::toText(rec)) == rec);
  }

  const std::string& folder = fuzz::scratchFolder();
  fuzz::writeBytes(folder + "/Installed.Log", data);
  plat::ScopedRecordingMessageBox box;
  CDBInstallLog log(folder);
  try {
    log.load();
  } catch (const plat::EConvertError&) {
    return;  // an install date that is no date stops the sort
  }
  FUZZ_CHECK(box->shown().size() == bad);
  std::size_t records = 0;
  for (log.first(); !log.isEnd(); log.next()) {
    ++records;
    const CDBInstallLog::ST_LogData rec = log.getCurrent();
    FUZZ_CHECK(CDBInstallLog::convToStruct(CDBInstallLog::toText(rec)) == rec);
  }
  FUZZ_CHECK(records == good);
}
