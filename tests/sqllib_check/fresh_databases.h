#pragma once
// Fresh databases of every kind made from the reference schemas, for the
// checks that run the shipped statements.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fb/fb_database.h"
#include "tests/support/test_env.h"

namespace vt_shipped {

struct FreshDatabase {
  std::unique_ptr<fb::Database> db;
  std::set<std::string> columns;  // upper case, every user table
};

// One database per kind, by schema name, plus "KisoTanka_2.01": the
// KisoTanka database whose Tanka table has the 2.01 patch. Attached.
std::map<std::string, FreshDatabase> createDatabases(const vt_test::TempDir& dir);

// The databases of createDatabases a statement of the library version runs
// on: its kind's when its name carries a kind word, every kind's otherwise.
std::vector<std::string> databasesOfStatement(const std::string& name, const std::string& version);

// The column a parameter stands for: copy statements name their source and
// destination keys "S_x" and "D_x". Upper case.
std::string columnOfParam(const std::string& param);

}  // namespace vt_shipped
