#include "Src/DBModuleV2/CFileListV2.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Date and size of what stat found; false for anything but a regular file.
bool infoOfStat(const struct stat& st, TFileInfo& info) {
  std::tm tm{};
  if (!S_ISREG(st.st_mode) || !localtime_r(&st.st_mtim.tv_sec, &tm)) return false;
  info.dosTime =
      packDosDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  info.size = static_cast<std::int64_t>(st.st_size);
  return true;
}

unsigned char upperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Whether an OS name can end in `wanted` (".EXT", upper case) once read as
// CP932. Only for an extension of ASCII letters and digits: those bytes
// stand for themselves in both encodings, so a name not ending in them
// (ASCII case ignored) is passed over without converting it.
bool mayHaveExtension(std::string_view osName, std::string_view wanted) {
  if (osName.size() <= wanted.size()) return false;
  const std::string_view tail = osName.substr(osName.size() - wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (upperAscii(static_cast<unsigned char>(tail[i])) != static_cast<unsigned char>(wanted[i])) return false;
  return true;
}

bool isPlainExtension(std::string_view wanted) {
  if (wanted.size() < 2) return false;
  return std::all_of(wanted.begin() + 1, wanted.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

struct DirCloser {
  DIR* dir;
  ~DirCloser() { ::closedir(dir); }
};

}  // namespace

bool readFileInfo(const std::string& path, TFileInfo& info) {
  struct stat st;
  if (::stat(plat::path::toOsPath(path).c_str(), &st) != 0 || !infoOfStat(st, info)) return false;
  info.path = path;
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
  if (folder.empty()) return;
  int fd = -1;
  try {
    fd = ::open(plat::path::toOsPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } catch (const plat::EConvertError&) {
    return;
  }
  if (fd >= 0) listFolder(fd, folder, 0, "." + plat::cp932::toUpperAscii(extension_));
}

// One folder, `fd` open on it (taken over). Entries are looked at relative
// to it: at the listed depth only files of the extension, above it only
// folders; a name is converted only once the entry may be wanted, and each
// candidate file gets one stat (links followed, as a path would be).
void CFileList::listFolder(int fd, const std::string& folder, int level, const std::string& wanted) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  DirCloser closer{dir};
  const bool files = level == depth_;
  const bool plain = isPlainExtension(wanted);
  struct Entry {
    std::string name;  // CP932
    TFileInfo info;
  };
  std::vector<Entry> found;
  std::vector<std::pair<std::string, std::string>> folders;  // CP932 name, OS name
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view os = e->d_name;
    if (os == "." || os == "..") continue;
    const unsigned char type = e->d_type;
    if (files ? type == DT_DIR : (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)) continue;
    if (files && plain && !mayHaveExtension(os, wanted)) continue;
    std::string name;
    try {
      name = plat::cp932::fromUtf8(os);
    } catch (const plat::EPlatformError&) {
      continue;  // a name with no CP932 form is no database of ours
    }
    if (isProgramWorkName(name)) continue;  // an install's work, never a database
    if (!files) {
      folders.emplace_back(std::move(name), std::string(os));
      continue;
    }
    // An ASCII name past the byte check has the extension; another is read
    // as CP932 text.
    if (!(plain && plat::cp932::isAscii(os)) &&
        plat::cp932::toUpperAscii(plat::path::extension(name)) != wanted)
      continue;
    struct stat st;
    TFileInfo info;
    if (::fstatat(fd, e->d_name, &st, 0) != 0 || !infoOfStat(st, info)) continue;
    found.push_back({std::move(name), std::move(info)});
  }

  if (!files) {
    std::sort(folders.begin(), folders.end());
    for (const auto& [name, os] : folders) {
      const int child = ::openat(fd, os.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) listFolder(child, plat::path::join(folder, name), level + 1, wanted);
    }
    return;
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  entries_.reserve(entries_.size() + found.size());
  const std::string prefix = plat::path::includeTrailingDelimiter(folder);  // as join(folder, name) puts it
  for (Entry& e : found) {
    e.info.path = prefix + e.name;
    entries_.push_back(std::move(e.info));
    reporting_ = &entries_.back();
    model_->Notify();
    reporting_ = nullptr;
  }
}

}  // namespace VantrelDBModuleV2
