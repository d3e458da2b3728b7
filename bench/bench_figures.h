#pragma once
// The console reporter of our benchmark programs and the rounds that time a
// subject against its floor.
//
// A ratio is only fair when floor and subject see the same machine: a build
// starting on a shared machine halfway through would otherwise land on one
// side only. runRatios therefore times them back to back in rounds, the
// order alternating from round to round, and prints the minimum and the
// median of the per-round ratios with the load average.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace benchfig {

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Real, Cpu };
  // Colours only on a terminal.
  explicit FigureReporter(Clock clock = Clock::Real)
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), clock_(clock) {}

  // The machine's description once, however often the runs start.
  bool ReportContext(const Context& context) override {
    if (contextShown_) return true;
    contextShown_ = true;
    const bool ok = ConsoleReporter::ReportContext(context);
    name_field_width_ = std::max<std::size_t>(name_field_width_, nameWidth_);
    return ok;
  }
  void setNameWidth(std::size_t width) { nameWidth_ = width; }

  // Per benchmark: the median of its repetitions when there are several,
  // else its single run; runs that failed are left out. The last run of a
  // name wins.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      const Times t{r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[name] = t;
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        singles_[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The kept time of a benchmark by the reporter's clock or the one given;
  // 0 when it did not run.
  double time(const std::string& name) const { return time(name, clock_); }
  double time(const std::string& name, Clock clock) const {
    const Times* t = nullptr;
    if (auto m = medians_.find(name); m != medians_.end()) t = &m->second;
    else if (auto s = singles_.find(name); s != singles_.end()) t = &s->second;
    if (!t) return 0.0;
    return clock == Clock::Cpu ? t->cpu : t->real;
  }
  Clock clock() const { return clock_; }
  void forget(const std::string& name) {
    medians_.erase(name);
    singles_.erase(name);
  }

 private:
  struct Times {
    double real, cpu;
  };
  Clock clock_;
  bool contextShown_ = false;
  std::size_t nameWidth_ = 0;
  std::map<std::string, Times> medians_, singles_;
};

// subject / floor, both names of registered benchmarks.
struct Ratio {
  std::string label;
  std::string subject;
  std::string floor;
  double goal = 0;  // printed when above 0
  // Also the ratio of CPU times, which a busy machine disturbs less; not
  // where the floor runs in another process, whose time this one does not see.
  bool cpuToo = true;
};

struct RatioFigures {
  std::vector<double> rounds;     // by the reporter's clock, of each round that both ran
  std::vector<double> cpuRounds;  // by CPU time
  static double min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  double min() const { return min(rounds); }
  double median() const { return median(rounds); }
};

namespace detail {

// The benchmark of that name, whatever settings its run name shows
// ("BM_Select/min_time:0.500").
inline std::string exactly(const std::string& name) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return "^" + std::regex_replace(name, special, R"(\$&)") + "(/.*)?$";
}

// Whether --benchmark_filter selects the name.
inline bool selected(const std::string& name) {
  const std::string filter = benchmark::GetBenchmarkFilter();
  if (filter.empty() || filter == "." || filter == "all") return true;
  return std::regex_search(name, std::regex(filter));
}

}  // namespace detail

// The rounds count from "--rounds=N", taken out of argv before
// benchmark::Initialize sees it; 7 without one.
inline int roundsFromArgs(int& argc, char** argv) {
  int rounds = 7;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--rounds=", 0) == 0)
      rounds = std::max(1, std::atoi(a.c_str() + 9));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return rounds;
}

// The machine's load as /proc/loadavg gives it (averages over 1, 5 and 15
// minutes, runnable/all tasks, last pid); getloadavg's three where there is
// no such file.
inline void printLoad(const char* when) {
  std::string line;
  if (std::ifstream in("/proc/loadavg"); in && std::getline(in, line)) {
    std::printf("load %s: %s\n", when, line.c_str());
  } else {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
  }
  std::fflush(stdout);
}

// Call after benchmark::Initialize, in place of RunSpecifiedBenchmarks.
// Every ratio whose subject the filter selects runs `rounds` rounds; prints
// the figures and the load at the start and at the end, and returns the
// figures in the order of `ratios`.
inline std::vector<RatioFigures> runRatios(FigureReporter& reporter, const std::vector<Ratio>& ratios, int rounds) {
  printLoad("at the start");
  std::size_t width = 0;
  for (const Ratio& r : ratios) width = std::max({width, r.subject.size(), r.floor.size()});
  reporter.setNameWidth(width);

  std::vector<RatioFigures> figures(ratios.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < ratios.size(); ++i) {
      const Ratio& r = ratios[i];
      if (!detail::selected(r.subject)) continue;
      const bool floorFirst = round % 2 == 0;
      reporter.forget(r.floor);
      reporter.forget(r.subject);
      benchmark::RunSpecifiedBenchmarks(&reporter, detail::exactly(floorFirst ? r.floor : r.subject));
      benchmark::RunSpecifiedBenchmarks(&reporter, detail::exactly(floorFirst ? r.subject : r.floor));
      const double f = reporter.time(r.floor), s = reporter.time(r.subject);
      if (f > 0 && s > 0) figures[i].rounds.push_back(s / f);
      const auto cpu = FigureReporter::Clock::Cpu;
      const double fc = reporter.time(r.floor, cpu), sc = reporter.time(r.subject, cpu);
      if (r.cpuToo && fc > 0 && sc > 0) figures[i].cpuRounds.push_back(sc / fc);
    }
  }
  std::fflush(stderr);
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    const RatioFigures& f = figures[i];
    if (f.rounds.empty()) continue;
    std::printf("%s: min %.3f, median %.3f over %zu rounds", ratios[i].label.c_str(), f.min(), f.median(),
                f.rounds.size());
    if (ratios[i].goal > 0) std::printf(" (goal <= %.2f)", ratios[i].goal);
    if (!f.cpuRounds.empty() && reporter.clock() != FigureReporter::Clock::Cpu)
      std::printf("; CPU time: min %.3f, median %.3f", RatioFigures::min(f.cpuRounds),
                  RatioFigures::median(f.cpuRounds));
    std::printf("\n");
  }
  printLoad("at the end");
  return figures;
}

// Benchmarks of no ratio, once each (those the filter selects).
inline void runOnce(FigureReporter& reporter, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (detail::selected(name)) benchmark::RunSpecifiedBenchmarks(&reporter, detail::exactly(name));
}

}  // namespace benchfig
