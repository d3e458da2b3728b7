/*
 * Keeps one process-wide message box service behind a function-local shared pointer, which
 * setMessageBox and resetMessageBox replace and showMessage reads. After a stop request, checked
 * both before a box shows and after it returns, showMessage gives the negative answer of the
 * button set; defaultAnswer gives the affirmative one. The scoped guard installs a recording box
 * and restores the service it found.
 */
#include "platform/msgbox.h"

#include <iostream>

#include "platform/cp932.h"
#include "platform/stopsignals.h"

namespace plat {

namespace {
std::shared_ptr<IMessageBox>& current() {
  static std::shared_ptr<IMessageBox> box = std::make_shared<NonInteractiveMessageBox>();
  return box;
}
}  // namespace

std::shared_ptr<IMessageBox> messageBox() { return current(); }
void setMessageBox(std::shared_ptr<IMessageBox> box) {
  // A null box installs a fresh non-interactive default, so current() never holds null.
  current() = box ? std::move(box) : std::make_shared<NonInteractiveMessageBox>();
}
void resetMessageBox() { current() = std::make_shared<NonInteractiveMessageBox>(); }

static MsgResult negativeAnswer(MsgButtons b);

MsgResult showMessage(const std::string& caption, const std::string& text, MsgIcon icon,
                      MsgButtons buttons, bool topmost) {
  // The program is ending: nobody is asked to wait for it.
  if (stopRequested()) return negativeAnswer(buttons);
  // Hold our own reference: the box may replace the service while it shows.
  std::shared_ptr<IMessageBox> box = current();
  const MsgResult answer = box->show(MessageRequest{caption, text, icon, buttons, topmost});
  // A box the request closed was answered by nobody.
  return stopRequested() ? negativeAnswer(buttons) : answer;
}

MsgResult defaultAnswer(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    // With AbortRetryIgnore the affirmative answer here is Ignore.
    case MsgButtons::AbortRetryIgnore: return MsgResult::Ignore;
  }
  // Reached only for a value outside the enumerators.
  return MsgResult::Ok;
}

static MsgResult negativeAnswer(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    // OkCancel, YesNoCancel and RetryCancel all fall here and answer Cancel.
    default: return MsgResult::Cancel;
  }
}

MsgResult NonInteractiveMessageBox::show(const MessageRequest& req) {
  std::cerr << "[" << cp932::toUtf8Lossy(req.caption) << "] " << cp932::toUtf8Lossy(req.text) << std::endl;
  return affirmative_ ? defaultAnswer(req.buttons) : negativeAnswer(req.buttons);
}

MsgResult RecordingMessageBox::show(const MessageRequest& req) {
  shown_.push_back(req);
  // An empty script answers the affirmative default, e.g. Yes for YesNo.
  if (answers_.empty()) return defaultAnswer(req.buttons);
  MsgResult r = answers_.front();
  answers_.pop_front();
  return r;
}

ScopedRecordingMessageBox::ScopedRecordingMessageBox()
    : box_(std::make_shared<RecordingMessageBox>()), previous_(messageBox()) {
  setMessageBox(box_);
}

ScopedRecordingMessageBox::~ScopedRecordingMessageBox() { setMessageBox(previous_); }

}  // namespace plat
