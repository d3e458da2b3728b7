/*
 * Keeps every message text, echoes it to standard error until keepQuiet(), and answers without
 * showing anything.
 */
#include "app/control/AutoModeMessageBox.h"

#include "app/control/Startup.h"

plat::MsgResult AutoModeMessageBox::show(const plat::MessageRequest& req) {
  if (!quiet_) writeToolLine(req.text);
  texts_.push_back(req.text);
  switch (req.buttons) {
    case plat::MsgButtons::YesNo:
    case plat::MsgButtons::YesNoCancel: return plat::MsgResult::No;
    default: return plat::defaultAnswer(req.buttons);
  }
}

// Joins the texts from index mark onward; a mark at or past the end gives an empty string.
std::string AutoModeMessageBox::textsSince(std::size_t mark) const {
  std::string out;
  for (std::size_t i = mark; i < texts_.size(); ++i) {
    if (!out.empty()) out += "\r\n";
    out += texts_[i];
  }
  return out;
}
