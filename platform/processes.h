#pragma once
// The running processes, as a list of executable file names read from /proc.
#include <optional>
#include <string>
#include <vector>

namespace plat {

// One entry per process in ascending process id: the file name of argv[0]
// when the command line is readable and not empty, else the kernel's short
// name. nullopt when the process folder cannot be listed.
std::optional<std::vector<std::string>> processNames(const std::string& procRoot = "/proc");

}  // namespace plat
