/*
 * Implements the shared test helpers: each Scoped class changes process state in its constructor
 * and restores it in its destructor, so the state returns even when a test fails early. The
 * user-switching runners fork a child, change identity there and report back only through the exit
 * status, so the parent's credentials never change. LoopMount builds an image, attaches it to a
 * loop device and mounts it through shell commands whose output is checked for a trailing "ok".
 * The file helpers convert CP932 paths with plat::path::toOsPath before touching the disk.
 */
#include "tests/support/test_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <ctime>

#include "platform/paths.h"
#include "platform/readonly.h"

namespace vt_test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
  std::string tmpl = (std::filesystem::path(parent) / "vt-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, which is why tmpl's own buffer is passed; path_ is set
  // only once the folder exists.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overload is used so the destructor cannot throw when removal fails.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedReadOnly::ScopedReadOnly(const std::vector<std::string>& folders) {
  for (const std::string& f : folders) plat::addReadOnlyFolderForTest(f);
}
// One empty folder clears the seam, however many folders the constructor added.
ScopedReadOnly::~ScopedReadOnly() { plat::setReadOnlyFolderForTest(""); }

ScopedFullDisk::ScopedFullDisk(const std::string& folder) { plat::setFullDiskFolderForTest(folder); }
ScopedFullDisk::~ScopedFullDisk() { plat::setFullDiskFolderForTest(""); }

int asUnprivileged(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // A failed fork reports the same code as a failed privilege drop.
  if (pid < 0) return kNoUnprivileged;
  if (pid == 0) {
    // Groups and gid are changed before the uid, because once the uid is not root they can no
    // longer be changed; a child that is not root runs body as it is.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(kNoUnprivileged);
    ::_exit(body());
  }
  int status = 0;
  // A child ended by a signal gives -1, which is neither a result nor kNoUnprivileged.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool asSharingUser(unsigned user, const std::function<bool()>& body, unsigned umask) {
  // Flushing first keeps output buffered before the fork from being written again by the child.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t groups[] = {static_cast<gid_t>(user), kSharingGroup};
    // Exit code 126 makes the parent return false, the same as body returning false.
    if (::setgroups(2, groups) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
      ::_exit(126);
    ::umask(static_cast<mode_t>(umask));
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  // A failed fork (child < 0) also gives false.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int envSetting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  // For example "12" gives 12, while "0", "-3" and "abc" all give the fallback.
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double monotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string TempDir::file(const std::string& name) const { return plat::path::join(path_, name); }

namespace {

// A shell command's output without its last line end; empty when it fails.
std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // A failing command yields an empty string even when it printed something.
    if (::pclose(p) != 0) return {};
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

dev_t deviceOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_dev;
}

}  // namespace

bool setImmutable(const std::string& osPath, bool on) {
  const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  int flags = 0;
  // FS_IOC_GETFLAGS reads the current flags so that the set step changes only the immutable bit.
  bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  const int wanted = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  // The set call is skipped when the flag already has the wanted value.
  done = done && (wanted == flags || ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0);
  if (fd >= 0) ::close(fd);
  return done;
}

LoopMount::LoopMount(const std::string& dir, Kind kind) : kind_(kind), image_(dir + "/fs.img"), mount_(dir + "/mnt") {
  // Without root, mounted_ stays false and device_ stays empty, so the destructor does nothing.
  if (::geteuid() != 0) return;
  std::filesystem::create_directories(mount_);
  const std::string make = kind_ == Kind::Ext4 ? "mkfs.ext4 -q -F " : "mkfs.exfat ";
  if (shell("truncate -s 96M " + image_ + " && " + make + image_ + " >/dev/null && echo ok") != "ok") return;
  device_ = shell("losetup -f --show " + image_);
  if (!device_.empty()) mounted_ = mountDevice();
}

LoopMount::~LoopMount() {
  if (mounted_) shell("umount " + mount_);
  if (!device_.empty()) shell("losetup -d " + device_);
}

bool LoopMount::mountDevice() {
  const std::string command = kind_ == Kind::Ext4 ? "mount " : "mount.exfat-fuse -o rw ";
  // The device check catches a mount that reported success without taking effect: the mount point
  // would still share its parent's device.
  return shell(command + device_ + " " + mount_ + " >/dev/null && echo ok") == "ok" && deviceOf(mount_) != deviceOf(mount_ + "/..");
}

bool LoopMount::mountAgain() {
  const dev_t before = deviceOf(mount_);
  if (shell("umount " + mount_ + " && echo ok") != "ok") return mounted_ = false;
  // The new loop device is attached before the old one is detached, so losetup -f cannot hand back
  // the same device.
  const std::string other = shell("losetup -f --show " + image_);
  shell("losetup -d " + device_);
  device_ = other;
  mounted_ = !other.empty() && mountDevice();
  return mounted_ && deviceOf(mount_) != before;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is copied now because setenv may invalidate getenv's pointer.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    ::setenv(name_, old_->c_str(), 1);
  else
    ::unsetenv(name_);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(plat::path::toOsPath(path), std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write test file");
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream f(plat::path::toOsPath(path), std::ios::binary);
  if (!f) throw std::runtime_error("cannot read test file");
  // In blocks: the walks read whole database files, and a character at a
  // time through the stream buffer took much of their time.
  std::string text;
  char block[1 << 16];
  while (f.read(block, sizeof block) || f.gcount() > 0) text.append(block, static_cast<std::size_t>(f.gcount()));
  if (f.bad()) throw std::runtime_error("cannot read test file");
  return text;
}

void setFileTime(const std::string& path, long long seconds) {
  // Both times are set to the whole second, with nanoseconds at zero.
  const struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, plat::path::toOsPath(path).c_str(), t, 0) != 0) ADD_FAILURE() << "no time set: " << path;
}

}  // namespace vt_test
