#include "platform/stringlist.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/madeitems.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/tempfile.h"

namespace plat {

namespace {

constexpr bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool needsQuotes(std::string_view v) {
  for (char c : v)
    if (isBlank(c) || c == ',' || c == '"') return true;
  return false;
}

[[noreturn]] void ioFail(std::string_view path, int err) {
  throw EInOutError(std::string(path) + ": " + systemErrorText(err));
}

// A save's temporary is "." + name + ".~" + pid + "-" + n beside the file;
// the pid and counter only keep live saves' names apart.
std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().native() + ".~"; }

bool isTemporaryOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string_view rest = std::string_view(name).substr(prefix.size());
  const std::size_t dash = rest.find('-');
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// A save killed before its rename leaves its temporary behind: removed
// once no save holds its lock. Failures here never stop the save.
void removeLeftoverTemporaries(const std::filesystem::path& target) {
  const std::string prefix = temporaryPrefix(target);
  sweepTemporaries(target.parent_path(), [&](const std::string& name) { return isTemporaryOf(name, prefix); });
}

std::function<void(const char*)>& saveStepHook() {
  static std::function<void(const char*)> hook;
  return hook;
}

void saveStep(const char* name) {
  if (saveStepHook()) saveStepHook()(name);
}

}  // namespace

std::vector<std::string> commaTextSplit(std::string_view s) {
  std::vector<std::string> out;
  commaTextSplit(s, out);
  return out;
}

namespace {

// The values of a comma-text line, each handed to `value` as a view into
// the line or, for a quoted value holding '""', into `scratch`, which holds
// no more bytes than the line and does not move while the line is split.
// Bytes are looked at one by one: the second byte of a double-byte
// character is never a blank, comma or quote, so no character is cut.
template <class Value>
void splitCommaText(std::string_view s, std::string& scratch, Value&& value) {
  const char* p = s.data();
  const char* const end = p + s.size();
  auto skipBlanks = [&] {
    while (p != end && isBlank(*p)) ++p;
  };
  skipBlanks();
  while (p != end) {
    if (*p == '"') {
      const char* const start = ++p;
      const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
      if (!q || q + 1 == end || q[1] != '"') {
        // No '""' before the closing quote: the value is the bytes between.
        const char* const stop = q ? q : end;
        value(std::string_view(start, static_cast<std::size_t>(stop - start)));
        p = q ? q + 1 : end;
      } else {
        // Still empty the first time round: reserving moves nothing.
        if (scratch.capacity() < s.size()) scratch.reserve(s.size());
        const std::size_t first = scratch.size();
        while (true) {
          scratch.append(p, q ? q : end);
          if (!q) {
            p = end;
            break;
          }
          p = q + 1;
          if (p != end && *p == '"') {
            scratch += '"';
            ++p;
            q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
            continue;
          }
          break;
        }
        value(std::string_view(scratch).substr(first));
      }
    } else {
      const char* const start = p;
      while (p != end && !isBlank(*p) && *p != ',') ++p;
      value(std::string_view(start, static_cast<std::size_t>(p - start)));
    }
    skipBlanks();
    if (p == end) break;
    if (*p == ',') {
      ++p;
      skipBlanks();
      if (p == end) {
        value(std::string_view());
        break;
      }
    }
  }
}

}  // namespace

void commaTextSplit(std::string_view s, std::vector<std::string>& out) {
  // Strings are reused from what `out` holds from an earlier line.
  std::size_t count = 0;
  std::string scratch;
  splitCommaText(s, scratch, [&](std::string_view v) {
    if (count == out.size()) out.emplace_back();
    out[count++].assign(v);
  });
  out.resize(count);
}

void commaTextSplit(std::string_view s, std::vector<std::string_view>& out, std::string& scratch) {
  out.clear();
  scratch.clear();
  splitCommaText(s, scratch, [&](std::string_view v) { out.push_back(v); });
}

std::string commaTextJoin(const std::vector<std::string>& values) {
  if (values.size() == 1 && values[0].empty()) return "\"\"";
  std::string out;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) out += ',';
    const std::string& v = values[k];
    if (!needsQuotes(v)) {
      out += v;
      continue;
    }
    out += '"';
    for (char c : v) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::vector<std::string_view> textToLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::size_t breaks = 0;
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
       ++p)
    ++breaks;
  lines.reserve(breaks + 1);
  // The next CR and the next LF, each found by a search of its own.
  std::size_t cr = text.find('\r'), lf = text.find('\n');
  std::size_t start = 0;
  while (cr != std::string_view::npos || lf != std::string_view::npos) {
    std::size_t i = std::min(cr, lf);
    lines.push_back(text.substr(start, i - start));
    if (i == cr && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
    if (cr != std::string_view::npos && cr < start) cr = text.find('\r', start);
    if (lf != std::string_view::npos && lf < start) lf = text.find('\n', start);
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> textToLines(std::string_view text) {
  const std::vector<std::string_view> views = textToLineViews(text);
  return std::vector<std::string>(views.begin(), views.end());
}

std::string linesToText(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::string loadTextFromFile(std::string_view path) {
  std::filesystem::path os;
  try {
    os = path::toOsPath(path);
  } catch (const EConvertError&) {
    ioFail(path, ENOENT);
  }
  std::error_code ec;
  if (std::filesystem::is_directory(os, ec)) ioFail(path, EISDIR);
  std::ifstream f(os, std::ios::binary);
  if (!f) ioFail(path, errno ? errno : ENOENT);
  std::string bytes;
  char chunk[65536];
  while (f.read(chunk, sizeof chunk) || f.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(f.gcount()));
  if (f.bad()) ioFail(path, errno ? errno : EIO);
  return bytes;
}

std::vector<std::string> loadLinesFromFile(std::string_view path) { return textToLines(loadTextFromFile(path)); }

void saveLinesToFile(std::string_view path, const std::vector<std::string>& lines) {
  saveTextToFile(path, linesToText(lines));
}

namespace {

// The file a save changes: the target of a symbolic link (of a chain of
// them), so that the link stays and its target sees the text.
std::filesystem::path linkTarget(std::filesystem::path os, std::string_view path) {
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(os.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return os;
    if (hops == 40) ioFail(path, ELOOP);
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::read_symlink(os, ec);
    if (ec) ioFail(path, ec.value());
    os = to.is_absolute() ? to : os.parent_path() / to;
  }
}

// Where no temporary can stand beside the file (its folder is not ours to
// change, the disk has no room for a second copy, its owner cannot be
// given to a new file), the file is written over. Growing it first claims
// the room, so that a full disk leaves the old text whole; only a kill in
// the middle of the write can leave it mixed.
void writeInPlace(const std::filesystem::path& os, std::string_view path, std::string_view bytes, off_t oldSize) {
  const int fd = ::open(os.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) ioFail(path, errno);
  auto fail = [&](int err) {
    ::close(fd);
    ioFail(path, err);
  };
  const off_t size = static_cast<off_t>(bytes.size());
  if (size > oldSize) {
    if (const int full = refusedWrite(os)) fail(full);
    const int err = ::posix_fallocate(fd, 0, size);
    if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
      if (::ftruncate(fd, oldSize) != 0) {
        // the text is still the old one; its length only may have grown
      }
      fail(err);
    }
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(w);
  }
  if (size < oldSize && ::ftruncate(fd, size) != 0) fail(errno);
  if (::fsync(fd) != 0) fail(errno);
  ::close(fd);
}

}  // namespace

void saveTextToFile(std::string_view path, std::string_view bytes, SaveFallback fallback) {
  std::filesystem::path os;
  try {
    os = path::toOsPath(path);
  } catch (const EConvertError&) {
    ioFail(path, EINVAL);
  }

  if (const int refused = refusedChange(os)) ioFail(path, refused);
  os = linkTarget(os, path);
  if (const int refused = refusedChange(os)) ioFail(path, refused);
  removeLeftoverTemporaries(os);

  struct stat st;
  const bool existed = ::stat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const bool mayWriteOver = existed && fallback == SaveFallback::writeOver;
  auto overwrite = [&] { writeInPlace(os, path, bytes, st.st_size); };

  // The temporary lies beside the target so that the rename stays within
  // one filesystem. Locked from its start and named only once written: no
  // sweep takes a live save's file, and a killed save's is swept.
  static std::atomic<unsigned> counter{0};
  const std::string prefix = temporaryPrefix(os) + std::to_string(::getpid()) + "-";
  TempFile tmp;
  if (const int err =
          tmp.create(os.parent_path(), 0666, [&](unsigned) { return prefix + std::to_string(++counter); })) {
    if (mayWriteOver && (err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT)) return overwrite();
    ioFail(path, err);
  }
  // A new file has its folder's access before it has its name.
  if (!existed) made::give(tmp.fd(), made::accessOf(os.parent_path()));
  saveStep("save.made");
  const int fd = tmp.fd();

  auto fail = [&](int err) {
    tmp.discard();
    // A full disk may still take the text over the old one's room.
    if (mayWriteOver && (err == ENOSPC || err == EDQUOT)) return overwrite();
    ioFail(path, err);
  };

  if (existed) {
    if (::fchmod(fd, st.st_mode & 07777) != 0) return fail(errno);
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      if (mayWriteOver) {
        // Another's file keeps its owner only when written over.
        tmp.discard();
        return overwrite();
      }
      // It becomes this user's, in its group where the user is in it.
      ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
  }

  if (!bytes.empty())
    if (const int full = refusedWrite(os)) return fail(full);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  if (::fsync(fd) != 0) return fail(errno);
  saveStep("save.written");
  if (const int err = tmp.name()) return fail(err);
  saveStep("save.named");
  if (::rename(tmp.path().c_str(), os.c_str()) != 0) return fail(errno);
  tmp.renamed();
  saveStep("save.replaced");
}

void setSaveStepHookForTest(std::function<void(const char* step)> hook) { saveStepHook() = std::move(hook); }

}  // namespace plat
