#pragma once
// In-memory INI file in CP932, read whole and written whole.
//
// A line that starts with "[" and ends with "]" opens a section; empty lines
// and lines starting with ";" are dropped; lines before the first section are
// dropped. Key and value are split at the first "=" and nothing is trimmed.
// Section and key names compare ASCII case-insensitively (double-byte
// characters compare exactly). A section named twice continues the first.
// Saving writes every section as "[name]", its lines and one empty line, with
// CR LF line ends.
#include <string>
#include <string_view>
#include <vector>

class CIniFile {
 public:
  CIniFile() = default;
  // Binds the object to a file without reading it.
  explicit CIniFile(std::string path) : path_(std::move(path)) {}

  // Reads the bound file; a missing file reads as empty. An existing file
  // that cannot be read raises plat::EInOutError.
  void load();
  void loadFromText(std::string_view text);
  // Writes the whole contents to the bound file; raises plat::EInOutError.
  void save() const;
  std::string toText() const;

  const std::string& path() const { return path_; }
  void setPath(std::string path) { path_ = std::move(path); }

  // The stored value, untouched; empty when the section or key is missing.
  std::string readString(std::string_view section, std::string_view key) const;
  // Replaces the key's first line in place, or appends key=value to the
  // section (a new section goes to the end).
  void writeString(std::string_view section, std::string_view key, std::string_view value);

  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> sectionNames() const;
  // Keys of a section in order (lines without "=" have none).
  std::vector<std::string> sectionKeys(std::string_view section) const;
  // Empties the section's lines; the section stays in its place.
  void eraseSectionValues(std::string_view section);
  void clear() { sections_.clear(); }

 private:
  struct Section {
    std::string name;
    std::vector<std::string> lines;
  };

  const Section* findSection(std::string_view name) const;
  Section* findSection(std::string_view name);
  // Index of the key's first line, or npos.
  static std::size_t findKey(const Section& s, std::string_view key);

  std::string path_;
  std::vector<Section> sections_;
};
