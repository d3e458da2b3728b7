#include "platform/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/paths.h"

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
  // The name is predictable and the base is usually the shared /tmp: use
  // the folder only when it is a real folder of this user, closed to others.
  path::forceDirectories(base);
  const std::string os = path::toOsPath(folder).native();
  if (::mkdir(os.c_str(), 0700) != 0 && errno != EEXIST)
    throw EInOutError(folder + ": " + std::system_category().message(errno));
  struct stat st {};
  if (::lstat(os.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    throw EInOutError(folder + ": not a private folder of the current user");
  if ((st.st_mode & 077) != 0 && ::chmod(os.c_str(), 0700) != 0)
    throw EInOutError(folder + ": " + std::system_category().message(errno));
  return folder;
}

std::string userRuntimeFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (run && *run && path::directoryExists(path::fromOsPath(run))) return path::fromOsPath(run);
  return userTempFolder();
}

}  // namespace plat
