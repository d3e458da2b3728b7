#include "dataitems/ItemWalks.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/OnScopeExit.h"

namespace item_walks {

namespace {

// A walk handed over: its item (held by a share when shares hold it, else
// looked up before its turn) and its body.
struct HandedOver {
  std::shared_ptr<CDataItem> share;
  CItemRef item;
  void (*body)(CDataItem&);
};

struct Outermost {
  std::vector<HandedOver> work;
  // The items walked or handed over so far, by their live serial (an
  // address may come back for a new item).
  std::unordered_set<std::uint64_t> walked;
};

// The outermost walk of each kind under way on this thread. The walk
// itself lives in that walk's frame; the addresses have nothing to destroy.
thread_local Outermost* under[2] = {nullptr, nullptr};

}  // namespace

void run(Kind kind, CDataItem& item, void (*body)(CDataItem&)) {
  Outermost*& active = under[static_cast<unsigned>(kind)];
  if (active != nullptr) {
    if (active->walked.insert(CDataItem::liveSerial(&item)).second)
      active->work.push_back(HandedOver{item.weak_from_this().lock(), CItemRef(&item), body});
    return;
  }
  Outermost outermost;
  active = &outermost;
  OnScopeExit end([&active] { active = nullptr; });
  outermost.walked.insert(CDataItem::liveSerial(&item));
  body(item);
  while (!outermost.work.empty()) {
    HandedOver next = std::move(outermost.work.back());
    outermost.work.pop_back();
    if (CDataItem* alive = next.share ? next.share.get() : next.item.get()) next.body(*alive);
  }
}

}  // namespace item_walks
