/*
 * Keeps the target list across runs. save writes each target as a quoted line in
 * DBInstallPathList.txt, marking checked ones with LastTimeIns; restore reads that file and merges
 * it into the list; loadAutoTarget replaces the list with the one target named in
 * DBInstallPath.txt. Both files live in folder(). readFile and save report failures in an error
 * box instead of raising.
 */
#include "app/control/CVantrelExePathManager.h"

#include <filesystem>

#include "app/control/CaughtException.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/stringlist.h"

namespace cp = plat::cp932;
namespace fp = plat::path;

namespace {
constexpr const char kListFile[] = "DBInstallPathList.txt";
constexpr const char kAutoFile[] = "DBInstallPath.txt";
constexpr const char kLastMark[] = "LastTimeIns";
}  // namespace

// Scans the folder's entries for the name, ignoring case. An unopenable folder or an iteration
// error counts as absent, and an entry whose name cannot be converted is skipped.
bool holdsProductExe(const std::string& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it;
  try {
    it = std::filesystem::directory_iterator(fp::toOsPath(folder), ec);
  } catch (...) {
    return false;
  }
  if (ec) return false;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    try {
      if (cp::equalsIgnoreCase(fp::fromOsPath(it->path().filename()), "Pelmora2.exe") &&
          it->is_regular_file(ec))
        return true;
    } catch (...) {
    }
  }
  return false;
}

std::string CVantrelExePathManager::folder() {
  return fp::includeTrailingDelimiter(fp::join(plat::userTempFolder(), "Vantrel"));
}

void CVantrelExePathManager::showError(const std::string& message) const {
  plat::showMessage(fp::fileName(plat::programPath()), message, plat::MsgIcon::Error, plat::MsgButtons::Ok, true);
}

bool CVantrelExePathManager::save() {
  try {
    const std::string file = folder() + kListFile;
    // The folder is created only when the file is missing; any raise here, including from
    // folder(), lands in the catch below.
    if (!fp::fileExists(file)) fp::forceDirectories(folder());
    std::vector<std::string> lines;
    for (int i = 0; i < targets_.count(); ++i) {
      // One line per folder: a folder whose name holds a line break is not
      // remembered; quotes are doubled as comma text reads them.
      if (hasControlChar(targets_.text(i))) continue;
      std::string line = "\"" + replaceAll(targets_.text(i), "\"", "\"\"") + "\"";
      // A checked folder /opt/v"1 is written as "/opt/v""1","LastTimeIns"; an unchecked one gets
      // only the first field.
      if (targets_.state(i) == DBTools::CheckState::Checked) line += std::string(",\"") + kLastMark + "\"";
      lines.push_back(line);
    }
    plat::saveLinesToFile(file, lines);
    return true;
  } catch (...) {
    showError(classifyException().message);
    return false;
  }
}

bool CVantrelExePathManager::readFile(const char* name, std::vector<std::string>& lines) const {
  try {
    const std::string file = folder() + name;
    if (!fp::fileExists(file)) return false;
    lines = plat::loadLinesFromFile(file);
    return true;
  } catch (...) {
    showError(classifyException().message);
    return false;
  }
}

bool CVantrelExePathManager::loadAutoTarget() {
  std::vector<std::string> lines;
  if (!readFile(kAutoFile, lines) || lines.empty()) return false;
  std::string target = lines[0];
  // The name is unwrapped only when quotes sit at both ends; doubled quotes inside are left as
  // they are.
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
    target = target.substr(1, target.size() - 2);
  targets_.clear();
  targets_.setState(targets_.add(target), DBTools::CheckState::Checked);
  return true;
}

bool CVantrelExePathManager::restore() {
  std::vector<std::string> lines;
  if (!readFile(kListFile, lines)) return false;
  // Every existing entry is unchecked first, so only the marks read from the file decide what is
  // checked.
  for (int i = 0; i < targets_.count(); ++i) targets_.setState(i, DBTools::CheckState::Unchecked);
  bool anyChecked = false;
  for (const auto& line : lines) {
    const auto values = plat::commaTextSplit(line);
    if (values.empty()) continue;
    const std::string& dir = values[0];
    int at = -1;
    // A remembered folder reuses an entry whose name matches, ignoring case. A new folder is added
    // only if it still holds Pelmora2.exe, so a vanished installation drops out.
    for (int i = 0; i < targets_.count() && at < 0; ++i)
      if (cp::equalsIgnoreCase(targets_.text(i), dir)) at = i;
    if (at < 0 && holdsProductExe(dir)) at = targets_.add(dir);
    // Only a line of exactly two fields whose second field is the mark checks its entry; several
    // marked lines check several entries.
    if (at >= 0 && values.size() == 2 && values[1] == kLastMark) {
      targets_.setState(at, DBTools::CheckState::Checked);
      anyChecked = true;
    }
  }
  // With no mark read, restore checks the first entry, so a non-empty list leaves with a target
  // selected.
  if (!anyChecked && targets_.count() > 0) targets_.setState(0, DBTools::CheckState::Checked);
  return true;
}
