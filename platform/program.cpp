#include "platform/program.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

// The calling thread's stack: its lowest address and its size, found once
// per thread. Where the system does not tell them, the stack is taken to
// end 4 MB below the frame of the first call and to be that large.
struct ThreadStack {
  const char* end = nullptr;
  std::ptrdiff_t size = 0;
};

const ThreadStack& threadStack(const char* here) {
  thread_local const ThreadStack stack = [here] {
    constexpr std::ptrdiff_t kAssumed = 4 * 1024 * 1024;
    pthread_attr_t attr;
    void* low = nullptr;
    std::size_t size = 0;
    if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
      if (::pthread_attr_getstack(&attr, &low, &size) != 0) low = nullptr;
      ::pthread_attr_destroy(&attr);
    }
    if (low == nullptr) return ThreadStack{here - kAssumed, kAssumed};
    return ThreadStack{static_cast<const char*>(low), static_cast<std::ptrdiff_t>(size)};
  }();
  return stack;
}

}  // namespace

std::ptrdiff_t stackLeft(const void* frame) {
  const char* here = static_cast<const char*>(frame);
  // The stack grows down: its end is the lowest address of its mapping.
  return here - threadStack(here).end;
}

std::ptrdiff_t stackSize() {
  const char here = 0;
  return threadStack(&here).size;
}

std::ptrdiff_t stackReserve(std::ptrdiff_t most) {
  return std::min(most, std::max<std::ptrdiff_t>(stackSize() / 8, kLeastStackReserve));
}

}  // namespace plat
