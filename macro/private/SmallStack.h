#pragma once
// A stack that keeps its first N items in place and only the rest on the
// heap: the walks of the many small trees allocate nothing.
#include <cstddef>
#include <vector>

namespace Script::detail {

template <class T, std::size_t N>
class SmallStack {
 public:
  void push(T item) {
    if (count_ < N)
      near_[count_++] = item;
    else
      far_.push_back(item);
  }
  bool empty() const { return count_ == 0 && far_.empty(); }
  // The last item pushed.
  T pop() {
    if (far_.empty()) return near_[--count_];
    T item = far_.back();
    far_.pop_back();
    return item;
  }

 private:
  T near_[N];
  std::size_t count_ = 0;
  std::vector<T> far_;
};

}  // namespace Script::detail
