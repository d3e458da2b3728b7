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

std::int64_t dosTimeOf(const std::tm& tm) {
  return packDosDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Date and size of what stat found; false for anything but a regular file.
bool infoOfStat(const struct stat& st, TFileInfo& info) {
  std::tm tm{};
  if (!S_ISREG(st.st_mode) || !localtime_r(&st.st_mtim.tv_sec, &tm)) return false;
  info.dosTime = dosTimeOf(tm);
  info.size = static_cast<std::int64_t>(st.st_size);
  return true;
}

// The packed local time of many stamps in a row (one listing), as
// localtime_r gives it, with one look-up of the zone per hour of stamps:
// where the zone's offset is the same at both ends of an hour and local
// time is UTC plus that offset there, it is so all through the hour.
class LocalStamps {
 public:
  bool dosTime(std::time_t t, std::int64_t& out) {
    const std::time_t hour = t - floorMod(t, 3600);
    if (!known_ || hour != hour_) {
      hour_ = hour;
      known_ = plainHour(hour);
    }
    if (known_) {
      out = dosTimeOf(civil(t + offset_));
      return true;
    }
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return false;
    out = dosTimeOf(tm);
    return true;
  }

 private:
  static std::time_t floorMod(std::time_t a, std::time_t b) {
    const std::time_t r = a % b;
    return r < 0 ? r + b : r;
  }
  // The fields of seconds since the epoch, counted as UTC.
  static std::tm civil(std::time_t local) {
    std::tm tm{};
    const std::time_t second = floorMod(local, 86400);
    const std::time_t day = (local - second) / 86400;
    tm.tm_hour = static_cast<int>(second / 3600);
    tm.tm_min = static_cast<int>(second / 60 % 60);
    tm.tm_sec = static_cast<int>(second % 60);
    // Days to the proleptic Gregorian date, eras of 400 years from 0000-03-01.
    const std::time_t z = day + 719468;
    const std::time_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::time_t doe = z - era * 146097;
    const std::time_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::time_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::time_t mp = (5 * doy + 2) / 153;
    const std::time_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::time_t m = mp < 10 ? mp + 3 : mp - 9;
    tm.tm_year = static_cast<int>(yoe + era * 400 + (m <= 2) - 1900);
    tm.tm_mon = static_cast<int>(m - 1);
    tm.tm_mday = static_cast<int>(d);
    return tm;
  }
  static bool sameFields(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
  }
  bool plainHour(std::time_t hour) {
    const std::time_t last = hour + 3599;
    std::tm first{}, end{};
    if (!localtime_r(&hour, &first) || !localtime_r(&last, &end) || first.tm_gmtoff != end.tm_gmtoff) return false;
    offset_ = first.tm_gmtoff;
    return sameFields(civil(hour + offset_), first) && sameFields(civil(last + offset_), end);
  }

  bool known_ = false;
  std::time_t hour_ = 0;
  std::time_t offset_ = 0;
};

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
  LocalStamps stamps;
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
    if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) || !stamps.dosTime(st.st_mtim.tv_sec, info.dosTime))
      continue;
    info.size = static_cast<std::int64_t>(st.st_size);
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
  // In name order; the entries stay where they are.
  std::vector<Entry*> order(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) order[i] = &found[i];
  std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });
  entries_.reserve(entries_.size() + found.size());
  const std::string prefix = plat::path::includeTrailingDelimiter(folder);  // as join(folder, name) puts it
  for (Entry* listed : order) {
    Entry& e = *listed;
    e.info.path.reserve(prefix.size() + e.name.size());
    e.info.path.append(prefix).append(e.name);
    entries_.push_back(std::move(e.info));
    reporting_ = &entries_.back();
    model_->Notify();
    reporting_ = nullptr;
  }
}

}  // namespace VantrelDBModuleV2
