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
#include "platform/fb/fb_database.h"
#include "platform/fb/fb_errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/msgbox.h"
#include "tests/sqllib_check/fresh_databases.h"
#include "tests/sqllib_check/shipped.h"
#include "tests/support/test_env.h"

namespace {

// Prepares each statement of each library version on every database that databasesOfStatement
// picks for it. On a prepare failure, the engine message and the SQL text are reported as UTF-8
// and that pair skips the parameter check, so one bad statement does not hide the others.
TEST(ShippedLibraryOnDatabases, EveryStatementPreparesOnFreshDatabasesOfItsKind) {
  plat::ScopedRecordingMessageBox box;
  // The library is a singleton, so it is reset to load fresh from the shipped folder here, and
  // reset again at the end so later tests do not inherit this instance.
  CSQLLibrary::resetInstanceForTest();
  auto lib = CSQLLibrary::getInstance(vt_shipped::libraryFolder());
  // The recording box catches any dialog the library shows while loading, so an empty record means
  // every file loaded without complaint.
  ASSERT_TRUE(box->shown().empty());

  vt_test::TempDir dir;
  std::map<std::string, vt_shipped::FreshDatabase> dbs = vt_shipped::createDatabases(dir);

  int prepared = 0;
  for (const auto& [version, map] : lib->versions()) {
    for (const auto& [name, text] : map->statements()) {
      for (const std::string& target : vt_shipped::databasesOfStatement(name, version)) {
        // at() throws if databasesOfStatement names a database that createDatabases did not make.
        vt_shipped::FreshDatabase& fresh = dbs.at(target);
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
          // columnOfParam removes an S_ or D_ prefix and upper-cases the name to match the column
          // set. For example, ":D_DataCode" needs a DATACODE column somewhere in that database.
          EXPECT_TRUE(fresh.columns.count(vt_shipped::columnOfParam(param)) != 0)
              << version << " " << name << ": parameter " << param << " names no column";
        }
      }
    }
  }
  // This keeps the test from passing with nothing checked when the library or the database mapping
  // is empty.
  EXPECT_GT(prepared, 0);
  CSQLLibrary::resetInstanceForTest();
}

}  // namespace
