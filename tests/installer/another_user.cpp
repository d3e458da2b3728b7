/*
 * Runs the installer core under another user's ids by forking this test program, switching the
 * child to that user and the shared group, and starting it again with a filter that selects only
 * the disabled Run test. The parent writes a request file of eleven lines and passes its path
 * through an environment variable. The child's Run test reads those lines by index, sets the test
 * hooks, runs the tool and writes a result file into the same folder. go then reads the prepared
 * flag, the stopped flag, the error count and the reasons back, so the line order of request and
 * result must agree on both sides.
 */
#include "tests/installer/another_user.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "platform/trash.h"
#include "tests/installer/tool_run.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
namespace fp = plat::path;

namespace installertest {

namespace {

constexpr char kRequestVariable[] = "VT_ANOTHER_USERS_RUN";

// A missing line reads as empty, so a short request gives empty strings and zeros from atoi
// instead of going out of range.
std::string requestLine(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

}  // namespace

// Only root can switch the child's user and group ids in go.
bool canRunAsAnotherUser() { return ::geteuid() == 0; }

void shareWithGroup(const std::string& folder) {
  const fs::path root = fp::toOsPath(folder);
  std::error_code ec;
  // Symbolic links are skipped, so neither a link nor its target is changed. Every other entry
  // keeps its bits and gains group read and write, and a folder also gains group search and the
  // set-group bit, so entries made in it later get the shared group.
  const auto share = [](const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    ::lchown(p.c_str(), static_cast<uid_t>(-1), kSharedGroup);
    ::chmod(p.c_str(), (st.st_mode & 07777) | S_IRGRP | S_IWGRP | (S_ISDIR(st.st_mode) ? S_IXGRP | S_ISGID : 0));
  };
  share(root);
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) share(it->path());
  // Each folder above the tree, up to but not including the root, gains search for others so the
  // other users' processes can reach the tree; read is not granted.
  for (fs::path p = root.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
  }
}

void AnotherUsersRun::go(const std::string& data, const std::string& kit, const std::string& installation) {
  // The exchange folder belongs to the run's user so the child, once it is no longer root, can
  // write the result file there.
  vt_test::TempDir exchange;
  ::chown(exchange.path().c_str(), user, kSharedGroup);
  const std::string request = exchange.file("request");
  const std::string result = exchange.file("result");
  // The order here is the index order Run reads with requestLine; moving one field shifts every
  // later one.
  plat::saveLinesToFile(request, {data, kit, installation, std::to_string(stopAfter), stopStep,
                                  std::to_string(stopHit), noExchange ? "1" : "0", std::to_string(inodeScramble),
                                  std::to_string(pid), trash, result});
  ::chmod(request.c_str(), 0644);
  // Flushing before fork keeps buffered output from being written once by each process.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t group = kSharedGroup;
    // Supplementary groups and the group id are set while still root, and the user id last,
    // because after that the process can no longer change its groups; exit code 126 marks a failed
    // switch.
    if (::setgroups(1, &group) != 0 || ::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0)
      ::_exit(126);
    ::umask(static_cast<mode_t>(umask));
    // Its results come back in the result file; its program's own report
    // would only repeat them.
    if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
    ::setenv(kRequestVariable, request.c_str(), 1);
    // Under the sanitizers, the leak check's tracer fails in a process
    // started under another user's ids (it crashes while stopping the
    // engine's threads); the same code is checked for leaks in this one.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", ((asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
    // The parent's sharding, output and filter variables are dropped so they neither override the
    // child's filter nor make it write the parent's report files.
    for (const char* v : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT",
                          "GTEST_FILTER", "TMPDIR"})
      ::unsetenv(v);
    ::execl("/proc/self/exe", "installer_tests", "--gtest_filter=DISABLED_AnotherUser.Run",
            "--gtest_also_run_disabled_tests", "--gtest_brief=1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  // A failed fork, id switch or exec, or a nonzero exit (a failed assertion in Run included),
  // leaves ran false and every result at its default.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
  std::vector<std::string> lines;
  try {
    lines = plat::loadLinesFromFile(result);
  } catch (...) {
    return;
  }
  // Fewer than the three status lines counts as not run.
  if (lines.size() < 3) return;
  ran = true;
  prepared = lines[0] == "1";
  stopped = lines[1] == "1";
  errors = std::atoi(lines[2].c_str());
  for (auto it = lines.begin() + 3; it != lines.end(); ++it) {
    std::string reason = *it;
    // Tabs go back to CRLF, undoing Run's encoding of a reason with several lines.
    for (std::size_t at; (at = reason.find('\t')) != std::string::npos;) reason.replace(at, 1, "\r\n");
    reasons.push_back(reason);
  }
}

// Each CP932 reason is converted to UTF-8, lossily, one per line, for assertion messages.
std::string AnotherUsersRun::allReasons() const {
  std::string t;
  for (const std::string& r : reasons) t += plat::cp932::toUtf8Lossy(r) + "\n";
  return t;
}

// The other user's side: the run that AnotherUsersRun::go asks for, started
// only by it.
TEST(DISABLED_AnotherUser, Run) {
  const char* requestPath = std::getenv(kRequestVariable);
  ASSERT_NE(requestPath, nullptr) << "started only by AnotherUsersRun";
  const std::vector<std::string> r = plat::loadLinesFromFile(requestPath);
  const std::string data = requestLine(r, 0), kitFolder = requestLine(r, 1), installation = requestLine(r, 2);
  const int stopAfter = std::atoi(requestLine(r, 3).c_str());
  const std::string stopStep = requestLine(r, 4);
  const int stopHit = std::atoi(requestLine(r, 5).c_str());
  // An empty bin line leaves the process's own bin in use.
  if (!requestLine(r, 9).empty()) plat::trash::setHomeTrashForTest(requestLine(r, 9));
  DBTools::install::setSwapRefusedForTest(requestLine(r, 6) == "1");
  DBTools::install::setInodeScrambleForTest(std::strtoull(requestLine(r, 7).c_str(), nullptr, 10));
  DBTools::install::setWorkPidForTest(std::atoll(requestLine(r, 8).c_str()));
  // The engine's locks go in a folder beside the result file, that is inside go's exchange folder.
  kitfixture::setUpEngine(fp::join(fp::parent(requestLine(r, 10)), "locks"));
  // Hooks are set only when a stop is asked for; bin steps are forwarded into the install hook so
  // both are counted. With stopAfter 3, the third step of any kind throws; with stopHit 2, the
  // second time the named step is reached throws.
  if (stopAfter || !stopStep.empty()) {
    plat::trash::setStepHookForTest([](const char* step) { DBTools::install::reachStep(step); });
    DBTools::install::setStepHook([=, all = 0, hits = 0](const char* step) mutable {
      if (stopAfter && ++all == stopAfter) throw DBTools::install::Interrupted{};
      if (stopStep == step && ++hits == stopHit) throw DBTools::install::Interrupted{};
    });
  }
  ToolRun run;
  run.go(data, kitfixture::Kit(kitFolder), installation);
  // Same order as go reads: prepared, stopped, error count, then reasons.
  std::vector<std::string> out{run.prepared ? "1" : "0", run.stopped ? "1" : "0", std::to_string(run.errors.count())};
  // One line a reason: its line breaks travel as tabs.
  for (int i = 0; i < run.reasons.count(); ++i) {
    std::string reason = run.reasons.at(i);
    for (std::size_t at; (at = reason.find("\r\n")) != std::string::npos;) reason.replace(at, 2, "\t");
    out.push_back(reason);
  }
  plat::saveLinesToFile(requestLine(r, 10), out);
}

}  // namespace installertest
