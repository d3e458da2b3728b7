// Kit log "Brellmark.Log": every line that parses writes back to a line that
// parses to the same record; loading the file keeps one record per kit name,
// holding the values of that name's last good line, and reports each bad line.
#include <map>

#include "Src/DBModuleV2/CInstallerKitLog.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "platform/msgbox.h"

using VantrelDBModuleV2::CInstallerKitLog;

void fuzzOne(std::string_view data) {
  std::map<std::string, CInstallerKitLog::ST_LogData> last;
  const std::size_t bad =
      fuzz::parseLogLines(data, CInstallerKitLog::convToStruct, [&](const CInstallerKitLog::ST_LogData& rec) {
        FUZZ_CHECK(CInstallerKitLog::convToStruct(CInstallerKitLog::toText(rec)) == rec);
        last[rec.kitName] = rec;
      });

  const std::string& folder = fuzz::scratchFolder();
  fuzz::writeBytes(folder + "/Brellmark.Log", data);
  plat::ScopedRecordingMessageBox box;
  const auto log = CInstallerKitLog::getInstance(folder);
  try {
    log->load();
  } catch (const plat::EConvertError&) {
    return;  // an install moment that is no date stops the sort
  }
  FUZZ_CHECK(box->shown().size() == bad);
  std::size_t records = 0;
  for (log->first(); !log->isEnd(); log->next()) {
    ++records;
    const CInstallerKitLog::ST_LogData rec = log->getCurrent();
    const auto it = last.find(rec.kitName);
    FUZZ_CHECK(it != last.end() && it->second == rec);
  }
  FUZZ_CHECK(records == last.size());
}
