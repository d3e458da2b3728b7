#include "platform/trash.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/errors.h"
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
  if ((refusal() && refusal()(path)) || refusedChange(os)) {
    if (error) *error = "refused";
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

std::string candidate(const std::string& base, int n) { return n == 1 ? base : base + "." + std::to_string(n); }

std::string pathLine(const fs::path& original) {
  char* escaped = g_uri_escape_string(original.c_str(), G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE);
  std::string line = std::string("Path=") + escaped + "\n";
  g_free(escaped);
  return line;
}

bool present(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// A small file's bytes; false when it cannot be read.
bool readSmall(const fs::path& p, std::string& out) {
  Fd f(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (f.fd < 0) return false;
  out.clear();
  char buf[8192];
  for (;;) {
    const ssize_t got = ::read(f.fd, buf, sizeof buf);
    if (got < 0) return false;
    if (got == 0) return true;
    out.append(buf, static_cast<std::size_t>(got));
    if (out.size() > (1u << 20)) return false;
  }
}

bool writeWhole(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  return ::fsync(fd) == 0;
}

// A trash folder with its two halves.
struct Bin {
  fs::path root, files, info;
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

// Records of this name with no file: one of this place is what a move cut
// off after its record left; one that does not read as a record (empty,
// cut short) belongs to no move that can still end. Both are removed, so
// that the item keeps its name and the trash lists nothing that is not
// there. A whole record of another place is not ours to judge.
void removeOrphanRecords(const Bin& bin, const std::string& base, const std::string& line) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = candidate(base, n);
    const fs::path record = bin.info / (name + ".trashinfo");
    if (!present(record)) break;
    if (present(bin.files / name)) continue;
    std::string text;
    if (!readSmall(record, text)) continue;
    if (!wholeRecord(text) || text.find("\n" + line) != std::string::npos) ::unlink(record.c_str());
  }
}

constexpr char kHiddenRecord[] = ".vt-record-";

// Claims a free name by its record. The record is written whole before it
// gets a name and is then linked to its own (a link never replaces), so no
// record is ever seen half written; returns the name, empty when none could
// be made. Written into a locked temporary (unnamed where the file system
// makes one), so what a killed claim leaves is swept by removeDeadClaims.
std::string claimInfo(const Bin& bin, const std::string& base, const std::string& line) {
  const std::string text = "[Trash Info]\n" + line + "DeletionDate=" + deletionDate() + "\n";
  static std::atomic<unsigned> counter{0};
  const std::string hidden = kHiddenRecord + std::to_string(::getpid()) + "-";
  TempFile f;
  if (f.create(bin.info, 0600, [&](unsigned) { return hidden + std::to_string(++counter); }) != 0 ||
      !writeWhole(f.fd(), text))
    return {};
  for (int n = 1; n < 1000; ++n) {
    const std::string name = candidate(base, n);
    if (present(bin.files / name)) continue;
    const int err = f.linkAs(bin.info / (name + ".trashinfo"));
    if (err == 0) return name;
    if (err != EEXIST) break;
  }
  return {};
}

// Hidden records of claims that were killed: removed once nobody holds them.
void removeDeadClaims(const Bin& bin) {
  sweepTemporaries(bin.info, [](const std::string& name) { return name.rfind(kHiddenRecord, 0) == 0; });
}

// Deletes a file or a folder, entry by entry; false at the first entry
// that stays.
bool removeTree(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) return false;
    for (const fs::path& e : entries)
      if (!removeTree(e)) return false;
    if (::rmdir(p.c_str()) != 0) return false;
  } else if (::unlink(p.c_str()) != 0) {
    return false;
  }
  step("bin.removing");
  return true;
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

// A copy into the home trash works in a hidden folder of the trash,
// ".vt-incoming-*", locked while its move is alive:
//   from   the original's path (written first)
//   item   the copy, until it is renamed into place
//   name   the name its record claimed
// A dead one whose copy never reached its place is removed with its
// record; one whose copy did is finished when the same original is moved
// again: the original, still whole in the trash, is deleted. Returns true
// when `original` was finished so.
bool settleIncoming(const Bin& bin, const fs::path& original) {
  bool finished = false;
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
      if (plat::namesOpenFile(work, lock.fd)) fs::remove_all(work, ec);
      continue;
    }
    if (!from.empty() && from.back() == '\n') from.pop_back();
    const bool named = readSmall(work / "name", name) && !name.empty() && name.find('/') == std::string::npos;
    if (present(work / "item") || (named && !present(bin.files / name))) {
      // The copy never reached its place, or was taken back: its record
      // goes with it.
      if (named && !present(bin.files / name)) ::unlink((bin.info / (name + ".trashinfo")).c_str());
    } else if (named && fs::path(from) == original && present(original)) {
      // An original changed since is another item, moved as one.
      if (heldBy(original, bin.files / name)) {
        if (!removeTree(original)) continue;
        finished = true;
      }
    } else if (named && present(fs::path(from))) {
      continue;  // finished when that original is moved again
    }
    fs::remove_all(work, ec);
  }
  return finished;
}

// The item's own filesystem's trash by a rename, recorded at `recorded`.
// False with nothing changed when the rename cannot be made.
bool renameInto(const Bin& bin, const fs::path& item, const fs::path& recorded, std::string* error) {
  const std::string base = recorded.filename().native();
  const std::string line = pathLine(recorded);
  removeDeadClaims(bin);
  removeOrphanRecords(bin, base, line);
  const std::string name = claimInfo(bin, base, line);
  if (name.empty()) {
    setError(error, "cannot record the item in the trash");
    return false;
  }
  step("bin.claimed");
  if (::rename(item.c_str(), (bin.files / name).c_str()) == 0) return true;
  setError(error, systemErrorText(errno));
  ::unlink((bin.info / (name + ".trashinfo")).c_str());
  return false;
}

// The trash standard's fallback for an item whose own filesystem has no
// usable trash: copied into the home trash under a hidden name, recorded,
// renamed into place, and only then deleted.
bool copyInto(const Bin& bin, const fs::path& item, const fs::path& recorded, std::string* error) {
  struct stat st;
  if (::lstat(item.c_str(), &st) != 0) {
    setError(error, "cannot read the item");
    return false;
  }
  // A folder the user may not empty stays whole: test before copying.
  if (S_ISDIR(st.st_mode) && ::access(item.parent_path().c_str(), W_OK) != 0) {
    setError(error, "cannot remove the folder");
    return false;
  }
  const std::string base = recorded.filename().native();
  const std::string line = pathLine(recorded);
  removeDeadClaims(bin);
  removeOrphanRecords(bin, base, line);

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
  std::error_code ec;
  auto fail = [&](const std::string& why) {
    fs::remove_all(work, ec);
    setError(error, why);
    return false;
  };
  {
    Fd from(::open((work / "from").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (from.fd < 0 || !writeWhole(from.fd, item.native() + "\n")) return fail("cannot copy the item to the home trash");
  }
  step("bin.copying");
  const fs::path copy = work / "item";
  if (S_ISDIR(st.st_mode))
    fs::copy(item, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  else if (S_ISLNK(st.st_mode))
    fs::copy_symlink(item, copy, ec);
  else
    fs::copy_file(item, copy, ec);
  if (!ec && S_ISREG(st.st_mode)) {
    Fd f(::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (f.fd < 0 || ::fsync(f.fd) != 0) ec = std::error_code(errno, std::generic_category());
  }
  if (ec) return fail("cannot copy the item to the home trash");
  step("bin.copied");

  const std::string name = claimInfo(bin, base, line);
  if (name.empty()) return fail("cannot record the item in the home trash");
  const fs::path record = bin.info / (name + ".trashinfo");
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
  step("bin.placed");
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(item.c_str()) != 0) {
      fs::remove_all(placed, ec);
      ::unlink(record.c_str());
      return fail("cannot remove the item");
    }
  } else if (!removeTree(item)) {
    setError(error, "the folder was only partly removed");  // the copy in the trash is complete
  }
  fs::remove_all(work, ec);
  return true;
}

// The top folder of the item's mount: the last folder up from it on the
// same device.
fs::path topOf(const fs::path& item) {
  fs::path dir = item.parent_path();
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) return {};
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
  if (haveHome && settleIncoming(home, absolute)) return true;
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
  settleIncoming(home, {});
}

void setRefusalForTest(std::function<bool(std::string_view path)> refuses) { refusal() = std::move(refuses); }

void setStepHookForTest(std::function<void(const char* step)> hook) { stepHook() = std::move(hook); }

void setHomeTrashForTest(const std::string& folder) { homeTrashOverride() = folder; }

bool setUserFoldersForTest(const std::string& home, const std::string& dataHome) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  // GLib caches both on first use; tell the caller when it is too late.
  return home == g_get_home_dir() && dataHome == g_get_user_data_dir();
}

}  // namespace plat::trash
