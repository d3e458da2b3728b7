#pragma once
// Letting go of items that own items. A sheet owns its rows, a breakdown
// line the item it stands for, and either may own a sheet again, so letting
// go of the top of a chain would free the levels below one inside the
// other, a few frames per level, until the stack runs out. Owners hand what
// they let go of here instead: the outermost release on a thread frees the
// items one by one, and the releases of items freed meanwhile only queue
// theirs. Everything handed over is freed before that outermost release
// returns, in the order a nested release would have freed it (first row
// first, and everything below an item before the item after it). This
// holds at any moment, in whatever order a host's statics and a thread's
// locals die at the end of the thread or of the program.
#include <memory>
#include <vector>

class CDataItem;

namespace item_release {

void release(std::unique_ptr<CDataItem> item) noexcept;
// A share: the item goes with its last share, here or where that is held.
void release(std::shared_ptr<CDataItem> item) noexcept;
// The shares in list order; the vector is left empty.
void release(std::vector<std::shared_ptr<CDataItem>>& shares) noexcept;

}  // namespace item_release
