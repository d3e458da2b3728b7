#pragma once
// Fixes the clock and the random source of createUniqueHash for the life of
// the object: the clock gives one date and time, the random source the
// scripted draws in order (the last one repeating) and records the bound
// of every draw.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "Src/DBModuleV2/UniqueHash.h"
#include "platform/datetime.h"

namespace vt_test {

class FixedHashSources {
 public:
  FixedHashSources(plat::DateTime now, std::vector<int> draws) : draws_(std::move(draws)) {
    VantrelDBModuleV2::setUniqueHashSources({[now] { return now; }, [this](int bound) { return draw(bound); }});
  }
  ~FixedHashSources() { VantrelDBModuleV2::setUniqueHashSources({}); }
  FixedHashSources(const FixedHashSources&) = delete;
  FixedHashSources& operator=(const FixedHashSources&) = delete;

  const std::vector<int>& bounds() const { return bounds_; }

 private:
  int draw(int bound) {
    bounds_.push_back(bound);
    if (draws_.empty()) return 0;
    const int value = draws_[std::min(next_, draws_.size() - 1)];
    ++next_;
    return value;
  }

  std::vector<int> draws_;
  std::size_t next_ = 0;
  std::vector<int> bounds_;
};

}  // namespace vt_test
