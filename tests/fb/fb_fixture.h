#pragma once
// A fresh database in a temporary folder per test.
#include <gtest/gtest.h>

#include <string>

#include "platform/fb/fb_database.h"
#include "platform/fb/fb_statement.h"
#include "tests/support/db_env.h"
#include "tests/support/test_env.h"

namespace fb_test {

class FbTest : public ::testing::Test {
 protected:
  // Creates the database file `file` in the test folder (attached) and
  // the table T.
  void createDb(const std::string& file = "test.fdb") {
    path_ = dir_.file(file);
    db_.setName(path_);
    dbtest::setConnectionParams(db_);
    db_.createDatabase(8192, "SJIS_0208");
    db_.executeImmediate(
        "CREATE TABLE T ("
        " ID INTEGER NOT NULL PRIMARY KEY,"
        " NAME VARCHAR(10),"
        " CODE CHAR(5),"
        " MEMO BLOB SUB_TYPE TEXT,"
        " QTY NUMERIC(15,2),"
        " RATE DOUBLE PRECISION,"
        " D DATE,"
        " NOTE VARCHAR(40))");
  }

  // Runs a statement of named parameters bound from texts (nullptr = NULL).
  void run(const std::string& sql, dbtest::Values values = {}) { dbtest::exec(db_, sql, values); }

  // Value of the first row's first column as text (empty result: "<none>").
  std::string scalar(const std::string& sql) { return dbtest::scalar(db_, sql); }

  vt_test::TempDir dir_;
  std::string path_;
  fb::Database db_;
};

}  // namespace fb_test
