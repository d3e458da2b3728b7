/*
 * Takes an exclusive, non-waiting flock on a per-name lock file in the user's runtime folder and
 * keeps the descriptor open until release() or destruction. The lock therefore lasts exactly as
 * long as that open descriptor.
 */
#include "platform/namedmutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"
#include "platform/program.h"

namespace plat {

std::string NamedMutex::lockFilePath(std::string_view name) {
  std::string safe;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    // Every other byte becomes '_', so "a/b" and "a:b" share one lock file.
    safe += ok ? c : '_';
  }
  return path::toOsPath(path::join(userRuntimeFolder(), safe + ".lock")).native();
}

NamedMutex::NamedMutex(std::string_view name) {
  std::string file;
  try {
    file = lockFilePath(name);
  } catch (...) {
    return;  // no private folder for the lock: Failed
  }
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Owned;
    return;
  }
  // EWOULDBLOCK means another holder has the lock; any other flock error is Failed. The descriptor
  // is closed in both cases, so release() then does nothing.
  state_ = (errno == EWOULDBLOCK) ? State::AlreadyExists : State::Failed;
  ::close(fd_);
  fd_ = -1;
}

NamedMutex::~NamedMutex() { release(); }

void NamedMutex::release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace plat
