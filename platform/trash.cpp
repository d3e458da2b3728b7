#include "platform/trash.h"

#include <gio/gio.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/errors.h"
#include "platform/paths.h"

namespace plat::trash {

bool moveToTrash(std::string_view path, std::string* error) {
  std::filesystem::path os;
  try {
    os = plat::path::toOsPath(path);
  } catch (const EConvertError& e) {
    if (error) *error = e.what();
    return false;
  }
  if (os.empty()) {
    if (error) *error = "empty path";
    return false;
  }
  GFile* file = g_file_new_for_path(os.c_str());
  GError* err = nullptr;
  gboolean ok = g_file_trash(file, nullptr, &err);
  if (!ok && error) *error = err ? err->message : "trash failed";
  if (err) g_error_free(err);
  g_object_unref(file);
  return ok;
}

bool setUserFoldersForTest(const std::string& home, const std::string& dataHome) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  // GLib caches both on first use; tell the caller when it is too late.
  return home == g_get_home_dir() && dataHome == g_get_user_data_dir();
}

}  // namespace plat::trash
