/*
 * Builds the message-box text and defines a constructor for each exception subclass, each fixing
 * its own title; the seven database errors share one title. display shows the title and the
 * labelled message and location as a warning with an OK button.
 */
#include "foundation/CException.h"

#include "foundation/TextUtils.h"
#include "platform/msgbox.h"

std::string CException::displayText() const {
  return "< メッセージ >\n" + message_ + "\n\n< 場所 >\n" + location_;
}

void CException::display() {
  plat::showMessage(title_, displayText(), plat::MsgIcon::Warning, plat::MsgButtons::Ok);
}

namespace {
const char kDatabaseTitle[] = "例外：データベースの例外";
}

// Each generated constructor uses the two-argument base, which leaves the title empty, so setTitle
// must follow.
#define VT_DEFINE_EXCEPTION(Name, Title)                        \
  Name::Name(std::string message, std::string location)         \
      : CException(std::move(message), std::move(location)) {   \
    setTitle(Title);                                            \
  }

VT_DEFINE_EXCEPTION(IBCriticalError, kDatabaseTitle)
VT_DEFINE_EXCEPTION(IBSQLSyntaxError, kDatabaseTitle)
VT_DEFINE_EXCEPTION(IBDBFileNotFound, kDatabaseTitle)
VT_DEFINE_EXCEPTION(IBDBMaximumUser, kDatabaseTitle)
VT_DEFINE_EXCEPTION(IBDBUnavailableDB, kDatabaseTitle)
VT_DEFINE_EXCEPTION(IBDBDynamicSQLError, kDatabaseTitle)
VT_DEFINE_EXCEPTION(IBSystemError, kDatabaseTitle)
VT_DEFINE_EXCEPTION(IBBadDBFormat, "例外：有効なデータベースファイルではない")
VT_DEFINE_EXCEPTION(IBExeInfoMissmatch, "例外：実行環境情報の不一致")
VT_DEFINE_EXCEPTION(FileNotFoundException, "例外：指定されたファイルが見つかりません")
VT_DEFINE_EXCEPTION(IllegalFileFormatException, "例外：ファイルの書式に問題があります")
VT_DEFINE_EXCEPTION(OtherFileException, "例外：ファイル操作中に問題が発生しました")
VT_DEFINE_EXCEPTION(SQLSequenceNotFoundException, "例外：指定されたSQLシーケンスデータがありません")
VT_DEFINE_EXCEPTION(GUIListIndexException, "例外：GUIリストの不正インデックス指定")
VT_DEFINE_EXCEPTION(RunTimeException, "例外：実行時エラー")
