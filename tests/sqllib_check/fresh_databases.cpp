/*
 * Builds one attached database per reference schema, plus a KisoTanka database with the 2.01
 * patch, and records the user column names of each. It also maps statement names and parameters
 * onto those databases for the checks. createDatabases gets each file as a copy of a cached
 * template from dbtest::createDatabase and opens it with the shared connection parameters. The
 * names that databasesOfStatement returns are keys of the map that createDatabases builds, so the
 * two must use the same names.
 */
#include "tests/sqllib_check/fresh_databases.h"

#include "platform/cp932.h"
#include "platform/fb/fb_statement.h"
#include "tests/sqllib_check/shipped.h"
#include "tests/support/db_env.h"

namespace vt_shipped {

namespace {

// The column names go into one set for the whole database, not one per table, so a parameter
// counts as a column if any user table has a field of that name.
FreshDatabase createDatabase(const std::string& path, const std::vector<std::string>& scripts) {
  dbtest::createDatabase(path, scripts);
  FreshDatabase fresh;
  fresh.db = std::make_unique<fb::Database>();
  fb::Database& db = *fresh.db;
  db.setName(path);
  dbtest::setConnectionParams(db);
  db.open();
  fb::Statement s(&db);
  s.setSql(
      "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  s.execute();
  // TRIM is needed because the field names in RDB$RELATION_FIELDS are padded CHAR values; without
  // it none would match a parameter name.
  for (; !s.eof(); s.next()) fresh.columns.insert(s.column(0).asText());
  s.close();
  return fresh;
}

}  // namespace

std::map<std::string, FreshDatabase> createDatabases(const vt_test::TempDir& dir) {
  std::map<std::string, FreshDatabase> dbs;
  for (const auto& kind : kinds()) {
    dbs[kind.script] = createDatabase(dir.file(std::string(kind.script) + ".fdb"), {kind.script});
  }
  // This key is the name that databasesOfStatement puts in place of "KisoTanka" for version
  // "2.01".
  dbs["KisoTanka_2.01"] = createDatabase(dir.file("KisoTanka_201.fdb"), {"KisoTanka", "KisoTanka_2.01_patch"});
  return dbs;
}

std::vector<std::string> databasesOfStatement(const std::string& name, const std::string& version) {
  std::vector<std::string> targets;
  for (const auto& kind : kinds()) {
    // Each match replaces the whole list, so a name that carries two kind words gets the kind that
    // comes later in kinds().
    if (plat::cp932::contains(name, kind.word)) targets = {kind.script};
  }
  if (targets.empty()) {
    for (const auto& kind : kinds()) targets.push_back(kind.script);
  }
  for (std::string& target : targets) {
    if (version == "2.01" && target == "KisoTanka") target = "KisoTanka_2.01";
  }
  return targets;
}

std::string columnOfParam(const std::string& param) {
  const std::string upper = plat::cp932::toUpperAscii(param);
  // rfind(x, 0) == 0 is a prefix test. For example, "S_DataCode" gives "DATACODE" and "Memo" gives
  // "MEMO".
  if (upper.rfind("S_", 0) == 0 || upper.rfind("D_", 0) == 0) return upper.substr(2);
  return upper;
}

}  // namespace vt_shipped
