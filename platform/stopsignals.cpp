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
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, static_cast<int>(info.ssi_signo));
  }
}

}  // namespace

bool holdStopSignals() {
  if (g_stopDescriptor.load() >= 0) return true;
  const sigset_t set = stopSignalSet();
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

}  // namespace plat
