#pragma once
// The program run as a child process in a world of its own: a program
// folder with the tool, its settings ("Brellmark.ini") and a kit ("Data"),
// private folders for the locks, the target lists and the home (so the
// recycle bin is the test's own), and the automatic mode's target file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stringlist.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace appmain {

class ToolWorld {
 public:
  explicit ToolWorld(const vt_test::TempDir& root) : root_(root) {
    namespace fs = std::filesystem;
    fs::create_directories(root.file("run"));
    fs::permissions(root.file("run"), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(root.file("tmp"));
    fs::create_directories(root.file("home"));
    fs::create_directories(root.file("dravolin"));
    env_.push_back(std::make_unique<vt_test::ScopedEnv>("XDG_RUNTIME_DIR", root.file("run")));
    env_.push_back(std::make_unique<vt_test::ScopedEnv>("TMPDIR", root.file("tmp")));
    env_.push_back(std::make_unique<vt_test::ScopedEnv>("QT_QPA_PLATFORM", "offscreen"));
    setHome(root.file("home"));
    fs::copy_file(VT_PROGRAM, root.file("Brellmark"));
  }

  std::string kitFolder() const { return root_.file("Data"); }
  std::string settingsFile() const { return root_.file("Brellmark.ini"); }
  std::string errorList() const { return root_.file("dravolin/TriskErrorList.ini"); }

  // The home (and its recycle bin, home + "/.local/share/Trash") the
  // program's next runs use.
  void setHome(const std::string& home) {
    std::filesystem::create_directories(home + "/.local/share");
    home_.reset();  // the earlier value back first
    dataHome_.reset();
    home_ = std::make_unique<vt_test::ScopedEnv>("HOME", home);
    dataHome_ = std::make_unique<vt_test::ScopedEnv>("XDG_DATA_HOME", home + "/.local/share");
  }
  // The installation the automatic mode installs into.
  void setTarget(const std::string& target) {
    const std::string lists = root_.file("tmp/vantrel-" + std::to_string(::getuid()) + "/Vantrel");
    std::filesystem::create_directories(lists);
    plat::saveLinesToFile(lists + "/DBInstallPath.txt", {"\"" + target + "\""});
  }

  // Starts the tool (its stderr to stderr.txt); its process id.
  pid_t start() const {
    const std::string program = root_.file("Brellmark");
    const std::string err = root_.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // As a session starts it, however the tests were started (nohup, a
    // background job): the termination requests at their default action
    // and none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t requests, none;
    sigemptyset(&requests);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&requests, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &requests);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Starts the tool and kills it (SIGKILL) after the delay unless it has
  // ended by then: 1 when the kill landed, 0 when the run ended first, -1
  // when it could not start.
  int runKilledAfter(useconds_t delay) const {
    const pid_t pid = start();
    if (pid < 0) return -1;
    ::usleep(delay);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != 0) return 0;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return 1;
  }
  // How a run sent a termination request ended.
  struct Signalled {
    bool started = false;
    bool endedFirst = false;  // it had ended before the signal was sent
    int status = 0;           // the wait status
    double secondsToEnd = 0;  // from the signal to the end
    bool exited() const { return WIFEXITED(status); }
    int exitStatus() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
    // Ended by the signal's default action (before the tool held it).
    bool diedOf(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
  };
  // Starts the tool and sends it `signal` once `due` (asked every
  // millisecond) says so, unless it has ended by then; then waits for its
  // end, at most a minute (SIGKILL after). `pid` (when given) learns
  // the run's process id.
  Signalled runSignalledWhen(int signal, const std::function<bool()>& due, pid_t* pidOut = nullptr) const {
    Signalled r;
    const pid_t pid = start();
    if (pidOut) *pidOut = pid;
    if (pid < 0) return r;
    r.started = true;
    while (!due()) {
      if (::waitpid(pid, &r.status, WNOHANG) == pid) {
        r.endedFirst = true;
        return r;
      }
      ::usleep(1000);
    }
    if (::waitpid(pid, &r.status, WNOHANG) == pid) {
      r.endedFirst = true;
      return r;
    }
    ::kill(pid, signal);
    const double sent = vt_test::monotonicSeconds();
    for (int waited = 0; waited < 60'000; ++waited) {
      if (::waitpid(pid, &r.status, WNOHANG) == pid) {
        r.secondsToEnd = vt_test::monotonicSeconds() - sent;
        return r;
      }
      ::usleep(1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &r.status, 0);
    r.secondsToEnd = vt_test::monotonicSeconds() - sent;
    return r;
  }
  Signalled runSignalledAfter(int signal, useconds_t delay, pid_t* pidOut = nullptr) const {
    const double began = vt_test::monotonicSeconds();
    return runSignalledWhen(
        signal, [&] { return vt_test::monotonicSeconds() - began >= delay / 1e6; }, pidOut);
  }

  // Whether the process blocks SIGTERM, SIGINT and SIGHUP in its main
  // thread (the tool holds them from the start of main).
  static bool holdsStopSignals(pid_t pid) {
    std::string status;
    try {
      status = vt_test::readFile("/proc/" + std::to_string(pid) + "/status");
    } catch (const std::exception&) {
      return false;
    }
    const std::size_t at = status.find("\nSigBlk:");
    if (at == std::string::npos) return false;
    const unsigned long long blocked = std::strtoull(status.c_str() + at + 8, nullptr, 16);
    const unsigned long long wanted = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1)) | (1ULL << (SIGHUP - 1));
    return (blocked & wanted) == wanted;
  }

  // Runs the tool to its end (at most ten minutes); its exit status
  // (-1 when it did not end by itself), stderr in `err`.
  int run(std::string& err) const {
    const pid_t pid = start();
    if (pid < 0) return -1;
    int status = 0;
    for (int waited = 0; waited < 6000; ++waited) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        err = vt_test::readFile(root_.file("stderr.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(100'000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    err = vt_test::readFile(root_.file("stderr.txt")) + "\n(killed after ten minutes)";
    return -1;
  }

 private:
  const vt_test::TempDir& root_;
  std::vector<std::unique_ptr<vt_test::ScopedEnv>> env_;
  std::unique_ptr<vt_test::ScopedEnv> home_, dataHome_;
};

}  // namespace appmain
