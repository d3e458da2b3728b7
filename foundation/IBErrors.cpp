/*
 * Builds the message text of each database exception from the client's codes, picks the exception
 * class by SQL code and then by status code, and parses those codes back out of such a text.
 * raiseIBException always throws. The labels shared by detailText and readIBErrorCodes must stay
 * identical, because readIBErrorCodes finds each field by searching for its label.
 */
#include "foundation/IBErrors.h"

#include "foundation/CException.h"

#include <exception>
#include <string>

namespace {

const std::string kSqlCodeLabel = "<SQL CODE>\n";
const std::string kErrorCodeLabel = "<InterBaseのエラーコード>\n";
const std::string kMessageLabel = "<InterBaseのメッセージ>\n";
const std::string kSqlLabel = "<実行されたSQL>\n";

// Full form: SQL code, status code and engine message, each after its label and followed by a
// blank line, then the statement when one is given.
std::string detailText(const DBComponentError& e, const std::string& sql) {
  std::string d = kSqlCodeLabel + std::to_string(e.sqlCode) + "\n\n" +
                  kErrorCodeLabel + std::to_string(e.errorCode) + "\n\n" +
                  kMessageLabel + e.message + "\n\n";
  if (!sql.empty()) d += kSqlLabel + sql;
  return d;
}

// Short form: error code and message only, never the statement.
std::string shortDetailText(const DBComponentError& e) {
  return kErrorCodeLabel + std::to_string(e.errorCode) + "\n\n" + kMessageLabel + e.message;
}

// std::stol reads the number right after the label and stops at the following newline. The result
// is false when the label is absent or no number follows it.
bool readNumberAfter(const std::string& text, const std::string& label, long& out) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return false;
  try {
    out = std::stol(text.substr(at + label.size()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void raiseIBException(const DBComponentError& error, const std::string& location, const std::string& sql) {
  const std::string d = detailText(error, sql);
  // Checked before the status code, so a -902 failure becomes IBCriticalError whatever its status
  // code.
  if (error.sqlCode == -902) throw IBCriticalError("データベースで問題が発生しました\n\n" + d, location);
  switch (error.errorCode) {
    case 335544323:
      // This case and the one at 335544352 use the short form, so the statement is left out of
      // their text.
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

bool readIBErrorCodes(const std::string& message, IBErrorCodes& out) {
  // Reset first, so a false result leaves every field zero or empty.
  out = IBErrorCodes{};
  if (!readNumberAfter(message, kErrorCodeLabel, out.errorCode)) return false;
  // Optional: the short form has no SQL code label, so sqlCode stays 0 there.
  readNumberAfter(message, kSqlCodeLabel, out.sqlCode);
  const std::size_t at = message.find(kMessageLabel);
  if (at != std::string::npos) {
    const std::size_t from = at + kMessageLabel.size();
    // The engine message runs up to the statement's label when there is one, otherwise to the end
    // of the text.
    const std::size_t sql = message.find("\n\n" + kSqlLabel, from);
    out.engineMessage = message.substr(from, sql == std::string::npos ? std::string::npos : sql - from);
  }
  return true;
}
