/*
 * Checks the script exception family against one class-wide source text. setSourceText stores the
 * text and getSourceLine quotes a line of it. Each exception takes its quoted line when it is
 * built, so its full text stays fixed after the source changes. show and showMacroError go through
 * the platform message box, which the tests replace with a recording box or a throwing one. Cancel
 * in the macro error box sets a class-wide skipping flag that hides every later box.
 */
#include "foundation/CScriptException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/msgbox.h"

namespace {

// Resets the class-wide state both before and after each test, so a test that stops midway still
// leaves the next one a clean start.
class CScriptExceptionTest : public ::testing::Test {
 protected:
  void SetUp() override { CScriptException::resetForTest(); }
  void TearDown() override { CScriptException::resetForTest(); }
};

const char kFiveLines[] = "a = 1\nb = 2  \t\nc = 表\r\nd = 4\ne = 5  ";

}  // namespace

TEST_F(CScriptExceptionTest, SourceLines) {
  struct Case {
    const char* source;
    int line;
    const char* expected;
  } cases[] = {
      {kFiveLines, 1, "a = 1"},
      {kFiveLines, 2, "b = 2"},
      {kFiveLines, 3, "c = 表"},  // carriage return and blanks trimmed, trail byte kept
      {kFiveLines, 5, "e = 5  "},  // unterminated last line: quoted whole
      {kFiveLines, 9, "e = 5  "},  // beyond the end: the last line
      {kFiveLines, 0, ""},
      {kFiveLines, -3, ""},
      {"x\ny\n", 2, "y"},
      {"x\ny\n", 3, ""},  // the empty rest after the final line feed
      {"", 1, ""},
  };
  for (const auto& c : cases) {
    CScriptException::setSourceText(c.source);
    // The source and the line number go into the failure message, so a broken case names itself.
    EXPECT_EQ(CScriptException::getSourceLine(c.line), c.expected) << c.source << " / " << c.line;
  }
}

// The full text joins the message, the quoted line and the line number with blank lines between
// them. It is frozen at construction: after the source becomes "other" the text is unchanged. An
// exception built later with line -1 quotes nothing.
TEST_F(CScriptExceptionTest, FullTextQuotesTheLineOfTheTextRunWhenRaised) {
  CScriptException::setSourceText(kFiveLines);
  ScriptRuntimeErrorException e("ゼロで割りました", 3, "CScriptDivObject::exec()");
  EXPECT_EQ(e.getLine(), 3);
  EXPECT_EQ(e.getFullText(), "ゼロで割りました\n\nソースコード： c = 表\n\n行番号　　　： 3");
  CScriptException::setSourceText("other");
  EXPECT_EQ(e.getFullText(), "ゼロで割りました\n\nソースコード： c = 表\n\n行番号　　　： 3");
  ScriptSyntaxErrorException later("m", -1, "l");
  EXPECT_EQ(later.getFullText(), "m\n\nソースコード： \n\n行番号　　　： -1");
}

// Each kind is thrown from a lambda and caught as CException, so getTitle and show are reached
// through the base. The box from show carries the title as its caption and the message and
// location without the source line, with a warning icon and an OK button.
TEST_F(CScriptExceptionTest, TitlesAndShowWithoutSourceLine) {
  struct Case {
    std::function<void()> raise;
    const char* title;
  } cases[] = {
      {[] { throw ScriptRuntimeErrorException("m", 1, "l"); }, "例外：マクロ実行中のエラー"},
      {[] { throw ScriptBadTerminalException("m", 1, "l"); }, "例外：マクロ解析：異常な状態で解析を終了しました"},
      {[] { throw ScriptSyntaxErrorException("m", 1, "l"); }, "例外：マクロ解析：文法に間違いがあります"},
      {[] { throw ScriptDatabaseRecordNotFound("m", 1, "l"); },
       "例外：マクロ実行中：指定されたデータはデータベースにありません"},
      {[] { throw ScriptRuntimeWarningException("m", 1, "l"); }, "例外：マクロ実行中の注意"},
  };
  CScriptException::setSourceText("source line");
  for (const auto& c : cases) {
    // A fresh recording box for each case, so the size check counts only that case's box.
    plat::ScopedRecordingMessageBox box;
    try {
      c.raise();
      ADD_FAILURE() << "nothing thrown";
    } catch (CException& e) {  // the whole branch is caught as the family's base
      EXPECT_NE(dynamic_cast<CScriptException*>(&e), nullptr);
      EXPECT_EQ(e.getTitle(), c.title);
      e.show();
    }
    ASSERT_EQ(box->shown().size(), 1u);
    EXPECT_EQ(box->shown()[0].caption, c.title);
    EXPECT_EQ(box->shown()[0].text, "< メッセージ >\nm\n\n< 場所 >\nl");
    EXPECT_EQ(box->shown()[0].icon, plat::MsgIcon::Warning);
    EXPECT_EQ(box->shown()[0].buttons, plat::MsgButtons::Ok);
  }
}

// The box is scripted to answer OK first, which leaves the skipping flag clear, then Cancel, which
// sets it. The macro box text is the full text with the quoted line "y = [", then the location,
// then a hint about Cancel, and it offers OK and Cancel.
TEST_F(CScriptExceptionTest, MacroErrorBoxAndSkipAfterCancel) {
  CScriptException::setSourceText("x = 1\ny = [\n");
  ScriptBadTerminalException e("括弧が閉じていません", 2, "CScriptLex::next()");
  plat::ScopedRecordingMessageBox box;
  box->script(plat::MsgResult::Ok);
  e.showMacroError();
  EXPECT_FALSE(CScriptException::isSkipping());
  box->script(plat::MsgResult::Cancel);
  e.showMacroError();
  EXPECT_TRUE(CScriptException::isSkipping());
  ASSERT_EQ(box->shown().size(), 2u);
  const auto& r = box->shown()[0];
  EXPECT_EQ(r.caption, "例外：マクロ解析：異常な状態で解析を終了しました");
  EXPECT_EQ(r.text,
            "< メッセージ >\n括弧が閉じていません\n\nソースコード： y = [\n\n行番号　　　： 2"
            "\n\n< 場所 >\nCScriptLex::next()"
            "\n\n※以降のマクロエラーをスキップするときは[キャンセル]をクリックして下さい");
  EXPECT_EQ(r.icon, plat::MsgIcon::Warning);
  EXPECT_EQ(r.buttons, plat::MsgButtons::OkCancel);

  // From now on nothing is shown, and the flag stays set.
  ScriptRuntimeErrorException other("m", 1, "l");
  // Once skipping is set, neither this exception nor the earlier one shows anything, so the count
  // stays at two.
  other.showMacroError();
  e.showMacroError();
  EXPECT_EQ(box->shown().size(), 2u);
  EXPECT_TRUE(CScriptException::isSkipping());
}

// A message box whose show throws, as it might with no display. showMacroError must absorb the
// error and must not take the failure as a Cancel.
TEST_F(CScriptExceptionTest, MacroErrorBoxNeverRaises) {
  struct Failing : plat::IMessageBox {
    plat::MsgResult show(const plat::MessageRequest&) override { throw std::runtime_error("no display"); }
  };
  plat::setMessageBox(std::make_shared<Failing>());
  ScriptRuntimeErrorException e("m", 1, "l");
  EXPECT_NO_THROW(e.showMacroError());
  EXPECT_FALSE(CScriptException::isSkipping());
  plat::resetMessageBox();
}

// The silent flag starts false, keeps what setSilent sets, and resetForTest clears it again.
TEST_F(CScriptExceptionTest, SilentFlagIsFalseUntilSet) {
  EXPECT_FALSE(CScriptException::isSilent());
  CScriptException::setSilent(true);
  EXPECT_TRUE(CScriptException::isSilent());
  CScriptException::resetForTest();
  EXPECT_FALSE(CScriptException::isSilent());
}
