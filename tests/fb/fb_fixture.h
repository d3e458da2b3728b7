#pragma once
// A fresh database in a temporary folder per test.
#include <gtest/gtest.h>

#include <string>

#include "platform/fb/fb_database.h"
#include "platform/fb/fb_statement.h"
#include "tests/support/test_env.h"

namespace fb_test {

// Connection parameters of every test database.
inline void setParams(fb::Database& db) {
  db.params().clear();
  db.params().add("user_name=SYSDBA");
  db.params().add("password=masterkey");
  db.params().add("lc_ctype=SJIS_0208");
}

inline void setTransactionParams(fb::Database& db) {
  db.defaultTransaction().params().clear();
  db.defaultTransaction().params().add("read_committed");
  db.defaultTransaction().params().add("rec_version");
  db.defaultTransaction().params().add("nowait");
}

class FbTest : public ::testing::Test {
 protected:
  // Creates the database file `file` in the test folder (attached) and
  // the table T.
  void createDb(const std::string& file = "test.fdb") {
    path_ = dir_.file(file);
    db_.setName(path_);
    setParams(db_);
    setTransactionParams(db_);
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

  // Runs a statement of named parameters bound from texts ("" = NULL).
  void run(const std::string& sql,
           std::initializer_list<std::pair<const char*, const char*>> values = {}) {
    fb::Statement s(&db_);
    s.setSql(sql);
    s.prepare();
    for (const auto& [name, value] : values) {
      if (value == nullptr) {
        s.paramByName(name).setNull();
      } else {
        s.paramByName(name).setText(value);
      }
    }
    s.execute();
  }

  // Value of the first row's first column as text (empty result: "<none>").
  std::string scalar(const std::string& sql) {
    fb::Statement s(&db_);
    s.setSql(sql);
    s.execute();
    return s.eof() ? "<none>" : s.column(0).asText();
  }

  vt_test::TempDir dir_;
  std::string path_;
  fb::Database db_;
};

}  // namespace fb_test
