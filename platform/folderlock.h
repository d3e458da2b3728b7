#pragma once
// An exclusive lock on a folder itself: an flock on the folder, so it binds
// every process that reaches the folder, whatever its environment, user
// session or the path it took (a link to the folder locks the same folder).
// Two locks on one folder conflict even inside one process. Never waits;
// the lock lives as long as the object (or the process: a killed holder
// leaves no lock behind).
#include <string_view>

namespace plat {

class FolderLock {
 public:
  enum class State { Owned, Busy, Failed };

  FolderLock() = default;  // holds nothing
  explicit FolderLock(std::string_view folder);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  bool owned() const { return state_ == State::Owned; }
  // Failed: the system's reason (the open or the flock refused); else 0.
  int error() const { return error_; }
  void release();

 private:
  int fd_ = -1;
  State state_ = State::Failed;
  int error_ = 0;
};

}  // namespace plat
