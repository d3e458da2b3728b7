#pragma once
// The table modules a database file list reads a new file with.
#include <memory>

#include "Src/DBModuleV2/CDBFileList.h"

namespace VantrelDBModuleV2 {

// System information first; then, for a field database, its field record,
// and for Syokeihi and Report, the Property record.
std::shared_ptr<const CDBScanReaders> scanReaders();

}  // namespace VantrelDBModuleV2
