#include "dataitems/ItemRelease.h"

#include <utility>

#include "dataitems/CDataItem.h"

namespace item_release {

namespace {

// One entry of the queue: a share or a sole owner.
struct Held {
  std::shared_ptr<CDataItem> share;
  std::unique_ptr<CDataItem> owned;
};

// Taken from the back: the last entry pushed is freed first.
using Queue = std::vector<Held>;

// The queue of the outermost release under way on this thread, or null.
// The queue itself lives in that release's frame, so it outlives every
// release that queues into it, at whatever moment of a thread's or the
// program's end items die; the address alone is per thread and has nothing
// to destroy.
thread_local Queue* active = nullptr;

void push(Queue& q, Held held) noexcept {
  try {
    q.push_back(std::move(held));
  } catch (...) {
    // No room to queue: `held` is freed in place.
  }
}

void drain(Queue& q) noexcept {
  while (!q.empty()) {
    Held next = std::move(q.back());
    q.pop_back();
    // `next` goes here; what it owned is queued behind it.
  }
}

// Frees the items one by one as the outermost release: free(i) lets go of
// the i-th, then everything it queued goes before the next.
template <class Free>
void asOutermost(std::size_t count, Free free) noexcept {
  Queue q;
  active = &q;
  for (std::size_t i = 0; i < count; ++i) {
    free(i);
    drain(q);
  }
  active = nullptr;
}

}  // namespace

void release(std::unique_ptr<CDataItem> item) noexcept {
  if (!item) return;
  if (Queue* q = active) return push(*q, Held{nullptr, std::move(item)});
  asOutermost(1, [&](std::size_t) { item.reset(); });
}

void release(std::shared_ptr<CDataItem> item) noexcept {
  if (!item) return;
  if (Queue* q = active) return push(*q, Held{std::move(item), nullptr});
  asOutermost(1, [&](std::size_t) { item.reset(); });
}

void release(std::vector<std::shared_ptr<CDataItem>>& shares) noexcept {
  if (Queue* q = active) {
    // Pushed last to first, so that the first row is freed first.
    while (!shares.empty()) {
      if (shares.back()) push(*q, Held{std::move(shares.back()), nullptr});
      shares.pop_back();
    }
    return;
  }
  std::vector<std::shared_ptr<CDataItem>> taken;
  taken.swap(shares);
  asOutermost(taken.size(), [&](std::size_t i) { taken[i].reset(); });
}

}  // namespace item_release
