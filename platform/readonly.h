#pragma once
// A read-only mount as a test makes one without privileges (root ignores
// permission bits, and bind mounts need root): every change of an entry
// inside the chosen folders (created, written, renamed, removed) fails with
// EROFS. The program's file layer asks before each change it makes.
// A full disk the same way: inside the chosen folder, entries are still
// created, renamed and removed, but every byte that grows a file fails
// with ENOSPC (bytes written over a file's own ones take no room); the file
// layer asks before it writes data.
#include <filesystem>
#include <string>

namespace plat {

// Test-only; an empty folder ends it. Set replaces every read-only folder
// with this one, add adds one more.
void setReadOnlyFolderForTest(const std::string& folder);
void addReadOnlyFolderForTest(const std::string& folder);
// EROFS (errno set as well) when `os` is such a folder or lies inside one;
// 0 otherwise.
int refusedChange(const std::filesystem::path& os);

// Test-only; an empty folder ends it.
void setFullDiskFolderForTest(const std::string& folder);
// ENOSPC (errno set as well) when data written to the file `os` would land
// on that full disk; 0 otherwise.
int refusedWrite(const std::filesystem::path& os);

}  // namespace plat
