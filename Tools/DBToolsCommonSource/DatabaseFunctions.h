#pragma once
// Putting one kit database into an installation's kind folder: a Name and
// (when asked) a ProductID no installed database of the kind uses, the copy
// under Name + the kit file's extension, and its system-information and
// property records stamped with the new identity. Also the database account
// every connecter of the install gets.
#include <memory>
#include <string>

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

// Copies the kit database `item` (FileName, Name, ProductID) into `folder`
// and stamps the copy. oldID receives the kit's ProductID; an empty newID
// asks for a free one and receives it. rowIndex -1 asks for the next one.
// `replacing` names the installed file this copy replaces (empty: none): it
// goes to the recycle bin only once the new copy is complete and stamped.
// Raises on failure (plat::EInOutError or the CException family); the
// installed file, and everything else in the folder, stays as it was, and
// a copy that was made is removed again.
void importDatabase(const std::string& folder, const CStdData& item,
                    VantrelDBModuleV2::CAbstractDBModuleManager& manager, std::string& oldID,
                    std::string& newID, int rowIndex, const std::string& replacing = "");

}  // namespace DBTools::DatabaseFunctions
