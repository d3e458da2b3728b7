#pragma once
// Small helpers of the estimate classes: the walks over a sheet's lines,
// a share of an item held by address, and work in one split.
#include <cstddef>
#include <memory>

#include "dataitems/CDataList.h"
#include "dataitems/ItemState.h"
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

// Runs the work with split n active; the caller's split is back after.
template <class Work>
void inSplit(int n, Work work) {
  CPushPopActiveSplit keep;
  setActiveSplit(n);
  work();
}

}  // namespace estimate_walks
