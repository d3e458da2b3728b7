/*
 * Turns a schema script into its statements one line at a time: lines that start with "--" after
 * trimming are dropped, other lines collect until one ends in ";", and text left over raises;
 * readScript reads the file and passes its text here.
 */
#include "tests/support/ddl_script.h"

#include <stdexcept>

#include "platform/cp932.h"
#include "tests/support/test_env.h"

namespace vt_ddl {

std::vector<std::string> splitScript(const std::string& text) {
  std::vector<std::string> statements;
  std::string current;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string trimmed = plat::cp932::trim(line);
    if (trimmed.rfind("--", 0) == 0) continue;
    // Only a final ";" ends a statement, so a line "a; b" is kept whole as part of the next
    // statement.
    if (!trimmed.empty() && trimmed.back() == ';') {
      current += trimmed.substr(0, trimmed.size() - 1);
      statements.push_back(plat::cp932::trim(current));
      current.clear();
    } else {
      current += line;
      current += '\n';
    }
  }
  if (!plat::cp932::trim(current).empty()) {
    throw std::runtime_error("script text after the last statement: " + current);
  }
  return statements;
}

std::vector<std::string> readScript(const std::string& resourcesDir, const std::string& name) {
  return splitScript(vt_test::readFile(resourcesDir + "/ddl/" + name + ".sql"));
}

}  // namespace vt_ddl
