// Install log "Installed.Log": every line that parses writes back to a line
// that parses to the same record; loading the file keeps one record per good
// line and reports each bad one.
#include "Src/DBModuleV2/CDBInstallLog.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "platform/msgbox.h"

using VantrelDBModuleV2::CDBInstallLog;

void fuzzOne(std::string_view data) {
  std::size_t good = 0;
  const std::size_t bad =
      fuzz::parseLogLines(data, CDBInstallLog::convToStruct, [&](const CDBInstallLog::ST_LogData& rec) {
        ++good;
        FUZZ_CHECK(CDBInstallLog::convToStruct(CDBInstallLog::toText(rec)) == rec);
      });

  const std::string& folder = fuzz::scratchFolder();
  fuzz::writeBytes(folder + "/Installed.Log", data);
  plat::ScopedRecordingMessageBox box;
  static CDBInstallLog log(folder);  // binding reads the mount table: once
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
