/*
 * Holds the test read-only folders and one full-disk folder as absolute, normalized OS paths in
 * function-local statics. A path is tested against them by comparing path components.
 * refusedChange and refusedWrite both set errno and return it, so callers can use either one.
 */
#include "platform/readonly.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/paths.h"

namespace plat {

namespace {
std::vector<std::filesystem::path>& readOnlyFolders() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}

std::filesystem::path& fullFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path absoluteOf(const std::filesystem::path& os) {
  std::error_code ec;
  std::filesystem::path a = std::filesystem::absolute(os, ec);
  // If the current folder cannot be found, the relative path is normalized as given.
  return (ec ? os : a).lexically_normal();
}

bool inside(const std::filesystem::path& os, const std::filesystem::path& folder) {
  // An empty folder means that simulation is off, so nothing is refused.
  if (folder.empty() || os.empty()) return false;
  const std::filesystem::path p = absoluteOf(os);
  auto f = folder.begin();
  auto i = p.begin();
  for (; f != folder.end(); ++f, ++i) {
    // A folder stored with a trailing "/" ends in an empty component; skipping it lets "/t/ro/"
    // match "/t/ro/x".
    if (f->empty()) continue;  // the trailing "/" of a folder
    if (i == p.end() || *i != *f) return false;
  }
  // Matching is by whole components, so "/t/ro" does not contain "/t/rox".
  return true;
}
}  // namespace

void setReadOnlyFolderForTest(const std::string& folder) {
  readOnlyFolders().clear();
  addReadOnlyFolderForTest(folder);
}

void addReadOnlyFolderForTest(const std::string& folder) {
  if (!folder.empty()) readOnlyFolders().push_back(absoluteOf(path::toOsPath(folder)));
}

int refusedChange(const std::filesystem::path& os) {
  for (const std::filesystem::path& folder : readOnlyFolders()) {
    if (!inside(os, folder)) continue;
    errno = EROFS;
    return EROFS;
  }
  return 0;
}

void setFullDiskFolderForTest(const std::string& folder) {
  fullFolder() = folder.empty() ? std::filesystem::path() : absoluteOf(path::toOsPath(folder));
}

int refusedWrite(const std::filesystem::path& os) {
  if (!inside(os, fullFolder())) return 0;
  errno = ENOSPC;
  return ENOSPC;
}

}  // namespace plat
