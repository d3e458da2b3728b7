/*
 * Takes a non-blocking exclusive flock on a folder opened read-only as a directory, and records
 * the outcome as Owned, as Busy when another holder has it, or as Failed with the errno. A move
 * hands the descriptor over and leaves the source Failed with no descriptor. release and the
 * destructor close the descriptor, which drops the lock.
 */
#include "platform/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/paths.h"

namespace plat {

FolderLock::FolderLock(std::string_view folder) {
  std::string os;
  try {
    os = path::toOsPath(folder).native();
  } catch (...) {
    error_ = EINVAL;  // no OS form: Failed
    return;
  }
  fd_ = ::open(os.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Owned;
    return;
  }
  // Only EWOULDBLOCK means another holder, so error() stays 0 for Busy; the descriptor is closed
  // either way because nothing is held.
  state_ = errno == EWOULDBLOCK ? State::Busy : State::Failed;
  if (state_ == State::Failed) error_ = errno;
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Failed)),
      error_(std::exchange(other.error_, 0)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::Failed);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

void FolderLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
  }
  state_ = State::Failed;
}

}  // namespace plat
