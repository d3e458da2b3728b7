#pragma once
// Golden macro tests: a macro text runs through the whole engine and yields
// a result text, or an exception of a class with a message head and a
// location.
#include <gtest/gtest.h>

#include <string>

#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "tests/macro/macro_fixture.h"

// Every golden test runs on a fresh engine.
class MacroGolden : public MacroTest {};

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
inline std::string run(const std::string& macro) { return CScript::instance().execToText(macro); }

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

inline void expectText(const Text& c) {
  try {
    EXPECT_EQ(run(c.macro), c.text) << c.macro;
  } catch (const CScriptException& e) {
    ADD_FAILURE() << c.macro << " raised " << e.getMessage() << " at " << e.getLocation();
  }
}

// The exception a macro raises; fails the test when it raises none.
inline void expectFailure(const Failure& c) {
  try {
    std::string text = run(c.macro);
    ADD_FAILURE() << c.macro << " gave " << text << ", expected " << nameOf(c.raised);
  } catch (const CScriptException& e) {
    EXPECT_TRUE(is(e, c.raised)) << c.macro << ": expected " << nameOf(c.raised) << ", got "
                                 << e.getTitle() << ": " << e.getMessage();
    EXPECT_EQ(e.getMessage().substr(0, std::string(c.head).size()), c.head) << c.macro;
    if (c.location) {
      EXPECT_EQ(e.getLocation(), c.location) << c.macro;
    }
  }
}

// The exact message of the exception a macro raises.
inline void expectMessage(const char* macro, const char* message) {
  try {
    run(macro);
    ADD_FAILURE() << macro << " raised nothing";
  } catch (const CScriptException& e) {
    EXPECT_EQ(e.getMessage(), message) << macro;
    EXPECT_EQ(e.getLine(), 1) << macro;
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
