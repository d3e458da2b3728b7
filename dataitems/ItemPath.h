#pragma once
// An item entered by a recursive walk over items that hold items (sheets
// and their rows or lines), for the scope of the visit. The items a walk is
// inside form its path; a structure that loops back would bring the walk
// to one of them again and round for ever, so a walk skips an item already
// on its path, or a calculation refuses it (entered() false). The item
// keeps one bit per kind of walk in a word of its own. It is held meanwhile
// (by a share when shares hold it, else looked up before its bit goes) and
// leaves the path on every way out.
#include <cstdint>
#include <memory>

#include "dataitems/CDataItem.h"

class OnItemPath {
 public:
  // marks: the item's own word of walk bits; walk: the bit of this walk.
  OnItemPath(const CDataItem& item, std::uint32_t& marks, unsigned walk)
      : marks_(marks), bit_(std::uint32_t{1} << walk), entered_((marks & bit_) == 0) {
    if (!entered_) return;
    keep_ = std::const_pointer_cast<CDataItem>(item.weak_from_this().lock());
    if (!keep_) alive_ = CItemRef(const_cast<CDataItem*>(&item));
    marks_ |= bit_;
  }
  ~OnItemPath() {
    if (entered_ && (keep_ || alive_.get() != nullptr)) marks_ &= ~bit_;
  }
  OnItemPath(const OnItemPath&) = delete;
  OnItemPath& operator=(const OnItemPath&) = delete;

  bool entered() const { return entered_; }

 private:
  std::uint32_t& marks_;
  const std::uint32_t bit_;
  const bool entered_;
  std::shared_ptr<CDataItem> keep_;
  // An item no share holds is looked up before it leaves the path.
  CItemRef alive_;
};
