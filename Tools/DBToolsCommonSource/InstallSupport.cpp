#include "Tools/DBToolsCommonSource/private/InstallSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "foundation/FileUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace DBTools::install {

namespace cp = plat::cp932;
namespace fs = std::filesystem;

bool isSafeComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('\0') != std::string_view::npos) return false;
  return cp::findChar(name, '/') == std::string_view::npos && cp::findChar(name, '\\') == std::string_view::npos;
}

bool isSafeRelativePath(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = cp::findChar(path, '/', start);
    if (!isSafeComponent(path.substr(start, slash == std::string_view::npos ? slash : slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string temporarySibling(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = plat::path::parent(path);
  for (;;) {
    std::string name = ".vtinst-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                       plat::path::fileName(path);
    std::string candidate = plat::path::join(folder, name);
    if (!plat::path::fileExists(candidate) && !plat::path::directoryExists(candidate)) return candidate;
  }
}

std::vector<Line> splitKeepingEnds(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    std::size_t endLen = (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
    lines.push_back(Line{std::string(bytes.substr(start, i - start)), std::string(bytes.substr(i, endLen))});
    i += endLen - 1;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(Line{std::string(bytes.substr(start)), {}});
  return lines;
}

std::string joinLines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) out += l.text + l.end;
  return out;
}

bool rewriteFile(const std::string& path, const std::string& bytes) {
  try {
    const auto os = plat::path::toOsPath(path);
    struct stat st;
    if (::stat(os.c_str(), &st) != 0) return false;
    plat::saveTextToFile(path, bytes);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, os.c_str(), times, 0);
    return true;
  } catch (const plat::EPlatformError&) {
    return false;
  }
}

namespace {
bool isSectionHeader(const std::string& text, std::string_view section) {
  const std::string t = cp::trim(text);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
         cp::equalsIgnoreCase(std::string_view(t).substr(1, t.size() - 2), section);
}
bool isAnySectionHeader(const std::string& text) {
  const std::string t = cp::trim(text);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}
bool isKeyLine(const std::string& text, std::string_view key) {
  if (!text.empty() && text.front() == ';') return false;
  const std::size_t eq = cp::findChar(text, '=');
  return eq != std::string::npos && cp::equalsIgnoreCase(std::string_view(text).substr(0, eq), key);
}
}  // namespace

bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
  std::string bytes;
  try {
    bytes = plat::loadTextFromFile(path);
  } catch (const plat::EPlatformError&) {
    return false;
  }
  std::vector<Line> lines = splitKeepingEnds(bytes);
  const std::string newLine = key + "=" + value;
  const std::string eol = lines.empty() || lines.front().end.empty() ? "\r\n" : lines.front().end;
  std::size_t i = 0;
  while (i < lines.size() && !isSectionHeader(lines[i].text, section)) ++i;
  if (i == lines.size()) {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
    lines.push_back(Line{"[" + section + "]", eol});
    lines.push_back(Line{newLine, eol});
    return rewriteFile(path, joinLines(lines));
  }
  std::size_t lastContent = i;
  for (std::size_t j = i + 1; j < lines.size() && !isAnySectionHeader(lines[j].text); ++j) {
    if (isKeyLine(lines[j].text, key)) {
      lines[j].text = newLine;
      return rewriteFile(path, joinLines(lines));
    }
    if (!cp::trim(lines[j].text).empty()) lastContent = j;
  }
  if (lines[lastContent].end.empty()) lines[lastContent].end = eol;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent) + 1, Line{newLine, eol});
  return rewriteFile(path, joinLines(lines));
}

bool splitSectionKey(const std::string& text, std::string& section, std::string& key) {
  const std::vector<std::string> items = plat::commaTextSplit(text);
  if (items.size() != 2) return false;
  section = items[0];
  key = items[1];
  return true;
}

}  // namespace DBTools::install

namespace DBTools::install {

bool removeTree(const std::string& path) {
  try {
    std::error_code ec;
    const fs::path os = plat::path::toOsPath(path);
    fs::remove_all(os, ec);
    return !ec && !fs::exists(fs::symlink_status(os, ec));
  } catch (const plat::EPlatformError&) {
    return false;
  }
}

bool renameTo(const std::string& from, const std::string& to) {
  if (plat::path::fileExists(from)) return renameFile(from, to, "");
  try {
    std::error_code ec;
    const fs::path dst = plat::path::toOsPath(to);
    if (fs::exists(fs::symlink_status(dst, ec))) return false;
    fs::rename(plat::path::toOsPath(from), dst, ec);
    return !ec;
  } catch (const plat::EPlatformError&) {
    return false;
  }
}

std::vector<DirEntry> listFolder(const std::string& folder) {
  std::vector<DirEntry> entries;
  std::error_code ec;
  fs::path os;
  try {
    os = plat::path::toOsPath(folder);
  } catch (const plat::EPlatformError&) {
    return entries;
  }
  for (fs::directory_iterator it(os, ec), end; !ec && it != end; it.increment(ec)) {
    try {
      DirEntry e{plat::path::fromOsPath(it->path().filename()), it->is_directory(ec)};
      if (e.isFolder || it->is_regular_file(ec)) entries.push_back(std::move(e));
    } catch (const plat::EPlatformError&) {
      // A name without a CP932 form cannot be installed by name.
    }
  }
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace DBTools::install
