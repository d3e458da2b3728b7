#include "platform/trash.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/madeitems.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/tempfile.h"

namespace fs = std::filesystem;

namespace plat::trash {

namespace {

std::function<bool(std::string_view)>& refusal() {
  static std::function<bool(std::string_view)> refuses;
  return refuses;
}

std::function<void(const char*)>& stepHook() {
  static std::function<void(const char*)> hook;
  return hook;
}

void step(const char* name) {
  if (stepHook()) stepHook()(name);
}

// What a test takes away from the bins' file systems, as a FAT disk has no
// hard links and its FUSE drivers no rename that refuses to replace.
struct ClaimLimits {
  bool noLinks = false;
  bool noExclusiveRename = false;
};
ClaimLimits& claimLimits() {
  static ClaimLimits limits;
  return limits;
}

// Closed however the move ends; a kill closes it the same way, and with it
// goes the lock that tells a sweep the work is alive.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Taking an item out of a read-only folder changes that folder.
bool refused(std::string_view path, const fs::path& os, std::string* error) {
  if (refusal() && refusal()(path)) {
    if (error) *error = "refused";
    return true;
  }
  if (const int err = refusedChange(os)) {
    if (error) *error = systemErrorText(err);
    return true;
  }
  return false;
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string deletionDate() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

constexpr char kSuffix[] = ".trashinfo";  // a record's name: its item's and this

std::string candidate(const std::string& base, int n) { return n == 1 ? base : base + "." + std::to_string(n); }

// A place with its folder's links followed: where it lies on its disk.
fs::path realPlace(const fs::path& place) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(place.parent_path(), ec);
  return ec ? place : folder / place.filename();
}

// The record's place: in a disk's own bin (`top` its top folder) relative
// to the top, as other file managers write it, so that restoring puts it
// back wherever the disk is mounted next; in the home bin (`top` empty),
// and for a place off the disk, absolute.
std::string pathLine(const fs::path& place, const fs::path& top) {
  fs::path value = place;
  if (!top.empty()) {
    const fs::path relative = realPlace(place).lexically_relative(top);
    if (!relative.empty() && *relative.begin() != ".." && *relative.begin() != ".") value = relative;
  }
  char* escaped = g_uri_escape_string(value.c_str(), G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE);
  std::string line = std::string("Path=") + escaped + "\n";
  g_free(escaped);
  return line;
}

// The place a record names, in either form; empty when it names none.
fs::path recordedPlace(const std::string& text, const fs::path& top) {
  const std::size_t at = text.find("\nPath=");
  if (at == std::string::npos) return {};
  const std::string value = text.substr(at + 6, text.find('\n', at + 1) - at - 6);
  char* raw = g_uri_unescape_string(value.c_str(), nullptr);
  if (!raw) return {};
  const fs::path place(raw);
  g_free(raw);
  if (place.is_relative()) return top.empty() || place.empty() ? fs::path() : (top / place).lexically_normal();
  return place.lexically_normal();
}

bool present(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// A small open file's bytes; false when they cannot be read.
bool readSmall(int fd, std::string& out) {
  out.clear();
  char buf[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) return false;
    if (got == 0) return true;
    out.append(buf, static_cast<std::size_t>(got));
    if (out.size() > (1u << 20)) return false;
  }
}

bool readSmall(const fs::path& p, std::string& out) {
  Fd f(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  return f.fd >= 0 && readSmall(f.fd, out);
}

bool writeAll(int fd, const char* p, std::size_t left) {
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  return true;
}

bool writeWhole(int fd, const std::string& text) { return writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0; }

// A trash folder with its two halves; `top` is the top folder of the disk
// whose own bin it is, empty for the home bin.
struct Bin {
  fs::path root, files, info, top;
};

bool usableBin(Bin& bin, const fs::path& root) {
  bin.root = root;
  bin.files = root / "files";
  bin.info = root / "info";
  // Private, as the trash's names tell what the user deleted.
  std::error_code ec;
  fs::create_directories(root.parent_path(), ec);
  for (const fs::path& p : {bin.root, bin.files, bin.info}) ::mkdir(p.c_str(), 0700);
  return fs::is_directory(fs::symlink_status(bin.files, ec)) && fs::is_directory(fs::symlink_status(bin.info, ec));
}

std::string& homeTrashOverride() {
  static std::string folder;
  return folder;
}

bool homeBin(Bin& bin) {
  const std::string& chosen = homeTrashOverride();
  return usableBin(bin, chosen.empty() ? fs::path(g_get_user_data_dir()) / "Trash" : fs::path(chosen));
}

// A record is whole when it reads as one: its header and a place.
bool wholeRecord(const std::string& text) {
  return text.rfind("[Trash Info]\n", 0) == 0 && text.find("\nPath=") != std::string::npos &&
         text.find("\nDeletionDate=") != std::string::npos && text.back() == '\n';
}

// Removes the record of `name` when nothing is in files/ under that name,
// nobody holds its lock (a move holds its record's from its making until
// its file is in place, so a record whose move lives is never removed) and
// `orphan` says so of its text. One that cannot be opened, locked or read
// stays.
void removeDeadRecord(const Bin& bin, const std::string& name, const std::function<bool(const std::string&)>& orphan) {
  const fs::path record = bin.info / (name + kSuffix);
  if (present(bin.files / name)) return;
  Fd f(::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (f.fd < 0 || ::flock(f.fd, LOCK_EX | LOCK_NB) != 0 || !namesOpenFile(record, f.fd)) return;
  // Its file may have come into place just before its lock went.
  if (present(bin.files / name)) return;
  std::string text;
  if (readSmall(f.fd, text) && orphan(text)) ::unlink(record.c_str());
}

bool anyRecord(const std::string&) { return true; }

// Records of this name with no file: one of this place is what a move cut
// off after its record left; one that does not read as a record (empty,
// cut short) belongs to no move that can still end. Both are removed, so
// that the item keeps its name and the trash lists nothing that is not
// there. A whole record of another place is not ours to judge.
void removeOrphanRecords(const Bin& bin, const std::string& base, const fs::path& place) {
  const fs::path real = realPlace(place);
  for (int n = 1; n < 1000; ++n) {
    const std::string name = candidate(base, n);
    if (!present(bin.info / (name + kSuffix))) break;
    removeDeadRecord(bin, name, [&](const std::string& text) {
      if (!wholeRecord(text)) return true;
      const fs::path at = recordedPlace(text, bin.top);
      return at == place || at == real;
    });
  }
}

constexpr char kHiddenRecord[] = ".vt-record-";

int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (claimLimits().noExclusiveRename) return EINVAL;
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// The trash standard's own claim, for a disk with neither links nor a rename
// that refuses to replace: the record's name made by an exclusive create
// (locked before it is used, made again when a sweep took it first) and
// written in place. Until its move's file is in place no file of files/
// matches it, so no file manager lists it half written; cut off by a kill,
// it is not whole and goes with the next move of its name.
std::string claimByCreate(const Bin& bin, const std::string& base, const std::string& text, int first, TempFile& lock) {
  int n = first - 1;
  const int err = lock.create(bin.info, 0600, [&](unsigned) {
    while (++n < 1000 && present(bin.files / candidate(base, n))) {
    }
    return candidate(base, n) + kSuffix;
  });
  const fs::path record = lock.path();
  if (err != 0 || record.empty()) return {};
  lock.renamed();  // the record's own name: removed only on purpose
  step("bin.recording");
  if (!writeWhole(lock.fd(), text)) {
    ::unlink(record.c_str());
    return {};
  }
  const std::string name = record.filename().native();
  return name.substr(0, name.size() - std::strlen(kSuffix));
}

// Claims a free name by its record, written whole before it gets the name
// and then given it without ever replacing another's: linked to it, or on a
// disk without links (FAT) renamed to it with a rename that refuses to
// replace. Returns the name, empty when none could be made. The record
// stays locked by `lock` until the caller lets go of it, once the move's
// file is in place. Written into a locked temporary (unnamed where the file
// system makes one), so what a killed claim leaves is swept by
// removeDeadClaims.
std::string claimInfo(const Bin& bin, const std::string& base, const fs::path& place, TempFile& lock) {
  const std::string text = "[Trash Info]\n" + pathLine(place, bin.top) + "DeletionDate=" + deletionDate() + "\n";
  static std::atomic<unsigned> counter{0};
  const std::string hidden = kHiddenRecord + std::to_string(::getpid()) + "-";
  if (lock.create(bin.info, 0600, [&](unsigned) { return hidden + std::to_string(++counter); }) != 0 ||
      !writeWhole(lock.fd(), text)) {
    lock.discard();
    return {};
  }
  for (int n = 1; n < 1000; ++n) {
    const std::string name = candidate(base, n);
    if (present(bin.files / name)) continue;
    const fs::path record = bin.info / (name + kSuffix);
    int err = claimLimits().noLinks ? EPERM : lock.linkAs(record);
    if (err == 0) return name;
    if (err == EEXIST) continue;
    if ((err != EPERM && err != EOPNOTSUPP && err != ENOSYS) || lock.path().empty()) break;
    err = renameNoReplace(lock.path(), record);
    if (err == 0) {
      lock.renamed();
      return name;
    }
    if (err == EEXIST) continue;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) break;
    lock.discard();
    return claimByCreate(bin, base, text, n, lock);
  }
  lock.discard();
  return {};
}

// Hidden records of claims that were killed: removed once nobody holds them.
void removeDeadClaims(const Bin& bin) {
  sweepTemporaries(bin.info, [](const std::string& name) { return name.rfind(kHiddenRecord, 0) == 0; });
}

// The entry that stayed and the system's reason, as the user reads it.
std::string stayedText(const fs::path& entry, int err) {
  std::string where;
  try {
    where = plat::path::fromOsPath(entry);
  } catch (const EPlatformError&) {
    where = utf8ToCp932Lossy(entry.native());
  }
  return where + ": " + systemErrorText(err);
}

// Deletes a file or a folder, entry by entry; false at the first entry
// that stays, whose text goes to `why`.
bool removeTree(const fs::path& p, std::string* why = nullptr) {
  const auto stays = [&](const fs::path& entry) {
    if (why) *why = stayedText(entry, errno);
    return false;
  };
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT || stays(p);
  if (S_ISDIR(st.st_mode)) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) {
      errno = ec.value();
      return stays(p);
    }
    std::sort(entries.begin(), entries.end());  // the same order every time
    for (const fs::path& e : entries)
      if (!removeTree(e, why)) return false;
    if (::rmdir(p.c_str()) != 0) return stays(p);
  } else if (::unlink(p.c_str()) != 0) {
    return stays(p);
  }
  step("bin.removing");
  return true;
}

// Removes a copy of ours, whatever modes it keeps: its folders made ours to
// empty first.
void removeCopy(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(p, ec))) {
    ::chmod(p.c_str(), 0700);
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) removeCopy(it->path());
  }
  fs::remove_all(p, ec);
}

bool sameFile(const fs::path& a, const fs::path& b) {
  Fd fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  Fd fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fa.fd < 0 || fb.fd < 0) return false;
  static thread_local char x[65536], y[65536];
  for (;;) {
    const ssize_t n = ::read(fa.fd, x, sizeof x);
    if (n < 0) return false;
    ssize_t m = 0;
    while (m < n) {
      const ssize_t k = ::read(fb.fd, y + m, static_cast<std::size_t>(n - m));
      if (k <= 0) return false;
      m += k;
    }
    if (n == 0) return ::read(fb.fd, y, 1) == 0;
    if (std::memcmp(x, y, static_cast<std::size_t>(n)) != 0) return false;
  }
}

// Whether everything left of `original` is in `copy` as it is there (an
// original folder partly deleted still matches).
bool heldBy(const fs::path& original, const fs::path& copy) {
  struct stat so, sc;
  if (::lstat(original.c_str(), &so) != 0 || ::lstat(copy.c_str(), &sc) != 0) return false;
  if ((so.st_mode & S_IFMT) != (sc.st_mode & S_IFMT)) return false;
  if (S_ISREG(so.st_mode)) return so.st_size == sc.st_size && sameFile(original, copy);
  if (S_ISLNK(so.st_mode)) {
    std::error_code e1, e2;
    return fs::read_symlink(original, e1) == fs::read_symlink(copy, e2) && !e1 && !e2;
  }
  if (!S_ISDIR(so.st_mode)) return false;
  std::error_code ec;
  for (fs::directory_iterator it(original, ec), end; !ec && it != end; it.increment(ec))
    if (!heldBy(it->path(), copy / it->path().filename())) return false;
  return !ec;
}

// The times a move keeps, given to a copy (a folder's once its entries are
// in, which change them).
int keepTimes(const fs::path& to, const struct stat& st) {
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int copyFileData(const fs::path& from, const fs::path& to, const struct stat& st) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.fd < 0) return errno;
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.fd < 0) return errno;
  static thread_local char buf[65536];
  for (;;) {
    const ssize_t got = ::read(in.fd, buf, sizeof buf);
    if (got < 0) return errno;
    if (got == 0) break;
    if (const int full = refusedWrite(to)) return full;
    if (!writeAll(out.fd, buf, static_cast<std::size_t>(got))) return errno;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::fchmod(out.fd, st.st_mode & 07777) != 0 || ::futimens(out.fd, times) != 0 || ::fsync(out.fd) != 0)
    return errno;
  return 0;
}

// Copies a file, a link or a folder tree as a move would keep it: contents,
// mode and times (the top folder's mode only when `topMode`, so that the
// copy can still be renamed while it is ours). 0 or the errno.
int copyTree(const fs::path& from, const fs::path& to, bool topMode = true) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) return copyFileData(from, to, st);
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(from, ec);
    if (ec) return ec.value();
    if (::symlink(target.c_str(), to.c_str()) != 0) return errno;
    return keepTimes(to, st);
  }
  if (!S_ISDIR(st.st_mode)) return ENOTSUP;
  // Put back into a folder a group shares (a restore into an installation),
  // a folder is the group's from its birth, so that a kill leaves nothing
  // another user of it cannot remove.
  if (made::accessOf(to.parent_path()).shared) {
    if (const int err = made::makeFolder(to)) return err;
  } else if (::mkdir(to.c_str(), 0700) != 0) {
    return errno;
  }
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
    if (const int err = copyTree(it->path(), to / it->path().filename())) return err;
  if (ec) return ec.value();
  if (topMode && ::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno;
  return keepTimes(to, st);
}

// Puts back into an original partly deleted what it lacks of its whole
// copy, and its folders' times; an entry that differs from the copy's is
// one a killed restore cut short, made again. 0 or the errno.
int restoreFrom(const fs::path& copy, const fs::path& original) {
  struct stat sc, so;
  if (::lstat(copy.c_str(), &sc) != 0) return errno;
  if (::lstat(original.c_str(), &so) != 0) {
    if (errno != ENOENT) return errno;
    const int err = copyTree(copy, original);
    step("bin.restoring");
    return err;
  }
  if ((sc.st_mode & S_IFMT) != (so.st_mode & S_IFMT)) return EEXIST;
  if (!S_ISDIR(sc.st_mode)) {
    if (heldBy(original, copy)) return 0;
    if (::unlink(original.c_str()) != 0) return errno;
    return restoreFrom(copy, original);
  }
  std::error_code ec;
  for (fs::directory_iterator it(copy, ec), end; !ec && it != end; it.increment(ec))
    if (const int err = restoreFrom(it->path(), original / it->path().filename())) return err;
  if (ec) return ec.value();
  return keepTimes(original, sc);
}

// A copy into the home trash works in a hidden folder of the trash,
// ".vt-incoming-*", locked while its move is alive:
//   from       the original's path (written first)
//   item       the copy, until it is renamed into place
//   name       the name its record claimed
//   restoring  the original could not be removed whole: being taken back
// A dead one whose copy never reached its place is removed with its
// record; one whose copy did is finished when the same original is moved
// again: the original, still whole in the trash, is deleted; one being
// taken back is taken back.
constexpr char kRestoring[] = "restoring";

// An original that cannot be removed whole is not moved: what went of it
// comes back from its whole copy in the trash, then the copy leaves the
// trash in one step, and its record after it. Marked first, so that a kill
// part-way is taken back by the next settling the same way. False when the
// original cannot be put back (the mark, the copy and its record then stay
// for a later one); `error` says why. An original gone meanwhile leaves the
// copy in the trash, moved.
bool takeBack(const Bin& bin, const fs::path& work, const fs::path& original, const std::string& name,
              std::string* error) {
  const fs::path placed = bin.files / name;
  std::error_code ec;
  if (!present(original)) {
    removeCopy(work);
    return true;
  }
  if (!present(work / kRestoring)) {
    Fd mark(::open((work / kRestoring).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (mark.fd < 0 || ::fsync(mark.fd) != 0) {
      setError(error, stayedText(work / kRestoring, errno));
      return false;
    }
  }
  if (const int err = restoreFrom(placed, original)) {
    setError(error, stayedText(original, err));
    return false;
  }
  ::chmod(placed.c_str(), 0700);  // a folder's own mode lets it move
  if (::rename(placed.c_str(), (work / "item").c_str()) != 0) {
    setError(error, stayedText(placed, errno));
    return false;
  }
  removeDeadRecord(bin, name, anyRecord);
  removeCopy(work);
  return true;
}

enum class Settled { None, Finished, Kept };

// Settles the dead copies' folders; Finished when `original` was finished
// so, Kept when it could not be removed whole and was taken back (`error`
// says why).
Settled settleIncoming(const Bin& bin, const fs::path& original, std::string* error) {
  Settled settled = Settled::None;
  std::error_code ec;
  std::vector<fs::path> dead;
  for (fs::directory_iterator it(bin.root, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().native().rfind(".vt-incoming-", 0) == 0) dead.push_back(it->path());
  for (const fs::path& work : dead) {
    Fd lock(::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) continue;
    std::string from, name;
    if (!readSmall(work / "from", from)) {
      // Not begun: killed before a word was written, or before its lock
      // (a mover that finds its folder gone after the lock makes another).
      if (plat::namesOpenFile(work, lock.fd)) removeCopy(work);
      continue;
    }
    if (!from.empty() && from.back() == '\n') from.pop_back();
    const bool named = readSmall(work / "name", name) && !name.empty() && name.find('/') == std::string::npos;
    if (named && present(work / kRestoring) && present(bin.files / name)) {
      takeBack(bin, work, fs::path(from), name, nullptr);
      continue;
    }
    if (present(work / "item") || (named && !present(bin.files / name))) {
      // The copy never reached its place, or was taken back: its record
      // goes with it.
      if (named) removeDeadRecord(bin, name, anyRecord);
    } else if (named && fs::path(from) == original && present(original)) {
      // An original changed since is another item, moved as one.
      if (heldBy(original, bin.files / name)) {
        std::string why;
        if (!removeTree(original, &why)) {
          if (takeBack(bin, work, original, name, error)) setError(error, why);
          settled = Settled::Kept;
          continue;
        }
        settled = Settled::Finished;
      }
    } else if (named && present(fs::path(from))) {
      continue;  // finished when that original is moved again
    }
    removeCopy(work);
  }
  return settled;
}

// The item's own filesystem's trash by a rename, recorded at `recorded`.
// False with nothing changed when the rename cannot be made.
bool renameInto(const Bin& bin, const fs::path& item, const fs::path& recorded, std::string* error) {
  const std::string base = recorded.filename().native();
  removeDeadClaims(bin);
  removeOrphanRecords(bin, base, recorded);
  TempFile claim;
  const std::string name = claimInfo(bin, base, recorded, claim);
  if (name.empty()) {
    setError(error, "cannot record the item in the trash");
    return false;
  }
  step("bin.claimed");
  if (::rename(item.c_str(), (bin.files / name).c_str()) == 0) return true;
  setError(error, systemErrorText(errno));
  ::unlink((bin.info / (name + kSuffix)).c_str());
  return false;
}

// The trash standard's fallback for an item whose own filesystem has no
// usable trash: copied into the home trash under a hidden name, recorded,
// renamed into place, and only then deleted; an original that cannot be
// deleted whole is taken back, and the move fails.
bool copyInto(const Bin& bin, const fs::path& item, const fs::path& recorded, std::string* error) {
  struct stat st;
  if (::lstat(item.c_str(), &st) != 0) {
    setError(error, "cannot read the item");
    return false;
  }
  // A folder the user may not empty stays whole: test before copying.
  if (S_ISDIR(st.st_mode) && ::access(item.parent_path().c_str(), W_OK) != 0) {
    setError(error, stayedText(item.parent_path(), errno));
    return false;
  }
  const std::string base = recorded.filename().native();
  removeDeadClaims(bin);
  removeOrphanRecords(bin, base, recorded);

  // Unlocked between its making and its lock, where a sweep may take it:
  // then another is made.
  fs::path work;
  Fd lock(-1);
  for (int attempt = 0; attempt < 100 && lock.fd < 0; ++attempt) {
    std::string tmpl = (bin.root / ".vt-incoming-XXXXXX").native();
    if (!::mkdtemp(tmpl.data())) break;
    work = tmpl;
    const int fd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      ::rmdir(work.c_str());
      break;
    }
    if (plat::namesOpenFile(work, fd))
      lock.fd = fd;
    else
      ::close(fd);
  }
  if (lock.fd < 0) {
    setError(error, "cannot copy the item to the home trash");
    return false;
  }
  auto fail = [&](const std::string& why) {
    removeCopy(work);
    setError(error, why);
    return false;
  };
  {
    Fd from(::open((work / "from").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (from.fd < 0 || !writeWhole(from.fd, item.native() + "\n")) return fail("cannot copy the item to the home trash");
  }
  step("bin.copying");
  const fs::path copy = work / "item";
  if (const int err = copyTree(item, copy, false)) return fail(systemErrorText(err));
  step("bin.copied");

  TempFile claim;
  const std::string name = claimInfo(bin, base, recorded, claim);
  if (name.empty()) return fail("cannot record the item in the home trash");
  const fs::path record = bin.info / (name + kSuffix);
  step("bin.claimed");
  {
    Fd f(::open((work / "name").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (f.fd < 0 || !writeWhole(f.fd, name)) {
      ::unlink(record.c_str());
      return fail("cannot record the item in the home trash");
    }
  }
  const fs::path placed = bin.files / name;
  if (::rename(copy.c_str(), placed.c_str()) != 0) {
    ::unlink(record.c_str());
    return fail("cannot copy the item to the home trash");
  }
  claim.discard();
  step("bin.placed");
  std::string why;
  if (!removeTree(item, &why)) {
    if (takeBack(bin, work, item, name, error)) setError(error, why);
    return false;
  }
  if (S_ISDIR(st.st_mode)) ::chmod(placed.c_str(), st.st_mode & 07777);
  removeCopy(work);
  return true;
}

// The top folder of the item's disk: the last folder up from it on the
// same device, its links followed (an installation reached through a link
// to another disk lies on that disk).
fs::path topOf(const fs::path& item) {
  std::error_code ec;
  fs::path dir = fs::canonical(item.parent_path(), ec);
  struct stat st;
  if (ec || ::lstat(dir.c_str(), &st) != 0) return {};
  const dev_t dev = st.st_dev;
  while (dir.has_parent_path() && dir.parent_path() != dir) {
    struct stat up;
    if (::lstat(dir.parent_path().c_str(), &up) != 0 || up.st_dev != dev) break;
    dir = dir.parent_path();
  }
  return dir;
}

// The trash at the top of a mount ($top/.Trash/$uid when the administrator
// made a shared one, else $top/.Trash-$uid), never on the system's own
// mounts (the root, /dev/shm, ...), which take none.
bool mountBin(Bin& bin, const fs::path& top) {
  GUnixMountEntry* mount = g_unix_mount_at(top.c_str(), nullptr);
  if (!mount) return false;
  const bool internal = g_unix_mount_is_system_internal(mount);
  g_unix_mount_free(mount);
  if (internal) return false;
  bin.top = top;
  const std::string uid = std::to_string(::getuid());
  auto owned = [](const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
  };
  struct stat shared;
  const fs::path sharedRoot = top / ".Trash";
  if (::lstat(sharedRoot.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
    const fs::path mine = sharedRoot / uid;
    ::mkdir(mine.c_str(), 0700);
    if (owned(mine) && usableBin(bin, mine)) return true;
  }
  const fs::path own = top / (".Trash-" + uid);
  ::mkdir(own.c_str(), 0700);
  return owned(own) && usableBin(bin, own);
}

bool sameDevice(const fs::path& a, const fs::path& b) {
  struct stat sa, sb;
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// `item` into a trash, recorded at `recorded`: the home trash by a rename
// where they share a filesystem, else the trash of the item's mount, else
// the home trash by a copy.
bool moveRecorded(const fs::path& item, const fs::path& recorded, std::string* error) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(item, ec).lexically_normal();
  const fs::path place = fs::absolute(recorded, ec).lexically_normal();
  if (!present(absolute)) {
    setError(error, "no such item");
    return false;
  }
  Bin home;
  const bool haveHome = homeBin(home);
  if (haveHome) {
    const Settled settled = settleIncoming(home, absolute, error);
    if (settled != Settled::None) return settled == Settled::Finished;
  }
  if (haveHome && sameDevice(absolute, home.files)) return renameInto(home, absolute, place, error);
  Bin own;
  const fs::path top = topOf(absolute);
  if (!top.empty() && mountBin(own, top) && sameDevice(absolute, own.files) &&
      renameInto(own, absolute, place, error))
    return true;
  if (!haveHome) {
    setError(error, "no home trash");
    return false;
  }
  return copyInto(home, absolute, place, error);
}

}  // namespace

bool moveToTrash(std::string_view path, std::string* error) {
  fs::path os;
  try {
    os = plat::path::toOsPath(path);
  } catch (const EConvertError& e) {
    setError(error, e.what());
    return false;
  }
  if (os.empty()) {
    setError(error, "empty path");
    return false;
  }
  if (refused(path, os, error)) return false;
  return moveRecorded(os, os, error);
}

bool moveToTrash(std::string_view path, std::string_view recordedPath, std::string* error) {
  fs::path os, recorded;
  try {
    os = plat::path::toOsPath(path);
    recorded = plat::path::toOsPath(recordedPath);
  } catch (const EConvertError& e) {
    setError(error, e.what());
    return false;
  }
  if (os.empty() || recorded.empty()) return moveToTrash(path, error);
  if (refused(path, os, error)) return false;
  return moveRecorded(os, recorded, error);
}

void settleKilledMoves() {
  const std::string& chosen = homeTrashOverride();
  const fs::path root = chosen.empty() ? fs::path(g_get_user_data_dir()) / "Trash" : fs::path(chosen);
  std::error_code ec;
  Bin home;
  if (!fs::is_directory(root / "files", ec) || !homeBin(home)) return;
  removeDeadClaims(home);
  settleIncoming(home, {}, nullptr);
}

void setRefusalForTest(std::function<bool(std::string_view path)> refuses) { refusal() = std::move(refuses); }

void setStepHookForTest(std::function<void(const char* step)> hook) { stepHook() = std::move(hook); }

void setHomeTrashForTest(const std::string& folder) { homeTrashOverride() = folder; }

void setClaimLimitsForTest(bool noLinks, bool noExclusiveRename) {
  claimLimits() = ClaimLimits{noLinks, noExclusiveRename};
}

bool setUserFoldersForTest(const std::string& home, const std::string& dataHome) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  // GLib caches both on first use; tell the caller when it is too late.
  return home == g_get_home_dir() && dataHome == g_get_user_data_dir();
}

}  // namespace plat::trash
