#pragma once
// Reads the reference schema scripts under resources/ddl: "--" comment
// lines, each statement ended by ";" as the last non-blank character of a
// line.
#include <string>
#include <vector>

namespace vt_ddl {

// The statements of a script text, without their ";" and outer blanks.
// std::runtime_error when text follows the last ";".
std::vector<std::string> splitScript(const std::string& text);

// The statements of resources/ddl/<name>.sql.
std::vector<std::string> readScript(const std::string& resourcesDir, const std::string& name);

}  // namespace vt_ddl
