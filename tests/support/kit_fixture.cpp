/*
 * Builds update kits and product installations on disk for tests, and reads an installation back
 * as lines that can be compared. makeDatabase is the hub: Kit::addDatabase and
 * Installation::addDatabase both call it, then add a manifest or an Installed.Log entry. Each
 * database file is created through the dbtest helpers and given one SysInformation row and one
 * Property row. The finished file is offered to a per-process cache keyed by content, so a later
 * identical request becomes a file copy. describeInstallation walks a folder in sorted order and
 * opens each database, chosen by its extension, to read those rows back.
 */
#include "tests/support/kit_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CDBInstallLog.h"
#include "Tools/DBToolsCommonSource/CDBInformationFile.h"
#include "Tools/DBToolsCommonSource/CDBManifestFile.h"
#include "dataitems/CExtDatas.h"
#include "platform/fb/fb_database.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "tests/support/db_env.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
namespace fp = plat::path;

namespace kitfixture {

namespace {

// Maps each kind to its file extension without the dot. describe matches upper-cased file
// extensions against these values, so on-disk names may use any case.
const std::map<std::string, std::string>& extensions() {
  static const std::map<std::string, std::string> m = {
      {"KisoTanka", "NSD"}, {"KoujiKousyu", "NZZ"}, {"Tankahyou", "NST"},
      {"Syokeihi", "NSK"},  {"Report", "NRP"},      {"SekouPackage", "NSP"}};
  return m;
}

// An explicit fileName wins. Otherwise name "A" of kind "Report" gives "A.NRP".
std::string fileNameOf(const Database& db) {
  return db.fileName.empty() ? db.name + "." + extensionOf(db.kind) : db.fileName;
}

}  // namespace

// Holds the same six kinds as extensions(), but in a fixed order for callers to iterate. The map's
// own order is alphabetical by key, so it cannot serve for this.
const std::vector<std::string>& kinds() {
  static const std::vector<std::string> k = {"KisoTanka", "KoujiKousyu", "Tankahyou",
                                             "Syokeihi",  "Report",      "SekouPackage"};
  return k;
}

// map::at throws std::out_of_range for a kind not in the table, so an unknown kind fails instead
// of yielding an empty extension.
std::string extensionOf(const std::string& kind) { return extensions().at(kind); }

std::string propertyTable(const std::string& kind) {
  // SekouPackage is the only kind whose table is plain "Property". The others append the suffix,
  // e.g. "Report" gives "ReportProperty".
  return kind == "SekouPackage" ? std::string("Property") : kind + "Property";
}

// Wraps installInfo as the single InstallInfo value and returns its text form. The same text fills
// the SysData column and the manifest's last value.
std::string sysDataOf(const Database& db) {
  CExtDatas d;
  d.setValue("InstallInfo", db.installInfo);
  return d.getText();
}

namespace {

// The temporary folder as the process started with it.
const std::string g_processTemporaryFolder = fs::temp_directory_path().string();
// This path is read once during static initialisation, before any test body runs, so later changes
// to TMPDIR do not move the cache folder.
const std::string& processTemporaryFolder() { return g_processTemporaryFolder; }

// Starting the engine on a file costs far more than copying it, and tests
// make the same database again and again (an installation per trial): a
// database made once in this process is copied after. The file name is no
// part of the content.
class MadeDatabases {
 public:
  // The copy of `db` made before, or "" (the caller makes it and offers it).
  std::string find(const std::string& key) {
    // Every access to made_ happens under mutex_, so find and offer can be called from concurrent
    // threads.
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = made_.find(key);
    return found == made_.end() ? std::string() : found->second;
  }
  void offer(const std::string& key, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Caching stops once kMax entries exist, and the first copy for a key is kept. Later offers
    // for that key are ignored.
    if (made_.size() >= kMax || made_.count(key)) return;
    // Copies are named by the current count: 0.fdb, 1.fdb and so on. A failed copy does not change
    // the count, so the next offer reuses that name and overwrites it.
    const std::string copy = dir_.file(std::to_string(made_.size()) + ".fdb");
    std::error_code ec;
    fs::copy_file(fp::toOsPath(path), copy, fs::copy_options::overwrite_existing, ec);
    // A failed copy is simply not recorded. The caller's file is untouched, and the next request
    // for this content builds it again.
    if (!ec) made_.emplace(key, copy);
  }

 private:
  static constexpr std::size_t kMax = 64;  // ~2 MB each
  std::mutex mutex_;
  // Outlives every test: never inside a test's own temporary folder (a
  // test may point TMPDIR into its folder before the first database).
  vt_test::TempDir dir_{processTemporaryFolder()};
  // Maps a content key to the path of its cached copy inside dir_.
  std::map<std::string, std::string> made_;
};

// Built on first call, so its folder is created only once a database is made.
MadeDatabases& madeDatabases() {
  static MadeDatabases made;
  return made;
}

// Ends every content field with the 0x1F separator so field boundaries stay distinct. For example,
// kind "AB" with id "C" differs from "A" with "BC". fileName is left out because it only names the
// destination.
std::string contentKey(const Database& db) {
  std::string key;
  for (const std::string* v : {&db.kind, &db.productID, &db.name, &db.buildDate, &db.rowIndex, &db.installInfo,
                               &db.dbVersion, &db.exeVersion, &db.attribute})
    key += *v + '\x1f';
  return key;
}

}  // namespace

void makeDatabase(const std::string& path, const Database& db) {
  // Creates the parent folders first, because both the cache copy and createDatabase write
  // straight to path.
  fp::forceDirectories(fp::parent(path));
  const std::string key = contentKey(db);
  const std::string made = madeDatabases().find(key);
  if (!made.empty()) {
    // On a cache hit, copy_file throws on failure, unlike the cache's own copy, so the caller sees
    // the error.
    fs::copy_file(made, fp::toOsPath(path), fs::copy_options::overwrite_existing);
    return;
  }
  dbtest::createDatabase(path, db.kind);
  const std::string sysData = sysDataOf(db);
  fb::Database fdb;
  fdb.setName(path);
  dbtest::setConnectionParams(fdb);
  fdb.open();
  // InstallDate is written empty and SysInformation as 'kit'. The other columns are bound from db,
  // and SysData gets the CExtDatas text.
  dbtest::exec(fdb,
              "INSERT INTO SysInformation (DBVersion, ExeVersion, Attribute, BuildDate, InstallDate, "
              "ProductID, RowIndex, Name, SysInformation, SysData) VALUES (:DBVersion, :ExeVersion, "
              ":Attribute, :BuildDate, '', :ProductID, :RowIndex, :Name, 'kit', :SysData)",
              {{"DBVersion", db.dbVersion.c_str()},
               {"ExeVersion", db.exeVersion.c_str()},
               {"Attribute", db.attribute.c_str()},
               {"BuildDate", db.buildDate.c_str()},
               {"ProductID", db.productID.c_str()},
               {"RowIndex", db.rowIndex.c_str()},
               {"Name", db.name.c_str()},
               {"SysData", sysData.c_str()}});
  // The table name depends on the kind, so it is spliced into the statement text rather than
  // bound. BuildDate fills UpdateDate.
  dbtest::exec(fdb,
              "INSERT INTO " + propertyTable(db.kind) +
                  " (ProductID, Name, UpdateDate, Memo, RowIndex) VALUES (:ProductID, :Name, :BuildDate, "
                  "'', :RowIndex)",
              {{"ProductID", db.productID.c_str()},
               {"Name", db.name.c_str()},
               {"BuildDate", db.buildDate.c_str()},
               {"RowIndex", db.rowIndex.c_str()}});
  // Both inserts are committed together and the connection is closed, so the file on disk holds
  // the rows before it is copied into the cache.
  fdb.defaultTransaction().commit();
  fdb.close();
  // The file is offered only after a complete build. A build that throws above leaves nothing
  // cached.
  madeDatabases().offer(key, path);
}

// ---- kit ----

Kit::Kit(std::string folder) : folder_(std::move(folder)) { fp::forceDirectories(folder_); }

std::string Kit::databaseFolder() const { return fp::join(folder_, "Database"); }
std::string Kit::otherDataFolder() const { return fp::join(folder_, "OtherData"); }

void Kit::writeInformation(const std::string& kitID, const std::string& kitName) {
  vt_test::writeFile(fp::join(folder_, DBTools::CDBInformationFile::kFileName),
                     DBTools::CDBInformationFile::makeFileBytes(kitID, kitName));
}

// Follows the SysInformation insert's column order, with the file name first, an empty InstallDate
// and 'kit'. This way a manifest matches its database.
std::vector<std::string> Kit::manifestValues(const Database& db, const std::string& fileName) {
  return {fileName,     db.dbVersion, db.exeVersion, db.attribute, db.buildDate, "",
          db.productID, db.rowIndex,  db.name,       "kit",        sysDataOf(db)};
}

void Kit::writeManifest(const std::string& databasePath, const std::vector<std::string>& values) {
  // The manifest sits beside the database, named as the database path plus kSuffix. A CRLF is
  // appended after makeText's output.
  vt_test::writeFile(databasePath + DBTools::CDBManifestFile::kSuffix,
                     DBTools::CDBManifestFile::makeText(values) + "\r\n");
}

// The database is written first, then its manifest. The manifest records only the file name, not
// the subfolder.
std::string Kit::addDatabase(const Database& db, const std::string& subFolder) {
  const std::string name = fileNameOf(db);
  const std::string path = fp::join(databaseFolder(), subFolder, name);
  makeDatabase(path, db);
  writeManifest(path, manifestValues(db, name));
  return path;
}

std::string Kit::addOtherFile(const std::string& group, const std::string& relative, const std::string& bytes) {
  const std::string path = fp::join(otherDataFolder(), group, relative);
  // Intermediate folders are created, so relative may hold '/' segments such as
  // "parts/readme.txt".
  fp::forceDirectories(fp::parent(path));
  vt_test::writeFile(path, bytes);
  return path;
}

// ---- installation ----

Installation::Installation(std::string folder, const std::string& dbPath,
                           const std::vector<std::string>& configLines)
    : folder_(std::move(folder)), dbPath_(dbPath.empty() ? folder_ : dbPath) {
  fp::forceDirectories(folder_);
  // A placeholder executable that holds just the two MZ signature bytes.
  vt_test::writeFile(fp::join(folder_, "Pelmora2.exe"), "MZ");
  // DBPath is dbPath_, which falls back to the installation folder when dbPath is empty. Extra
  // lines follow inside the [Database] section.
  std::vector<std::string> lines = {"[Database]", "DBPath=" + dbPath_, "UserName=SYSDBA"};
  lines.insert(lines.end(), configLines.begin(), configLines.end());
  plat::saveLinesToFile(fp::join(folder_, "SEKISAN.CFG"), lines);
}

// Kind folders live under dbPath_, not folder_, so passing a dbPath moves the databases out of the
// installation folder.
std::string Installation::kindFolder(const std::string& kind) const { return fp::join(dbPath_, "Database", kind); }

std::string Installation::addDatabase(const Database& db, const std::string& installDate) {
  const std::string folder = kindFolder(db.kind);
  // The name is always Name plus the kind's extension. Unlike in Kit, db.fileName is ignored here.
  const std::string path = fp::join(folder, db.name + "." + extensionOf(db.kind));
  makeDatabase(path, db);
  // The log for the kind folder is loaded before the entry is added and saved, so entries from
  // earlier calls on that folder are read in first.
  VantrelDBModuleV2::CDBInstallLog log(folder);
  log.load();
  log.add({installDate, db.buildDate, db.productID, db.name, db.installInfo, false});
  log.save();
  return path;
}

// ---- tool ----

void writeToolData(const std::string& folder) {
  const std::string lib = fp::join(folder, "Resources", "SQLLib");
  fp::forceDirectories(lib);
  // Copies only regular files, not subfolders. With no overwrite option, copy_file throws if a
  // target already exists.
  for (const auto& e : fs::directory_iterator(fs::path(dbtest::resourcesDir()) / "Resources" / "SQLLib"))
    if (e.is_regular_file()) fs::copy_file(e.path(), fp::toOsPath(lib) / e.path().filename());
}

void writeSettings(const std::string& path, const std::vector<std::string>& searchLines,
                   const std::vector<std::vector<std::string>>& groups) {
  std::vector<std::string> lines = {"[Search]"};
  lines.insert(lines.end(), searchLines.begin(), searchLines.end());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    // Groups are numbered from 01 with two digits: the first is [Option01] and the tenth is
    // [Option10].
    lines.push_back(std::string("[Option") + (n < 10 ? "0" : "") + std::to_string(n) + "]");
    lines.insert(lines.end(), groups[i].begin(), groups[i].end());
  }
  plat::saveLinesToFile(path, lines);
}

namespace {

// A log line without its install date (the value at `dateAt`).
std::string withoutDate(const std::string& line, std::size_t dateAt) {
  // Replaces field dateAt with a fixed placeholder and rejoins, so lines that differ only in date
  // compare equal. A line with too few fields is only re-joined.
  std::vector<std::string> v = plat::commaTextSplit(line);
  if (v.size() > dateAt) v[dateAt] = "<date>";
  return plat::commaTextJoin(v);
}

void describe(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
  std::vector<std::pair<std::string, bool>> entries;
  const std::string folder = relative.empty() ? root : fp::join(root, relative);
  for (const auto& e : fs::directory_iterator(fp::toOsPath(folder)))
    entries.emplace_back(fp::fromOsPath(e.path().filename()), e.is_directory() && !e.is_symlink());
  // Sorts by name, then by the folder flag, so the output does not depend on directory listing
  // order.
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, isFolder] : entries) {
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    const std::string path = fp::join(root, rel);
    // Dot-named entries are reported by path only and are never entered or read.
    if (name[0] == '.') {
      out.push_back("leftover " + rel);
      continue;
    }
    if (isFolder) {
      out.push_back("folder " + rel);
      describe(root, rel, out);
      continue;
    }
    std::string ext = fp::extension(name);
    // Upper-cases the extension so "x.nsd" matches "NSD".
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string kind;
    for (const auto& [k, e] : extensions())
      if (ext == "." + e) kind = k;
    // These two files are listed by name only, and their contents stay out of the description.
    if (name == "Chache.nch" || name == "SEKISAN.CFG") {
      out.push_back("file " + rel);
    } else if (!kind.empty()) {
      std::string line = "database " + rel + ":";
      fb::Database fdb;
      fdb.setName(path);
      dbtest::setConnectionParams(fdb);
      fdb.open();
      // Each value comes from its own single-value query against SysInformation.
      for (const char* column : {"Name", "ProductID", "RowIndex", "BuildDate", "InstallDate", "SysInformation"})
        line += std::string(" ") + column + "=" + dbtest::scalar(fdb, std::string("SELECT ") + column + " FROM SysInformation");
      for (const char* column : {"Name", "ProductID", "RowIndex", "UpdateDate"})
        line += std::string(" property.") + column + "=" +
                dbtest::scalar(fdb, std::string("SELECT ") + column + " FROM " + propertyTable(kind));
      fdb.close();
      out.push_back(line);
    } else if (name == "Installed.Log" || name == "Brellmark.Log") {
      for (const std::string& l : plat::loadLinesFromFile(path))
        out.push_back("log " + rel + ": " + withoutDate(l, name == "Installed.Log" ? 0 : 1));
    } else {
      // Any other file is described with its whole content appended to the line.
      out.push_back("file " + rel + ": " + vt_test::readFile(path));
    }
  }
}

}  // namespace

// Starts at the root with an empty relative path. Every reported path is relative and uses '/'.
std::vector<std::string> describeInstallation(const std::string& folder) {
  std::vector<std::string> out;
  describe(folder, "", out);
  return out;
}

void setUpEngine(const std::string& lockFolder) {
  fp::forceDirectories(lockFolder);
  // Points the engine's lock files at lockFolder, replacing any existing FIREBIRD_LOCK value.
  setenv("FIREBIRD_LOCK", lockFolder.c_str(), 1);
  // An empty server prefix selects the embedded attach.
  VantrelDBModuleV2::CDBConnecter::setServerPrefix("");
}

}  // namespace kitfixture
