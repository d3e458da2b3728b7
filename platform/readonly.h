#pragma once
// A read-only mount as a test makes one without privileges (root ignores
// permission bits, and bind mounts need root): every change of an entry
// inside the chosen folder (created, written, renamed, removed) fails with
// EROFS. The program's file layer asks before each change it makes.
#include <filesystem>
#include <string>

namespace plat {

// Test-only; an empty folder ends it.
void setReadOnlyFolderForTest(const std::string& folder);
// EROFS (errno set as well) when `os` is that folder or lies inside it;
// 0 otherwise.
int refusedChange(const std::filesystem::path& os);

}  // namespace plat
