/*
 * Supplies one shared factory that builds the modules a file list uses to read a newly found
 * database file. Each call creates fresh modules on the caller's connecter and SQL library. The
 * system information reader always comes first, followed by at most one module chosen by the
 * database kind.
 */
#include "dbtables/ScanReaders.h"

#include "dbtables/CSekisanDBFieldModule.h"
#include "dbtables/PropertyModules.h"
#include "dbtables/SystemTableModules.h"

namespace VantrelDBModuleV2 {

namespace {

class TableScanReaders : public CDBScanReaders {
 public:
  std::vector<std::unique_ptr<CDatabaseModule>> createReaders(
      int kind, std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library) const override {
    std::vector<std::unique_ptr<CDatabaseModule>> readers;
    readers.push_back(std::make_unique<CSysInformationDBModule>(connecter, library));
    // The kinds are tested separately and match at most one test, so a kind outside these three
    // gets only the system information reader.
    if (kind == kFieldDB) readers.push_back(std::make_unique<CSekisanDBFieldModule>(connecter, library));
    if (kind == kSyokeihi) readers.push_back(std::make_unique<CSyokeihiDBPropertyModule>(connecter, library));
    if (kind == kReport) readers.push_back(std::make_unique<CReportDBPropertyModule>(connecter, library));
    return readers;
  }
};

}  // namespace

std::shared_ptr<const CDBScanReaders> scanReaders() {
  // A function-local static is built once, and that construction is thread-safe. Every caller
  // shares this single const factory.
  static const std::shared_ptr<const CDBScanReaders> readers = std::make_shared<TableScanReaders>();
  return readers;
}

}  // namespace VantrelDBModuleV2
