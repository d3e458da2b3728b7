/*
 * Works on program-side path texts ('/'-delimited CP932) and reaches std::filesystem only through
 * toOsPath and fromOsPath. Searches for '/' and '.' go through cp932::rfindChar rather than a
 * plain byte search. forceDirectories asks refusedChange before anything is created, so a test's
 * read-only folder fails with EROFS and no folder is made.
 */
#include "platform/paths.h"

#include <cerrno>
#include <system_error>

#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/madeitems.h"
#include "platform/readonly.h"

namespace plat::path {

namespace fs = std::filesystem;

// True only when the last delimiter found is the final byte: for "a/", rfindChar gives 1 == size -
// 1.
static bool endsWithDelim(std::string_view p) {
  return !p.empty() && cp932::rfindChar(p, kDelim) == p.size() - 1;
}

std::string join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  if (!endsWithDelim(a)) out += kDelim;
  while (!b.empty() && b.front() == kDelim) b.remove_prefix(1);
  out += b;
  return out;
}

std::string includeTrailingDelimiter(std::string_view p) {
  std::string out(p);
  if (!endsWithDelim(p)) out += kDelim;
  return out;
}

std::string excludeTrailingDelimiter(std::string_view p) {
  std::string out(p);
  while (out.size() > 1 && endsWithDelim(out)) out.pop_back();
  return out;
}

std::string fileName(std::string_view p) {
  std::size_t d = cp932::rfindChar(p, kDelim);
  return std::string(d == std::string_view::npos ? p : p.substr(d + 1));
}

std::string extension(std::string_view p) {
  std::string name = fileName(p);
  std::size_t dot = cp932::rfindChar(name, '.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string stem(std::string_view p) {
  std::string name = fileName(p);
  // Relies on extension() being a suffix of the name: for "a.tar.gz" it is ".gz", which leaves
  // "a.tar".
  return name.substr(0, name.size() - extension(name).size());
}

std::string parent(std::string_view p) {
  std::string s = excludeTrailingDelimiter(p);
  std::size_t d = cp932::rfindChar(s, kDelim);
  if (d == std::string::npos) return {};
  if (d == 0) return "/";
  return s.substr(0, d);
}

std::string changeExtension(std::string_view p, std::string_view ext) {
  std::string s(p);
  return s.substr(0, s.size() - extension(s).size()) + std::string(ext);
}

std::string fromConfigured(std::string_view p) { return cp932::replaceAll(p, "\\", "/"); }

bool isAbsolute(std::string_view p) { return !p.empty() && p.front() == kDelim; }

std::string expand(std::string_view p) {
  fs::path os = toOsPath(p);
  std::error_code ec;
  fs::path abs = fs::absolute(os, ec);
  // If the current folder cannot be found, the relative path is normalized as it stands.
  if (ec) abs = os;
  return fromOsPath(abs.lexically_normal());
}

fs::path toOsPath(std::string_view p) { return fs::path(cp932::toUtf8(p)); }

std::string fromOsPath(const fs::path& p) { return cp932::fromUtf8(p.native()); }

bool fileExists(std::string_view p) {
  std::error_code ec;
  // The error_code overload keeps filesystem errors from throwing. Only a failed CP932 conversion
  // throws, and that counts as absent.
  try {
    return fs::is_regular_file(toOsPath(p), ec);
  } catch (const EConvertError&) {
    return false;
  }
}

bool directoryExists(std::string_view p) {
  std::error_code ec;
  try {
    return fs::is_directory(toOsPath(p), ec);
  } catch (const EConvertError&) {
    return false;
  }
}

bool forceDirectories(std::string_view p) {
  int err = 0;
  return forceDirectories(p, err);
}

bool forceDirectories(std::string_view p, int& err) {
  std::error_code ec;
  try {
    fs::path os = toOsPath(p);
    if (fs::is_directory(os, ec)) return true;
    // err is set inside the condition, so a refused path reports EROFS to the caller.
    if ((err = refusedChange(os)) != 0) return false;
    // Each folder made with the access of the one it is made in.
    const int made = made::makeFolders(os);
    if (fs::is_directory(os, ec)) return true;
    // A nonzero result from makeFolders is passed on as the reason. If it reports nothing but the
    // path is still no folder, for example because a file stands there, the reason is ENOTDIR.
    err = made ? made : ENOTDIR;
    return false;
  } catch (const EConvertError&) {
    err = EINVAL;
    return false;
  }
}

}  // namespace plat::path
