#include "platform/program.h"

#include <pthread.h>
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

std::ptrdiff_t stackLeft(const void* frame) {
  const char* here = static_cast<const char*>(frame);
  // The stack grows down: its end is the lowest address of its mapping.
  thread_local const char* end = [here]() -> const char* {
    pthread_attr_t attr;
    void* low = nullptr;
    std::size_t size = 0;
    if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
      if (::pthread_attr_getstack(&attr, &low, &size) != 0) low = nullptr;
      ::pthread_attr_destroy(&attr);
    }
    return low ? static_cast<const char*>(low) : here - 4 * 1024 * 1024;
  }();
  return here - end;
}

}  // namespace plat
