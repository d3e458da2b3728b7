#pragma once
// Helpers of the installers: names taken from kit data, raw file edits that
// keep every untouched byte, and the temporary copies replacements are made
// under.
#include <string>
#include <string_view>
#include <vector>

namespace DBTools::install {

// One path component that stays where it is put: not empty, no "/", "\",
// NUL, not "." or "..".
bool isSafeComponent(std::string_view name);
// Safe components joined by "/".
bool isSafeRelativePath(std::string_view path);

// A free hidden name in the folder of `path` for the new copy that will
// take its place.
std::string temporarySibling(const std::string& path);

// A line and the line end that followed it ("\r\n", "\n", "\r" or none).
struct Line {
  std::string text;
  std::string end;
};
std::vector<Line> splitKeepingEnds(std::string_view bytes);
std::string joinLines(const std::vector<Line>& lines);

// Writes the bytes over the file through a temporary file renamed over it,
// keeping its permission bits and last-write time. False on failure, the
// old file whole.
bool rewriteFile(const std::string& path, const std::string& bytes);

// Sets key=value in the section of an INI file, every other line as it was
// (a new key goes after the section's last line, a new section to the end).
// False when the file cannot be read or written.
bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// "Section,Key" split as comma text; false unless exactly two items.
bool splitSectionKey(const std::string& text, std::string& section, std::string& key);

// Removes a folder tree (or file) this program made itself; false when
// something stays.
bool removeTree(const std::string& path);
// Moves a file or folder to a name that is free; false otherwise.
bool renameTo(const std::string& from, const std::string& to);
// The names in a folder (files and folders), sorted byte-wise; names with
// no CP932 form are left out.
struct DirEntry {
  std::string name;
  bool isFolder = false;
};
std::vector<DirEntry> listFolder(const std::string& folder);

}  // namespace DBTools::install
