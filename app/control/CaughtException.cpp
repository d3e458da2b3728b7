/*
 * Turns a caught exception into a CaughtException record and shows it. classifyException rethrows
 * the pointer and sorts it by catch order; describeException gives text for a list; the show
 * functions pick box, icon and caption by kind; runHandler wraps a command handler in the handled
 * path.
 */
#include "app/control/CaughtException.h"

#include <new>
#include <stdexcept>

#include "foundation/CException.h"
#include "platform/errors.h"
#include "platform/msgbox.h"

CaughtException classifyException(std::exception_ptr e) {
  CaughtException c;
  c.ptr = e;
  auto fatal = [&](const char* message, const char* caption) {
    c.kind = CaughtException::Kind::Fatal;
    c.message = message;
    c.caption = caption;
  };
  // A null pointer, as when called outside a catch block, stays Unknown with an empty message.
  if (!e) return c;
  try {
    std::rethrow_exception(e);
  } catch (const CException& x) {
    c.kind = CaughtException::Kind::Program;
    c.message = x.getMessage();
    c.location = x.getLocation();
  } catch (const std::bad_alloc&) {
    fatal("メモリが不足しています。", "メモリの確保失敗");
  } catch (const std::underflow_error&) {
    fatal("実数の計算中、値が小さすぎて数値を表せなくなりました。", "計算のアンダーフロー");
  } catch (const std::overflow_error&) {
    fatal("実数の計算中にオーバーフローが発生しました。", "計算のオーバーフロー");
  } catch (const std::exception& x) {
    c.kind = CaughtException::Kind::Platform;
    c.message = plat::exceptionMessage(x);
  } catch (...) {
    c.kind = CaughtException::Kind::Unknown;
    c.message = "不明な例外が発生しました。";
  }
  return c;
}

std::string describeException(const CaughtException& c) {
  if (c.kind == CaughtException::Kind::Program)
    return "< メッセージ >\r\n" + c.message + "\r\n\r\n< 場所 >\r\n" + c.location;
  return c.message;
}

void showFatalException(const CaughtException& c) {
  switch (c.kind) {
    case CaughtException::Kind::Program:
      try {
        // The stored pointer is rethrown so the original CException object shows itself.
        std::rethrow_exception(c.ptr);
      } catch (CException& x) {
        x.show();
      } catch (...) {
      }
      return;
    case CaughtException::Kind::Fatal:
      plat::showMessage(c.caption, c.message + "\nアプリケーションを終了します。", plat::MsgIcon::Error);
      return;
    default:
      plat::showMessage("C++例外", c.message, plat::MsgIcon::Warning);
  }
}

void showHandledException(const CaughtException& c) {
  if (c.kind == CaughtException::Kind::Program) {
    // Program exceptions take the same self-showing path here as at the outermost handler.
    showFatalException(c);
    return;
  }
  plat::showMessage("", c.message, plat::MsgIcon::Error);
}

void runHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    showHandledException(classifyException());
  }
}
