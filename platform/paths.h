#pragma once
// Path texts. Inside the program "/" is the delimiter and names are CP932;
// conversion to the OS (UTF-8) happens only in toOsPath/fromOsPath.
#include <filesystem>
#include <string>
#include <string_view>

namespace plat::path {

constexpr char kDelim = '/';

// "a" + "b" -> "a/b"; never doubles a delimiter; an empty side gives the other.
std::string join(std::string_view a, std::string_view b);
template <class... R>
std::string join(std::string_view a, std::string_view b, R&&... rest) {
  return join(join(a, b), std::forward<R>(rest)...);
}

std::string includeTrailingDelimiter(std::string_view p);
std::string excludeTrailingDelimiter(std::string_view p);  // keeps a lone "/"

// Last component ("dir/name.ext" -> "name.ext"); DBCS-aware.
std::string fileName(std::string_view p);
// Extension with its dot ("name.ext" -> ".ext"), empty when none; a leading
// dot of a hidden name is no extension.
std::string extension(std::string_view p);
// Name without the extension.
std::string stem(std::string_view p);
// Everything before the last component, without trailing delimiter ("a/b" ->
// "a", "/a" -> "/", "a" -> "").
std::string parent(std::string_view p);
std::string changeExtension(std::string_view p, std::string_view ext);

// A path value read from configuration or written by the original product
// may use "\" as delimiter; every "\" that is not the trail byte of a
// double-byte character becomes "/".
std::string fromConfigured(std::string_view p);

bool isAbsolute(std::string_view p);
// Absolute form against the current folder, with "." and ".." resolved
// lexically.
std::string expand(std::string_view p);

// The OS boundary: CP932 text <-> std::filesystem::path (UTF-8 bytes).
// toOsPath throws plat::EConvertError for a name that does not convert.
std::filesystem::path toOsPath(std::string_view p);
std::string fromOsPath(const std::filesystem::path& p);

bool fileExists(std::string_view p);       // regular file (or symlink to one)
bool directoryExists(std::string_view p);
// Creates the folder and its parents, each with the access of the folder it
// is made in (platform/madeitems.h); true when it exists afterwards.
bool forceDirectories(std::string_view p);
// The same; on failure `err` receives the system's reason (an errno value).
bool forceDirectories(std::string_view p, int& err);

}  // namespace plat::path
