#include "Src/DBModuleV2/CFileListV2.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/FileUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace VantrelDBModuleV2 {

std::int64_t packDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t date = (static_cast<std::int64_t>(year - 1980) << 9) | (month << 5) | day;
  const std::int64_t time = (hour << 11) | (minute << 5) | (second / 2);
  return (date << 16) | time;
}

bool readFileInfo(const std::string& path, TFileInfo& info) {
  struct stat st;
  std::tm tm{};
  if (::stat(plat::path::toOsPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !localtime_r(&st.st_mtim.tv_sec, &tm))
    return false;
  info.path = path;
  info.dosTime =
      packDosDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  info.size = static_cast<std::int64_t>(st.st_size);
  return true;
}

CFileList::CFileList() : model_(std::make_shared<TModel>()) {}

CFileList::~CFileList() = default;

void CFileList::setExtension(const std::string& extension) {
  extension_ = (!extension.empty() && extension[0] == '.') ? extension.substr(1) : extension;
}

void CFileList::setDepth(int depth) {
  if (depth < 0) throw std::invalid_argument("CFileList::setDepth");
  depth_ = depth;
}

std::string CFileList::getCurrentPath() const {
  if (reporting_) return reporting_->path;
  return isEnd() ? std::string() : entries_[cursor_].path;
}

std::int64_t CFileList::getCurrentTime() const {
  if (reporting_) return reporting_->dosTime;
  return isEnd() ? 0 : entries_[cursor_].dosTime;
}

std::int64_t CFileList::getCurrentSize() const {
  if (reporting_) return reporting_->size;
  return isEnd() ? 0 : entries_[cursor_].size;
}

void CFileList::getFileList(const std::string& folder) {
  entries_.clear();
  cursor_ = 0;
  if (extension_.empty()) throw plat::EInOutError(std::string("CFileList::getFileList") + "：拡張子が未設定です。");
  struct Done {
    CFileList& list;
    ~Done() {
      list.reporting_ = nullptr;
      list.cursor_ = 0;
    }
  } done{*this};
  listFolder(folder, 0, "." + plat::cp932::toUpperAscii(extension_));
}

void CFileList::listFolder(const std::string& folder, int level, const std::string& wanted) {
  if (folder.empty() || !plat::path::directoryExists(folder)) return;
  struct Entry {
    std::string name;
    bool directory;
  };
  std::vector<Entry> found;
  std::error_code ec;
  for (fs::directory_iterator it(plat::path::toOsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name;
    try {
      name = plat::path::fromOsPath(it->path().filename());
    } catch (const plat::EPlatformError&) {
      continue;  // a name with no CP932 form is no database of ours
    }
    if (isProgramWorkName(name)) continue;  // an install's work, never a database
    std::error_code typeError;
    found.push_back({name, it->is_directory(typeError)});
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  for (const Entry& e : found) {
    const std::string path = plat::path::join(folder, e.name);
    if (e.directory) {
      if (level < depth_) listFolder(path, level + 1, wanted);
      continue;
    }
    if (level != depth_ || plat::cp932::toUpperAscii(plat::path::extension(e.name)) != wanted) continue;
    TFileInfo info;
    if (!readFileInfo(path, info)) continue;
    entries_.push_back(std::move(info));
    reporting_ = &entries_.back();
    model_->Notify();
    reporting_ = nullptr;
  }
}

}  // namespace VantrelDBModuleV2
