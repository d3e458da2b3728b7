#include "app/control/CVantrelEnvSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "app/control/CaughtException.h"
#include "platform/cp932.h"
#include "platform/drives.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace cp = plat::cp932;
namespace fp = plat::path;

std::string CVantrelEnvSearch::exeName() const {
  if (generation_ == 0) return "Pelmora.exe";
  if (generation_ == 1) return "Pelmora2.exe";
  return std::string();
}

void CVantrelEnvSearch::searchAll() {
  busy_ = plat::createBusyIndicator(false);
  busy_->setMessage("Vantrelのインストール場所を検索......");
  busy_->show();
  struct Reset {
    std::unique_ptr<plat::IBusyIndicator>& b;
    ~Reset() { b.reset(); }
  } reset{busy_};
  const std::string exe = exeName();
  for (const auto& mount : plat::drives::fixedMountPoints()) {
    struct stat st {};
    const std::string os = fp::toOsPath(mount).native();
    if (::lstat(os.c_str(), &st) != 0) continue;
    if (busy_) busy_->setMessage("Vantrelのインストール場所を検索\r\n" +
                                 cp::trim(cp::firstChars(mount, 64)) + "...");
    walk(os, exe, static_cast<unsigned long>(st.st_dev));
  }
}

void CVantrelEnvSearch::searchPath(const std::string& configured) {
  std::string path = fp::fromConfigured(configured);
  const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (driveLetter) path = path.substr(2);
  if (path.empty()) return;
  const std::string exe = exeName();
  // A Windows path rooted without a drive ("\\Vantrel") has no place either.
  if (!driveLetter && configured.front() != '\\' && fp::isAbsolute(path)) {
    searchFile(fp::excludeTrailingDelimiter(path), exe);
    return;
  }
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  for (const auto& mount : plat::drives::fixedMountPoints())
    searchFile(fp::excludeTrailingDelimiter(fp::join(mount, path)), exe);
}

void CVantrelEnvSearch::searchFile(const std::string& folder, const std::string& exe) {
  if (folder.empty()) return;
  std::string os;
  try {
    os = fp::toOsPath(folder).native();
  } catch (...) {
    return;  // a name the system cannot hold: nothing there
  }
  walk(os, exe, 0);
}

// One folder level. device != 0 keeps the walk on one filesystem. A folder
// that cannot be opened yields nothing; names without a CP932 form cannot be
// an installation the program could use and are passed over.
void CVantrelEnvSearch::walk(const std::string& os, const std::string& exe, unsigned long device) {
  std::string folder;
  try {
    folder = fp::fromOsPath(os);
  } catch (...) {
    return;
  }
  if (busy_)
    busy_->setMessage("Vantrelのインストール場所を検索\r\n" + cp::trim(cp::firstChars(folder, 64)) + "...");
  DIR* dir = ::opendir(os.c_str());
  if (!dir) return;
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{dir};
  try {
    while (dirent* ent = ::readdir(dir)) {
      plat::processMessages();
      const char* name = ent->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      const std::string child = (os == "/" ? os : os + "/") + name;
      struct stat st {};
      if (::lstat(child.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (device == 0 || static_cast<unsigned long>(st.st_dev) == device) walk(child, exe, device);
      } else if (S_ISREG(st.st_mode) && !exe.empty()) {
        std::string cpName;
        try {
          cpName = cp::fromUtf8(name);
        } catch (...) {
          continue;
        }
        if (cp::equalsIgnoreCase(cpName, exe)) results_.add(folder);
      }
    }
  } catch (...) {
    plat::showMessage("", "CVantrelEnvSearch::searchFile\r\n例外：" + classifyException().message);
  }
}
