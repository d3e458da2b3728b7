/*
 * Makes temporary files that are locked with flock before any other process can find them under a
 * name, and removes those whose maker has died. create first tries an unnamed O_TMPFILE file,
 * locked at once and later linked into the folder through its /proc/self/fd path. Otherwise it
 * makes named files with an exclusive create and, once it holds the lock, checks that the name
 * still leads to the same file. name, linkAs and placeAs give the file its names, and
 * sweepTemporaries removes a matching file only when it can take that file's lock.
 */
#include "platform/tempfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace plat {

namespace fs = std::filesystem;

namespace {

std::atomic<bool>& unnamedAllowed() {
  static std::atomic<bool> allowed{true};
  return allowed;
}

std::function<void(const char*)>& stepHook() {
  static std::function<void(const char*)> hook;
  return hook;
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// st_nlink > 0 rejects a file that has lost every name since it was opened, and matching device
// and inode rejects a name that now belongs to some other file.
bool namesOpenFile(const fs::path& p, int fd) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(p.c_str(), &named) == 0 && sameFile(held, named);
}

void TempFile::discard() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TempFile::create(const fs::path& folder, mode_t mode, Names names) {
  folder_ = folder.empty() ? fs::path(".") : folder;
  names_ = std::move(names);
  if (unnamedAllowed()) {
    // EOPNOTSUPP, EISDIR or EINVAL means this file system makes no unnamed files, so the named
    // path below is used; any other errno is returned to the caller.
    const int fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
      // Locked before it can have a name; linked later through /proc.
      if (::flock(fd, LOCK_EX) == 0 && ::access(procPath(fd).c_str(), F_OK) == 0) {
        fd_ = fd;
        unnamed_ = true;
        return 0;
      }
      ::close(fd);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return errno;
    }
  }
  // tried_ carries on from earlier calls and into name(), so names_(1), names_(2), ... are each
  // asked for once; a taken name moves on, and after 100 taken names EEXIST is returned.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = folder_ / names_(++tried_);
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (stepHook()) stepHook()("temp.created");
    if (::flock(fd, LOCK_EX) != 0) {
      const int err = errno;
      ::unlink(p.c_str());
      ::close(fd);
      return err;
    }
    // Unlocked until now, so a sweep may have taken it: then a new one.
    if (namesOpenFile(p, fd)) {
      fd_ = fd;
      path_ = p;
      return 0;
    }
    ::close(fd);
  }
  return EEXIST;
}

int TempFile::linkAs(const fs::path& other) {
  // AT_SYMLINK_FOLLOW makes linkat follow the /proc entry to the open file itself rather than link
  // the entry.
  const int r = unnamed_ ? ::linkat(AT_FDCWD, procPath(fd_).c_str(), AT_FDCWD, other.c_str(), AT_SYMLINK_FOLLOW)
                         : ::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, other.c_str(), 0);
  return r == 0 ? 0 : errno;
}

int TempFile::placeAs(const fs::path& final) {
  if (path_.empty()) return linkAs(final);
  const int err = renameWithoutReplacing(path_, final);
  if (err == 0) path_.clear();
  return err;
}

int renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only EINVAL and ENOSYS, meaning the flag or the call is unsupported, lead to checking the name
  // with lstat and then doing a plain rename.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int TempFile::name() {
  // A file made under a name, or one already named, keeps that name and returns 0.
  if (!unnamed_ || !path_.empty()) return 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = folder_ / names_(++tried_);
    const int err = linkAs(p);
    if (err == 0) {
      path_ = p;
      return 0;
    }
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

void sweepTemporaries(const fs::path& folder, const std::function<bool(const std::string&)>& matches) {
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path p = it->path();
    if (!matches(p.filename().native())) continue;
    // A file its maker made unreadable is still opened to be locked.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held;
    // LOCK_NB makes a lock still held by a live maker skip the file instead of waiting;
    // namesOpenFile then makes sure the name being unlinked is the file that was locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && namesOpenFile(p, fd))
      ::unlink(p.c_str());
    ::close(fd);
  }
}

void setUnnamedTemporariesForTest(bool allowed) { unnamedAllowed() = allowed; }

void setTempStepHookForTest(std::function<void(const char* step)> hook) { stepHook() = std::move(hook); }

}  // namespace plat
