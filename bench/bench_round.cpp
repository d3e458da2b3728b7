// Text rounding cost per call on a mix of amount, quantity and unit-price
// texts under the rules the estimate uses most.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

BENCHMARK_MAIN();
