#pragma once
// The one place that tells what an exception is: the program's own
// (CException), the platform's, a standard one, or the few that stand for
// the fatal calculation and memory errors. Handlers catch everything with
// catch (...) and ask here.
#include <exception>
#include <functional>
#include <string>

class CException;

struct CaughtException {
  enum class Kind {
    Program,   // CException: shows itself
    Fatal,     // fixed message and caption (memory, calculation)
    Platform,  // platform or standard exception: its own message
    Unknown,   // anything else
  };
  Kind kind = Kind::Unknown;
  std::string caption;   // Fatal only
  std::string message;   // Fatal, Platform: the text; Program: its message
  std::string location;  // Program only
  std::exception_ptr ptr;
};

// The exception currently being handled (call inside a catch block), or the
// given one.
CaughtException classifyException(std::exception_ptr e = std::current_exception());

// One text that describes it for a list or a log: a program exception as
// "< メッセージ >\r\n" + message + "\r\n\r\n< 場所 >\r\n" + location, others
// as their message.
std::string describeException(const CaughtException& c);

// A command handler's catch-all: the program's exceptions show themselves,
// the rest show their message with an error icon; the program goes on.
void showHandledException(const CaughtException& c);
// Runs a command handler under that catch-all (the GUI's event handlers must
// not let anything through to the toolkit).
void runHandler(const std::function<void()>& handler);

// The outermost handler's box: a program exception shows itself; a fatal one
// its message + "\nアプリケーションを終了します。" with an error icon; the
// rest its message under "C++例外" with a warning icon.
void showFatalException(const CaughtException& c);
