// Every shipped statement must prepare on a fresh database of its kind made
// from the reference schema, and name only parameters that are columns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CSQLLibrary.h"
#include "platform/cp932.h"
#include "tests/support/ddl_script.h"
#include "platform/fb/fb_client.h"
#include "platform/fb/fb_database.h"
#include "platform/fb/fb_errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/msgbox.h"
#include "tests/support/db_env.h"
#include "tests/sqllib_check/shipped.h"
#include "tests/support/test_env.h"

namespace {

struct FreshDatabase {
  std::unique_ptr<fb::Database> db;
  std::set<std::string> columns;  // upper case, every user table
};

FreshDatabase createDatabase(const std::string& path, const std::vector<std::string>& scripts) {
  FreshDatabase fresh;
  fresh.db = std::make_unique<fb::Database>();
  fb::Database& db = *fresh.db;
  dbtest::createDatabase(path, scripts);
  db.setName(path);
  dbtest::setConnectionParams(db);
  db.open();
  fb::Statement s(&db);
  s.setSql(
      "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  s.execute();
  for (; !s.eof(); s.next()) fresh.columns.insert(s.column(0).asText());
  s.close();
  return fresh;
}

// Copy statements name their source and destination keys "S_x" and "D_x".
std::string columnOfParam(const std::string& param) {
  const std::string upper = plat::cp932::toUpperAscii(param);
  if (upper.rfind("S_", 0) == 0 || upper.rfind("D_", 0) == 0) return upper.substr(2);
  return upper;
}

TEST(ShippedLibraryOnDatabases, EveryStatementPreparesOnFreshDatabasesOfItsKind) {
  plat::ScopedRecordingMessageBox box;
  CSQLLibrary::resetInstanceForTest();
  auto lib = CSQLLibrary::getInstance(vt_shipped::libraryFolder());
  ASSERT_TRUE(box->shown().empty());

  vt_test::TempDir dir;
  std::map<std::string, FreshDatabase> dbs;  // by script name
  for (const auto& kind : vt_shipped::kinds()) {
    dbs[kind.script] = createDatabase(dir.file(std::string(kind.script) + ".fdb"), {kind.script});
  }
  // Version 2.01 is the KisoTanka database whose Tanka table has RefMemo.
  dbs["KisoTanka_2.01"] =
      createDatabase(dir.file("KisoTanka_201.fdb"), {"KisoTanka", "KisoTanka_2.01_patch"});

  int prepared = 0;
  for (const auto& [version, map] : lib->versions()) {
    for (const auto& [name, text] : map->statements()) {
      std::vector<std::string> targets;
      for (const auto& kind : vt_shipped::kinds()) {
        if (plat::cp932::contains(name, kind.word)) targets = {kind.script};
      }
      if (targets.empty()) {
        for (const auto& kind : vt_shipped::kinds()) targets.push_back(kind.script);
      }
      for (std::string& target : targets) {
        if (version == "2.01" && target == "KisoTanka") target = "KisoTanka_2.01";
        FreshDatabase& fresh = dbs.at(target);
        fb::Statement st(fresh.db.get());
        st.setSql(text);
        try {
          st.prepare();
        } catch (const fb::EDatabaseError& e) {
          ADD_FAILURE() << version << " " << name << " on " << target << ":\n"
                        << plat::cp932::toUtf8Lossy(e.message()) << "\n"
                        << plat::cp932::toUtf8Lossy(text);
          continue;
        }
        ++prepared;
        for (std::size_t i = 0; i < st.paramCount(); ++i) {
          const std::string& param = st.param(i).name();
          EXPECT_TRUE(fresh.columns.count(columnOfParam(param)) != 0)
              << version << " " << name << ": parameter " << param << " names no column";
        }
      }
    }
  }
  EXPECT_GT(prepared, 0);
  CSQLLibrary::resetInstanceForTest();
}

}  // namespace
