#pragma once
// The user's side of the program as a small service: message boxes. The GUI
// installs its own implementation; tests install a recording fake; runs
// without a person use the non-interactive one.
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class MsgIcon { None, Information, Warning, Error, Question };
// Button sets as the original message boxes offer them.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageRequest {
  std::string caption;  // CP932
  std::string text;     // CP932
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  bool topmost = false;
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  virtual MsgResult show(const MessageRequest& req) = 0;
};

// Process-wide service; by default the non-interactive one.
std::shared_ptr<IMessageBox> messageBox();
void setMessageBox(std::shared_ptr<IMessageBox> box);
// Test-only: back to the default service.
void resetMessageBox();

// Shorthand for callers. After a stop request (plat::stopRequested) no box
// is shown: the answer is the negative one of the button set (Cancel, No,
// Abort; Ok for Ok alone). A box open when the request comes is closed by
// the user interface's watch, and its answer is that negative one too.
MsgResult showMessage(const std::string& caption, const std::string& text,
                      MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                      bool topmost = false);

// Writes each box to stderr as UTF-8 and answers by a fixed policy: the
// affirmative answer of the button set (Ok, Yes, Retry) unless configured to
// answer negatively (Cancel / No).
class NonInteractiveMessageBox : public IMessageBox {
 public:
  explicit NonInteractiveMessageBox(bool affirmative = true) : affirmative_(affirmative) {}
  MsgResult show(const MessageRequest& req) override;

 private:
  bool affirmative_;
};

// Records every request and answers from a script (first in, first out);
// when the script is empty it answers the affirmative default.
class RecordingMessageBox : public IMessageBox {
 public:
  MsgResult show(const MessageRequest& req) override;
  void script(MsgResult answer) { answers_.push_back(answer); }
  const std::vector<MessageRequest>& shown() const { return shown_; }
  void clear() { shown_.clear(); answers_.clear(); }

 private:
  std::vector<MessageRequest> shown_;
  std::deque<MsgResult> answers_;
};

// The affirmative answer of a button set.
MsgResult defaultAnswer(MsgButtons b);

// Installs a RecordingMessageBox for the life of the guard (tests).
class ScopedRecordingMessageBox {
 public:
  ScopedRecordingMessageBox();
  ~ScopedRecordingMessageBox();
  RecordingMessageBox& operator*() { return *box_; }
  RecordingMessageBox* operator->() { return box_.get(); }

 private:
  std::shared_ptr<RecordingMessageBox> box_;
  std::shared_ptr<IMessageBox> previous_;
};

}  // namespace plat
