#include "estimate/EstimateWalks.h"

#include <algorithm>
#include <array>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dataitems/CLineData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/KindCodes.h"
#include "foundation/CException.h"
#include "macro/CScriptObject.h"
#include "platform/cp932.h"
#include "platform/program.h"

namespace estimate_walks {

namespace {

const char kTooDeep[] = "シートの階層が深すぎるため、処理できません。";

// Stack kept free below a walk's level: what the macro language keeps for
// itself on this thread, as its guard reckons it, and one more level as
// deep as the deepest this walk has gone down by; until a level has been
// measured, kFirstLevel.
constexpr std::ptrdiff_t kFirstLevel = 64 * 1024;

// The operation each walk is, for the location of its error.
const char* walkName(SheetWalk walk) {
  switch (walk) {
    case SheetWalk::RecalcTree: return "CNormalSekisanData::recalcTree";
    case SheetWalk::RecalcTreeSplit: return "CNormalSekisanData::recalcTreeSplit";
    case SheetWalk::FixedTree: return "CNormalSekisanData::setFixedTree";
    case SheetWalk::EvaluationOffTree: return "CNormalSekisanData::setEvaluationOffTree";
    case SheetWalk::ScriptEnvironment: return "CNormalSekisanData::prepareScriptEnvironment";
    case SheetWalk::StateText: return "CNormalSekisanData::clearStateText";
    case SheetWalk::SplitValues: return "CNormalSekisanData::clearSplitValues";
    case SheetWalk::Clear: return "CNormalSekisanData::clear";
    case SheetWalk::Layer: return "CNormalSekisanNodeData::setLayer";
    case SheetWalk::Removal: return "CSekisanDataComplex::removeNodeLines";
    case SheetWalk::Calculation: return "CNormalSekisanData::evaluateText";
    case SheetWalk::TreeCopy: return "CSekisanDataComplex::copySheetTree";
    case SheetWalk::TreeSave: return "CSekisanDataComplex::saveSheetTree";
    case SheetWalk::FlagRegistration: return "CSekisanDataComplex::registerSheetNodes";
  }
  return "CSekisanData";
}

// The levels the walks under way stand on: all together and per walk.
// The innermost level's frame, and the most stack one level has taken
// since the outermost began.
struct Levels {
  unsigned total = 0;
  std::array<unsigned, 32> of{};
  const char* frame = nullptr;
  std::ptrdiff_t span = 0;
};

Levels& levels() {
  static Levels now;
  return now;
}

[[noreturn]] void raiseTooDeep(const CSekisanData& sheet, SheetWalk walk) {
  throw RunTimeException(std::string(kTooDeep) + "\r\n[" + plat::cp932::trim(sheet.getFieldText(fid::DataCode)) +
                             "] " + sheet.getFieldText(fid::Meisyou),
                         walkName(walk));
}

// Whether a calculation goes down from a line into the sheet: a line of a
// list kind calculates a sheet of the kinds "UT", "MS" and "ST" that is not
// read-only below it (a sheet that is a line itself, any sheet).
bool calculatesInto(const CDataItem& line, const CSekisanData& sheet, bool lineIsSheet) {
  if (!isListKind(line.getKind()) || sheet.isReadOnly()) return false;
  if (lineIsSheet) return true;
  const std::uint8_t kind = sheet.getKind();
  return kind == kinds::UT || kind == kinds::MS || kind == kinds::ST;
}

// The sheets one level below a sheet that the walk goes into, in line
// order: every walk goes into the sheets its line nodes link, the lines
// that are sheets themselves and the sheets breakdown lines stand for, a
// calculation only into those it calculates (a breakdown line's as a
// sheet line's: its row calculation calculates it).
void sheetsBelow(const CSekisanData& sheet, std::vector<const CSekisanData*>& below, bool calculation) {
  below.clear();
  const CDataList& lines = sheet.getLines();
  for (std::size_t i = 0; i < lines.count(); ++i) {
    const CDataItem* line = lines.at(i);
    if (line == nullptr) continue;
    if (const auto* node = dynamic_cast<const CSekisanNodeData*>(line)) {
      const CSekisanData* sub = node->getSubSheet();
      if (sub != nullptr && (!calculation || calculatesInto(*node, *sub, false))) below.push_back(sub);
    } else if (const auto* inner = dynamic_cast<const CSekisanData*>(line)) {
      if (!calculation || calculatesInto(*inner, *inner, true)) below.push_back(inner);
    } else if (const CSekisanData* behind = sheetBehind(*line)) {
      if (!calculation || calculatesInto(*line, *behind, true)) below.push_back(behind);
    }
  }
}

unsigned depthOf(const CSekisanData& top, bool calculation);

bool fits(const CSekisanData& sheet, SheetWalk walk) {
  return levels().total + depthOf(sheet, walk == SheetWalk::Calculation) <= kMaxTreeDepth;
}

}  // namespace

CNormalSekisanData* sheetBehind(const CDataItem& line) {
  if (typeid(line) != typeid(CLineData)) return nullptr;
  return dynamic_cast<CNormalSekisanData*>(static_cast<const CLineData&>(line).getReference());
}

unsigned depthBelow(const CSekisanData& top) { return depthOf(top, false); }

namespace {

unsigned depthOf(const CSekisanData& top, bool calculation) {
  struct Frame {
    const CSekisanData* sheet;
    std::vector<const CSekisanData*> below;
    std::size_t next = 0;
    unsigned deepest = 0;
  };
  std::unordered_map<const CSekisanData*, unsigned> done;
  std::unordered_set<const CSekisanData*> open{&top};
  std::vector<Frame> frames(1);
  frames.back().sheet = &top;
  sheetsBelow(top, frames.back().below, calculation);
  unsigned result = 0;
  while (!frames.empty()) {
    // Past the bound the answer is known: too deep.
    if (frames.size() > kMaxTreeDepth) return static_cast<unsigned>(frames.size());
    Frame& frame = frames.back();
    if (frame.next < frame.below.size()) {
      const CSekisanData* sub = frame.below[frame.next++];
      if (auto known = done.find(sub); known != done.end()) {
        frame.deepest = std::max(frame.deepest, known->second);
      } else if (open.insert(sub).second) {
        Frame inner;
        inner.sheet = sub;
        sheetsBelow(*sub, inner.below, calculation);
        frames.push_back(std::move(inner));
      }
      continue;
    }
    const unsigned depth = frame.deepest + 1;
    done.emplace(frame.sheet, depth);
    open.erase(frame.sheet);
    frames.pop_back();
    if (frames.empty())
      result = depth;
    else
      frames.back().deepest = std::max(frames.back().deepest, depth);
  }
  return result;
}

}  // namespace

WalkDepth::WalkDepth(const CSekisanData& sheet, SheetWalk walk)
    : walk_(static_cast<unsigned>(walk)), outerFrame_(levels().frame) {
  Levels& now = levels();
  if (now.of[walk_] == 0 ? !fits(sheet, walk) : now.total >= kMaxTreeDepth) raiseTooDeep(sheet, walk);
  // A host thread with less stack than the bound needs: the walk ends the
  // same way, short of it, rather than overflow.
  const char* frame = static_cast<const char*>(__builtin_frame_address(0));
  if (now.frame != nullptr && now.frame > frame) now.span = std::max(now.span, now.frame - frame);
  const std::ptrdiff_t level = now.span > 0 ? now.span : kFirstLevel;
  if (plat::stackLeft(frame) < plat::stackReserve(Script::CScriptDepthGuard::stackReserve) + level) raiseTooDeep(sheet, walk);
  ++now.of[walk_];
  ++now.total;
  now.frame = frame;
}

WalkDepth::~WalkDepth() {
  Levels& now = levels();
  --now.of[walk_];
  --now.total;
  now.frame = outerFrame_;
  if (now.total == 0) now.span = 0;
}

void checkWalkDepth(const CSekisanData* sheet, SheetWalk walk) {
  if (sheet != nullptr && levels().of[static_cast<unsigned>(walk)] == 0 && !fits(*sheet, walk))
    raiseTooDeep(*sheet, walk);
}

}  // namespace estimate_walks
