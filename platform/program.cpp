#include "program.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "paths.h"

namespace plat {

namespace {
std::string& overridePath() {
  static std::string p;
  return p;
}
}  // namespace

std::string programPath() {
  if (!overridePath().empty()) return overridePath();
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return path::fromOsPath(p);
}

std::string programFolder() { return path::parent(programPath()); }

void setProgramPathForTest(const std::string& p) { overridePath() = p; }

std::string userTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? path::fromOsPath(tmp) : std::string("/tmp");
  std::string folder = path::join(base, "vantrel-" + std::to_string(getuid()));
  path::forceDirectories(folder);
  return folder;
}

std::string userRuntimeFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (run && *run && path::directoryExists(path::fromOsPath(run))) return path::fromOsPath(run);
  return userTempFolder();
}

}  // namespace plat
