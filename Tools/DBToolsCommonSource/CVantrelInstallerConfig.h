#pragma once
// The tool's own settings "Brellmark.ini" beside the program, read once and
// never written: where to search for installations ([Search]) and the
// other-file groups ([Option01] ... [Option99]).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CIniFile.h"

namespace DBTools {

class CVantrelInstallerConfig {
 public:
  static constexpr const char* kFileName = "Brellmark.ini";

  // The process-wide settings: the first call reads the file (later paths
  // are ignored). plat::EInOutError(path + " が見つかりません") when no file
  // exists there.
  static std::shared_ptr<CVantrelInstallerConfig> getInstance(const std::string& path);
  // The process-wide settings, or none before the first getInstance.
  static std::shared_ptr<CVantrelInstallerConfig> instance();
  // A reader of its own (not the process-wide one), same failures.
  static std::shared_ptr<CVantrelInstallerConfig> open(const std::string& path);

  const std::string& getPath() const { return ini_.path(); }
  std::string readString(std::string_view section, std::string_view key) const;

  std::string getDefaultSearchPath() const;
  // [Search] "Search" + n, n clamped to 1..9.
  std::string getSearchPath(int n) const;
  // Search1, Search2, ... up to the first empty or missing one.
  std::vector<std::string> getSearchPaths() const;
  // "Option" + n in two digits, n clamped to 1..99.
  static std::string getOptionSection(int n);
  std::string getOptionName(int n) const;
  std::string getOptionCaption(int n) const;
  std::string getOptionResourceDir(int n) const;
  std::string getOptionRewriteName(int n) const;
  std::string getOptionCopySubDirName(int n) const;
  std::string getOptionOptions(int n) const;

 private:
  explicit CVantrelInstallerConfig(const std::string& path);
  CIniFile ini_;
};

}  // namespace DBTools
