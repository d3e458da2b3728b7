// Text rounding cost per call on a mix of amount, quantity and unit-price
// texts under the rules the estimate uses most, against the floor of reading
// the same texts with strtod and writing the numbers with snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "foundation/CRound.h"

namespace {

const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = {
      "1234.567", "0.012345", "-0.0456", "999.5",     "12",          "1.005",   "1,234,567.8", "-1234.567",
      "2.5",      "0.000045", "1201",    "48250000",  "3.14159265",  "0.1",     "-2.5",        "123456789.123",
      "100",      "0.995",    "7.25",    "15,300",    "0.00012",     "86.4",    "-0.004",      "1.5E3",
  };
  return t;
}

std::vector<CRound> rules() {
  std::vector<CRound> r;
  for (const char* text : {"32430", "22420", "12410", "31420", "30430", "42630"}) {
    CRound rule;
    rule.fromText(text);
    r.push_back(rule);
  }
  return r;
}

void BM_RoundTextMix(benchmark::State& state) {
  const auto& in = texts();
  const auto rs = rules();
  std::size_t i = 0, j = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rs[j].roundText(in[i]));
    if (++i == in.size()) {
      i = 0;
      if (++j == rs.size()) j = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTextMix);

// One rule, the common case: half-up to two decimals.
void BM_RoundTextHalfUpTwoDecimals(benchmark::State& state) {
  const auto& in = texts();
  CRound rule;
  rule.fromText("32430");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rule.roundText(in[i]));
    if (++i == in.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTextHalfUpTwoDecimals);

// Reading each text as a number and writing one number text: what any
// rounding of a number text has to do at least.
void BM_StrtodSnprintf(benchmark::State& state) {
  const auto& in = texts();
  std::size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    const double v = std::strtod(in[i].c_str(), nullptr);
    const int n = std::snprintf(buf, sizeof buf, "%.15g", v);
    benchmark::DoNotOptimize(std::string(buf, static_cast<std::size_t>(n)));
    if (++i == in.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrtodSnprintf);

void BM_RoundValue(benchmark::State& state) {
  CRound rule;
  rule.fromText("32430");
  double v = 1234.5678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rule.roundValue(v));
    v += 0.001;
  }
}
BENCHMARK(BM_RoundValue);

}  // namespace

int main(int argc, char** argv) {
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchfig::FigureReporter reporter;
  benchfig::runRatios(reporter,
                      {{"roundText mix / strtod+snprintf", "BM_RoundTextMix", "BM_StrtodSnprintf", 1.0},
                       {"roundText half-up 2 decimals / strtod+snprintf", "BM_RoundTextHalfUpTwoDecimals",
                        "BM_StrtodSnprintf", 1.0}},
                      rounds);
  benchfig::runOnce(reporter, {"BM_RoundValue"});
  benchmark::Shutdown();
  return 0;
}
