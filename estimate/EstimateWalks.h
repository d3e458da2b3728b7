#pragma once
// Small helpers of the estimate classes: the walks over a sheet's lines,
// the path of a walk down or up the tree, a share of an item held by
// address, and work in one split.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "dataitems/CDataList.h"
#include "dataitems/CSplitList.h"
#include "dataitems/ItemPath.h"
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

// The most sheets one above another that the recursive walks go through,
// all walks under way together; the same in every build. A sheet
// calculation takes the most stack, one to a few kilobytes a level (more
// under the sanitizers): a host that lets trees grow this deep calculates
// on a thread with some tens of megabytes of stack. Where the thread's
// stack runs short first, a walk level ends the walk the same way.
inline constexpr unsigned kMaxTreeDepth = 12000;

// The estimate sheet a breakdown line stands for (its reference): the
// walks go down into it as into the sheet a line node links, taking the
// line's own part themselves. Null for any other line, and for a line of a
// class of its own, whose slots go their own way.
CNormalSekisanData* sheetBehind(const CDataItem& line);

// The levels of the tree from the sheet down, itself the first: the longest
// chain of sheets through line nodes, lines that are sheets themselves and
// breakdown lines' sheets; a chain that loops back counts up to the loop.
// Each sheet is looked at once.
unsigned depthBelow(const CSekisanData& sheet);

// One level of a recursive walk of the tree, for the scope of the visit.
// Where a walk of its kind starts (none of it under way), the tree below the
// sheet is measured first (for a calculation, only through the lines it
// calculates the sheets of): a tree deeper than the levels left raises
// RunTimeException naming the sheet before the walk changes anything. A
// level past the bound (the tree grew under the walk), or where the
// thread's stack has no room for the macro language's reserve and one more
// level like those before it, raises there.
class WalkDepth {
 public:
  WalkDepth(const CSekisanData& sheet, SheetWalk walk);
  ~WalkDepth();
  WalkDepth(const WalkDepth&) = delete;
  WalkDepth& operator=(const WalkDepth&) = delete;

 private:
  const unsigned walk_;
  const char* const outerFrame_;
};

// The same check where a walk of that kind would start at the sheet, for
// callers that change something before they go down into it (a line node
// above it); none: nothing.
void checkWalkDepth(const CSekisanData* sheet, SheetWalk walk);

// A sheet entered by a recursive walk of the tree, for the scope of the
// visit: the walk's own path (OnItemPath) and a level of its depth. A walk
// skips a sheet already on its path (entered() false).
class OnPath : public OnItemPath {
 public:
  OnPath(const CSekisanData& sheet, SheetWalk walk)
      : OnItemPath(sheet, sheet.onPath_, static_cast<unsigned>(walk)) {
    if (entered()) depth_.emplace(sheet, walk);
  }

 private:
  std::optional<WalkDepth> depth_;
};

// A sheet on the path of a walk that keeps its own list of work (and so
// takes no stack a level): the path alone, no level of depth.
class PathMark : public OnItemPath {
 public:
  PathMark(const CSekisanData& sheet, SheetWalk walk)
      : OnItemPath(sheet, sheet.onPath_, static_cast<unsigned>(walk)) {}
};

// A walk of the tree below a sheet, a sheet before its lines and each line
// with the tree below it before the next, by a list of its own instead of
// the machine stack: it takes no stack a level and is refused nowhere once
// it has begun (the caller measures the tree first).
//   enter(sheet, depth) -> bool acts on a sheet reached and answers whether
//     its lines are walked; a sheet already on the walk's path is skipped
//     (not entered, its lines not walked);
//   line(item, depth) acts on each line of a sheet at that depth and answers
//     the sheet to go down into next, or null;
//   leave(item, depth) acts on each line that answered a sheet, once the
//     tree below it is done (at once where that sheet was skipped or its
//     lines were not walked).
// Depth 0 is the top sheet's. Each sheet entered and each line is held
// while the tree below it is walked.
template <class Enter, class Line, class Leave>
void walkTree(CSekisanData& top, SheetWalk walk, Enter enter, Line line, Leave leave) {
  struct Level {
    CSekisanData* sheet;
    std::shared_ptr<CDataItem> keep;
    std::unique_ptr<PathMark> mark;
    std::size_t next = 0;
    std::shared_ptr<CDataItem> line;
  };
  std::vector<Level> levels;
  // Whether the walk went down into the sheet (its lines to walk).
  auto down = [&](CSekisanData& sheet) {
    auto mark = std::make_unique<PathMark>(sheet, walk);
    if (!mark->entered()) return false;
    std::shared_ptr<CDataItem> keep = shareOf(&sheet);
    if (!enter(sheet, levels.size())) return false;
    levels.push_back(Level{&sheet, std::move(keep), std::move(mark), 0, nullptr});
    return true;
  };
  down(top);
  while (!levels.empty()) {
    Level& level = levels.back();
    const CDataList& lines = level.sheet->getLines();
    if (level.next >= lines.count()) {
      levels.pop_back();
      if (!levels.empty()) leave(*levels.back().line, levels.size() - 1);
      continue;
    }
    level.line = lines.sharedAt(level.next++);
    if (!level.line) continue;
    const std::size_t depth = levels.size() - 1;
    const std::shared_ptr<CDataItem> held = level.line;
    if (CSekisanData* below = line(*held, depth))
      if (!down(*below)) leave(*held, depth);
  }
}

// walkTree where every sheet entered has its lines walked and nothing is
// done on the way back up.
template <class Enter, class Line>
void walkDown(CSekisanData& top, SheetWalk walk, Enter enter, Line line) {
  walkTree(
      top, walk,
      [&](CSekisanData& sheet, std::size_t depth) {
        enter(sheet, depth);
        return true;
      },
      line, [](CDataItem&, std::size_t) {});
}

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
