#include "platform/madeitems.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/readonly.h"
#include "platform/tempfile.h"

namespace plat::made {

namespace fs = std::filesystem;

namespace {

fs::path folderOf(const fs::path& item) { return item.has_parent_path() ? item.parent_path() : fs::path("."); }

// The process's umask, read without changing it (a change would reach
// every thread); nothing when the system does not say.
std::optional<mode_t> currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return std::nullopt;
}

// Whether mkdir alone gives a folder made in `a`'s folder its access: the
// umask leaves the grant, and the group comes by the set-group bit or is
// the process's own.
bool bornShared(const Access& a) {
  const std::optional<mode_t> mask = currentUmask();
  if (!mask) return false;
  const gid_t group = a.setGroup ? a.group : ::getegid();
  return ((0777 & ~*mask) & a.grant) == a.grant && group == a.group;
}

// Folders being made that a kill left: empty, so rmdir takes nothing else.
// A live maker's may go too; its rename then fails and it makes another.
void sweepMaking(const fs::path& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d))
    if (std::string_view(e->d_name).rfind(kFolderWorkPrefix, 0) == 0) names.emplace_back(e->d_name);
  ::closedir(d);
  for (const std::string& n : names) ::rmdir((folder / n).c_str());
}

std::string workName() {
  static std::atomic<unsigned> counter{0};
  return std::string(kFolderWorkPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

mode_t wanted(const Access& a, mode_t type) {
  return S_ISDIR(type) ? a.grant | (a.setGroup ? S_ISGID : 0) : a.grant & ~(S_IXGRP | S_IXOTH);
}

}  // namespace

Access accessOf(const fs::path& folder) {
  Access a;
  struct stat st;
  if (::stat((folder.empty() ? fs::path(".") : folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      (st.st_mode & S_ISVTX))
    return a;
  if (st.st_mode & S_IWGRP) a.grant |= S_IRWXG;
  if (st.st_mode & S_IWOTH) a.grant |= S_IRWXO;
  a.shared = a.grant != 0;
  a.group = st.st_gid;
  a.setGroup = (st.st_mode & S_ISGID) != 0;
  return a;
}

void give(int fd, const Access& a) {
  struct stat st;
  if (!a.shared || ::fstat(fd, &st) != 0) return;
  // A change of group may drop the set-group bit: read the mode again.
  if (st.st_gid != a.group && ::fchown(fd, static_cast<uid_t>(-1), a.group) == 0) ::fstat(fd, &st);
  const mode_t grant = wanted(a, st.st_mode);
  if ((st.st_mode & grant) != grant) ::fchmod(fd, (st.st_mode & 07777) | grant);
}

void share(const fs::path& item, const Access& a) {
  struct stat st;
  if (!a.shared || ::lstat(item.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  if (st.st_gid != a.group && ::lchown(item.c_str(), static_cast<uid_t>(-1), a.group) == 0) ::lstat(item.c_str(), &st);
  const mode_t grant = wanted(a, st.st_mode);
  if ((st.st_mode & grant) != grant) ::chmod(item.c_str(), (st.st_mode & 07777) | grant);
}

int makeFolder(const fs::path& path) {
  const fs::path folder = folderOf(path);
  const Access a = accessOf(folder);
  if (!a.shared || bornShared(a)) return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
  // Made under a work name, given its access, and only then named.
  sweepMaking(folder);
  int err = EEXIST;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path work = folder / workName();
    if (::mkdir(work.c_str(), 0777) != 0) {
      err = errno;
      if (err == EEXIST) continue;
      return err;
    }
    const int fd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      err = errno;
      ::rmdir(work.c_str());
      if (err == ENOENT) continue;  // swept by another maker
      return err;
    }
    give(fd, a);
    ::close(fd);
    err = renameWithoutReplacing(work, path);
    if (err == 0) return 0;
    ::rmdir(work.c_str());
    if (err != ENOENT) return err;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return ENOENT;
  }
  return err;
}

int makeFolders(const fs::path& path) {
  fs::path p = path;
  while (!p.empty() && !p.has_filename() && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
  std::vector<fs::path> missing;
  for (;;) {
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      break;
    }
    if (errno != ENOENT) return errno;
    missing.push_back(p);
    if (!p.has_parent_path() || p.parent_path() == p) break;
    p = p.parent_path();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const int err = makeFolder(*it);
    if (err == 0) continue;
    struct stat st;
    if (err == EEXIST && ::stat(it->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;  // another made it
    return err;
  }
  return 0;
}

int writeNewFile(const fs::path& path, std::string_view bytes, mode_t base,
                 const std::function<void(const char* step)>& step) {
  if (const int refused = refusedChange(path)) return refused;
  const fs::path folder = folderOf(path);
  static std::atomic<unsigned> counter{0};
  // A save's temporary name: a later save of the file sweeps one a kill left.
  const std::string prefix = "." + path.filename().native() + ".~" + std::to_string(::getpid()) + "-";
  TempFile tmp;
  if (const int err = tmp.create(folder, base, [&](unsigned) { return prefix + std::to_string(++counter); }))
    return err;
  give(tmp.fd(), accessOf(folder));
  if (step) step("made");
  if (!bytes.empty())
    if (const int full = refusedWrite(path)) return full;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(tmp.fd(), bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(w);
  }
  if (::fsync(tmp.fd()) != 0) return errno;
  if (step) step("written");
  if (const int err = tmp.placeAs(path)) return err;
  if (step) step("named");
  return 0;
}

}  // namespace plat::made
