#pragma once
// The SQL statement library: named statement texts by database version, read
// once from the ".SQL" files of a folder tree. Table modules never hold SQL
// of their own; they ask the library by statement name and by the version of
// the database they are connected to.
//
// Statement file (CP932):
//   Version 0.98                 statements belong to version "2.00"
//   Version 0.99                 followed by
//   DBVersion <text>             statements belong to <text>
//   BEGINSQL <name>
//     <statement lines>          kept whole, tabs become blanks
//   ENDSQL
// "//" starts a comment; lines end at LF or NUL, CR is dropped; text after
// the last line end is not read.
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "foundation/CException.h"

// The library holds no statements at all for the database version asked
// for: a database of a version this tool does not know (the file's matter),
// unlike a statement missing from a version it knows (the tool's fault).
class SQLVersionNotFoundException : public SQLSequenceNotFoundException {
 public:
  SQLVersionNotFoundException(std::string version, std::string message, std::string location)
      : SQLSequenceNotFoundException(std::move(message), std::move(location)), version_(std::move(version)) {}
  const std::string& version() const { return version_; }

 private:
  std::string version_;
};

// Statements of one database version.
class CSQLLibraryMap {
 public:
  CSQLLibraryMap();  // version "2.00"
  explicit CSQLLibraryMap(std::string dbVersion);
  CSQLLibraryMap(const CSQLLibraryMap&) = delete;
  CSQLLibraryMap& operator=(const CSQLLibraryMap&) = delete;

  // Reads one statement file into the map. Throws FileNotFoundException,
  // OtherFileException, IllegalFileFormatException; read failures of the
  // platform pass as plat::EInOutError.
  void load(const std::string& path);
  // The two halves of load(); the body continues behind the header.
  void loadHeader(std::FILE* file);
  void loadBody(std::FILE* file);

  // Adds the other map's statements whose names this map lacks.
  void merge(const CSQLLibraryMap& other);

  // The text stored under the name (any case); SQLSequenceNotFoundException
  // when absent.
  std::string getSQL(const std::string& name) const;
  bool hasSQL(const std::string& name) const;

  const std::string& getDBVersion() const { return dbVersion_; }
  void setDBVersion(std::string version) { dbVersion_ = std::move(version); }
  const std::string& getFilePath() const { return filePath_; }
  int getLineNumber() const { return lineNumber_; }
  std::size_t count() const { return statements_.size(); }
  // Names (upper case) to texts, in name order.
  const std::map<std::string, std::string>& statements() const { return statements_; }
  void clear() { statements_.clear(); }

 private:
  // One line as the format defines it; false at the end of the file (also
  // when bytes without a line end were read).
  bool readLine(std::FILE* file, std::string& line);

  std::string filePath_;
  std::string dbVersion_;
  std::map<std::string, std::string> statements_;
  int lineNumber_ = 0;
};

// The process-wide library: one map per database version.
class CSQLLibrary {
 public:
  // The first call creates the library on the folder and loads the folder
  // tree; later calls return it and ignore their folder. A file that fails
  // to load is shown (CException::show) and skipped.
  static std::shared_ptr<CSQLLibrary> getInstance(const std::string& folder);
  // Test-only: forget the process-wide library.
  static void resetInstanceForTest();

  // The statement of the name for the version ("" means "2.00").
  // SQLVersionNotFoundException when the version is unknown,
  // SQLSequenceNotFoundException when the name is.
  std::string getSQL(const std::string& name, const std::string& version) const;

  const std::string& getFolder() const { return folder_; }
  // The map of a version, null when none was loaded.
  const CSQLLibraryMap* getMap(const std::string& version) const;
  // Loaded versions in order.
  const std::map<std::string, std::unique_ptr<CSQLLibraryMap>>& versions() const {
    return versions_;
  }

  ~CSQLLibrary();

 private:
  explicit CSQLLibrary(std::string folder);
  void loadFolder(const std::string& folder, CSQLLibraryMap& work);
  void loadFile(const std::string& path, CSQLLibraryMap& work);

  std::string folder_;
  std::map<std::string, std::unique_ptr<CSQLLibraryMap>> versions_;
};
