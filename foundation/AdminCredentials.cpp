/*
 * Resolves the administrator password from three sources, tried in order: an environment variable,
 * the first line of a per-user file, and then a sealed constant deciphered by CEnigma. The first
 * source that gives a non-empty value wins. Both user-supplied values arrive as UTF-8 and are
 * converted to CP932. A conversion failure is rethrown with a message that leaves the value out.
 * The file is opened first and then checked through its descriptor for type, owner and permission
 * bits, so the checks and the read refer to the same file.
 */
#include "foundation/AdminCredentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "foundation/CEnigma.h"
#include "foundation/ProjectConstants.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace AdminCredentials {

namespace {

std::string fromEnvironment() {
  const char* v = std::getenv(kEnvironmentVariable);
  // Unset and empty are treated alike, so the file is tried next.
  if (!v || !*v) return {};
  try {
    return plat::cp932::fromUtf8(v);
  } catch (const plat::EConvertError&) {
    // The value itself stays out of the message.
    throw plat::EConvertError(std::string(kEnvironmentVariable) + " holds characters that have no CP932 form");
  }
}

std::string ioError(const std::string& path, const std::string& what) {
  return plat::cp932::toUtf8Lossy(path) + ": " + what;
}

std::string fromFile() {
  const std::string path = passwordFilePath();
  if (path.empty()) return {};
  const auto os = plat::path::toOsPath(path);
  int fd = ::open(os.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Only a missing file or a missing directory on the path counts as having no file; any other
    // open failure throws instead of falling back to the default.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw plat::EInOutError(ioError(path, std::system_category().message(errno)));
  }
  // Closes the descriptor on every exit, including each throw below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) throw plat::EInOutError(ioError(path, std::system_category().message(errno)));
  if (!S_ISREG(st.st_mode)) throw plat::EInOutError(ioError(path, "not a regular file"));
  if (st.st_uid != ::geteuid()) throw plat::EInOutError(ioError(path, "not owned by the current user"));
  // Mode 0600 or 0400 passes; 0640 fails because the group read bit is set.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw plat::EInOutError(ioError(path, "must not be accessible by group or others (chmod 600)"));

  std::string bytes;
  char buf[256];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw plat::EInOutError(ioError(path, std::system_category().message(errno)));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    // Chunks are 256 bytes, so reading stops at the seventeenth chunk (4352 bytes), when the size
    // first exceeds 4096.
    if (bytes.size() > 4096) break;  // a password, not a document
  }
  // First line, without its line end.
  std::size_t end = bytes.find_first_of("\r\n");
  // An empty file or an empty first line yields an empty string, which makes adminPassword fall
  // through to the default.
  if (end != std::string::npos) bytes.resize(end);
  try {
    return plat::cp932::fromUtf8(bytes);
  } catch (const plat::EConvertError&) {
    throw plat::EConvertError(ioError(path, "holds characters that have no CP932 form"));
  }
}

std::string factoryDefault() { return CEnigma(ProjectConstants::kAdminPasswordSealed).decode(); }

}  // namespace

std::string passwordFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = plat::path::fromOsPath(xdg);
  } else {
    const char* home = std::getenv("HOME");
    // Returning empty makes fromFile treat the password file as absent.
    if (!home || !*home) return {};
    base = plat::path::join(plat::path::fromOsPath(home), ".config");
  }
  return plat::path::join(base, "vantrel", "admin-password");
}

std::string adminPassword() {
  if (std::string v = fromEnvironment(); !v.empty()) return v;
  if (std::string v = fromFile(); !v.empty()) return v;
  return factoryDefault();
}

}  // namespace AdminCredentials
