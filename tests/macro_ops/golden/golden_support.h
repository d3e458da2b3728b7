#pragma once
// Golden macro tests: a macro text runs through the whole engine and yields
// a result text, or an exception of a class with a message head and a
// location.
#include <gtest/gtest.h>

#include <string>

#include "foundation/CScriptException.h"
#include "platform/cp932.h"

namespace golden {

enum class Raised { Runtime, Syntax, Warning, BadTerminal };

struct Text {
  const char* macro;
  const char* text;
};

struct Failure {
  const char* macro;
  Raised raised;
  const char* head;      // the message starts with it
  const char* location;  // exact; nullptr: not checked
};

// The runner's text of a macro: "NULL" for none.
std::string run(const std::string& macro);

inline const char* nameOf(Raised r) {
  switch (r) {
    case Raised::Runtime: return "ScriptRuntimeErrorException";
    case Raised::Syntax: return "ScriptSyntaxErrorException";
    case Raised::Warning: return "ScriptRuntimeWarningException";
    case Raised::BadTerminal: return "ScriptBadTerminalException";
  }
  return "?";
}

inline bool is(const CScriptException& e, Raised r) {
  switch (r) {
    case Raised::Runtime: return dynamic_cast<const ScriptRuntimeErrorException*>(&e) != nullptr;
    case Raised::Syntax: return dynamic_cast<const ScriptSyntaxErrorException*>(&e) != nullptr;
    case Raised::Warning: return dynamic_cast<const ScriptRuntimeWarningException*>(&e) != nullptr;
    case Raised::BadTerminal: return dynamic_cast<const ScriptBadTerminalException*>(&e) != nullptr;
  }
  return false;
}

inline std::string utf8(const std::string& s) { return plat::cp932::toUtf8Lossy(s); }

inline void expectText(const Text& c) {
  try {
    EXPECT_EQ(utf8(run(c.macro)), utf8(c.text)) << utf8(c.macro);
  } catch (const CScriptException& e) {
    ADD_FAILURE() << utf8(c.macro) << " raised " << utf8(e.getMessage()) << " at " << e.getLocation();
  }
}

// The exception a macro raises; fails the test when it raises none.
inline void expectFailure(const Failure& c) {
  try {
    std::string text = run(c.macro);
    ADD_FAILURE() << utf8(c.macro) << " gave " << utf8(text) << ", expected " << nameOf(c.raised);
  } catch (const CScriptException& e) {
    EXPECT_TRUE(is(e, c.raised)) << utf8(c.macro) << ": expected " << nameOf(c.raised) << ", got "
                                 << utf8(e.getTitle()) << ": " << utf8(e.getMessage());
    EXPECT_EQ(utf8(e.getMessage().substr(0, std::string(c.head).size())), utf8(c.head)) << utf8(c.macro);
    if (c.location) EXPECT_EQ(e.getLocation(), c.location) << utf8(c.macro);
  }
}

// The exact message of the exception a macro raises.
inline void expectMessage(const char* macro, const char* message) {
  try {
    run(macro);
    ADD_FAILURE() << utf8(macro) << " raised nothing";
  } catch (const CScriptException& e) {
    EXPECT_EQ(utf8(e.getMessage()), utf8(message)) << utf8(macro);
    EXPECT_EQ(e.getLine(), 1) << utf8(macro);
  }
}

template <class Range>
void expectTexts(const Range& cases) {
  for (const Text& c : cases) expectText(c);
}
template <class Range>
void expectFailures(const Range& cases) {
  for (const Failure& c : cases) expectFailure(c);
}

}  // namespace golden
