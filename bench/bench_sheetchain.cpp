// A chain of unit-price sheets 1,000 to 30,000 levels deep (each sheet a row of the
// one above, or the item a breakdown line of it stands for): building it,
// copying it and letting it go. Goal: copy and letting go each well under
// a few seconds; per level they stay flat as the chain gets deeper.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"

namespace {

std::unique_ptr<CTankahyouData> chain(bool throughLines, std::int64_t depth) {
  auto sheetAt = [](std::int64_t level) {
    auto sheet = std::make_unique<CTankahyouData>();
    sheet->setFieldText(fid::Meisyou, "L" + std::to_string(level));
    sheet->setFieldText(fid::Attribute, "ST");
    sheet->setText("1");
    return sheet;
  };
  std::unique_ptr<CTankahyouData> lower = sheetAt(depth - 1);
  lower->getRows().add(std::make_shared<CStdData>());
  for (std::int64_t level = depth - 1; level-- > 0;) {
    std::unique_ptr<CTankahyouData> upper = sheetAt(level);
    if (throughLines) {
      auto line = std::make_shared<CLineData>();
      static_cast<void>(line->setReference(std::move(lower)));
      upper->getRows().add(line);
    } else {
      upper->getRows().add(std::move(lower));
    }
    lower = std::move(upper);
  }
  return lower;
}

// <chrono> does not build with the CP932 execution character set.
double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double secondsOf(double start) { return now() - start; }

enum class Step { Build, Clone, Destroy };

void BM_Chain(benchmark::State& state, Step step) {
  const bool throughLines = state.range(0) != 0;
  const std::int64_t depth = state.range(1);
  for (auto _ : state) {
    std::unique_ptr<CTankahyouData> top;
    std::unique_ptr<CTankahyouData> copy;
    const auto start = now();
    double took = 0;
    switch (step) {
      case Step::Build:
        top = chain(throughLines, depth);
        took = secondsOf(start);
        break;
      case Step::Clone: {
        top = chain(throughLines, depth);
        const auto copying = now();
        copy = top->clone();
        took = secondsOf(copying);
        break;
      }
      case Step::Destroy: {
        top = chain(throughLines, depth);
        const auto freeing = now();
        top.reset();
        took = secondsOf(freeing);
        break;
      }
    }
    state.SetIterationTime(took);
    copy.reset();
    top.reset();
  }
  state.SetLabel(throughLines ? "through lines" : "sheet as row");
}

void shapes(benchmark::internal::Benchmark* b) {
  for (int lines : {0, 1})
    for (int depth : {1000, 10000, 30000}) b->Args({lines, depth});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK_CAPTURE(BM_Chain, build, Step::Build)->Apply(shapes);
BENCHMARK_CAPTURE(BM_Chain, clone, Step::Clone)->Apply(shapes);
BENCHMARK_CAPTURE(BM_Chain, destroy, Step::Destroy)->Apply(shapes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("goal: clone and destroy at 10000 levels each under 2000 ms; per level flat from 1000 to 10000\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
