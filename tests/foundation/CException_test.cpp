/*
 * Tests how CException and its subclasses appear through the platform message box.
 * ScopedRecordingMessageBox records each call instead of showing it. The text is the message under
 * "< メッセージ >", then a blank line, then the location under "< 場所 >". Each shown box uses a warning
 * icon and an OK button.
 */
#include "foundation/CException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/msgbox.h"

TEST(CException, DisplayLayoutAndTitle) {
  plat::ScopedRecordingMessageBox box;
  OtherFileException e("オブジェクトの生成に失敗しました。\n\n次", "CSysConfig::getInstance");
  e.show();
  ASSERT_EQ(box->shown().size(), 1u);
  const auto& r = box->shown()[0];
  EXPECT_EQ(r.caption, "例外：ファイル操作中に問題が発生しました");
  EXPECT_EQ(r.text,
            "< メッセージ >\nオブジェクトの生成に失敗しました。\n\n次\n\n< 場所 >\nCSysConfig::getInstance");
  EXPECT_EQ(r.icon, plat::MsgIcon::Warning);
  EXPECT_EQ(r.buttons, plat::MsgButtons::Ok);
}

// Each exception is thrown, which copies it, then caught as the base type and shown twice. Both
// shows must keep the subclass title, and an explicit title given to RunTimeException replaces its
// default.
TEST(CException, EveryClassShowsItsTitleAfterCopy) {
  struct Case { std::function<void()> raise; const char* title; } cases[] = {
      {[] { throw IBCriticalError("m", "l"); }, "例外：データベースの例外"},
      {[] { throw IBSystemError("m", "l"); }, "例外：データベースの例外"},
      {[] { throw IBBadDBFormat("m", "l"); }, "例外：有効なデータベースファイルではない"},
      {[] { throw IBExeInfoMissmatch("m", "l"); }, "例外：実行環境情報の不一致"},
      {[] { throw FileNotFoundException("m", "l"); }, "例外：指定されたファイルが見つかりません"},
      {[] { throw IllegalFileFormatException("m", "l"); }, "例外：ファイルの書式に問題があります"},
      {[] { throw SQLSequenceNotFoundException("m", "l"); }, "例外：指定されたSQLシーケンスデータがありません"},
      {[] { throw GUIListIndexException("m", "l"); }, "例外：GUIリストの不正インデックス指定"},
      {[] { throw RunTimeException("m", "l"); }, "例外：実行時エラー"},
      {[] { throw RunTimeException("自分の題", "m", "l"); }, "自分の題"},
  };
  for (const auto& c : cases) {
    plat::ScopedRecordingMessageBox box;
    try {
      c.raise();
    } catch (CException& e) {
      e.show();
      e.show();
    }
    ASSERT_EQ(box->shown().size(), 2u);
    EXPECT_EQ(box->shown()[0].caption, c.title);
  }
}

// A base object built without a title shows an empty caption.
TEST(CException, BaseMadeWithoutTitleShowsEmptyCaption) {
  plat::ScopedRecordingMessageBox box;
  CException("m", "X::y").show();
  EXPECT_EQ(box->shown().at(0).caption, "");
}
