// An estimate tree 10,000 levels deep (list-kind sheets, each linking the
// next through a node, a flagged line at the bottom): its calculation, the
// flagged sum, marking the tree dirty from the top and a change at the leaf
// marking every sheet above. Each is timed against its floor, the same walk
// over ten chains of 1,000 levels: the same levels, so the same necessary
// work. The cost grows with the tree, not faster: goal ratio <= 3, and the
// flagged sum and the two markings each well under a second at 10,000.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "dataitems/CDataList.h"
#include "dataitems/CSplitData.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "tests/estimate/estimate_host.h"
#include "tests/support/thread_stack.h"

namespace {

// A calculation takes some kilobytes of stack a level.
constexpr std::size_t kDeepStack = std::size_t{1} << 30;

// <chrono> does not build with the CP932 execution character set.
double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void setSplit(CAbstractSekisanData& item, int split, int id, const std::string& text) {
  CForceEdit force;
  item.splitAt(split)->setFieldText(id, text);
}

std::shared_ptr<CNormalSekisanData> sheet(const std::string& code, const std::string& kind) {
  std::shared_ptr<CNormalSekisanData> s = makeSheet();
  CForceEdit force;
  s->setFieldText(fid::DataCode, code);
  s->setFieldText(fid::Attribute, kind);
  s->setFieldText(fid::Meisyou, "sheet " + code);
  for (int split : {0, 1}) setSplit(*s, split, fid::TaniSuuryou, "1");
  return s;
}

// A node appended to the sheet's lines, with the sheet's codes and a Hash
// of its own.
std::shared_ptr<CNormalSekisanNodeData> append(CNormalSekisanData& s, const std::string& kind) {
  static int hashes = 0;
  std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
  CForceEdit force;
  for (int id : {fid::DataCode, fid::TanaLCode, fid::TanaSCode}) node->setFieldText(id, s.getFieldText(id));
  node->setFieldText(fid::Hash, "H" + std::to_string(++hashes));
  node->setFieldText(fid::Attribute, kind);
  node->setFieldText(fid::RowIndex, std::to_string(s.getLines().count() + 1));
  s.getLines().add(node);
  s.sortRows();
  return node;
}

struct Chain {
  std::vector<std::shared_ptr<CNormalSekisanData>> sheets;
  std::vector<std::shared_ptr<CNormalSekisanNodeData>> nodes;
  std::shared_ptr<CNormalSekisanNodeData> leaf;

  explicit Chain(std::size_t levels) {
    sheets.push_back(sheet("S0", "ST"));
    for (std::size_t i = 1; i < levels; ++i) {
      sheets.push_back(sheet("S" + std::to_string(i), "ST"));
      nodes.push_back(append(*sheets[i - 1], "ST"));
      nodes.back()->linkSheet(sheets[i].get());
      for (int split : {0, 1}) setSplit(*nodes.back(), split, fid::Suuryou, "1");
    }
    leaf = append(*sheets.back(), "SD");
    for (int split : {0, 1}) setSplit(*leaf, split, fid::Kingaku, "5");
  }
  void clearDirty() {
    for (const auto& s : sheets) s->clearDirty();
  }
};

double flaggedSum(const Chain& c) {
  auto top = sheet("T", "SD");
  auto dust = sheet("D", "SD");
  CDataList flagged;
  flagged.addShared(c.leaf);
  return DataItemFunctions::sumKingakuOnFlag(top.get(), dust.get(), c.sheets.front().get(), &flagged, "ExtFlag", 1,
                                             "");
}

enum class Walk { Calculate, FlaggedSum, MarkTree, MarkFromLeaf };

// One walk over each chain; seconds spent in the walks alone.
double walkAll(std::vector<Chain>& chains, Walk walk) {
  double took = 0;
  for (Chain& c : chains) {
    if (walk == Walk::MarkTree || walk == Walk::MarkFromLeaf) c.clearDirty();
    const double start = now();
    switch (walk) {
      case Walk::Calculate:
        vt_test::onThreadStack(kDeepStack, [&] { c.sheets.front()->evaluate(); });
        break;
      case Walk::FlaggedSum:
        benchmark::DoNotOptimize(flaggedSum(c));
        break;
      case Walk::MarkTree:
        c.sheets.front()->markTreeDirty();
        break;
      case Walk::MarkFromLeaf:
        c.leaf->setDirty();
        break;
    }
    took += now() - start;
  }
  return took;
}

// range(0): chains; range(1): levels each. A fresh tree per iteration: a
// calculated tree would not calculate again.
void BM_Walk(benchmark::State& state, Walk walk) {
  estimate_test::startEstimateHost();
  for (auto _ : state) {
    std::vector<Chain> chains;
    for (std::int64_t i = 0; i < state.range(0); ++i) chains.emplace_back(static_cast<std::size_t>(state.range(1)));
    state.SetIterationTime(walkAll(chains, walk));
    if (walk == Walk::Calculate && !chains.back().sheets.back()->isCalculated())
      state.SkipWithError("the chain's last sheet was not calculated");
  }
  estimate_test::stopEstimateHost();
}

void oneDeep(benchmark::internal::Benchmark* b) {
  b->Args({1, 10000})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}
void tenShallow(benchmark::internal::Benchmark* b) {
  b->Args({10, 1000})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK_CAPTURE(BM_Walk, calculate_deep, Walk::Calculate)->Apply(oneDeep);
BENCHMARK_CAPTURE(BM_Walk, calculate_floor, Walk::Calculate)->Apply(tenShallow);
BENCHMARK_CAPTURE(BM_Walk, flagged_sum_deep, Walk::FlaggedSum)->Apply(oneDeep);
BENCHMARK_CAPTURE(BM_Walk, flagged_sum_floor, Walk::FlaggedSum)->Apply(tenShallow);
BENCHMARK_CAPTURE(BM_Walk, mark_tree_deep, Walk::MarkTree)->Apply(oneDeep);
BENCHMARK_CAPTURE(BM_Walk, mark_tree_floor, Walk::MarkTree)->Apply(tenShallow);
BENCHMARK_CAPTURE(BM_Walk, mark_from_leaf_deep, Walk::MarkFromLeaf)->Apply(oneDeep);
BENCHMARK_CAPTURE(BM_Walk, mark_from_leaf_floor, Walk::MarkFromLeaf)->Apply(tenShallow);

}  // namespace

int main(int argc, char** argv) {
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("goal: each walk of 10000 levels <= 3 x ten walks of 1000; flagged sum and markings under 1000 ms\n");
  // The walks' own time (manual): the CPU time would count the building.
  benchfig::FigureReporter reporter;
  benchfig::runRatios(reporter,
                      {{"calculate 10000 / 10 x 1000", "BM_Walk/calculate_deep", "BM_Walk/calculate_floor", 3.0, false},
                       {"flagged sum 10000 / 10 x 1000", "BM_Walk/flagged_sum_deep", "BM_Walk/flagged_sum_floor", 3.0, false},
                       {"mark tree 10000 / 10 x 1000", "BM_Walk/mark_tree_deep", "BM_Walk/mark_tree_floor", 3.0, false},
                       {"mark from leaf 10000 / 10 x 1000", "BM_Walk/mark_from_leaf_deep",
                        "BM_Walk/mark_from_leaf_floor", 3.0, false}},
                      rounds);
  benchmark::Shutdown();
  return 0;
}
