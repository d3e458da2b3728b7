#pragma once
// Real databases for the tests: the embedded engine (no server; each test
// works on its own files in a temporary folder), created from the reference
// schemas under resources/ddl.
//
// A kind database is built from its schema once per build tree and copied
// for every test: creating one costs about half a second, a copy a few
// milliseconds.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace fb {
class Database;
}

namespace dbtest {

// resources/ of the source tree.
std::string resourcesDir();

// The statements of resources/ddl/<name>.sql.
std::vector<std::string> readSchema(const std::string& name);

// Connection parameters of every test attachment (SYSDBA, SJIS_0208) and
// the tool's transaction parameters.
void setConnectionParams(fb::Database& db);

// Makes the database file `path` (SJIS_0208, dialect 3) from the reference
// schema of `kind` ("KisoTanka", ...; "" for none) and the extra
// statements. The file is a copy of a cached template, detached.
void createDatabase(const std::string& path, const std::string& kind,
                    const std::vector<std::string>& extra = {});
// The same from several schema scripts applied in order
// ({"KisoTanka", "KisoTanka_2.01_patch"}).
void createDatabase(const std::string& path, const std::vector<std::string>& scripts,
                    const std::vector<std::string>& extra = {});

using Values = std::initializer_list<std::pair<const char*, const char*>>;

// Runs one statement on an attached database, binding the named parameters
// from texts (nullptr = NULL); the caller commits.
void exec(fb::Database& db, const std::string& sql, Values values = {});
// The first column of the first row as text; "<none>" for no row, "<null>"
// for NULL.
std::string scalar(fb::Database& db, const std::string& sql);

// The same on a file, in an attachment of its own; run() commits.
void run(const std::string& path, const std::string& sql, Values values = {});
std::string scalar(const std::string& path, const std::string& sql);

struct SysRow {
  const char* dbVersion = "2.00";
  const char* exeVersion = "2.0.0.0";
  const char* attribute = "SD";
  const char* productID = "P-0001";
  const char* name = "基礎単価";
  const char* rowIndex = "1";
};
void insertSysInformation(const std::string& path, const SysRow& row);
// The same row as a statement of its own, for createDatabase's extra
// statements: the row then comes with the cached template, and no attachment
// of the new file is needed to write it.
std::string sysInformationStatement(const SysRow& row);

// A statement library folder of its own: files name -> text (CP932).
void writeLibrary(const std::string& folder,
                  std::initializer_list<std::pair<const char*, std::string>> files);

}  // namespace dbtest
