/*
 * Answers whether the Firebird client or engine can be loaded, by scanning folders for
 * shared-object names, and whether a process name looks like a database server. pluginFolders
 * supplies the folders that enginePluginInstalled scans, unless a test list replaces them.
 */
#include "platform/engine.h"

#include <cstdlib>
#include <filesystem>

#include "platform/cp932.h"

namespace plat::engine {

namespace fs = std::filesystem;

namespace {
// A match starts with the prefix and contains the suffix somewhere after it, so "libfbclient.so.2"
// counts; is_regular_file follows links. Any directory error ends the scan with false.
bool anyFileStartingWith(const fs::path& folder, const std::string& prefix, const std::string& suffix) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const std::string n = it->path().filename().string();
    if (n.rfind(prefix, 0) == 0 && n.find(suffix, prefix.size()) != std::string::npos &&
        it->is_regular_file(ec))
      return true;
  }
  return false;
}
}  // namespace

bool clientLibraryIn(const std::string& osFolder) {
  return !osFolder.empty() && anyFileStartingWith(osFolder, "libfbclient", ".so");
}

namespace {
std::optional<std::vector<std::string>>& pluginOverride() {
  static std::optional<std::vector<std::string>> folders;
  return folders;
}
}  // namespace

void setPluginFoldersForTest(std::optional<std::vector<std::string>> folders) {
  pluginOverride() = std::move(folders);
}

std::vector<std::string> pluginFolders() {
  if (pluginOverride()) return *pluginOverride();
  std::vector<std::string> out;
  if (const char* root = std::getenv("FIREBIRD"); root && *root)
    out.push_back((fs::path(root) / "plugins").string());
  std::error_code ec;
  // Every /usr/lib/<arch>/firebird/<version>/plugins path is listed without checking that it
  // exists; unreadable folders are skipped.
  for (fs::directory_iterator lib("/usr/lib", ec); !ec && lib != fs::directory_iterator(); lib.increment(ec)) {
    const fs::path fb = lib->path() / "firebird";
    std::error_code ec2;
    for (fs::directory_iterator v(fb, ec2); !ec2 && v != fs::directory_iterator(); v.increment(ec2))
      out.push_back((v->path() / "plugins").string());
  }
  return out;
}

bool enginePluginInstalled() {
  for (const auto& f : pluginFolders())
    if (anyFileStartingWith(f, "libEngine", ".so")) return true;
  return false;
}

bool isServerProcessName(const std::string& name) {
  // Upper-casing first makes the substring test ignore case: "fbguard" matches FBGUARD.
  const std::string up = cp932::toUpperAscii(name);
  for (const char* s : {"FIREBIRD", "FBSERVER", "FBGUARD", "IBSERVER"})
    if (up.find(s) != std::string::npos) return true;
  return false;
}

}  // namespace plat::engine
