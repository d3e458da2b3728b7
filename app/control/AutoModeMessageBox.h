#pragma once
// Message boxes of the automatic mode: nobody is there to answer, so no box
// is shown. Every text is kept, so that a failure the installers report
// only by a box still reaches the error list. Until keepQuiet() (the window
// has started: the start-up is over) each text is also the tool's own line
// on standard error, the only sign of a start that ends at once; after it
// none is: standard error then carries only the tool's line for a failure
// neither the error list nor the kit log could tell
// (CMainController::failureUntold). Questions get fixed answers: Yes/No
// questions "No" (an applied kit is not forced over), the others their
// affirmative answer.
#include <string>
#include <vector>

#include "platform/msgbox.h"

class AutoModeMessageBox : public plat::IMessageBox {
 public:
  plat::MsgResult show(const plat::MessageRequest& req) override;
  // Texts shown since the mark, joined by CR LF.
  std::size_t mark() const { return texts_.size(); }
  std::string textsSince(std::size_t mark) const;
  void keepQuiet() { quiet_ = true; }

 private:
  std::vector<std::string> texts_;
  bool quiet_ = false;
};
