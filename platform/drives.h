#pragma once
// Which storage a path lives on. Linux has no drive letters: the question
// "is this a fixed drive" is asked of the mount that holds a path, read from
// /proc/self/mountinfo. Local disk filesystems, tmpfs and overlay count as
// fixed; network, FUSE, optical and removable media do not, nor do
// pseudo-filesystems (proc, sysfs, ...) and types we do not know.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::drives {

struct MountEntry {
  unsigned major = 0;      // device numbers of the mounted filesystem
  unsigned minor = 0;
  std::string mountPoint;  // OS (UTF-8) path, escapes decoded
  std::string fsType;      // "ext4", "nfs4", "fuse.sshfs", ...
  std::string source;      // "/dev/sda1", "server:/export", ...
};

// Parses mountinfo text; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The filesystem type alone says local (disk, tmpfs, overlay).
bool isLocalFsType(std::string_view fsType);
// Local type and not on a removable block device.
bool isFixedMount(const MountEntry& m);

// The mount that holds the path (an OS path, absolute or relative to the
// current folder; symbolic links are followed as far as the path exists).
// Empty when no mount matches.
std::optional<MountEntry> mountOf(const std::string& osPath);

// True when the CP932 path lies on a fixed drive. A path that does not exist
// is judged by the mount it would be created on; an empty path or a name that
// does not convert is false.
bool isOnFixedDrive(std::string_view path);

// Mount points (CP932) of the fixed mounts a search for installations should
// walk: fixed mounts outside the system trees /proc, /sys, /dev and /run, in
// mountinfo order, each once.
std::vector<std::string> fixedMountPoints();

// Test-only: mountinfo text to use instead of /proc/self/mountinfo
// (std::nullopt restores), and the folder standing for /sys ("" restores).
void setMountInfoForTest(std::optional<std::string> text);
void setSysfsRootForTest(const std::string& root);

}  // namespace plat::drives
