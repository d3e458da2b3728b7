#pragma once
// Helpers shared by the test programs.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vt_test {

// A fresh temporary folder, removed with its contents when the object dies.
class TempDir {
 public:
  TempDir();
  // In `parent` rather than the temporary folder TMPDIR names now.
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }  // CP932 == UTF-8 here (ASCII)
  std::string file(const std::string& name) const;  // path() + "/" + name

 private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the life of
// the object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The platform's read-only and full-disk test seams on for the folders
// given, for the life of the object; off again however the test leaves.
class ScopedReadOnly {
 public:
  explicit ScopedReadOnly(const std::vector<std::string>& folders);
  ~ScopedReadOnly();
  ScopedReadOnly(const ScopedReadOnly&) = delete;
  ScopedReadOnly& operator=(const ScopedReadOnly&) = delete;
};
class ScopedFullDisk {
 public:
  explicit ScopedFullDisk(const std::string& folder);
  ~ScopedFullDisk();
  ScopedFullDisk(const ScopedFullDisk&) = delete;
  ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
};

// Runs `body` in a child process without the privileges that pass over
// permission bits (as root: as the user "nobody"); returns its result, or
// kNoUnprivileged when the child could not drop them.
constexpr int kNoUnprivileged = 77;
int asUnprivileged(const std::function<int()>& body);

// Ids made for tests of a folder a group shares: two users, each with a
// group of its own id, and the group they share as a supplementary one.
inline constexpr unsigned kSharingGroup = 61000;
inline constexpr unsigned kSharingUserOne = 61001;
inline constexpr unsigned kSharingUserTwo = 61002;
// Runs `body` in a child process as that user (as root) with that umask;
// true when it ran and returned true (an exception is false).
bool asSharingUser(unsigned user, const std::function<bool()>& body, unsigned umask = 022);

// A file system of its own on a loop device, mounted in a test's folder:
// ext4, or exFAT through its FUSE driver (a disk without hard links). Needs
// root, and for exFAT mkfs.exfat and mount.exfat-fuse; mounted() is false
// where it cannot be made.
class LoopMount {
 public:
  enum class Kind { Ext4, ExFat };
  explicit LoopMount(const std::string& dir, Kind kind = Kind::Ext4);
  ~LoopMount();
  LoopMount(const LoopMount&) = delete;
  LoopMount& operator=(const LoopMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& folder() const { return mount_; }
  // The same files mounted again through another loop device; false when
  // the device number stayed (or the mount failed).
  bool mountAgain();

 private:
  bool mountDevice();
  Kind kind_;
  std::string image_, mount_, device_;
  bool mounted_ = false;
};

// Sets or clears a file's immutable flag (an entry nobody may remove, root
// included); false where it cannot (not root, a file system without it).
bool setImmutable(const std::string& osPath, bool on);

// A positive whole number from the environment, or the fallback.
int envSetting(const char* name, int fallback);
// The monotonic clock in seconds.
double monotonicSeconds();

// Writes/reads raw bytes of a file named in CP932.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Sets a file's access and last-write times to the second (a test failure
// when it cannot).
void setFileTime(const std::string& path, long long seconds);

}  // namespace vt_test
