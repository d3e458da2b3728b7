#pragma once
// Parses of bracket texts shared within a macro run. A bracket group parses
// its text when it first runs, and every copy of a group (each call site of
// a user function, each run of a body) parses again. While a run is open, a
// text met the second time keeps a pristine copy of its elements, and later
// groups with the same text, first line and keyword registry take copies of
// it instead of parsing. The copies are never run, so what a group keeps
// between its own runs stays its own. The outermost run's end drops them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "macro/CScriptListInterface.h"
#include "macro/CScriptObject.h"

namespace Script {
class CScriptVariableObject;
}

namespace Script::detail {

using ElementList = std::vector<std::unique_ptr<CScriptObject>>;

// The entry of a text. A text's first sighting only marks it; the second
// keeps its elements.
struct ParsedEntry {
  std::uint64_t generation = 0;
  std::int32_t line = 0;
  bool seen = false;
  // The text, for the groups made from it to hold.
  std::shared_ptr<const std::string> text;
  ElementList elements;
  // The variables among the kept elements: a copy creates them in their
  // scopes as the parse did.
  std::vector<CScriptVariableObject*> variables;
};

class ParsedTexts {
 public:
  using Entry = ParsedEntry;
  // The entry of a text, or none when no run is open. A valid hint spares
  // the search; a search updates it.
  static Entry* find(const std::string& text, std::int32_t line, ParseHint* hint = nullptr);
  // After a parse of the entry's text into `parsed`: marks the text, or
  // keeps a copy of the elements when the text was met before.
  static void parsed(Entry& entry, const CScriptElements& parsed);
  // Copies of the kept elements into `out`, with what their parse did to
  // the variable scopes done again.
  static void copy(const Entry& entry, CScriptElements& out);

  // What naming the variables of a parsed tree did: each variable created
  // in its scope when it has none there.
  static void declareVariables(CScriptObject& root);

  // Runs open and close it; the last close drops every entry.
  static void open();
  static void close();
};

}  // namespace Script::detail
