#pragma once
// The remembered target list ("DBInstallPathList.txt", the checked target
// marked "LastTimeIns") and the notice program's target ("DBInstallPath.txt"),
// both in the folder "Vantrel" of the user's private temporary folder.
#include <string>
#include <vector>

#include "Tools/DBToolsCommonSource/InstallerViews.h"

class CVantrelExePathManager {
 public:
  explicit CVantrelExePathManager(DBTools::ICheckList& targets) : targets_(targets) {}

  bool save();
  bool loadAutoTarget();
  bool restore();

  // The folder of both files, with a trailing delimiter; raises
  // plat::EInOutError when the user's temporary folder is not private.
  static std::string folder();

 private:
  void showError(const std::string& message) const;
  // False when the file is missing or unreadable (the latter shown).
  bool readFile(const char* name, std::vector<std::string>& lines) const;

  DBTools::ICheckList& targets_;
};

// Whether the folder holds the product's executable "Pelmora2.exe" (the name
// in any letter case).
bool holdsProductExe(const std::string& folder);
