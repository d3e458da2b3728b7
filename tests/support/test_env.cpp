#include "tests/support/test_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <ctime>

#include "platform/paths.h"
#include "platform/readonly.h"

namespace vt_test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
  std::string tmpl = (std::filesystem::path(parent) / "vt-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedReadOnly::ScopedReadOnly(const std::vector<std::string>& folders) {
  for (const std::string& f : folders) plat::addReadOnlyFolderForTest(f);
}
ScopedReadOnly::~ScopedReadOnly() { plat::setReadOnlyFolderForTest(""); }

ScopedFullDisk::ScopedFullDisk(const std::string& folder) { plat::setFullDiskFolderForTest(folder); }
ScopedFullDisk::~ScopedFullDisk() { plat::setFullDiskFolderForTest(""); }

int asUnprivileged(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return kNoUnprivileged;
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(kNoUnprivileged);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int envSetting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double monotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string TempDir::file(const std::string& name) const { return plat::path::join(path_, name); }

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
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
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void setFileTime(const std::string& path, long long seconds) {
  const struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, plat::path::toOsPath(path).c_str(), t, 0) != 0) ADD_FAILURE() << "no time set: " << path;
}

}  // namespace vt_test
