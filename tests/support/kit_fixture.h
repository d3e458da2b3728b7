#pragma once
// Kits and installations for the installer's tests and sample runs, made
// from the reference schemas and the program's own scrambler:
//   kit:          Information.file, Database/<kit databases> with their
//                 "_tmft" manifests, OtherData/<group folders>;
//   installation: Pelmora2.exe (the product marker), SEKISAN.CFG, and
//                 Database/<kind>/ with installed databases and Installed.Log.
// Needs the embedded engine set up (tests/support/db_env.h does it for test
// programs; kitfixture::setUpEngine for a plain program).
#include <string>
#include <vector>

namespace kitfixture {

// A kit or installed database: its SysInformation row, its Property row
// (same ProductID, Name and RowIndex) and its manifest values.
struct Database {
  std::string kind = "KisoTanka";  // reference schema name
  std::string fileName;            // with extension; empty: Name + the kind's extension
  std::string productID = "P-0001";
  std::string name = "基礎単価";
  std::string buildDate = "2026/04/01";
  std::string rowIndex = "1";
  std::string installInfo = "R08-04";  // InstallInfo in SysData
  std::string dbVersion = "2.00";
  std::string exeVersion = "2.0.0.0";
  std::string attribute = "SD";
};

// The six installable kinds in install order, and their extensions.
const std::vector<std::string>& kinds();
std::string extensionOf(const std::string& kind);  // "NSD", ...
std::string propertyTable(const std::string& kind);

// Makes the database file at `path` (from a per-process template of the
// kind) with its two rows.
void makeDatabase(const std::string& path, const Database& db);
// The SysData text of a database (InstallInfo="...").
std::string sysDataOf(const Database& db);

class Kit {
 public:
  explicit Kit(std::string folder);
  const std::string& folder() const { return folder_; }
  std::string databaseFolder() const;
  std::string otherDataFolder() const;

  // Information.file with the given id (18 characters) and name.
  void writeInformation(const std::string& kitID, const std::string& kitName);
  // Database/<sub>/<file> with its manifest; returns the file's path.
  std::string addDatabase(const Database& db, const std::string& subFolder = "");
  // The manifest of an existing file, its values as given.
  static void writeManifest(const std::string& databasePath, const std::vector<std::string>& values);
  static std::vector<std::string> manifestValues(const Database& db, const std::string& fileName);
  // OtherData/<group>/<relative> with the bytes; returns the file's path.
  std::string addOtherFile(const std::string& group, const std::string& relative, const std::string& bytes);

 private:
  std::string folder_;
};

class Installation {
 public:
  // Pelmora2.exe and a SEKISAN.CFG whose database path is the folder (or
  // `dbPath` when given; configLines are added to [Database]).
  explicit Installation(std::string folder, const std::string& dbPath = "",
                        const std::vector<std::string>& configLines = {});
  const std::string& folder() const { return folder_; }
  std::string kindFolder(const std::string& kind) const;
  // An installed database named Name + extension in its kind folder, with
  // its line in Installed.Log.
  std::string addDatabase(const Database& db, const std::string& installDate = "2026/01/15");

 private:
  std::string folder_;
  std::string dbPath_;
};

// A tool data folder: Resources/SQLLib with the shipped statement library.
void writeToolData(const std::string& folder);
// "Brellmark.ini" with a [Search] section and the given [OptionNN] bodies
// (each a list of "key=value" lines).
void writeSettings(const std::string& path, const std::vector<std::string>& searchLines,
                   const std::vector<std::vector<std::string>>& groups);

// What an installation holds, as lines to compare two installations by
// (in path order): every folder and file by its path below `folder`; a
// database by its SysInformation and Property rows; "Installed.Log" and
// "Brellmark.Log" by their lines without the install date; other files by
// their bytes; the database-list cache and SEKISAN.CFG by name only. A name
// beginning with "." (a leftover) shows as such.
std::vector<std::string> describeInstallation(const std::string& folder);

// For plain programs: the engine's lock folder and the embedded attach.
void setUpEngine(const std::string& lockFolder);

}  // namespace kitfixture
