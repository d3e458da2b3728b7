#pragma once
// Button sets and answers of the macro's message boxes.
#include <string_view>

#include "platform/msgbox.h"

namespace Script::ops {

// "MB_OK", "MB_OKCANCEL", "MB_ABORTRETRYIGNORE", "MB_YESNOCANCEL",
// "MB_YESNO", "MB_RETRYCANCEL" (exact, case included); OK for any other text.
plat::MsgButtons buttonsOfText(std::string_view text);
// The identifier a macro sees for the pressed button: OK 1, Cancel 2,
// Abort 3, Retry 4, Ignore 5, Yes 6, No 7.
int buttonIdentifier(plat::MsgResult answer);

}  // namespace Script::ops
