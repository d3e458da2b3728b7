#include "platform/stopsignals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_foreign{0};
void foreignHandler(int signal) { g_foreign = signal; }

bool readable(int fd, int waitMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, waitMs) == 1;
}

bool pending(int signal) {
  sigset_t set;
  sigemptyset(&set);
  return ::sigpending(&set) == 0 && sigismember(&set, signal) == 1;
}

}  // namespace

// SIGTERM, SIGINT and SIGHUP held: a request sent to the process reaches
// the program at its next question, whatever handler a library installs
// later and whichever thread it starts; the first request stays the answer.
TEST(StopSignals, HeldRequestsReachTheProgramWhateverALibraryInstallsLater) {
  ASSERT_TRUE(plat::holdStopSignals());
  ASSERT_TRUE(plat::stopSignalsHeld());
  plat::setStopSignalForTest(0);
  const int fd = plat::stopSignalDescriptor();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(plat::stopSignal(), 0);
  EXPECT_FALSE(readable(fd, 0));

  // A library after the hold: its own handlers, and a thread of its own
  // waiting (with the mask it inherits).
  struct sigaction mine {}, saved[3];
  mine.sa_handler = foreignHandler;
  sigemptyset(&mine.sa_mask);
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(::sigaction(signals[i], &mine, &saved[i]), 0);
  std::atomic<bool> done{false};
  std::thread library([&] {
    while (!done) ::usleep(1000);
  });

  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  EXPECT_TRUE(readable(fd, 2000));
  EXPECT_EQ(plat::stopSignal(), SIGTERM);
  EXPECT_TRUE(plat::stopRequested());
  EXPECT_FALSE(readable(fd, 0));
  ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
  EXPECT_TRUE(readable(fd, 2000));
  EXPECT_EQ(plat::stopSignal(), SIGTERM);
  EXPECT_FALSE(readable(fd, 0));
  ::usleep(20000);
  EXPECT_EQ(g_foreign.load(), 0) << "a library's handler took the request";

  done = true;
  library.join();
  for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &saved[i], nullptr);
  plat::setStopSignalForTest(0);
  EXPECT_EQ(plat::stopSignal(), 0);
  EXPECT_EQ(plat::stopExitStatus(SIGTERM), 143);
  EXPECT_EQ(plat::stopExitStatus(SIGINT), 130);
  EXPECT_EQ(plat::stopExitStatus(SIGHUP), 129);
}

// Two requests sent one after the other, the second while the program is
// far from a safe point: the first names the status, whatever their
// numbers (the system would hand the lower one out first).
TEST(StopSignals, TheFirstOfTwoRequestsIsTheAnswer) {
  ASSERT_TRUE(plat::holdStopSignals());
  const int fd = plat::stopSignalDescriptor();
  struct Case { int first, second; } cases[] = {
      {SIGTERM, SIGINT}, {SIGTERM, SIGHUP}, {SIGINT, SIGHUP}, {SIGHUP, SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    plat::setStopSignalForTest(0);
    ASSERT_EQ(::kill(::getpid(), c.first), 0);
    // The program's loop would wake now; it is busy elsewhere instead. The
    // second comes once the first is no longer pending (or two seconds on).
    EXPECT_TRUE(readable(fd, 2000));
    for (int waited = 0; waited < 2000 && pending(c.first); ++waited) ::usleep(1000);
    ASSERT_EQ(::kill(::getpid(), c.second), 0);
    EXPECT_TRUE(readable(fd, 2000));
    EXPECT_EQ(plat::stopSignal(), c.first);
    EXPECT_FALSE(readable(fd, 0));
  }
  plat::setStopSignalForTest(0);
}

// A request the program was started to ignore (SIGHUP under nohup) stays
// ignored: held all the same (no library takes it), read and dropped. In a
// process of its own, as started.
TEST(StopSignals, ARequestIgnoredFromTheStartStaysIgnored) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::releaseStopSignalsForTest();
    ::signal(SIGHUP, SIG_IGN);
    if (!plat::holdStopSignals()) ::_exit(100);
    ::kill(::getpid(), SIGHUP);
    if (plat::stopSignal() != 0) ::_exit(101);
    ::kill(::getpid(), SIGTERM);
    ::_exit(plat::stopSignal());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), SIGTERM);
}
