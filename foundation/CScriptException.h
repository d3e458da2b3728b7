#pragma once
// Errors of the macro language. Besides title, message and location a macro
// error carries the macro line it belongs to and quotes that line from the
// macro most recently run. Its own box lets the user silence every later
// macro error of the run.
#include <cstdint>
#include <string>

#include "foundation/CException.h"

class CScriptException : public CException {
 public:
  // The subclass sets the title.
  CScriptException(std::string message, std::int32_t line, std::string location);

  // The macro error box; nothing once the user has chosen to skip. Never
  // raises.
  virtual void showMacroError();

  std::int32_t getLine() const { return line_; }
  // Message, quoted source line and line number, fixed at construction.
  const std::string& getFullText() const { return fullText_; }

  // Set when the user answers Cancel in a macro error box; stays set.
  static bool isSkipping();
  // Callers that report macro errors themselves stay quiet while this is
  // set; nothing sets it unless a caller does.
  static bool isSilent();
  static void setSilent(bool silent);
  // The macro runner hands over the text of every run.
  static void setSourceText(const std::string& text);
  // The given line of the kept text, right-trimmed; empty below line 1; the
  // unterminated rest of the text once no line feed is left.
  static std::string getSourceLine(std::int32_t line);
  // Test-only: empty source text, skip and silent flags cleared.
  static void resetForTest();

 private:
  std::int32_t line_;
  std::string fullText_;
};

#define VT_DECLARE_SCRIPT_EXCEPTION(Name)                                  \
  class Name : public CScriptException {                                   \
   public:                                                                 \
    Name(std::string message, std::int32_t line, std::string location);    \
  };

VT_DECLARE_SCRIPT_EXCEPTION(ScriptRuntimeErrorException)
VT_DECLARE_SCRIPT_EXCEPTION(ScriptBadTerminalException)
VT_DECLARE_SCRIPT_EXCEPTION(ScriptSyntaxErrorException)
VT_DECLARE_SCRIPT_EXCEPTION(ScriptDatabaseRecordNotFound)
VT_DECLARE_SCRIPT_EXCEPTION(ScriptRuntimeWarningException)

#undef VT_DECLARE_SCRIPT_EXCEPTION
