/*
 * Checks how raiseIBException and raiseIBExceptionWithoutSQL turn a DBComponentError into a
 * CException subclass, title, message and location. Each call runs through raise, which catches
 * the exception and flattens it into a Raised record. The expected messages are rebuilt with
 * fullDetail, so the layout of the detail block is fixed in one place.
 */
#include "foundation/IBErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "foundation/CException.h"

namespace {

// Snapshot of a caught exception, where type is the typeid name of the class actually thrown so
// that derived classes can be told apart.
struct Raised {
  std::string type;
  std::string title;
  std::string message;
  std::string location;
};

// Runs f and returns what its CException carries. If f returns normally, the test is marked failed
// and an empty Raised comes back, so the later comparisons fail as well.
Raised raise(const std::function<void()>& f) {
  try {
    f();
  } catch (const CException& e) {
    return {typeid(e).name(), e.getTitle(), e.getMessage(), e.getLocation()};
  }
  ADD_FAILURE() << "nothing thrown";
  return {};
}

const char kDbTitle[] = "例外：データベースの例外";
const char kSql[] = "SELECT * FROM SysInfo";

// Expected detail with the SQL code, the error code, the engine text and, only for a non-empty
// sql, the executed statement. For example, fullDetail(-104, 12, "") still ends with "engine says"
// followed by a blank line.
std::string fullDetail(int sqlCode, long code, const std::string& sql) {
  std::string d = "<SQL CODE>\n" + std::to_string(sqlCode) + "\n\n<InterBaseのエラーコード>\n" +
                  std::to_string(code) + "\n\n<InterBaseのメッセージ>\nengine says\n\n";
  if (!sql.empty()) d += "<実行されたSQL>\n" + sql;
  return d;
}

TEST(IBErrors, EachErrorCodeGivesItsClassAndText) {
  struct Case {
    long code;
    const std::type_info& type;
    const char* lead;
    // When true, the message carries only the error code and the engine text, with no SQL code, no
    // statement and no trailing blank line.
    bool shortDetail;
  } cases[] = {
      {335544323, typeid(IBBadDBFormat), "参照しようとしているファイルは有効なデータベースではありません", true},
      {335544344, typeid(IBDBFileNotFound), "指定されたデータベースファイルがありません", false},
      {335544352, typeid(IBDBUnavailableDB),
       "現在設定されているユーザー及びパスワードではデータベースを使用することができません", true},
      {335544375, typeid(IBDBUnavailableDB), "参照しようとしているデータベースは使用できません", false},
      {335544569, typeid(IBDBDynamicSQLError), "動的SQLのエラーです", false},
      {335544612, typeid(IBSQLSyntaxError), "SQLの文法に間違いがあります", false},
      {335544634, typeid(IBSQLSyntaxError), "SQLの文法に間違いがあります", false},
      {335544744, typeid(IBDBMaximumUser), "データベースサーバーの同時使用許可人数を越えています", false},
      {335544345, typeid(IBSystemError), "データベースで問題が発生しました", false},
      {-1, typeid(IBSystemError), "データベースで問題が発生しました", false},
      {0, typeid(IBSystemError), "データベースで問題が発生しました", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    DBComponentError e{-104, c.code, "engine says"};
    // Each case is raised once with a statement and once with an empty one, which drops the SQL
    // section.
    for (const std::string& sql : {std::string(kSql), std::string()}) {
      Raised r = raise([&] { raiseIBException(e, "CSQLAccess::execSQL", sql); });
      EXPECT_EQ(r.type, c.type.name());
      EXPECT_EQ(r.location, "CSQLAccess::execSQL");
      std::string detail = c.shortDetail
                               ? "<InterBaseのエラーコード>\n" + std::to_string(c.code) + "\n\n<InterBaseのメッセージ>\nengine says"
                               : fullDetail(-104, c.code, sql);
      EXPECT_EQ(r.message, std::string(c.lead) + "\n\n" + detail);
      // Only IBBadDBFormat has its own title, and every other class shares kDbTitle.
      EXPECT_EQ(r.title, c.type == typeid(IBBadDBFormat) ? "例外：有効なデータベースファイルではない" : kDbTitle);
    }
  }
}

TEST(IBErrors, SqlCode902IsCriticalWhateverTheErrorCode) {
  // These include codes that map to their own classes above, plus 12, which is in no case, to show
  // that SQL code -902 wins over the error code.
  for (long code : {335544344L, 335544323L, 335544352L, 12L}) {
    Raised r = raise([&] { raiseIBExceptionWithoutSQL({-902, code, "engine says"}, "CDBConnecter::login"); });
    EXPECT_EQ(r.type, typeid(IBCriticalError).name());
    EXPECT_EQ(r.title, kDbTitle);
    EXPECT_EQ(r.message, "データベースで問題が発生しました\n\n" + fullDetail(-902, code, ""));
    EXPECT_EQ(r.location, "CDBConnecter::login");
  }
  // The message of the engine is kept as it is, line breaks and all.
  Raised r = raise([] { raiseIBException({-902, 335544344, "I/O error\n\nopen \"x\""}, "L", kSql); });
  EXPECT_EQ(r.message,
            "データベースで問題が発生しました\n\n<SQL CODE>\n-902\n\n<InterBaseのエラーコード>\n335544344\n\n"
            "<InterBaseのメッセージ>\nI/O error\n\nopen \"x\"\n\n<実行されたSQL>\nSELECT * FROM SysInfo");
}

}  // namespace
