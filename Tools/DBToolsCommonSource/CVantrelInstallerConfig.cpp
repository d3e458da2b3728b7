/*
 * Wraps one INI file that is loaded at construction and read only through readString. The single
 * process-wide instance lives in shared(): getInstance creates it through open on the first call,
 * while instance only returns it and gives null before that. Each Option getter builds the section
 * name with getOptionSection and reads one key from that section.
 */
#include "Tools/DBToolsCommonSource/CVantrelInstallerConfig.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/paths.h"

namespace DBTools {

namespace {
// Returned by reference so getInstance can fill the same slot that instance reads.
std::shared_ptr<CVantrelInstallerConfig>& shared() {
  static std::shared_ptr<CVantrelInstallerConfig> inst;
  return inst;
}
}  // namespace

CVantrelInstallerConfig::CVantrelInstallerConfig(const std::string& path) : ini_(path) { ini_.load(); }

std::shared_ptr<CVantrelInstallerConfig> CVantrelInstallerConfig::open(const std::string& path) {
  if (!plat::path::fileExists(path)) throw plat::EInOutError(path + " が見つかりません");
  // The constructor is private, so make_shared cannot reach it, and the file's existence is
  // checked before any load.
  return std::shared_ptr<CVantrelInstallerConfig>(new CVantrelInstallerConfig(path));
}

std::shared_ptr<CVantrelInstallerConfig> CVantrelInstallerConfig::getInstance(const std::string& path) {
  if (!shared()) shared() = open(path);
  return shared();
}

std::shared_ptr<CVantrelInstallerConfig> CVantrelInstallerConfig::instance() { return shared(); }

std::string CVantrelInstallerConfig::readString(std::string_view section, std::string_view key) const {
  return ini_.readString(section, key);
}

std::string CVantrelInstallerConfig::getDefaultSearchPath() const {
  return readString("Search", "DefaultVantrelV2Path");
}

std::string CVantrelInstallerConfig::getSearchPath(int n) const {
  // Out-of-range numbers read an edge key: 0 reads Search1 and 12 reads Search9.
  return readString("Search", "Search" + std::to_string(std::clamp(n, 1, 9)));
}

std::vector<std::string> CVantrelInstallerConfig::getSearchPaths() const {
  std::vector<std::string> paths;
  for (int n = 1; n <= 9; ++n) {
    std::string p = getSearchPath(n);
    // Ends at the first empty entry: with Search1 and Search2 set, Search3 empty and Search4 set,
    // the result holds two paths.
    if (p.empty()) break;
    paths.push_back(p);
  }
  return paths;
}

std::string CVantrelInstallerConfig::getOptionSection(int n) {
  n = std::clamp(n, 1, 99);
  // Pads to two digits: 7 gives "Option07", 42 gives "Option42" and 150 gives "Option99".
  return std::string("Option") + (n < 10 ? "0" : "") + std::to_string(n);
}

std::string CVantrelInstallerConfig::getOptionName(int n) const { return readString(getOptionSection(n), "Name"); }
std::string CVantrelInstallerConfig::getOptionCaption(int n) const {
  return readString(getOptionSection(n), "Caption");
}
std::string CVantrelInstallerConfig::getOptionResourceDir(int n) const {
  return readString(getOptionSection(n), "ResourceDir");
}
std::string CVantrelInstallerConfig::getOptionRewriteName(int n) const {
  return readString(getOptionSection(n), "NeedToRewriteName");
}
std::string CVantrelInstallerConfig::getOptionCopySubDirName(int n) const {
  return readString(getOptionSection(n), "NeedToCopySubDirName");
}
std::string CVantrelInstallerConfig::getOptionOptions(int n) const {
  return readString(getOptionSection(n), "Options");
}

}  // namespace DBTools
