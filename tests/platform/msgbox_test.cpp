/*
 * Checks the message box service. NonInteractiveMessageBox answers each button set by an
 * affirmative or a negative policy. ScopedRecordingMessageBox replaces the global box for its
 * scope, replays scripted answers and records each request. After a stop request, showMessage
 * returns the negative answer without showing anything.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/stopsignals.h"

using namespace plat;

TEST(MessageBox, NonInteractiveAnswersByPolicy) {
  struct Case { MsgButtons buttons; MsgResult yes, no; } cases[] = {
      {MsgButtons::Ok, MsgResult::Ok, MsgResult::Ok},
      {MsgButtons::OkCancel, MsgResult::Ok, MsgResult::Cancel},
      {MsgButtons::YesNo, MsgResult::Yes, MsgResult::No},
      {MsgButtons::YesNoCancel, MsgResult::Yes, MsgResult::Cancel},
      {MsgButtons::RetryCancel, MsgResult::Retry, MsgResult::Cancel},
      {MsgButtons::AbortRetryIgnore, MsgResult::Ignore, MsgResult::Abort},
  };
  // The default instance answers affirmatively; passing false makes it answer negatively.
  NonInteractiveMessageBox affirmative, negative(false);
  for (const auto& c : cases) {
    MessageRequest r{"題", "本文\n二行目", MsgIcon::Warning, c.buttons, false};
    EXPECT_EQ(affirmative.show(r), c.yes);
    EXPECT_EQ(negative.show(r), c.no);
    // defaultAnswer matches the affirmative column, so for AbortRetryIgnore it is Ignore, not
    // Abort.
    EXPECT_EQ(defaultAnswer(c.buttons), c.yes);
  }
}

TEST(MessageBox, RecordingBoxScriptsAnswersAndRestoresTheService) {
  const auto before = messageBox();
  {
    ScopedRecordingMessageBox box;
    EXPECT_NE(messageBox(), before);
    box->script(MsgResult::No);
    // The trailing true asks for a topmost box, and the recorded request keeps that flag.
    EXPECT_EQ(showMessage("c", "t", MsgIcon::Question, MsgButtons::YesNo, true), MsgResult::No);
    EXPECT_EQ(showMessage("c2", "t2", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);  // script used up
    ASSERT_EQ(box->shown().size(), 2u);
    EXPECT_EQ(box->shown()[0].caption, "c");
    EXPECT_EQ(box->shown()[0].text, "t");
    EXPECT_EQ(box->shown()[0].icon, MsgIcon::Question);
    EXPECT_TRUE(box->shown()[0].topmost);
    EXPECT_FALSE(box->shown()[1].topmost);
  }
  EXPECT_EQ(messageBox(), before);
  setMessageBox(nullptr);  // none means the non-interactive default
  EXPECT_NE(messageBox(), nullptr);
  // Puts the default service back for the tests that follow.
  resetMessageBox();
}

// Once the program is asked to end nobody is asked anything: no box is
// shown, and each button set gets its negative answer.
TEST(MessageBox, NoBoxAfterAStopRequest) {
  ScopedRecordingMessageBox box;
  // Simulates a received SIGTERM as the stop request.
  plat::setStopSignalForTest(SIGTERM);
  struct Case { MsgButtons buttons; MsgResult answer; } cases[] = {
      {MsgButtons::Ok, MsgResult::Ok},          {MsgButtons::OkCancel, MsgResult::Cancel},
      {MsgButtons::YesNo, MsgResult::No},       {MsgButtons::YesNoCancel, MsgResult::Cancel},
      {MsgButtons::RetryCancel, MsgResult::Cancel}, {MsgButtons::AbortRetryIgnore, MsgResult::Abort},
  };
  for (const auto& c : cases) EXPECT_EQ(showMessage("c", "t", MsgIcon::Question, c.buttons), c.answer);
  // Clears the stop request so later tests can show boxes again.
  plat::setStopSignalForTest(0);
  EXPECT_TRUE(box->shown().empty());
}
