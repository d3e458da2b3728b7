/*
 * Scans a /proc-style folder and, for each all-digit entry, takes the basename of argv[0] from
 * cmdline, or else the comm name. It returns these names sorted by process id. Files are read
 * through raw descriptors, so a process that exits mid-read yields a partial or empty text instead
 * of an exception.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace plat {

namespace {
// A process can exit while its files are read: the read then fails (ESRCH),
// which a file stream would raise as an exception. Plain reads keep what came.
std::string readSmall(const std::filesystem::path& p) {
  std::string s;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return s;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) s.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  ::close(fd);
  return s;
}
}  // namespace

std::optional<std::vector<std::string>> processNames(const std::string& procRoot) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(procRoot, ec);
  if (ec) return std::nullopt;
  std::vector<std::pair<long, std::string>> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An iteration error ends the listing, but the names found so far are kept.
    if (ec) break;
    const std::string pid = it->path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    std::string name;
    std::string cmd = readSmall(it->path() / "cmdline");
    // cmdline is NUL-separated; only argv[0] is kept.
    cmd = cmd.substr(0, cmd.find('\0'));
    if (!cmd.empty()) {
      name = cmd.substr(cmd.rfind('/') == std::string::npos ? 0 : cmd.rfind('/') + 1);
    } else {
      name = readSmall(it->path() / "comm");
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    }
    // Processes with no name are skipped. The pid is cut to 18 digits, so stol cannot overflow a
    // 64-bit long.
    if (!name.empty()) found.emplace_back(std::stol(pid.substr(0, 18)), name);
  }
  // Sorting on the numeric pid puts 9 before 10, whatever order the folder was listed in.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& f : found) names.push_back(std::move(f.second));
  return names;
}

}  // namespace plat
