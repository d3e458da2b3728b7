// Runs macro cases and prints each one's observable outcome on a line of its
// own, for comparing two builds of the macro engine
// (scripts/macro-differential.sh). It uses only the runner and the host
// interface, so the same source builds against any version of the engine.
//
// Input files (UTF-8; "-" is standard input) hold:
//   ### name      a group: the engine starts afresh (no global, module or
//                 system variables, no user functions). Every file starts
//                 one too; within a group globals, system variables and
//                 procedures carry over from case to case, locals do not.
//   === name      a case: its macro text is the lines after it, up to the
//                 next line that starts "===", "###", "!! " or is
//                 "--- expected" (trailing line feeds dropped)
//   --- expected  the lines up to the next case are skipped (golden files)
//   !! call       a host call, printed like a case: global NAME TEXT,
//                 globalnum NAME NUMBER, globalmacro NAME TEXT, push, pop,
//                 clearglobals, sys NAME, defined NAME, message on|off
// Lines before the first case of a file are comments.
//
// Output, one line per case: "<case>\t<group>\t<group name>\t<name>\t<macro
// text>\t<outcome>",
// texts in UTF-8 with "\", line feeds, tabs and other control bytes escaped.
// The outcome is "= " and the text CScript::execToText gives, or for a macro
// error "! <class> <line> <location> | <message, quoted line and line
// number>", followed by " ; box <caption> | <text>" for every message box
// shown meanwhile.
//
// Before each case a line "running case N group G" goes to standard error;
// --from-group=G skips the first G groups (to go on after a crash).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "macro/CScript.h"
#include "macro/CScriptVariables.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "tests/support/script_error_class.h"

namespace {

struct Case {
  int group = 0;
  std::string groupName;
  std::string name;
  std::string text;  // UTF-8
  bool host = false;
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void readCases(const std::string& source, const std::string& fileName, int& groups, std::vector<Case>& cases) {
  std::string groupName = fileName;
  ++groups;
  Case* open = nullptr;
  bool skipping = false;
  auto close = [&] {
    if (open)
      while (!open->text.empty() && open->text.back() == '\n') open->text.pop_back();
    open = nullptr;
  };
  for (const std::string& line : splitLines(source)) {
    if (startsWith(line, "### ")) {
      close();
      skipping = false;
      groupName = fileName + ": " + line.substr(4);
      // A file's first group is the file's own, unless a case came first.
      if (!(cases.empty() || cases.back().group != groups)) ++groups;
    } else if (startsWith(line, "=== ") || startsWith(line, "!! ")) {
      close();
      skipping = false;
      const bool host = startsWith(line, "!! ");
      cases.push_back({groups, groupName, host ? "host" : line.substr(4), host ? line.substr(3) : "", host});
      if (!host) open = &cases.back();
    } else if (line == "--- expected") {
      close();
      skipping = true;
    } else if (open && !skipping) {
      open->text += line + "\n";
    }
  }
  close();
}

// CP932 to UTF-8 for printing; bytes that do not convert as \xHH.
std::string printable(const std::string& cp932) {
  std::string utf8;
  try {
    utf8 = plat::cp932::toUtf8(cp932);
  } catch (...) {
    for (unsigned char c : cp932) {
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        utf8 += buf;
      }
    }
  }
  std::string out;
  for (unsigned char c : utf8) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string toCp932(const std::string& utf8) {
  try {
    return plat::cp932::fromUtf8(utf8);
  } catch (...) {
    return utf8;
  }
}

void restartEngine() {
  finalizeScriptEngine();
  resetScriptEngineForTest();
  initializeScriptEngine();
}

// The first word of a host call and the rest.
std::pair<std::string, std::string> word(const std::string& text) {
  const std::size_t sp = text.find(' ');
  if (sp == std::string::npos) return {text, ""};
  return {text.substr(0, sp), text.substr(sp + 1)};
}

// A host call's outcome (CP932).
std::string hostCall(const std::string& call) {
  const auto [command, rest] = word(call);
  const auto [name, value] = word(rest);
  if (command == "global") {
    Script::setGlobalVariableText(name, value);
  } else if (command == "globalnum") {
    Script::setGlobalVariableNumber(name, std::strtod(value.c_str(), nullptr));
  } else if (command == "globalmacro") {
    Script::setGlobalVariableFromScript(name, value);
  } else if (command == "push") {
    pushScriptGlobalScope();
  } else if (command == "pop") {
    popScriptGlobalScope();
  } else if (command == "clearglobals") {
    clearScriptGlobalVariables();
  } else if (command == "sys") {
    return Script::getSystemVariableText(name);
  } else if (command == "defined") {
    return CScript::isVariableDefined(name) ? "true" : "false";
  } else if (command == "message") {
    setScriptMessageEnabled(name == "on");
  } else {
    return "unknown host call";
  }
  return "done";
}

std::string outcomeOf(const Case& c) {
  try {
    if (c.host) return "= " + hostCall(toCp932(c.text));
    return "= " + CScript::instance().execToText(toCp932(c.text));
  } catch (const CScriptException& e) {
    return "! " + scriptErrorClass(e) + " " + std::to_string(e.getLine()) + " " + e.getLocation() + " | " +
           e.getFullText();
  } catch (const CException& e) {
    return "! exception " + e.getTitle() + " " + e.getLocation() + " | " + e.getMessage();
  } catch (const std::exception& e) {
    return std::string("! std ") + e.what();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int fromGroup = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (startsWith(a, "--from-group="))
      fromGroup = std::atoi(a.c_str() + 13);
    else
      files.push_back(a);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: macro_outcomes [--from-group=N] FILE... (- for standard input)\n");
    return 2;
  }
  std::vector<Case> cases;
  int groups = 0;
  for (const std::string& file : files) {
    std::string source;
    if (file == "-") {
      source.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 2;
      }
      source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    readCases(source, file, groups, cases);
  }

  // Message boxes answer at once and are printed with the case.
  auto box = std::make_shared<plat::RecordingMessageBox>();
  plat::setMessageBox(box);
  initializeScriptEngine();
  int group = 0;
  int number = 0;
  for (const Case& c : cases) {
    ++number;
    if (c.group <= fromGroup) continue;
    if (c.group != group) {
      group = c.group;
      restartEngine();
    }
    box->clear();
    // Where a crash happened, for the caller to go on after its group.
    std::fprintf(stderr, "running case %d group %d\n", number, c.group);
    std::string outcome = outcomeOf(c);
    for (const plat::MessageRequest& r : box->shown()) outcome += " ; box " + r.caption + " | " + r.text;
    std::printf("%d\t%d\t%s\t%s\t%s\t%s\n", number, c.group, printable(toCp932(c.groupName)).c_str(),
                printable(toCp932(c.name)).c_str(), printable(toCp932(c.text)).c_str(), printable(outcome).c_str());
    std::fflush(stdout);
  }
  finalizeScriptEngine();
  return 0;
}
