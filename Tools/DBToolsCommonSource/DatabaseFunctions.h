#pragma once
// Putting one kit database into an installation's kind folder: a Name and
// (when asked) a ProductID no installed database of the kind uses, the copy
// under Name + the kit file's extension, and its system-information and
// property records stamped with the new identity. Also the database account
// every connecter of the install gets.
#include <memory>
#include <string>

#include "Src/DBModuleV2/CDBInstallLog.h"

class CStdData;

namespace VantrelDBModuleV2 {
class CAbstractDBModuleManager;
class CDBConnecter;
}  // namespace VantrelDBModuleV2

namespace DBTools::DatabaseFunctions {

// Candidates tried for a free Name or ProductID (suffix numbers 0 to 99).
inline constexpr int kCandidateLimit = 100;

// Keeps the folder and creates it; true when it exists afterwards.
bool setWorkFolder(const std::string& folder);
const std::string& getWorkFolder();
void setDatabaseUser(const std::string& name);
// Kept in memory only; never logged or shown.
void setDatabasePassword(const std::string& password);
void setupDatabaseModule(VantrelDBModuleV2::CDBConnecter& connecter);

// The first of id, id-1, ... id-99 that no listed database of the manager
// carries; empty when all are taken.
std::string makeUniqueProductID(const std::string& id, VantrelDBModuleV2::CAbstractDBModuleManager& manager);
// The first of name, name ～ コピー(1), ... that no listed database carries;
// empty when all are taken.
std::string makeUniqueName(const std::string& name, VantrelDBModuleV2::CAbstractDBModuleManager& manager);

// The install log an import records itself in: `record`, its ProductID set
// to the one the copy gets, is entered into `log` (CDBInstallLog::put), and
// the log sorted and saved, right after the copy has taken its name.
struct LogEntry {
  VantrelDBModuleV2::CDBInstallLog& log;
  VantrelDBModuleV2::CDBInstallLog::ST_LogData record;
};

// Copies the kit database `item` (FileName, Name, ProductID) into `folder`
// and stamps the copy. oldID receives the kit's ProductID; an empty newID
// asks for a free one and receives it. rowIndex -1 asks for the next one.
// `replacing` names the installed file (in `folder`) this copy replaces
// (empty: none). The copy is made and stamped in a work folder, the
// replaced file parked beside it, the copy renamed to its name (the
// commit), the replaced file moved to the recycle bin and `logEntry`
// (when given) saved, in that order (install::WorkFolder::place): a kill at
// any moment leaves what the next run's recovery rolls back or finishes.
// The manager's file list then lists the copy (CDBFileList::addStamped)
// without a rescan; its cache is the caller's to write (saveCache).
// Raises on failure (plat::EInOutError or the CException family); then the
// installed file, and everything else in the folder, stays as it was,
// except after a log that could not be saved: the copy is then in place,
// the text says so, and the next run's recovery saves the record again.
// A kit file the engine finds damaged, or no database at all, is such a
// failure naming the kit's file, not the copy. A stop request that ends
// the copy raises install::Stopped, the work taken back the same way.
// The kit's Name must be a usable file name: not empty, not beginning with
// ".", no path delimiter or control character.
void importDatabase(const std::string& folder, const CStdData& item,
                    VantrelDBModuleV2::CAbstractDBModuleManager& manager, std::string& oldID,
                    std::string& newID, int rowIndex, const std::string& replacing = "",
                    LogEntry* logEntry = nullptr);

}  // namespace DBTools::DatabaseFunctions
