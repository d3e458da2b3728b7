#pragma once
// Named mutexes between processes of one user: an exclusive flock on a lock
// file in the user's runtime folder ($XDG_RUNTIME_DIR, else the user's own
// 0700 temporary folder). Nothing in a shared folder can take or fake one.
// The lock lives as long as the object (or the process).
#include <string>
#include <string_view>

namespace plat {

class NamedMutex {
 public:
  enum class State { Owned, AlreadyExists, Failed };

  // Tries to take the mutex at once; never waits.
  explicit NamedMutex(std::string_view name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  State state() const { return state_; }
  bool owned() const { return state_ == State::Owned; }
  void release();

  // The lock file standing for a name (OS path); names are reduced to
  // letters, digits, "-", "_" and ".".
  static std::string lockFilePath(std::string_view name);

 private:
  int fd_ = -1;
  State state_ = State::Failed;
};

}  // namespace plat
