#pragma once
// The manifest beside a kit database (its path + "_tmft"): scrambled lines
// whose plain text is a comma text of the database's system information.
#include <memory>
#include <string>

#include "dataitems/CStdData.h"

namespace DBTools {

class CDBManifestFile {
 public:
  static constexpr const char* kSuffix = "_tmft";

  CDBManifestFile() = default;

  // The manifest path of a database file, kept as this reader's path; empty
  // (no manifest) for a path that already holds "_tmft".
  std::string manifestName(const std::string& databasePath);
  // False (entry untouched) when there is no manifest; raises
  // plat::EInOutError when the manifest cannot be read (a folder, a pipe or
  // anything else that is no regular file among them; never waits). The values fill, in
  // order: FileName, DBVersion, ExeVersion, Attribute, BuildDate,
  // InstallDate, ProductID, RowIndex, Name, SysInformation, SysData.
  bool read();
  const CStdData& getRecord() const { return record_; }

  // The scrambled text of a manifest for those values (what read() takes
  // back), one line.
  static std::string makeText(const std::vector<std::string>& values);

 private:
  std::string path_;
  CStdData record_;
};

}  // namespace DBTools
