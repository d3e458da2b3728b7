#pragma once
// Shared set-up of the installer suites: a private home (so the recycle bin
// is the test's own), the trash folders to look into, and a fresh change
// list.
#include <string>
#include <vector>

namespace installertest {

// <home>/.local/share/Trash/files and its contents' names.
std::string trashFiles();
std::vector<std::string> trashedNames();
void emptyTrash();

}  // namespace installertest
