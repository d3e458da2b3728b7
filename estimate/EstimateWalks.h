#pragma once
// Small helpers of the estimate classes: the walks over a sheet's lines,
// the path of a walk down or up the tree, a share of an item held by
// address, and work in one split.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dataitems/CDataList.h"
#include "dataitems/CSplitList.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"

namespace estimate_walks {

// A share of the item, or null for none or an item no share holds.
inline std::shared_ptr<CDataItem> shareOf(const CDataItem* item) {
  return item != nullptr ? std::const_pointer_cast<CDataItem>(item->weak_from_this().lock()) : nullptr;
}

// Visits every line (or every line node) in list order, by position, each
// with a share held: a line a visit lets go lives until the visit ends.
template <class Visit>
void forEachLine(const CDataList& lines, Visit visit) {
  for (std::size_t i = 0; i < lines.count(); ++i)
    if (const std::shared_ptr<CDataItem> line = lines.sharedAt(i)) visit(*line);
}

template <class Visit>
void forEachLineNode(const CDataList& lines, Visit visit) {
  forEachLine(lines, [&](CDataItem& line) {
    if (auto* node = dynamic_cast<CSekisanNodeData*>(&line)) visit(*node);
  });
}

// A sheet entered by a recursive walk of the tree, for the scope of the
// visit. The sheets a walk is inside form its path; links that loop back
// would bring the walk to one of them again and round for ever, so a walk
// skips a sheet already on its path (entered() false). The sheet is held
// meanwhile and leaves the path on every way out.
class OnPath {
 public:
  OnPath(const CSekisanData& sheet, SheetWalk walk)
      : sheet_(sheet), bit_(std::uint32_t{1} << static_cast<unsigned>(walk)), entered_((sheet.onPath_ & bit_) == 0) {
    if (!entered_) return;
    keep_ = shareOf(&sheet);
    if (!keep_) alive_ = CItemRef(const_cast<CSekisanData*>(&sheet));
    sheet.onPath_ |= bit_;
  }
  ~OnPath() {
    if (entered_ && (keep_ || alive_.get() != nullptr)) sheet_.onPath_ &= ~bit_;
  }
  OnPath(const OnPath&) = delete;
  OnPath& operator=(const OnPath&) = delete;

  bool entered() const { return entered_; }

 private:
  const CSekisanData& sheet_;
  const std::uint32_t bit_;
  const bool entered_;
  std::shared_ptr<CDataItem> keep_;
  // A sheet no share holds is looked up before it leaves the path.
  CItemRef alive_;
};

// Whether the item has a split of the index.
inline bool hasSplit(const CAbstractSekisanData& item, int index) {
  return index >= 0 && static_cast<unsigned>(index) < item.splitList().count();
}

// Runs the work with split n active; the caller's split is back after.
template <class Work>
void inSplit(int n, Work work) {
  CPushPopActiveSplit keep;
  setActiveSplit(n);
  work();
}

}  // namespace estimate_walks
