#pragma once
// A temporary file that exists under a name only while its maker holds its
// lock (an flock, which the kernel drops when the maker dies). It is made
// unnamed (O_TMPFILE) and locked, and gets a name only once written; where
// the file system makes no unnamed files, it is made under a fresh name and
// locked, and made again when a sweep took that name before the lock.
// So a sweep removes a temporary exactly when it can take its lock: a live
// maker's file is never removed, a dead maker's always can be, whatever its
// name, the pid in it or its age.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace plat {

class TempFile {
 public:
  // The n-th name to try in the folder (n = 1, 2, ...); a name taken by
  // another file is passed over.
  using Names = std::function<std::string(unsigned n)>;

  TempFile() = default;
  // Closes it; a name it still has goes with it.
  ~TempFile() { discard(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Makes a new locked file in `folder` with `mode` (the umask applied).
  // Returns 0, or the errno of the failure.
  int create(const std::filesystem::path& folder, mode_t mode, Names names);
  int fd() const { return fd_; }
  // Its name; empty while it has none.
  const std::filesystem::path& path() const { return path_; }
  // Gives a file still unnamed the first free name of its names; one that
  // has a name keeps it. 0 or the errno.
  int name();
  // One more name for it, never replacing what is there: 0, EEXIST when
  // taken, or the errno.
  int linkAs(const std::filesystem::path& other);
  // Gives it `final` as its name, never over anything of that name (EEXIST):
  // linked there while unnamed, renamed there when it has a work name.
  // 0 or the errno; once placed it stays when this closes.
  int placeAs(const std::filesystem::path& final);
  // Its name has gone elsewhere (renamed over another file): kept, not removed.
  void renamed() { path_.clear(); }
  // Removes its name, if it has one, and closes it.
  void discard();

 private:
  std::filesystem::path folder_, path_;
  Names names_;
  unsigned tried_ = 0;
  int fd_ = -1;
  bool unnamed_ = false;
};

// Renames an item, never over another one (EEXIST when `to` is taken);
// where the file system cannot refuse by itself, the name is looked at
// first. 0 or the errno.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether `path` still names what is open as `fd` (a file or a folder that
// has not been removed). A maker that takes the lock of something it made
// under a name asks this next (a sweep may have taken it before the lock);
// a sweep asks it before removing what it has locked.
bool namesOpenFile(const std::filesystem::path& path, int fd);

// Removes every regular file of `folder` whose name `matches` and whose lock
// can be taken while the name still is the file locked. Failures are passed
// over: what stays is left for a later sweep.
void sweepTemporaries(const std::filesystem::path& folder, const std::function<bool(const std::string&)>& matches);

// Test-only: false makes every temporary a named one from the start, as on a
// file system without unnamed files; true ends it.
void setUnnamedTemporariesForTest(bool allowed);

// Test-only: called with "temp.created" when a named temporary exists and
// is not yet locked. An empty hook ends it.
void setTempStepHookForTest(std::function<void(const char* step)> hook);

}  // namespace plat
