// The installation search over one mount against
// `find <root> -xdev -name Pelmora2.exe` over the same mount, warm cache:
// the walk, the name test and staying on the filesystem are the work both
// do. The root is "/" unless VT_BENCH_SEARCH_ROOT names another folder (no
// blanks in it); the search sees that folder as its only fixed mount.
//
// The tool runs the search with its window's message pump installed; a
// stand-in pump that asks the kernel for events, as an idle pump does,
// takes its place here.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Tools/DBToolsCommonSource/InstallerViews.h"
#include "app/control/CVantrelEnvSearch.h"
#include "bench/bench_figures.h"
#include "platform/drives.h"
#include "platform/eventloop.h"

extern char** environ;

namespace {

std::string root() {
  const char* r = std::getenv("VT_BENCH_SEARCH_ROOT");
  return r && *r ? r : "/";
}

long pumps = 0;

void BM_Find(benchmark::State& state) {
  const std::string r = root();
  for (auto _ : state) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("find"), const_cast<char*>(r.c_str()), const_cast<char*>("-xdev"),
                    const_cast<char*>("-name"), const_cast<char*>("Pelmora2.exe"), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "find", &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
      state.SkipWithError("find did not run");
      break;
    }
  }
}

void BM_Search(benchmark::State& state) {
  DBTools::CCheckList found;
  CVantrelEnvSearch search(found);
  search.setExeGeneration(1);
  pumps = 0;
  for (auto _ : state) {
    search.clear();
    search.searchAll();
  }
  state.counters["pumps"] = static_cast<double>(pumps) / static_cast<double>(state.iterations());
  state.counters["found"] = found.count();
}

BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Iterations(1);

// The search's only fixed mount is the root's filesystem, as find's -xdev
// keeps to it.
bool limitMounts() {
  const std::string r = root();
  const auto mount = plat::drives::mountOf(r);
  struct stat st {};
  if (!mount || ::stat(r.c_str(), &st) != 0) return false;
  plat::drives::setMountInfoForTest("1 0 " + std::to_string(mount->major) + ":" + std::to_string(mount->minor) +
                                    " / " + r + " rw - " + mount->fsType + " " + mount->source + " rw\n");
  return plat::drives::fixedMountPoints().size() == 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!limitMounts()) {
    std::fprintf(stderr, "%s is on no mount the search would walk\n", root().c_str());
    return 1;
  }
  plat::setMessagePump([] {
    ++pumps;
    ::poll(nullptr, 0, 0);
  });
  benchfig::FigureReporter reporter;
  // Warm the cache for both.
  benchfig::runOnce(reporter, {"BM_Find", "BM_Search"});
  benchfig::runRatios(reporter, {{"search / find -xdev", "BM_Search", "BM_Find", 0.8, false}}, rounds);
  benchmark::Shutdown();
  return 0;
}
