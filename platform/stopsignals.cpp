#include "platform/stopsignals.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace plat {

namespace {

std::atomic<int> g_stopDescriptor{-1};  // the signal descriptor
// What an event loop watches: both the reader's wake-up and the signal
// descriptor (a request sent to the watching thread alone, as raise()
// sends it, is for that thread to read), or the signal descriptor alone
// where no reader runs.
std::atomic<int> g_wakeDescriptor{-1};
int g_wakeEvent = -1;  // the reader's wake-up (an eventfd)
int g_wakeSet = -1;    // an epoll set of the wake-up and the signal descriptor
int g_quitEvent = -1;  // tells the reader to end (tests)
std::atomic<int> g_stopSignal{0};
// The requests the program was started to ignore, a bit per number.
std::atomic<unsigned> g_ignoredStops{0};

// One read at a time, whoever reads (the reader, a safe point): the order
// of the reads is the order the first is chosen in.
pthread_mutex_t g_readLock = PTHREAD_MUTEX_INITIALIZER;
pthread_t g_reader;
bool g_readerRunning = false;  // in this process (a fork's child has none)
bool g_atForkSet = false;

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  return set;
}

void clearEvent(int fd) {
  std::uint64_t count = 0;
  while (fd >= 0 && ::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

// Reads every request pending; the first read is kept. True when one not
// ignored was read. Under g_readLock.
bool drainLocked() {
  const int fd = g_stopDescriptor.load();
  if (fd < 0) return false;
  bool taken = false;
  signalfd_siginfo info;
  for (;;) {
    const ssize_t n = ::read(fd, &info, sizeof info);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof info)) return taken;
    if (g_ignoredStops.load() & (1u << info.ssi_signo)) continue;
    taken = true;
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, static_cast<int>(info.ssi_signo));
  }
}

// The reader: reads each request as it arrives, so that of two sent one
// after the other the first is named even while the program is busy far
// from a safe point; then wakes whoever watches.
void* readRequests(void*) {
  for (;;) {
    pollfd fds[2] = {{g_stopDescriptor.load(), POLLIN, 0}, {g_quitEvent, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    if (fds[1].revents) return nullptr;
    if (!fds[0].revents) continue;
    pthread_mutex_lock(&g_readLock);
    if (drainLocked()) {
      const std::uint64_t one = 1;
      while (::write(g_wakeEvent, &one, sizeof one) < 0 && errno == EINTR) {
      }
    }
    pthread_mutex_unlock(&g_readLock);
  }
}

// A fork's child has no reader: its loops watch the signal descriptor
// itself (which reads the child's own requests).
void atForkPrepare() { pthread_mutex_lock(&g_readLock); }
void atForkParent() { pthread_mutex_unlock(&g_readLock); }
void atForkChild() {
  pthread_mutex_unlock(&g_readLock);
  if (!g_readerRunning) return;
  g_readerRunning = false;
  g_wakeDescriptor.store(g_stopDescriptor.load());
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts the reader with every signal blocked in it: no handler of anyone
// runs on its thread.
bool startReader() {
  g_wakeEvent = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  g_quitEvent = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  g_wakeSet = ::epoll_create1(EPOLL_CLOEXEC);
  bool ready = g_wakeEvent >= 0 && g_quitEvent >= 0 && g_wakeSet >= 0;
  for (const int fd : {g_wakeEvent, g_stopDescriptor.load()}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ready = ready && ::epoll_ctl(g_wakeSet, EPOLL_CTL_ADD, fd, &event) == 0;
  }
  if (ready) {
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    ready = pthread_create(&g_reader, nullptr, readRequests, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  }
  if (!ready) {
    closeFd(g_wakeEvent);
    closeFd(g_quitEvent);
    closeFd(g_wakeSet);
    return false;
  }
  g_readerRunning = true;
  return true;
}

void stopReader() {
  if (g_readerRunning) {
    const std::uint64_t one = 1;
    while (::write(g_quitEvent, &one, sizeof one) < 0 && errno == EINTR) {
    }
    pthread_join(g_reader, nullptr);
    g_readerRunning = false;
  }
  closeFd(g_wakeEvent);
  closeFd(g_quitEvent);
  closeFd(g_wakeSet);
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
  if (!g_atForkSet) g_atForkSet = ::pthread_atfork(atForkPrepare, atForkParent, atForkChild) == 0;
  g_stopDescriptor.store(fd);
  // Without a reader the requests are still read, at the safe points only.
  g_wakeDescriptor.store(g_atForkSet && startReader() ? g_wakeSet : fd);
  return true;
}

bool stopSignalsHeld() { return g_stopDescriptor.load() >= 0; }

int stopSignal() {
  if (g_stopDescriptor.load() < 0) return g_stopSignal.load();
  pthread_mutex_lock(&g_readLock);
  drainLocked();
  // Whatever the reader read is now the caller's: nothing waits any more.
  if (g_wakeDescriptor.load() != g_stopDescriptor.load()) clearEvent(g_wakeEvent);
  pthread_mutex_unlock(&g_readLock);
  return g_stopSignal.load();
}

int stopSignalDescriptor() { return g_wakeDescriptor.load(); }

void setStopSignalForTest(int signal) {
  stopSignal();
  g_stopSignal.store(signal);
}

void releaseStopSignalsForTest() {
  stopReader();
  g_wakeDescriptor.store(-1);
  const int fd = g_stopDescriptor.exchange(-1);
  if (fd < 0) return;
  const sigset_t set = stopSignalSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::close(fd);
  g_stopSignal.store(0);
  g_ignoredStops.store(0);
}

}  // namespace plat
