#pragma once
// What the tool makes in a folder that a group shares is that group's, as
// the folder is. A shared folder is one writable for its group or for
// others and without the sticky bit (a sticky one, like /tmp, keeps each
// item its maker's). Every folder and file made in it takes the folder's
// group, and read and write (search too, for a folder) for the group and
// for others where the folder lets them write; a folder made there keeps
// the set-group bit it inherits. The umask's own bits stay; what a folder
// that is not shared gets is what the umask gives, as before.
// An item has that access from its birth, never fixed after: a file gets it
// on its descriptor before it has its name, a folder under a work name
// before it is renamed to its own (where the umask or the group would not
// give it by itself). So a kill at any instant leaves nothing another user
// of the folder cannot write or remove.
// Best effort: a file system without owners or modes (vfat, exFAT) keeps
// its own, and a group the user is not in is not taken.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string_view>

namespace plat::made {

// The work names of folders being made: ".vtinst-made-<pid>-<n>", one of the
// program's hidden work names. One left by a kill is empty and goes at the
// next folder made beside it.
inline constexpr char kFolderWorkPrefix[] = ".vtinst-made-";

struct Access {
  bool shared = false;    // the folder is shared: the rest applies
  gid_t group = 0;
  mode_t grant = 0;       // for a folder; a file drops the search bits
  bool setGroup = false;  // the folder's set-group bit, which its folders inherit
};
// The access of what is made in `folder`; nothing to give when it is not
// shared or cannot be read.
Access accessOf(const std::filesystem::path& folder);

// Gives an open item that has not yet its own name the access of the folder
// it goes to (its group, and the grant over the bits it has).
void give(int fd, const Access& a);
// The same for an item that has its name (not a link): for what a caller
// made otherwise, and rewrote since. Best effort.
void share(const std::filesystem::path& item, const Access& a);

// Makes one folder with the access of the folder it is made in: 0, or the
// errno (EEXIST when something has that name).
int makeFolder(const std::filesystem::path& path);
// The folder and those above it that are missing, each with the access of
// the one it is made in: 0 once it is a folder, or the errno.
int makeFolders(const std::filesystem::path& path);

// Makes the file `path`, which must not exist, with `bytes`, the access of
// its folder and permission bits 0600 as the base (`base`, the umask
// applied): it gets its name only once written and synced, never over
// anything of that name (EEXIST). `step` (may be empty) is called with
// "made" (it exists unnamed or under a work name, its access given),
// "written" (synced) and "named" (under its name), where a test may stop.
// 0, or the errno; a failure leaves no file of that name.
int writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t base = 0600,
                 const std::function<void(const char* step)>& step = {});

}  // namespace plat::made
