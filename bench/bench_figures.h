#pragma once
// The console reporter of our benchmark programs: it prints as usual and
// keeps one time per benchmark for the figures a program prints at the end
// (ratios against a floor or another implementation).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchfig {

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Real, Cpu };
  explicit FigureReporter(Clock clock = Clock::Real) : clock_(clock) {}

  // Per benchmark: the median of its repetitions when there are several,
  // else its single run; runs that failed are left out.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[name] = timeOf(r);
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        singles_[name] = timeOf(r);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The kept time of a benchmark; 0 when it did not run.
  double time(const std::string& name) const {
    if (auto m = medians_.find(name); m != medians_.end()) return m->second;
    auto s = singles_.find(name);
    return s == singles_.end() ? 0.0 : s->second;
  }

 private:
  double timeOf(const Run& r) const { return clock_ == Clock::Cpu ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime(); }

  Clock clock_;
  std::map<std::string, double> medians_, singles_;
};

}  // namespace benchfig
