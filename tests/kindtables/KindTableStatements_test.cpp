// Every statement the data table modules name is in the shipped library for
// every version a connection of its kind can select, prepares on a fresh
// database of that kind and version, takes only parameters its operations
// bind, and delivers only columns the table reads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CSQLLibrary.h"
#include "platform/cp932.h"
#include "platform/fb/fb_database.h"
#include "platform/fb/fb_errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/msgbox.h"
#include "tests/support/db_env.h"
#include "tests/support/kind_table_ops.h"
#include "tests/support/test_env.h"

namespace {

using vt_kind_tables::Src;

// Splits on whitespace and upper-cases ASCII, so names compare without regard to case.
std::set<std::string> upperWords(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(plat::cp932::toUpperAscii(w));
  return words;
}

const vt_kind_tables::Binding& bindingOf(const std::string& kind, const std::string& table) {
  for (const auto& b : vt_kind_tables::bindings()) {
    if (kind == b.kind && table == b.table) return b;
  }
  throw std::runtime_error("no binding for " + kind + " " + table);
}

// rfind(verb, 0) == 0 is a prefix test on the operation text.
bool isRead(const std::string& op) {
  for (const char* verb : {"exist", "multi", "all", "single"}) {
    if (op.rfind(verb, 0) == 0) return true;
  }
  return false;
}

struct Expect {
  std::string kind, table;
  std::set<std::string> params;  // upper case
  bool read = false;
};

TEST(KindTableStatements, EveryNamedStatementIsShippedPreparesAndMatchesItsBinding) {
  plat::ScopedRecordingMessageBox box;
  CSQLLibrary::resetInstanceForTest();
  auto lib = CSQLLibrary::getInstance(dbtest::resourcesDir() + "/Resources/SQLLib");
  for (const auto& shown : box->shown()) ADD_FAILURE() << shown.text;

  // What each named statement may take and must deliver, from every
  // operation that runs it.
  std::map<std::string, Expect> expected;
  // Operations that share a statement merge their allowed parameters. Params sources allow every
  // parameter of the binding, while other sources allow only the operation's own fields.
  for (const auto& op : vt_kind_tables::operations()) {
    if (std::string(op.statement).empty()) continue;
    Expect& e = expected[op.statement];
    e.kind = op.kind;
    e.table = op.table;
    e.read |= isRead(op.op);
    // A statement counts as a read if any of its operations is a read.
    const auto allowed = op.src == Src::Params ? upperWords(bindingOf(op.kind, op.table).params)
                                               : upperWords(op.fields);
    e.params.insert(allowed.begin(), allowed.end());
  }

  vt_test::TempDir dir;
  std::map<std::string, std::unique_ptr<fb::Database>> dbs;  // by kind and version
  // Creates and opens at most one database per kind and version. Version 2.01 adds the kind's
  // patch script to the base schema.
  auto databaseFor = [&](const std::string& kind, const std::string& version) -> fb::Database& {
    const std::string key = kind + " " + version;
    auto& db = dbs[key];
    if (!db) {
      std::vector<std::string> scripts{kind};
      if (version == "2.01") scripts.push_back(kind + "_2.01_patch");
      const std::string path = dir.file(kind + "_" + version + ".fdb");
      dbtest::createDatabase(path, scripts);
      db = std::make_unique<fb::Database>();
      db->setName(path);
      dbtest::setConnectionParams(*db);
      db->open();
    }
    return *db;
  };

  // The family's own tables: shipped for every version, and they prepare.
  for (const auto& f : vt_kind_tables::familyStatements()) {
    for (const std::string& version : vt_kind_tables::libraryVersions()) {
      SCOPED_TRACE(version + " " + f.statement);
      const CSQLLibraryMap* map = lib->getMap(version);
      ASSERT_NE(map, nullptr);
      if (!map->hasSQL(f.statement)) {
        ADD_FAILURE() << "not in the library";
        continue;
      }
      const std::string kind = f.kind;
      // Only KisoTanka gets a version-specific database; every other kind prepares against its
      // 2.00 schema.
      fb::Statement st(&databaseFor(kind, kind == "KisoTanka" ? version : "2.00"));
      st.setSql(map->getSQL(f.statement));
      EXPECT_NO_THROW(st.prepare());
    }
  }

  for (const auto& [name, e] : expected) {
    const std::set<std::string> reads = upperWords(bindingOf(e.kind, e.table).reads);
    for (const std::string& version : vt_kind_tables::libraryVersions()) {
      SCOPED_TRACE(version + " " + name);
      const CSQLLibraryMap* map = lib->getMap(version);
      ASSERT_NE(map, nullptr);
      if (!map->hasSQL(name)) {
        ADD_FAILURE() << "not in the library";
        continue;
      }
      // Only a KisoTanka database has a schema of its own for 2.01.
      fb::Statement st(&databaseFor(e.kind, e.kind == "KisoTanka" ? version : "2.00"));
      st.setSql(map->getSQL(name));
      try {
        st.prepare();
      } catch (const fb::EDatabaseError& err) {
        ADD_FAILURE() << plat::cp932::toUtf8Lossy(err.message());
        continue;
      }
      // Each parameter that prepare reports must be one that some operation binds.
      for (std::size_t i = 0; i < st.paramCount(); ++i) {
        const std::string param = plat::cp932::toUpperAscii(st.param(i).name());
        EXPECT_TRUE(e.params.count(param)) << "parameter " << param << " is bound by no operation";
      }
      // Write statements skip the column check.
      if (!e.read) continue;
      for (std::size_t i = 0; i < st.columnCount(); ++i) {
        const std::string column = plat::cp932::toUpperAscii(st.column(i).name());
        EXPECT_TRUE(reads.count(column)) << "column " << column << " is read by no field";
      }
    }
  }
  // Resets the library singleton so later tests load it afresh.
  CSQLLibrary::resetInstanceForTest();
}

}  // namespace
