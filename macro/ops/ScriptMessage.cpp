/*
 * Translates button-set names into platform button enums and turns the pressed answer back into a
 * numeric identifier.
 */
#include "macro/ops/ScriptMessage.h"

namespace Script::ops {

plat::MsgButtons buttonsOfText(std::string_view text) {
  using B = plat::MsgButtons;
  if (text == "MB_OKCANCEL") return B::OkCancel;
  if (text == "MB_ABORTRETRYIGNORE") return B::AbortRetryIgnore;
  if (text == "MB_YESNOCANCEL") return B::YesNoCancel;
  if (text == "MB_YESNO") return B::YesNo;
  if (text == "MB_RETRYCANCEL") return B::RetryCancel;
  // "MB_OK" and every unknown text both end here as OK.
  return B::Ok;
}

int buttonIdentifier(plat::MsgResult answer) {
  using R = plat::MsgResult;
  switch (answer) {
    case R::Ok: return 1;
    case R::Cancel: return 2;
    case R::Abort: return 3;
    case R::Retry: return 4;
    case R::Ignore: return 5;
    case R::Yes: return 6;
    case R::No: return 7;
  }
  // An answer outside the listed enumerators reads as OK (1).
  return 1;
}

}  // namespace Script::ops
