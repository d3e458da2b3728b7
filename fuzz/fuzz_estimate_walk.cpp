// The estimate's random walk (tests/estimate/estimate_walk.h) with the
// input bytes choosing the steps: one byte a choice, the walk ends with the
// input (or after kMaxSteps). A broken invariant aborts, naming the step;
// a crash, a sanitizer report or a hang (a walk that does not end) is a
// finding. Each input gets a fresh host.
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/estimate/estimate_walk.h"

namespace {

constexpr int kMaxSteps = 400;

}  // namespace

void fuzzOne(std::string_view data) {
  const std::uint64_t mark = CDataItem::lastSerial();
  {
    estimate_walk::WalkHost host(1);
    estimate_walk::ByteChooser choose(data);
    estimate_walk::Walk walk(host, choose);
    for (int step = 1; step <= kMaxSteps && !choose.exhausted(); ++step) {
      const std::string did = walk.step();
      const std::string broken = walk.check();
      if (!broken.empty()) {
        std::fprintf(stderr, "step %d (%s): %s\n", step, did.c_str(), broken.c_str());
        fuzzFail("an invariant of the estimate", __FILE__, __LINE__);
      }
    }
  }
  // Once the host has let go, nothing the walk made lives on.
  const std::string left = estimate_walk::leftAlive(mark);
  if (!left.empty()) {
    std::fprintf(stderr, "end: %s\n", left.c_str());
    fuzzFail("every item gone once the host lets go", __FILE__, __LINE__);
  }
}
