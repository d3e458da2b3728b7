#include "platform/trash.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/readonly.h"

namespace fs = std::filesystem;

namespace plat::trash {

namespace {

std::function<bool(std::string_view)>& refusal() {
  static std::function<bool(std::string_view)> refuses;
  return refuses;
}

// Taking an item out of a read-only folder changes that folder.
bool refused(std::string_view path, const fs::path& os, std::string* error) {
  if ((refusal() && refusal()(path)) || refusedChange(os)) {
    if (error) *error = "refused";
    return true;
  }
  return false;
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

bool gioTrash(const fs::path& os, std::string* error) {
  GFile* file = g_file_new_for_path(os.c_str());
  GError* err = nullptr;
  gboolean ok = g_file_trash(file, nullptr, &err);
  if (!ok) setError(error, err ? err->message : "trash failed");
  if (err) g_error_free(err);
  g_object_unref(file);
  return ok;
}

std::string deletionDate() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

std::string candidate(const std::string& base, int n) { return n == 1 ? base : base + "." + std::to_string(n); }

std::string pathLine(const fs::path& original) {
  char* escaped = g_uri_escape_string(original.c_str(), G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE);
  std::string line = std::string("Path=") + escaped + "\n";
  g_free(escaped);
  return line;
}

// The record comes first and reserves the name; a move cut off after it
// leaves a record of this place with no file. Before the item is moved
// again, such records are removed, so that it keeps its name and the trash
// lists nothing that is not there.
void removeOrphanRecords(const fs::path& files, const fs::path& info, const std::string& base,
                         const std::string& line) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    const std::string name = candidate(base, n);
    const fs::path record = info / (name + ".trashinfo");
    if (!fs::exists(fs::symlink_status(record, ec))) break;
    if (fs::exists(fs::symlink_status(files / name, ec))) continue;
    char buf[8192];
    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    const ssize_t got = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (got > 0 && std::string(buf, static_cast<std::size_t>(got)).find("\n" + line) != std::string::npos)
      ::unlink(record.c_str());
  }
}

// Claims a free name in the home trash by creating its info file; returns
// the name, empty when none could be made.
std::string claimInfo(const fs::path& info, const std::string& base, const std::string& line) {
  const std::string text = "[Trash Info]\n" + line + "DeletionDate=" + deletionDate() + "\n";
  for (int n = 1; n < 1000; ++n) {
    std::string name = candidate(base, n);
    fs::path p = info / (name + ".trashinfo");
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::close(fd) == 0 && ok;
    if (ok) return name;
    ::unlink(p.c_str());
    return {};
  }
  return {};
}

// The trash standard's fallback for a file whose own filesystem has no
// usable trash: the item goes to the home trash by copy, record, delete.
// The original is deleted only once its copy is complete. `recorded` is the
// place the record names; without `mayCopy` only a rename is tried.
bool homeTrash(const fs::path& original, const fs::path& recorded, bool mayCopy, std::string* error) {
  std::error_code ec;
  const fs::path trash = fs::path(g_get_user_data_dir()) / "Trash";
  const fs::path files = trash / "files";
  const fs::path info = trash / "info";
  fs::create_directories(files, ec);
  fs::create_directories(info, ec);
  if (!fs::is_directory(files) || !fs::is_directory(info)) {
    setError(error, "no home trash");
    return false;
  }
  const fs::path absolute = fs::absolute(original, ec);
  const std::string base = recorded.filename().string();
  const std::string line = pathLine(fs::absolute(recorded, ec));
  removeOrphanRecords(files, info, base, line);
  const std::string name = claimInfo(info, base, line);
  if (name.empty()) {
    setError(error, "cannot record the item in the home trash");
    return false;
  }
  const fs::path copy = files / name;
  auto undo = [&](const std::string& why) {
    fs::remove_all(copy, ec);
    fs::remove(info / (name + ".trashinfo"), ec);
    setError(error, why);
    return false;
  };
  if (::rename(absolute.c_str(), copy.c_str()) == 0) return true;
  if (!mayCopy) return undo("not on the home trash's filesystem");
  const fs::file_status st = fs::symlink_status(absolute, ec);
  if (ec) return undo("cannot read the item");
  if (fs::is_directory(st))
    fs::copy(absolute, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  else if (fs::is_symlink(st))
    fs::copy_symlink(absolute, copy, ec);
  else
    fs::copy_file(absolute, copy, ec);
  if (ec) return undo("cannot copy the item to the home trash");
  if (!fs::is_directory(st)) {
    if (::unlink(absolute.c_str()) != 0) return undo("cannot remove the item");
    return true;
  }
  // A folder the user may not empty stays whole: test before deleting.
  if (::access(absolute.parent_path().c_str(), W_OK) != 0) return undo("cannot remove the folder");
  fs::remove_all(absolute, ec);
  if (ec) setError(error, "the folder was only partly removed");
  return true;  // the copy in the trash is complete either way
}

}  // namespace

bool moveToTrash(std::string_view path, std::string* error) {
  fs::path os;
  try {
    os = plat::path::toOsPath(path);
  } catch (const EConvertError& e) {
    setError(error, e.what());
    return false;
  }
  if (os.empty()) {
    setError(error, "empty path");
    return false;
  }
  if (refused(path, os, error)) return false;
  if (gioTrash(os, error)) return true;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(os, ec))) return false;
  return homeTrash(os, os, true, error);
}

bool moveToTrash(std::string_view path, std::string_view recordedPath, std::string* error) {
  fs::path os, recorded;
  try {
    os = plat::path::toOsPath(path);
    recorded = plat::path::toOsPath(recordedPath);
  } catch (const EConvertError& e) {
    setError(error, e.what());
    return false;
  }
  if (refused(path, os, error)) return false;
  if (!os.empty() && !recorded.empty() && homeTrash(os, recorded, false, error)) return true;
  return moveToTrash(path, error);
}

void setRefusalForTest(std::function<bool(std::string_view path)> refuses) { refusal() = std::move(refuses); }

bool setUserFoldersForTest(const std::string& home, const std::string& dataHome) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  // GLib caches both on first use; tell the caller when it is too late.
  return home == g_get_home_dir() && dataHome == g_get_user_data_dir();
}

}  // namespace plat::trash
