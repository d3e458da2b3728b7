#include "platform/stopsignals.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>

namespace plat {

namespace {

std::atomic<int> g_stopDescriptor{-1};
std::atomic<int> g_stopSignal{0};
// The requests the program was started to ignore, a bit per number.
std::atomic<unsigned> g_ignoredStops{0};

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  return set;
}

// Reads every request pending; the first one is kept.
void drainStopRequests() {
  const int fd = g_stopDescriptor.load();
  if (fd < 0) return;
  signalfd_siginfo info;
  for (;;) {
    const ssize_t n = ::read(fd, &info, sizeof info);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof info)) return;
    if (g_ignoredStops.load() & (1u << info.ssi_signo)) continue;
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, static_cast<int>(info.ssi_signo));
  }
}

}  // namespace

bool holdStopSignals() {
  if (g_stopDescriptor.load() >= 0) return true;
  const sigset_t set = stopSignalSet();
  unsigned ignored = 0;
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction action {};
    if (::sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) ignored |= 1u << s;
  }
  g_ignoredStops.store(ignored);
  if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) {
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return false;
  }
  g_stopDescriptor.store(fd);
  return true;
}

bool stopSignalsHeld() { return g_stopDescriptor.load() >= 0; }

int stopSignal() {
  drainStopRequests();
  return g_stopSignal.load();
}

int stopSignalDescriptor() { return g_stopDescriptor.load(); }

void setStopSignalForTest(int signal) {
  drainStopRequests();
  g_stopSignal.store(signal);
}

void releaseStopSignalsForTest() {
  const int fd = g_stopDescriptor.exchange(-1);
  if (fd < 0) return;
  const sigset_t set = stopSignalSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::close(fd);
  g_stopSignal.store(0);
  g_ignoredStops.store(0);
}

}  // namespace plat
