// The seeded random walk over the estimate (tests/estimate/estimate_walk.h):
// each seed builds a host and walks its steps, checking the invariants after
// every one. A failing seed names itself, the step and the operation; so
// does a step that crashes, or that does not end within the step budget
// (or nests calculations without end), which is a failure, not a hang.
//
// Environment (all optional):
//   ESTIMATE_WALK_SEED=n     that seed only (in the first shard)
//   ESTIMATE_WALK_SEEDS=n    seeds per shard (default 6)
//   ESTIMATE_WALK_STEPS=n    steps per seed (default 150)
//   ESTIMATE_WALK_FIRST=n    the first seed (default 1)
//   ESTIMATE_WALK_TRACE=1    every step printed as it ends
//   ESTIMATE_WALK_BUDGET=s   seconds one step may take (default 20)
//   ESTIMATE_WALK_BYTES=f    the fuzz harness's walk of the input file f
//                            instead (in the first shard; with the trace)
//   ESTIMATE_WALK_STRICT=1   no steering around the faults that wait for
//                            their mend (estimate_walk.h, Steering)
//   ESTIMATE_WALK_GO_ON=1    a seed goes on after a broken invariant (to
//                            see what else breaks; a cycle still ends it)
// At a seed's end, once its host and walk have let go, no item they made
// may still be alive (but what the host keeps to the program's end).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <vector>
#include <string>

#include "tests/estimate/estimate_walk.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using namespace estimate_walk;

constexpr int kShards = 4;
constexpr int kTicksPerSecond = 10;
constexpr std::uint32_t kCalcLevelLimit = 2000;
constexpr long kResidentLimit = 6L << 30;

// What the walk is doing, for a step that never comes back: written before
// each step acts, printed by the handlers below.
char note[4096];
volatile sig_atomic_t ticks = 0;
volatile sig_atomic_t stepStart = 0;
volatile sig_atomic_t budgetTicks = 0;
volatile sig_atomic_t watching = 0;

void say(const char* text) {
  ssize_t unused = write(2, text, std::strlen(text));
  (void)unused;
}

void sayNote() {
  say("\nestimate walk: ");
  say(note);
  say("\n");
}

[[noreturn]] void giveUp(const char* why) {
  sayNote();
  say(why);
  say("\n");
  std::abort();
}

long residentBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return 0;
  char text[128] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  const char* p = text;
  while (*p != ' ' && *p != 0) ++p;
  long pages = 0;
  for (++p; *p >= '0' && *p <= '9'; ++p) pages = pages * 10 + (*p - '0');
  return pages * sysconf(_SC_PAGESIZE);
}

void onTick(int) {
  ticks = ticks + 1;
  if (!watching) return;
  if (ticks - stepStart > budgetTicks) giveUp("the step did not end within its budget");
  if (getCalcLevel() > kCalcLevelLimit) giveUp("calculations nest without end");
  if (ticks % kTicksPerSecond == 0 && residentBytes() > kResidentLimit) giveUp("memory grows without bound");
}

struct sigaction previous[32];

void onCrash(int sig) {
  sayNote();
  // The handler before (the sanitizer's) reports the fault when it recurs.
  sigaction(sig, &previous[sig], nullptr);
}

// The step budget and the crash note, for the length of one walk test.
class Watchdog {
 public:
  explicit Watchdog(int budgetSeconds) {
    budgetTicks = budgetSeconds * kTicksPerSecond;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
      altStack_.resize(1 << 16);
      stack_t mine{};
      mine.ss_sp = altStack_.data();
      mine.ss_size = altStack_.size();
      sigaltstack(&mine, nullptr);
    }
    struct sigaction crash {};
    crash.sa_handler = onCrash;
    crash.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &crash, &previous[sig]);
    struct sigaction tick {};
    tick.sa_handler = onTick;
    tick.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &tick, &previousTick_);
    itimerval every{{0, 1000000 / kTicksPerSecond}, {0, 1000000 / kTicksPerSecond}};
    setitimer(ITIMER_REAL, &every, nullptr);
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(sayNote);
  }
  ~Watchdog() {
    watching = 0;
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previousTick_, nullptr);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &previous[sig], nullptr);
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
    if (!altStack_.empty()) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void startStep(const std::string& what) {
    setNote(what);
    stepStart = ticks;
    watching = 1;
  }
  static void setNote(const std::string& what) { std::snprintf(note, sizeof note, "%s", what.c_str()); }

 private:
  std::vector<char> altStack_;
  struct sigaction previousTick_ {};
};

long setting(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != 0 ? std::strtol(text, nullptr, 10) : fallback;
}

// A broken invariant without the names of the items it names: going on,
// each kind is reported once.
std::string kindOf(const std::string& broken) {
  std::string kind;
  bool inName = false;
  for (std::size_t i = 0; i < broken.size(); ++i) {
    const char c = broken[i];
    if ((c == 'S' || c == 'N') && i + 1 < broken.size() && broken[i + 1] == ':') inName = true;
    if (inName && (c == ' ' || c == ',' || c == ')')) inName = false;
    if (c == '"') inName = !inName;
    if (!inName) kind += c;
  }
  return kind;
}

class EstimateWalk : public ::testing::TestWithParam<int> {};

// A fuzz input replayed as fuzz/fuzz_estimate_walk.cpp walks it.
void replayBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Watchdog dog(static_cast<int>(setting("ESTIMATE_WALK_BUDGET", 20)));
  const std::uint64_t mark = CDataItem::lastSerial();
  {
    WalkHost host(1);
    ByteChooser choose(bytes);
    Walk walk(host, choose);
    for (int step = 1; step <= 400 && !choose.exhausted(); ++step) {
      const std::string who = std::string(path) + " step " + std::to_string(step);
      walk.onDoing = [&](const std::string& what) { Watchdog::setNote(who + ": " + what); };
      dog.startStep(who);
      const std::string did = walk.step();
      std::cerr << who << ": " << did << "\n";
      const std::string broken = walk.check();
      ASSERT_TRUE(broken.empty()) << who << " (" << did << "): " << broken;
    }
  }
  const std::string left = leftAlive(mark);
  EXPECT_TRUE(left.empty()) << path << " end: " << left;
}

TEST_P(EstimateWalk, EveryStepKeepsTheInvariants) {
  const int shard = GetParam();
  if (const char* bytes = std::getenv("ESTIMATE_WALK_BYTES"); bytes != nullptr && *bytes != 0) {
    if (shard == 0) replayBytes(bytes);
    return;
  }
  const long one = setting("ESTIMATE_WALK_SEED", -1);
  const long seeds = one >= 0 ? (shard == 0 ? 1 : 0) : setting("ESTIMATE_WALK_SEEDS", 6);
  const long steps = setting("ESTIMATE_WALK_STEPS", 150);
  const long first = one >= 0 ? one : setting("ESTIMATE_WALK_FIRST", 1) + shard * seeds;
  const bool trace = setting("ESTIMATE_WALK_TRACE", 0) != 0;
  const bool goOn = setting("ESTIMATE_WALK_GO_ON", 0) != 0;
  const bool strict = setting("ESTIMATE_WALK_STRICT", 0) != 0;
  Watchdog dog(static_cast<int>(setting("ESTIMATE_WALK_BUDGET", 20)));
  std::set<std::string> seenKinds;
  for (long seed = first; seed < first + seeds; ++seed) {
    const std::string who = "seed " + std::to_string(seed) + " step ";
    const std::uint64_t mark = CDataItem::lastSerial();
    long step = 0;
    {
      WalkHost host(static_cast<std::uint64_t>(seed));
      SeededChooser choose(static_cast<std::uint64_t>(seed));
      Walk walk(host, choose);
      if (strict) walk.steer = Steering::strict();
      walk.onDoing = [&](const std::string& what) { Watchdog::setNote(who + std::to_string(step) + ": " + what); };
      for (step = 1; step <= steps; ++step) {
        dog.startStep(who + std::to_string(step));
        const std::string did = walk.step();
        if (trace) std::cerr << who << step << ": " << did << "\n";
        Watchdog::setNote(who + std::to_string(step) + " checks after: " + did);
        const std::string broken = walk.check();
        if (!broken.empty()) {
          if (goOn && !seenKinds.insert(kindOf(broken)).second && !walk.stopped()) continue;
          ADD_FAILURE() << who << step << " (" << did << "): " << broken
                        << "\n  rerun: ESTIMATE_WALK_SEED=" << seed << " ESTIMATE_WALK_STEPS=" << step
                        << " ESTIMATE_WALK_TRACE=1";
          if (!goOn) break;
        }
        if (walk.stopped()) break;
      }
      Watchdog::setNote(who + "end: the walk's objects let go");
    }
    // Once the host and the walk have let go, every item they made is gone
    // (but what the host keeps to the program's end).
    const std::string left = leftAlive(mark);
    if (!left.empty())
      ADD_FAILURE() << who << "end: " << left << "\n  rerun: ESTIMATE_WALK_SEED=" << seed
                    << " ESTIMATE_WALK_STEPS=" << steps << " ESTIMATE_WALK_TRACE=1";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, EstimateWalk, ::testing::Range(0, kShards));

}  // namespace
