#include "platform/readonly.h"

#include <cerrno>
#include <system_error>

#include "platform/errors.h"
#include "platform/paths.h"

namespace plat {

namespace {
std::filesystem::path& readOnlyFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path absoluteOf(const std::filesystem::path& os) {
  std::error_code ec;
  std::filesystem::path a = std::filesystem::absolute(os, ec);
  return (ec ? os : a).lexically_normal();
}
}  // namespace

void setReadOnlyFolderForTest(const std::string& folder) {
  readOnlyFolder() = folder.empty() ? std::filesystem::path() : absoluteOf(path::toOsPath(folder));
}

int refusedChange(const std::filesystem::path& os) {
  const std::filesystem::path& folder = readOnlyFolder();
  if (folder.empty() || os.empty()) return 0;
  const std::filesystem::path p = absoluteOf(os);
  auto f = folder.begin();
  auto i = p.begin();
  for (; f != folder.end(); ++f, ++i) {
    if (f->empty()) continue;  // the trailing "/" of a folder
    if (i == p.end() || *i != *f) return 0;
  }
  errno = EROFS;
  return EROFS;
}

}  // namespace plat
