// Loading a kit log of many lines (distinct kit names, every tenth line a
// repeat that replaces an earlier record): the cost must grow linearly with
// the line count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Src/DBModuleV2/CInstallerKitLog.h"

using VantrelDBModuleV2::CInstallerKitLog;

namespace {

void BM_KitLogLoad(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  char dirTemplate[] = "/tmp/vt_bench_kitlogXXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  {
    std::ofstream out(dir + "/Brellmark.Log", std::ios::binary);
    for (int i = 0; i < lines; ++i) {
      const int name = i % 10 == 9 ? i / 2 : i;
      out << "\"Kit " << name << "\",2024/05/01,20240501,VT,KS" << (i % 7) << ",01\r\n";
    }
  }
  auto log = CInstallerKitLog::getInstance(dir);
  for (auto _ : state) log->load();
  state.SetComplexityN(lines);
  CInstallerKitLog::resetInstanceForTest();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KitLogLoad)->RangeMultiplier(4)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
