#include "foundation/FileUtils.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/cp932.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/madeitems.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stopsignals.h"
#include "platform/tempfile.h"
#include "platform/trash.h"

namespace fs = std::filesystem;

namespace {

void reportFailure(const std::string& caller, const char* operation, const std::string& text) {
  if (caller.empty()) return;
  plat::showMessage(caller + "->" + operation, text, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
}

std::optional<fs::path> osPath(const std::string& p) {
  try {
    return plat::path::toOsPath(p);
  } catch (const plat::EConvertError&) {
    return std::nullopt;
  }
}

std::string copyName(const std::string& base, int n, const std::string& ext) {
  if (n == 0) return base + ext;
  return base + " ～ コピー(" + std::to_string(n) + ")" + ext;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Failures below are an errno value, or kNoReason when the system gave
// none (a source that is no regular file, a name without an OS form).
constexpr int kNoReason = -1;

// The system's reason on a line of its own after a failure text; nothing
// when it gave none.
std::string reasonLine(int err) { return err > 0 ? "\r\n" + plat::systemErrorText(err) : std::string(); }

int writeAll(int fd, const fs::path& dst, const char* data, std::size_t size) {
  if (size > 0)
    if (const int full = plat::refusedWrite(dst)) return full;
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// A file of more than one chunk goes to the disk while it is copied: each
// chunk is started on its way and the one before it waited for, so no more
// than two chunks are ever dirty. A later fsync (the one before a copied
// database's plan) then ends soon instead of holding the window for the
// whole file on a slow disk, and a disk that fills only at write-back
// fails the copy here. Best effort elsewhere: a filesystem without it
// returns another error, left to the fsync.
int pushChunk(int fd, off_t start, off_t length) {
  ::sync_file_range(fd, start, length, SYNC_FILE_RANGE_WRITE);
  if (start < length) return 0;
  const off_t previous = start - length;
  if (::sync_file_range(fd, previous, length,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0)
    return 0;
  return errno == EIO || errno == ENOSPC || errno == EDQUOT ? errno : 0;
}

// Copies the bytes of `in` into the new file `out` (at `dst`), then gives it
// the source's times. The user interface's pending
// events run after each chunk: a large database on a slow disk never leaves
// the windows unanswered for long; a stop request ends the copy there.
int copyData(int in, int out, const fs::path& dst, const struct stat& st) {
  std::vector<char> buf(kCopyChunkBytes);
  off_t written = 0;
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    if (const int err = writeAll(out, dst, buf.data(), static_cast<std::size_t>(n))) return err;
    if (written > 0 || static_cast<std::size_t>(n) == buf.size())
      if (const int err = pushChunk(out, written, static_cast<off_t>(buf.size()))) return err;
    written += n;
    plat::processMessages();
    if (plat::stopRequested()) return ECANCELED;
  }
  if (written > static_cast<off_t>(buf.size()) &&
      ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
      (errno == EIO || errno == ENOSPC || errno == EDQUOT))
    return errno;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::futimens(out, times) == 0 ? 0 : errno;
}

// A copy's access, given before it has its name: the source's permission
// bits, and the group and the bits the folder it goes to gives what is made
// there (platform/madeitems.h).
int giveCopyAccess(int out, const fs::path& dst, const struct stat& source) {
  if (::fchmod(out, source.st_mode & 0777) != 0) return errno;
  plat::made::give(out, plat::made::accessOf(dst.has_parent_path() ? dst.parent_path() : fs::path(".")));
  return 0;
}

// Copies a regular file to a path that must not exist yet. Made unnamed (or
// under a work name), it takes that path only once complete.
int copyToNewFile(const fs::path& src, const fs::path& dst) {
  // Not waiting for a writer: a pipe is refused below, not read.
  Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return errno;
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kNoReason;
  if (const int refused = plat::refusedChange(dst)) return refused;
  static std::atomic<unsigned> counter{0};
  const std::string prefix = std::string(kCopyWorkPrefix) + std::to_string(::getpid()) + "-";
  plat::TempFile out;
  if (const int err = out.create(dst.has_parent_path() ? dst.parent_path() : fs::path("."), 0600,
                                 [&](unsigned) { return prefix + std::to_string(++counter); }))
    return err;
  if (const int err = giveCopyAccess(out.fd(), dst, st)) return err;
  if (const int err = copyData(in.get(), out.fd(), dst, st)) return err;
  return out.placeAs(dst);
}

// Copies into a hidden temporary file beside the destination and renames it
// into place, so an existing destination is never left half written.
int copyFileReplacing(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  if (const int refused = plat::refusedChange(dst)) return refused;
  fs::path folder = dst.parent_path();
  if (!folder.empty()) plat::made::makeFolders(folder);
  if (fs::is_directory(dst, ec)) return EISDIR;

  const std::string name = std::string(kCopyWorkPrefix) + "XXXXXX";
  std::string tmpl = (folder.empty() ? fs::path(name) : folder / name).string();
  Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return errno;
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kNoReason;
  Fd out(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (out.get() < 0) return errno;
  // Held while the copy is made: a temporary nobody locks is litter.
  ::flock(out.get(), LOCK_EX | LOCK_NB);
  int err = giveCopyAccess(out.get(), dst, st);
  if (err == 0) err = copyData(in.get(), out.get(), fs::path(tmpl), st);
  if (!out.close() && err == 0) err = errno;
  if (err == 0 && ::rename(tmpl.c_str(), dst.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmpl.c_str());
  return err;
}

bool isInside(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// Fills the new folder `dst` from `src`; the failure of the first item that
// does not copy.
int copyTree(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  fs::recursive_directory_iterator it(src, fs::directory_options::none, ec);
  if (ec) return ec.value();
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) return ec.value();
    if (plat::stopRequested()) return ECANCELED;
    const fs::directory_entry& e = *it;
    fs::path target = dst / e.path().lexically_relative(src);
    fs::file_status st = e.symlink_status(ec);
    if (ec) return ec.value();
    if (fs::is_symlink(st)) {
      fs::copy_symlink(e.path(), target, ec);
      if (ec) return ec.value();
    } else if (fs::is_directory(st)) {
      if (const int err = plat::made::makeFolder(target)) return err;
    } else if (fs::is_regular_file(st)) {
      if (const int err = copyToNewFile(e.path(), target)) return err;
    } else {
      return kNoReason;  // devices, pipes and sockets are no data to copy
    }
  }
  return ec ? ec.value() : 0;
}

int copyFolder(const std::string& source, const std::string& destination) {
  std::optional<fs::path> src = osPath(source);
  if (!src) return kNoReason;
  std::error_code ec;
  fs::path target;
  for (int n = 0; n < 100 && target.empty(); ++n) {
    std::optional<fs::path> cand = osPath(copyName(destination, n, ""));
    if (!cand) return kNoReason;
    if (!fs::exists(fs::symlink_status(*cand, ec))) target = *cand;
  }
  if (target.empty()) return EEXIST;

  fs::path realSrc = fs::canonical(*src, ec);
  if (ec) return ec.value();
  fs::path realDst = fs::weakly_canonical(fs::absolute(target, ec), ec);
  if (ec) return ec.value();
  if (isInside(realDst, realSrc)) return kNoReason;  // would copy into itself without end

  if (const int refused = plat::refusedChange(realDst)) return refused;
  if (!realDst.parent_path().empty()) plat::made::makeFolders(realDst.parent_path());
  if (const int made = plat::made::makeFolder(target)) return made;
  const int err = copyTree(*src, target);
  if (err != 0) fs::remove_all(target, ec);  // our own half-made copy, nothing else
  return err;
}

bool renameNoReplace(const fs::path& src, const fs::path& dst) {
  if (plat::refusedChange(src) || plat::refusedChange(dst)) return false;
  return plat::renameWithoutReplacing(src, dst) == 0;
}

}  // namespace

bool isDirectory(const std::string& path) { return plat::path::directoryExists(path); }

bool moveFileToDustBox(const std::string& path, const std::string& caller) {
  if (!plat::path::fileExists(path)) return false;
  if (plat::trash::moveToTrash(path)) return true;
  reportFailure(caller, "moveFileToDustBox", path + " の「ごみ箱」への移動に失敗しました。");
  return false;
}

bool moveDirToDustBox(const std::string& path, const std::string& caller) {
  std::string dir = plat::path::excludeTrailingDelimiter(path);
  if (!plat::path::directoryExists(dir)) return false;
  if (plat::trash::moveToTrash(dir)) return true;
  reportFailure(caller, "moveDirToDustBox", "フォルダ" + path + " の「ごみ箱」への移動に失敗しました。");
  return false;
}

bool copyFile(const std::string& source, const std::string& destination, const std::string& caller,
              const std::string& shownDestination, int* error) {
  if (error) *error = 0;
  if (!plat::path::fileExists(source)) return false;
  std::optional<fs::path> src = osPath(source);
  std::optional<fs::path> dst = osPath(destination);
  const int err = src && dst ? copyFileReplacing(*src, *dst) : kNoReason;
  if (err == 0) return true;
  if (error && err > 0) *error = err;
  reportFailure(caller, "copyFile",
                source + " から\r\n" + (shownDestination.empty() ? destination : shownDestination) + " への\r\n" +
                    "コピーに失敗しました。" + reasonLine(err));
  return false;
}

bool isProgramWorkName(const std::string& name) {
  return name.rfind(kInstallWorkPrefix, 0) == 0 || name.rfind(kCopyWorkPrefix, 0) == 0;
}

bool copyDir(const std::string& source, const std::string& destination, const std::string& caller, int* error) {
  if (error) *error = 0;
  std::string src = plat::path::excludeTrailingDelimiter(source);
  std::string dst = plat::path::excludeTrailingDelimiter(destination);
  if (!plat::path::directoryExists(src)) return false;
  const int err = dst.empty() ? kNoReason : copyFolder(src, dst);
  if (err == 0) return true;
  if (error && err > 0) *error = err;
  reportFailure(caller, "copyDir",
                "フォルダ" + src + " から\r\n" + dst + " への\r\n" + "コピーに失敗しました。" + reasonLine(err));
  return false;
}

bool renameFile(const std::string& source, const std::string& destination, const std::string& caller) {
  if (!plat::path::fileExists(source)) return false;
  if (source == destination) return true;
  std::optional<fs::path> src = osPath(source);
  std::optional<fs::path> dst = osPath(destination);
  if (src && dst && !dst->empty() && renameNoReplace(*src, *dst)) return true;
  reportFailure(caller, "renameFile",
                source + " から\r\n" + destination + " への\r\n" + "ファイル名変更に失敗しました。");
  return false;
}

bool renameItem(const std::string& source, const std::string& destination) {
  std::optional<fs::path> src = osPath(source);
  std::optional<fs::path> dst = osPath(destination);
  return src && dst && !dst->empty() && renameNoReplace(*src, *dst);
}

bool setOwnerWritable(const std::string& path) {
  std::optional<fs::path> os = osPath(path);
  struct stat st;
  if (!os || ::stat(os->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_mode & S_IWUSR) return true;
  return ::chmod(os->c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

long long getFileWriteTime(const std::string& path) {
  std::optional<fs::path> os = osPath(path);
  struct stat st;
  if (!os || ::stat(os->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec);
}

plat::DateTime getFileDate(const std::string& path) {
  std::optional<fs::path> os = osPath(path);
  struct stat st;
  if (!os || ::stat(os->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw plat::EConvertError("'" + path + "' has no file date");
  std::tm tm{};
  if (!localtime_r(&st.st_mtim.tv_sec, &tm)) throw plat::EConvertError("'" + path + "' has no file date");
  int seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + (tm.tm_sec & ~1);
  plat::DateTime day = plat::DateTime::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return plat::DateTime(day.serial() + seconds / 86400.0);
}

std::string makeUniqueFileCopyName(const std::string& name, const std::string& folder) {
  std::string ext = plat::path::extension(name);
  std::string base = name.substr(0, name.size() - ext.size());
  for (int n = 0; n < 100; ++n) {
    std::string cand = copyName(base, n, ext);
    if (!plat::path::fileExists(plat::path::join(folder, cand))) return cand;
  }
  return {};
}

std::string makeUniqueFolderCopyName(const std::string& name, const std::string& parent) {
  for (int n = 0; n < 100; ++n) {
    std::string cand = copyName(name, n, "");
    if (!plat::path::directoryExists(plat::path::join(parent, cand))) return cand;
  }
  return {};
}

bool isFixedDrive(const std::string& path) { return plat::drives::isOnFixedDrive(path); }
