#pragma once
// Real databases for the tests: the embedded engine (no server; each test
// works on its own files in a temporary folder), created from the reference
// schemas under resources/ddl.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace dbtest {

// The statements of resources/ddl/<name>.sql.
std::vector<std::string> readSchema(const std::string& name);

// Creates the database file `path` (SJIS_0208, dialect 3) from the
// reference schema of `kind` ("KisoTanka", ...; "" for none) and the extra
// statements, then detaches.
void createDatabase(const std::string& path, const std::string& kind,
                    const std::vector<std::string>& extra = {});

// Runs one statement on the file in an attachment of its own, binding the
// named parameters from texts (nullptr = NULL), and commits.
void run(const std::string& path, const std::string& sql,
         std::initializer_list<std::pair<const char*, const char*>> values = {});

// The first column of the first row as text; "<none>" for no row, "<null>"
// for NULL.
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

// A statement library folder of its own: files name -> text (CP932).
void writeLibrary(const std::string& folder,
                  std::initializer_list<std::pair<const char*, std::string>> files);

}  // namespace dbtest
