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

struct Queue {
  // Taken from the back: the last entry pushed is freed first.
  std::vector<Held> items;
  bool freeing = false;
};

Queue& queue() {
  thread_local Queue q;
  return q;
}

void freeQueued(Queue& q) noexcept {
  if (q.freeing) return;  // an outer release is freeing: it takes these too
  q.freeing = true;
  while (!q.items.empty()) {
    Held next = std::move(q.items.back());
    q.items.pop_back();
    // `next` goes here; what it owned is queued behind it.
  }
  q.freeing = false;
}

}  // namespace

void release(std::unique_ptr<CDataItem> item) noexcept {
  if (!item) return;
  Queue& q = queue();
  try {
    q.items.push_back(Held{nullptr, std::move(item)});
  } catch (...) {
    item.reset();  // no room to queue: freed in place
  }
  freeQueued(q);
}

void release(std::vector<std::shared_ptr<CDataItem>>& shares) noexcept {
  Queue& q = queue();
  // Pushed last to first, so that the first row is freed first.
  while (!shares.empty()) {
    std::shared_ptr<CDataItem> share = std::move(shares.back());
    shares.pop_back();
    if (!share) continue;
    try {
      q.items.push_back(Held{std::move(share), nullptr});
    } catch (...) {
      share.reset();
    }
  }
  freeQueued(q);
}

}  // namespace item_release
