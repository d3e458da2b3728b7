#pragma once
// Message boxes of the automatic mode: nobody is there to answer, so no box
// is shown. Every text goes to stderr and is kept, so that a failure the
// installers report only by a box still reaches the error list; questions
// get fixed answers: Yes/No questions "No" (an applied kit is not forced
// over), the others their affirmative answer.
#include <string>
#include <vector>

#include "platform/msgbox.h"

class AutoModeMessageBox : public plat::IMessageBox {
 public:
  plat::MsgResult show(const plat::MessageRequest& req) override;
  // Texts shown since the mark, joined by CR LF.
  std::size_t mark() const { return texts_.size(); }
  std::string textsSince(std::size_t mark) const;

 private:
  std::vector<std::string> texts_;
};
