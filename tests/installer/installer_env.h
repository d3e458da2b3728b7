#pragma once
// Shared set-up of the installer suites: a private home (so the recycle bin
// is the test's own), the trash folders to look into, and the installer's
// process-wide objects reset between runs.
#include <string>
#include <vector>

#include "Tools/DBToolsCommonSource/CDBImport.h"

namespace installertest {

// <home>/.local/share/Trash/files and its contents' names.
std::string trashFiles();
std::vector<std::string> trashedNames();
void emptyTrash();

// The work folders (".vtinst-*") in a folder and below it, by path.
std::vector<std::string> workFolders(const std::string& folder);

// The installer's process-wide objects dropped (configuration, statement
// library, kind managers), the change list emptied and a stop request
// forgotten: a run of its own.
void resetProcessWide();

// The installer's six kind lists and its error, reason and skip lists, as
// the conditions dialog gives them.
void attachLists(DBTools::CDBImport& importer, DBTools::CCheckList (&kinds)[6], DBTools::CTextList& errors,
                 DBTools::CTextList& reasons, DBTools::CTextList& skips);

}  // namespace installertest
