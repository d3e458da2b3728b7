#include "foundation/IBErrors.h"

#include "foundation/CException.h"

namespace {

std::string detailText(const DBComponentError& e, const std::string& sql) {
  std::string d = "<SQL CODE>\n" + std::to_string(e.sqlCode) + "\n\n" +
                  "<InterBaseのエラーコード>\n" + std::to_string(e.errorCode) + "\n\n" +
                  "<InterBaseのメッセージ>\n" + e.message + "\n\n";
  if (!sql.empty()) d += "<実行されたSQL>\n" + sql;
  return d;
}

// Short form: error code and message only, never the statement.
std::string shortDetailText(const DBComponentError& e) {
  return "<InterBaseのエラーコード>\n" + std::to_string(e.errorCode) + "\n\n" +
         "<InterBaseのメッセージ>\n" + e.message;
}

}  // namespace

void raiseIBException(const DBComponentError& error, const std::string& location, const std::string& sql) {
  const std::string d = detailText(error, sql);
  if (error.sqlCode == -902) throw IBCriticalError("データベースで問題が発生しました\n\n" + d, location);
  switch (error.errorCode) {
    case 335544323:
      throw IBBadDBFormat("参照しようとしているファイルは有効なデータベースではありません\n\n" + shortDetailText(error),
                          location);
    case 335544344:
      throw IBDBFileNotFound("指定されたデータベースファイルがありません\n\n" + d, location);
    case 335544352:
      throw IBDBUnavailableDB(
          "現在設定されているユーザー及びパスワードではデータベースを使用することができません\n\n" + shortDetailText(error),
          location);
    case 335544375:
      throw IBDBUnavailableDB("参照しようとしているデータベースは使用できません\n\n" + d, location);
    case 335544569:
      throw IBDBDynamicSQLError("動的SQLのエラーです\n\n" + d, location);
    case 335544612:
    case 335544634:
      throw IBSQLSyntaxError("SQLの文法に間違いがあります\n\n" + d, location);
    case 335544744:
      throw IBDBMaximumUser("データベースサーバーの同時使用許可人数を越えています\n\n" + d, location);
    default:
      throw IBSystemError("データベースで問題が発生しました\n\n" + d, location);
  }
}

void raiseIBExceptionWithoutSQL(const DBComponentError& error, const std::string& location) {
  raiseIBException(error, location, std::string());
}
