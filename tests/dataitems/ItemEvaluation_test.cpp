// Item evaluation through the macro language itself, with the message boxes
// recorded.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataitems/CDataStack.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CScriptException.h"
#include "macro/CScriptVariables.h"
#include "platform/msgbox.h"
#include "tests/dataitems/item_test_support.h"

namespace {

// kTitle is the caption of the first box of every failure report, and kTail ends that box's text;
// the expected texts below are built from them.
const std::string kTitle = "マクロの注意またはエラー";
const std::string kTail = "で、マクロの注意またはエラー発生";

class ItemEvaluation : public dataitems_test::MacroEvaluationTest {
 protected:
  // Reads a variable by running its name as a script, so the value comes back as the script's
  // result text.
  static std::string global(const std::string& name) { return run(name); }
};

using dataitems_test::named;

// Worked trace: the reference script gives 5, which is assigned to &This; the own text sets &seq
// to 5 * 10 = 50, and that is evaluate's result. The cells then run as Suuryou, Tanka, Kingaku,
// adding one each for 51, 52 and 53, whatever order their sources were set in. Memo is outside the
// order, so its text stays.
TEST_F(ItemEvaluation, ReferenceScriptThenOwnTextThenCellsInTheFixedOrder) {
  CStdData item = named("X");
  item.setFieldSource(fid::RefScript, "2 + 3");
  item.setText("&seq = &This * 10: &seq");
  item.setFieldSource(fid::Kingaku, "&seq = &seq + 1: &seq");  // last of the order
  item.setFieldSource(fid::Tanka, "&seq = &seq + 1: &seq");
  item.setFieldSource(fid::Suuryou, "&seq = &seq + 1: &seq");
  item.setFieldSource(fid::Memo, "999");  // not in the order
  item.setFieldText(fid::Memo, "memo");
  EXPECT_EQ(item.evaluate(), "50");
  EXPECT_EQ(item.getFieldText(fid::RefScript), "5");
  EXPECT_EQ(global("&This"), "5");
  EXPECT_EQ(item.getFieldText(fid::Suuryou), "51");
  EXPECT_EQ(item.getFieldText(fid::Tanka), "52");
  EXPECT_EQ(item.getFieldText(fid::Kingaku), "53");
  EXPECT_EQ(item.getFieldText(fid::Memo), "memo");
  // The reference script's text becomes the result 5, but its source is left as written.
  EXPECT_EQ(item.getFieldSource(fid::RefScript), "2 + 3");
  EXPECT_TRUE(CScript::isVariableDefined("&Term"));
  // Depth back at zero shows that evaluate pops every entry it pushed.
  EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
  EXPECT_TRUE(box_->shown().empty());
}

TEST_F(ItemEvaluation, BlankReferenceScriptAssignsTheEmptyTextAndIsKept) {
  CStdData item = named("X");
  Script::setGlobalVariableFromScript("&This", "7");
  item.setFieldSource(fid::RefScript, "  ");
  item.resetModified();
  // A source of only blanks still runs: &This goes from 7 to the empty text, and the blank source
  // is not trimmed away.
  item.runRefScript("");
  EXPECT_EQ(global("&This"), "");
  EXPECT_EQ(item.getFieldSource(fid::RefScript), "  ");
}

TEST_F(ItemEvaluation, FailingReferenceScriptIsRestoredReportedAndTheRowGoesOn) {
  CStdData item = named("X");
  item.setFieldSource(fid::RefScript, "1 +");
  item.setText("4");
  item.setFieldSource(fid::Suuryou, "6");
  item.resetModified();
  // The failing reference script does not stop the row: the own text still gives "4" and Suuryou
  // still gets "6".
  EXPECT_EQ(item.evaluate(), "4");
  EXPECT_EQ(item.getFieldSource(fid::RefScript), "1 +");
  EXPECT_EQ(item.getFieldText(fid::Suuryou), "6");
  // Each failure gives two boxes: an Ok box with the stack trace, then the exception's own box.
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].caption, kTitle);
  EXPECT_EQ(box_->shown()[0].buttons, plat::MsgButtons::Ok);
  // The row itself is on the stack, and the script's line is one deeper.
  EXPECT_EQ(box_->shown()[0].text, "\r\n1: X　\r\n2:     X　1 +\n\n" + kTail);
  EXPECT_EQ(box_->shown()[1].buttons, plat::MsgButtons::OkCancel);  // the exception's own box
  EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
}

TEST_F(ItemEvaluation, FailingOwnTextSkipsTheCells) {
  CStdData item = named("X");
  item.setText("1 +");
  item.setFieldSource(fid::Suuryou, "6");
  // When the own text fails, evaluate returns "" and the cells do not run, so Suuryou is either
  // absent or not "6".
  EXPECT_EQ(item.evaluate(), "");
  EXPECT_FALSE(item.hasField(fid::Suuryou) && item.getFieldText(fid::Suuryou) == "6");
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text, "\r\n1: X　←\r\n\r\n\nの行マクロで、マクロの注意またはエラー発生");

  box_->clear();
  // evaluateLine does not push the item, so the report has no numbered trace lines and begins at
  // the arrow.
  EXPECT_EQ(item.evaluateLine(""), "");  // the stack is not touched
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text, "←\r\n\r\n\nの行マクロで、マクロの注意またはエラー発生");
}

TEST_F(ItemEvaluation, FailingCellIsReportedByItsLabelAndTheNextCellsRun) {
  CStdData item = named("X");
  item.setFieldSource(fid::Suuryou, "1 +");
  item.setFieldSource(fid::Tanka, "8");
  item.setFieldSource(fid::Kingaku, "9");
  // Suuryou's failure is reported under the label D, as kTail shows, and Tanka and Kingaku still
  // run after it.
  item.executeAtoms();
  EXPECT_EQ(item.getFieldText(fid::Tanka), "8");
  EXPECT_EQ(item.getFieldText(fid::Kingaku), "9");
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text, "←\r\n\r\n\nセル[ D ]\n" + kTail);
}

TEST_F(ItemEvaluation, CancelSkipsEveryLaterReport) {
  CStdData item = named("X");
  item.setFieldSource(fid::Suuryou, "1 +");
  item.setFieldSource(fid::Tanka, "2 +");
  item.setFieldSource(fid::Kingaku, "9");
  // The answers are used in order: the first failure's trace box gets Ok and its exception box
  // gets Cancel, which turns skipping on.
  box_->script(plat::MsgResult::Ok);
  box_->script(plat::MsgResult::Cancel);
  item.executeAtoms();
  EXPECT_TRUE(CScriptException::isSkipping());
  // Tanka's failure and the later own-text failure add no boxes, yet Kingaku still runs.
  EXPECT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(item.getFieldText(fid::Kingaku), "9");
  item.setText("1 +");
  EXPECT_EQ(item.evaluate(), "");
  EXPECT_EQ(box_->shown().size(), 2u);
}

TEST_F(ItemEvaluation, TraceOfNestedAndDestroyedItems) {
  CStdData a = named("A");
  CStdData b = named("B");
  CStdData c = named("C");
  c.setText("1 +");
  {
    // Entries pushed by hand show in the trace with four more spaces of indent per level; C is the
    // third level and carries the arrow.
    CDataStackEntry outer(&a);
    CDataStackEntry inner(&b);
    c.evaluate();
  }
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text,
            "\r\n1: A　\r\n2:     B　\r\n3:         C　←\r\n\r\n\nの行マクロで、マクロの注意またはエラー発生");

  box_->clear();
  auto gone = std::make_unique<CStdData>(named("G"));
  {
    CDataStackEntry entry(gone.get());
    gone.reset();
    // The report must not read a live object that reuses the freed address; the destroyed entry is
    // printed as the placeholder text.
    auto other = std::make_unique<CStdData>(named("new"));  // may take the freed address
    c.evaluateLine("");
  }
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text, "1: \r\n*破棄されたデータ*　←\r\n\r\n\nの行マクロで、マクロの注意またはエラー発生");
  // Level 3 gives one space after the colon plus eight spaces of indent.
  EXPECT_EQ(CDataStack::traceLine("X", 3), "3:         X　");
}

TEST_F(ItemEvaluation, TermMacroRunsOnlyWhenDefined) {
  auto runner = std::make_shared<dataitems_test::FakeRunner>();
  runner->onExec = [](const std::string& text) -> std::string {
    // A script error from the term macro is reported in two boxes and not passed on to the caller.
    if (text == "&Term:") throw ScriptRuntimeErrorException("term", 1, "CScript::exec()");
    return "NULL";
  };
  CDataObject::setScriptRunner(runner);
  CStdData item = named("X");
  // runTermMacro looks up "&Term" through the runner's variables, so nothing runs until the
  // variable exists.
  item.runTermMacro();  // not defined: nothing runs
  EXPECT_TRUE(runner->ran.empty());
  runner->variables["&Term"] = "";
  item.runTermMacro();
  EXPECT_EQ(runner->ran, std::vector<std::string>{"&Term:"});
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text, "←\r\n\r\n\nの &Term マクロ\n\n\n\n" + kTail);
}

TEST_F(ItemEvaluation, EvaluationOffItemIsLeftAloneUnlessForced) {
  CStdData item = named("X");
  item.setText("3");
  item.setFieldSource(fid::Suuryou, "6");
  // With UserFixedFlag at "4", evaluate returns "" and leaves the cells unevaluated; inside a
  // CForceEdit scope the same item gives "3" and Suuryou gets "6".
  item.setFieldText(fid::UserFixedFlag, "4");
  EXPECT_EQ(item.evaluate(), "");
  EXPECT_FALSE(item.hasField(fid::Suuryou) && !item.getFieldText(fid::Suuryou).empty());
  CForceEdit force;
  EXPECT_EQ(item.evaluate(), "3");
  EXPECT_EQ(item.getFieldText(fid::Suuryou), "6");
}

TEST_F(ItemEvaluation, OtherExceptionsPassWithTheStackPoppedAndTheScriptRestored) {
  auto runner = std::make_shared<dataitems_test::FakeRunner>();
  runner->onExec = [](const std::string& text) -> std::string {
    // The prefix test matches the assignment of the reference script's result to &This, so the
    // failure comes mid-evaluation.
    if (text.rfind("&This", 0) == 0) throw std::runtime_error("engine");
    return "NULL";
  };
  CDataObject::setScriptRunner(runner);
  CStdData item = named("X");
  item.setFieldSource(fid::RefScript, "ref");
  // An exception that is not a script exception shows no boxes and propagates, but the stack is
  // still popped and the reference script's source is put back.
  EXPECT_THROW(item.evaluate(), std::runtime_error);
  EXPECT_EQ(item.getFieldSource(fid::RefScript), "ref");
  EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
  EXPECT_TRUE(box_->shown().empty());
}

}  // namespace
