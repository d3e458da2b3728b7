#include "app/control/CVantrelEnvSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "app/control/CaughtException.h"
#include "platform/cp932.h"
#include "platform/drives.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/stopsignals.h"

namespace cp = plat::cp932;
namespace fp = plat::path;

std::string CVantrelEnvSearch::exeName() const {
  if (generation_ == 0) return "Pelmora.exe";
  if (generation_ == 1) return "Pelmora2.exe";
  return std::string();
}

void CVantrelEnvSearch::searchAll() {
  busy_ = plat::createBusyIndicator(false);
  busy_->setMessage("Vantrelのインストール場所を検索......");
  busy_->show();
  struct Reset {
    std::unique_ptr<plat::IBusyIndicator>& b;
    ~Reset() { b.reset(); }
  } reset{busy_};
  const std::string exe = exeName();
  for (const auto& mount : plat::drives::fixedMountPoints()) {
    if (stopped_) break;
    struct stat st {};
    const std::string os = fp::toOsPath(mount).native();
    if (::lstat(os.c_str(), &st) != 0) continue;
    if (busy_) busy_->setMessage("Vantrelのインストール場所を検索\r\n" +
                                 cp::trim(cp::firstChars(mount, 64)) + "...");
    walk(os, exe, static_cast<unsigned long>(st.st_dev));
  }
}

void CVantrelEnvSearch::searchPath(const std::string& configured) {
  std::string path = fp::fromConfigured(configured);
  const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (driveLetter) path = path.substr(2);
  if (path.empty()) return;
  const std::string exe = exeName();
  // A Windows path rooted without a drive ("\\Vantrel") has no place either.
  if (!driveLetter && configured.front() != '\\' && fp::isAbsolute(path)) {
    searchFile(fp::excludeTrailingDelimiter(path), exe);
    return;
  }
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  for (const auto& mount : plat::drives::fixedMountPoints())
    searchFile(fp::excludeTrailingDelimiter(fp::join(mount, path)), exe);
}

void CVantrelEnvSearch::searchFile(const std::string& folder, const std::string& exe) {
  if (folder.empty()) return;
  std::string os;
  try {
    os = fp::toOsPath(folder).native();
  } catch (...) {
    return;  // a name the system cannot hold: nothing there
  }
  walk(os, exe, 0);
}

namespace {

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Whether the entry's name, read as CP932, is the executable's, ASCII case
// ignored. An ASCII name is its own CP932 form, and conversion never makes
// a name longer, so only a longer non-ASCII name is converted.
bool isExeName(std::string_view name, const std::string& exe) {
  if (name.size() < exe.size()) return false;
  if (cp::isAscii(name)) {
    if (name.size() != exe.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (upper(static_cast<unsigned char>(name[i])) != upper(static_cast<unsigned char>(exe[i]))) return false;
    return true;
  }
  try {
    return cp::equalsIgnoreCase(cp::fromUtf8(name), exe);
  } catch (...) {
    return false;
  }
}

// A folder name without a CP932 form cannot lead to an installation the
// program could use.
bool hasCp932Form(std::string_view name) {
  if (cp::isAscii(name)) return true;
  try {
    cp::fromUtf8(name);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// device != 0 keeps the walk on one filesystem. A folder that cannot be
// opened yields nothing.
void CVantrelEnvSearch::walk(const std::string& os, const std::string& exe, unsigned long device) {
  try {
    fp::fromOsPath(os);
  } catch (...) {
    return;
  }
  const int fd = ::open(os.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::string path = os;
  plat::MessagePacer pacer;
  walkOpen(fd, path, exe, device, pacer);
}

// One folder level, `fd` open on `path` (taken over). Subfolders open
// relative to it, without following links; the entry type says what an
// entry is, and only where the filesystem leaves it out is the entry looked
// at. `path` grows by a name for each descent and is restored after it.
void CVantrelEnvSearch::walkOpen(int fd, std::string& path, const std::string& exe, unsigned long device,
                                 plat::MessagePacer& pacer) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{dir};
  const std::size_t base = path.size();
  try {
    // Every folder is named (cheap: the text shows at the next paced pump).
    if (busy_)
      busy_->setMessage("Vantrelのインストール場所を検索\r\n" + cp::trim(cp::firstChars(fp::fromOsPath(path), 64)) +
                        "...");
    while (dirent* ent = ::readdir(dir)) {
      if (stopped_) break;
      if (pacer.due()) {
        plat::processMessages();
        stopped_ = plat::stopRequested();
        if (stopped_) break;
      }
      const char* name = ent->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      unsigned char type = ent->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        if (!hasCp932Form(name)) continue;
        const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        if (device != 0) {
          struct stat st {};
          if (::fstat(child, &st) != 0 || static_cast<unsigned long>(st.st_dev) != device) {
            ::close(child);
            continue;
          }
        }
        if (path != "/") path += '/';
        path += name;
        walkOpen(child, path, exe, device, pacer);
        path.resize(base);
      } else if (type == DT_REG && !exe.empty() && isExeName(name, exe)) {
        results_.add(fp::fromOsPath(path));
      }
    }
  } catch (...) {
    path.resize(base);
    plat::showMessage("", "CVantrelEnvSearch::searchFile\r\n例外：" + classifyException().message);
  }
}
