#pragma once
// Turns a failure reported by the database client into the program's typed
// database exceptions (CException.h), with a Japanese lead sentence and the
// codes of the failure.
#include <string>

// What the database client adapter hands over for one failed call.
struct DBComponentError {
  int sqlCode = 0;       // SQL code (negative for errors; -902 for most attach failures)
  long errorCode = 0;    // the engine's status code (isc_... / gds code, e.g. 335544344)
  std::string message;   // the engine's message text, CP932
};

// Throws the exception class chosen for the error, located at `location`;
// `sql` (may be empty) is the statement text that was executed.
[[noreturn]] void raiseIBException(const DBComponentError& error, const std::string& location,
                                   const std::string& sql);
// The same for calls that execute no statement.
[[noreturn]] void raiseIBExceptionWithoutSQL(const DBComponentError& error, const std::string& location);

// The codes a translated database exception carries in its message text
// (the engine's message without the statement); false when it holds none.
struct IBErrorCodes {
  long sqlCode = 0;
  long errorCode = 0;
  std::string engineMessage;
};
bool readIBErrorCodes(const std::string& message, IBErrorCodes& out);
