#include "estimate/CSekisanDataComplex.h"

#include <exception>
#include <optional>
#include <unordered_set>
#include <functional>

#include "Src/DBModuleV2/UniqueHash.h"
#include "dataitems/CSplitData.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "estimate/EstimateWalks.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"

using estimate_walks::forEachLineNode;
using estimate_walks::inSplit;
using estimate_walks::OnPath;
using estimate_walks::shareOf;

namespace {

CSekisanDataComplex*& installed() {
  static CSekisanDataComplex* complex = nullptr;
  return complex;
}

constexpr int kSplits[] = {0, 1};

const char kCreateFailed[] = "データの作成失敗";
const char kNodeFailed[] = "積算ノードデータの作成に失敗しました。";
const char kNodeFailedCaption[] = "積算ノードデータの作成失敗";
const char kSaveFailed[] = "積算データの保存に失敗しました。";

void warn(const std::string& caption, const std::string& text) {
  plat::showMessage(caption, text, plat::MsgIcon::Warning);
}

// How a failed save names what it was writing.
std::string describe(const CDataItem& item) {
  std::string text = "[" + plat::cp932::trim(item.getFieldText(fid::DataCode)) + "] " + item.getFieldText(fid::Meisyou);
  const std::string hash = plat::cp932::trim(item.getFieldText(fid::Hash));
  if (!hash.empty()) text += " Hash " + hash;
  if (item.getDataType() == CSplitData::kDataType) text += " Split " + item.getFieldText(fid::Split);
  return text;
}

RunTimeException saveFailure(const CDataItem& item, const std::string& cause) {
  return RunTimeException(kSaveFailed + std::string("\r\n") + describe(item) + "\r\n" + cause,
                          "CSekisanDataComplex::save");
}

// Whether the list holds the very item (the cursor stays).
bool holds(const CDataList& lines, const CDataItem* item) {
  for (std::size_t i = 0; i < lines.count(); ++i)
    if (lines.at(i) == item) return true;
  return false;
}

}  // namespace

CSekisanDataComplex* getSekisanDataComplex() { return installed(); }

void setSekisanDataComplex(CSekisanDataComplex* complex) { installed() = complex; }

CSekisanDataComplex::CSekisanDataComplex() = default;

CSekisanDataComplex::~CSekisanDataComplex() {
  if (installed() == this) installed() = nullptr;
}

// ------------------------------------------------------------------ lookups

bool CSekisanDataComplex::isRegistered(const CDataItem* sheet) const {
  return codes_.contains(dynamic_cast<const CSekisanData*>(sheet));
}

bool CSekisanDataComplex::isOthers(const CDataItem* item) const {
  if (item == nullptr) return false;
  const std::uint64_t books = booksAbove(item);
  return books != 0 && books != codes_.booksId();
}

void CSekisanDataComplex::refusePlacement(const CSekisanData* sheet, const char* where) const {
  if (sheet != nullptr && joinMixesBooks(sheet, nullptr, &codes_))
    throw RunTimeException(CSekisanNodeData::foreignMessage(), where);
}

bool CSekisanDataComplex::ownsRecord(const CDataItem& item) const {
  if (const auto* sheet = dynamic_cast<const CSekisanData*>(&item)) return codes_.contains(sheet);
  if (const auto* node = dynamic_cast<const CSekisanNodeData*>(&item); node != nullptr && node->books() != 0)
    return node->books() == codes_.booksId();
  const CDataItem* on = item.getParent();
  return on == nullptr || isRegistered(on);
}

std::string CSekisanDataComplex::getConstructionName() const {
  return construction_ != nullptr ? construction_->getFieldText(fid::Name) : std::string();
}

std::string CSekisanDataComplex::getMode() const {
  return construction_ != nullptr ? plat::cp932::trim(construction_->getFieldText(fid::Mode)) : std::string();
}

CSekisanData* CSekisanDataComplex::fixedSheet(const char* code, CNormalSekisanData* (CSekisanDataComplex::*make)()) {
  if (CSekisanData* sheet = codes_.find(code)) return sheet;
  CNormalSekisanData* made = (this->*make)();
  if (made != nullptr) writeSheet(made);
  return made;
}

CSekisanData* CSekisanDataComplex::getTopNode() {
  return fixedSheet(CSekisanDataCodeMap::kTopNodeCode, &CSekisanDataComplex::createTopNode);
}

CSekisanData* CSekisanDataComplex::getDustBox() {
  return fixedSheet(CSekisanDataCodeMap::kDustBoxCode, &CSekisanDataComplex::createDustBox);
}

// --------------------------------------------------------------- new sheets

std::unique_ptr<CNormalSekisanData> CSekisanDataComplex::newSheet() const {
  std::unique_ptr<CNormalSekisanData> sheet = makeSheet();
  sheet->setNotifier(notifier_);
  return sheet;
}

void CSekisanDataComplex::stampHeader(CDataItem& sheet) const {
  sheet.setFieldText(fid::TanaLCode, tanaLCode_);
  sheet.setFieldText(fid::TanaSCode, tanaSCode_);
  sheet.setFieldText(fid::ProductID, productID_);
}

CNormalSekisanData* CSekisanDataComplex::registerNew(std::unique_ptr<CNormalSekisanData> sheet) {
  CNormalSekisanData* made = sheet.get();
  return codes_.add(std::move(sheet)) ? made : nullptr;
}

CNormalSekisanData* CSekisanDataComplex::createFixedSheet(const char* code, const std::string& name, const char* kind,
                                                          const char* failure, const char* caption) {
  try {
    std::unique_ptr<CNormalSekisanData> sheet = newSheet();
    stampHeader(*sheet);
    sheet->setFieldText(fid::DataCode, code);
    sheet->setFieldText(fid::Meisyou, name);
    sheet->setFieldText(fid::Kikaku, std::string());
    sheet->setFieldText(fid::Attribute, kind);
    sheet->setFieldText(fid::MarkupFlag, "0");
    sheet->setFieldText(fid::FixedFlag, "1");
    for (int id : {fid::UserMarkupFlag, fid::UserFixedFlag, fid::WorksFlag, fid::RowIndex, fid::Layer})
      sheet->setFieldText(id, "0");
    for (int n : kSplits)
      inSplit(n, [&] {
        for (int id : {fid::Suuryou, fid::Rate, fid::TaniSuuryou}) sheet->setFieldText(id, "1");
        for (int id : {fid::ExtFlag, fid::UserExtFlag}) sheet->setFieldText(id, "0");
      });
    return registerNew(std::move(sheet));
  } catch (const std::exception&) {
  } catch (const CException&) {
  }
  warn(caption, failure);
  return nullptr;
}

CNormalSekisanData* CSekisanDataComplex::createTopNode() {
  return createFixedSheet(CSekisanDataCodeMap::kTopNodeCode, getConstructionName(), "TP",
                          "トップノードデータの作成に失敗しました。", "トップノードデータの作成失敗");
}

CNormalSekisanData* CSekisanDataComplex::createDustBox() {
  return createFixedSheet(CSekisanDataCodeMap::kDustBoxCode, "ゴミ箱", "DB", "ゴミ箱データの作成に失敗しました。",
                          "ゴミ箱データの作成失敗");
}

CNormalSekisanData* CSekisanDataComplex::createLineData() {
  const std::string code = codes_.nextFreeCode();
  if (code.empty()) {
    warn(kCreateFailed, "工事一件が保有する行データが保有最大数[ " + plat::intToStr(codes_.getHighestCode() + 1) +
                            "点 ]に達しました。これ以上のデータは作成できません。");
    return nullptr;
  }
  try {
    std::unique_ptr<CNormalSekisanData> sheet = newSheet();
    CForceEdit force;
    stampHeader(*sheet);
    sheet->setFieldText(fid::DataCode, code);
    for (int id : {fid::Attribute, fid::RefProductID, fid::RefGroupCodeL, fid::RefGroupCodeM, fid::RefGroupCodeS,
                   fid::RefDataCode, fid::Meisyou, fid::Kikaku, fid::Tani})
      sheet->setFieldText(id, std::string());
    sheet->setFieldText(fid::Layer, "1");
    for (int id : {fid::MarkupFlag, fid::FixedFlag, fid::WorksFlag, fid::UserMarkupFlag, fid::UserFixedFlag,
                   fid::RowIndex, fid::RptIndex})
      sheet->setFieldText(id, "0");
    for (int n : kSplits)
      inSplit(n, [&] {
        for (int id : {fid::ExtFlag, fid::UserExtFlag}) sheet->setFieldText(id, "0");
      });
    return registerNew(std::move(sheet));
  } catch (const std::exception&) {
  } catch (const CException&) {
  }
  warn(kCreateFailed, "行データの作成に失敗しました。");
  return nullptr;
}

CNormalSekisanData* CSekisanDataComplex::copyLineData(const CSekisanData* sheet) {
  if (sheet == nullptr) return nullptr;
  const std::string code = codes_.nextFreeCode();
  if (code.empty()) return nullptr;
  std::unique_ptr<CNormalSekisanData> copy = makeSheetCopy(sheet);
  if (!copy) return nullptr;
  copy->getLines().clear();
  copy->setNotifier(notifier_);
  CForceEdit force;
  stampHeader(*copy);
  copy->setFieldText(fid::DataCode, code);
  return registerNew(std::move(copy));
}

CNormalSekisanData* CSekisanDataComplex::createListData() {
  CNormalSekisanData* sheet = createLineData();
  if (sheet == nullptr) return nullptr;
  sheet->setFieldText(fid::Attribute, "LL");
  for (int n : kSplits)
    inSplit(n, [&] {
      for (int id : {fid::Rate, fid::TaniSuuryou}) sheet->setFieldText(id, "1");
    });
  CRoundDecorator quantity = sheet->getQuantityRounding();
  quantity.setType(1);
  sheet->setQuantityRounding(quantity);
  CRoundDecorator amount = sheet->getAmountRounding();
  amount.setType(2);
  sheet->setAmountRounding(amount);
  return sheet;
}

// ---------------------------------------------------------------- new nodes

std::shared_ptr<CNormalSekisanNodeData> CSekisanDataComplex::placeNewNode(std::shared_ptr<CNormalSekisanNodeData> node,
                                                                          CSekisanData* sheet, int position,
                                                                          Placing placing) {
  const bool sorted = placing != Placing::AtEndWithFlags;
  auto takeBack = [&] {
    unregisterFlags(node.get());
    if (sheet != nullptr && sheet->getLines().remove(node) && sorted) sheet->getLines().renumberRowIndex();
  };
  try {
    CForceEdit force;
    node->setBooks(codes_.booksId());
    node->setNotifier(notifier_);
    for (int id : {fid::TanaLCode, fid::TanaSCode, fid::ProductID, fid::DataCode})
      node->setFieldText(id, sheet != nullptr ? sheet->getFieldText(id) : std::string());
    node->setFieldText(fid::RowIndex, plat::intToStr(position));
    // A copy comes unlinked: it names no sheet either, or a reload would
    // link it to the source's.
    if (node->getLinkedSheet() == nullptr && !node->getFieldText(fid::ChdDataCode).empty())
      node->setFieldText(fid::ChdDataCode, std::string());
    if (sheet != nullptr) {
      sheet->getLines().add(node);
      if (sorted) sheet->getLines().sortByRowIndex();
    }
    assignNodeHash(*node, position);
    if (placing == Placing::Sorted) {
      for (int n : kSplits)
        inSplit(n, [&] {
          for (int id : {fid::Rate, fid::TaniSuuryou}) node->setFieldText(id, "1");
          for (int id : {fid::ExtFlag, fid::UserExtFlag}) node->setFieldText(id, "0");
        });
    } else {
      updateFlags(node.get());
    }
    return node;
  } catch (const std::exception&) {
  } catch (const CException&) {
  } catch (...) {
    takeBack();
    throw;
  }
  // A node that cannot be made whole (no free Hash, a refused write) is
  // taken back out: none, with the box.
  takeBack();
  warn(kNodeFailedCaption, kNodeFailed);
  return nullptr;
}

std::shared_ptr<CNormalSekisanNodeData> CSekisanDataComplex::createNode(CSekisanData* sheet, int position) {
  refusePlacement(sheet, "CSekisanDataComplex::createNode");
  std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
  {
    CForceEdit force;
    node->setFieldText(fid::Layer, "0");
    node->setFieldText(fid::RowIndex, "0");
  }
  return placeNewNode(std::move(node), sheet, position, Placing::Sorted);
}

std::shared_ptr<CNormalSekisanNodeData> CSekisanDataComplex::createNodeFrom(CSekisanData* sheet, int position,
                                                                            const CSekisanNodeData* source) {
  if (sheet == nullptr) return nullptr;
  refusePlacement(sheet, "CSekisanDataComplex::createNodeFrom");
  std::shared_ptr<CNormalSekisanNodeData> node = makeNodeCopy(source);
  if (!node) return nullptr;
  return placeNewNode(std::move(node), sheet, position, Placing::SortedWithFlags);
}

std::shared_ptr<CNormalSekisanNodeData> CSekisanDataComplex::appendNode(CSekisanData* sheet,
                                                                        const CSekisanNodeData* source) {
  if (sheet == nullptr) return nullptr;
  refusePlacement(sheet, "CSekisanDataComplex::appendNode");
  std::shared_ptr<CNormalSekisanNodeData> node;
  if (source != nullptr) {
    node = makeNodeCopy(source);
    if (!node) return nullptr;
  } else {
    node = makeNode();
    CForceEdit force;
    node->setFieldText(fid::Layer, "0");
    node->setFieldText(fid::RowIndex, "0");
  }
  const int position = static_cast<int>(sheet->getLines().count()) + 1;
  return placeNewNode(std::move(node), sheet, position, Placing::AtEndWithFlags);
}

void CSekisanDataComplex::assignNodeHash(CSekisanNodeData& node, int position) {
  CSekisanData* sheet = dynamic_cast<CSekisanData*>(node.getParent());
  if (sheet == nullptr) sheet = codes_.find(node.getFieldText(fid::DataCode));
  if (sheet == nullptr) return;
  const std::string hash =
      VantrelDBModuleV2::createUniqueHash(sheet->getLines(), node.getFieldText(fid::Attribute), position);
  CForceEdit force;
  node.setFieldText(fid::Hash, hash);
}

// ------------------------------------------------------- removing, linking

// A discard goes down the tree below the node by a list of its own, not
// the machine stack: each sheet that loses its last link has its lines
// discarded the same way, then goes itself, then the node that linked it.
// Nothing below refuses the walk once it has begun (the tree was measured
// before); a line whose removal fails (a module refuses a delete) stays
// where it is, its error swallowed, and the walk goes on past it.
struct CSekisanDataComplex::Removal {
  // The sheet whose node lines go, held, marked on the discard's path.
  CSekisanData* sheet;
  std::shared_ptr<CDataItem> keepSheet;
  std::unique_ptr<estimate_walks::PathMark> mark;
  std::vector<std::shared_ptr<CDataItem>> lines;
  std::size_t next = 0;
  // The node whose removal ends when the sheet's lines are gone (none for
  // the sheet removeNodeLines was given), and the sheet it stands on.
  CSekisanData* holder = nullptr;
  std::shared_ptr<CDataItem> keepNode;
  std::shared_ptr<CDataItem> keepHolder;
};

CSekisanData* CSekisanDataComplex::unlinkForRemoval(CSekisanNodeData* node, bool discard) {
  CSekisanData* linked = node->getSubSheet();
  if (linked == nullptr) return nullptr;
  const std::shared_ptr<CDataItem> keepLinked = shareOf(linked);
  node->unlinkChecked();
  // The top node and the dust box are no line's sheet: whatever linked
  // them, they stay as they are; so does another container's sheet.
  if (linked->linkingCount() >= 1 || CSekisanDataCodeMap::isFixedSheet(*linked) || isOthers(linked)) return nullptr;
  if (discard) return linked;
  if (joinMixesBooks(nullptr, linked, &codes_)) return nullptr;
  if (CSekisanData* dust = getDustBox()) {
    const int position = static_cast<int>(dust->getLines().count()) + 1;
    if (std::shared_ptr<CNormalSekisanNodeData> copy = createNodeFrom(dust, position, node)) {
      copy->linkSheet(linked);
      saveNode(copy.get());
    }
  }
  return nullptr;
}

void CSekisanDataComplex::finishRemoval(CSekisanData* sheet, const std::shared_ptr<CDataItem>& node) {
  deleteNode(dynamic_cast<CSekisanNodeData*>(node.get()));
  if (sheet == nullptr) return;
  CDataList& lines = sheet->getLines();
  lines.remove(node);
  lines.renumberRowIndex();
}

void CSekisanDataComplex::pushRemoval(std::vector<Removal>& work, CSekisanData* sheet, CSekisanData* holder,
                                      std::shared_ptr<CDataItem> node) {
  Removal step{sheet, shareOf(sheet), std::make_unique<estimate_walks::PathMark>(*sheet, SheetWalk::Removal), {}, 0,
               holder, std::move(node), shareOf(holder)};
  // A sheet whose lines are being removed further up (links that loop
  // back) is left to that walk: it goes with nothing of its own removed.
  if (step.mark->entered()) {
    // The lines as they stand now, each handled once: a line added
    // meanwhile (the dust box's copy of a line whose sheet lost its last
    // link) is not reached.
    const CDataList& lines = sheet->getLines();
    for (std::size_t i = 0; i < lines.count(); ++i) step.lines.push_back(lines.sharedAt(i));
  }
  work.push_back(std::move(step));
}

void CSekisanDataComplex::runRemovals(std::vector<Removal>& work, bool discard) {
  // A line whose own removal fails (a module refuses a delete) stays, and
  // the walk goes on past it, as at every level.
  auto stepPast = [](const auto& remove) {
    try {
      remove();
    } catch (const std::exception&) {
    } catch (const CException&) {
    }
  };
  while (!work.empty()) {
    Removal& step = work.back();
    if (step.next < step.lines.size()) {
      const std::shared_ptr<CDataItem> line = step.lines[step.next++];
      auto* node = dynamic_cast<CSekisanNodeData*>(line.get());
      if (node == nullptr || isOthers(node) || !holds(step.sheet->getLines(), node)) continue;
      CSekisanData* sheet = step.sheet;
      CSekisanData* linked = nullptr;
      stepPast([&] {
        linked = unlinkForRemoval(node, discard);
        if (linked == nullptr) finishRemoval(sheet, line);
      });
      if (linked != nullptr) pushRemoval(work, linked, sheet, line);
      continue;
    }
    Removal done = std::move(work.back());
    work.pop_back();
    done.mark.reset();
    if (done.keepNode)
      stepPast([&] {
        deleteSheet(done.sheet);
        finishRemoval(done.holder, done.keepNode);
      });
  }
}

bool CSekisanDataComplex::removeNode(CSekisanData* sheet, CSekisanNodeData* node, bool discard) {
  if (node == nullptr || isOthers(sheet) || isOthers(node)) return false;
  // A discard goes down the tree of the sheet the node links.
  if (discard) estimate_walks::checkWalkDepth(node->getSubSheet(), SheetWalk::Removal);
  const std::shared_ptr<CDataItem> keepNode = shareOf(node);
  const std::shared_ptr<CDataItem> keepSheet = shareOf(sheet);
  if (CSekisanData* linked = unlinkForRemoval(node, discard)) {
    std::vector<Removal> work;
    pushRemoval(work, linked, nullptr, nullptr);
    runRemovals(work, discard);
    deleteSheet(linked);
  }
  deleteNode(node);
  if (sheet == nullptr) return true;
  CDataList& lines = sheet->getLines();
  lines.remove(keepNode);
  lines.renumberRowIndex();
  return true;
}

void CSekisanDataComplex::removeNodeLines(CSekisanData* sheet, bool discard) {
  if (sheet == nullptr || isOthers(sheet)) return;
  if (discard) estimate_walks::checkWalkDepth(sheet, SheetWalk::Removal);
  std::vector<Removal> work;
  pushRemoval(work, sheet, nullptr, nullptr);
  runRemovals(work, discard);
}

void CSekisanDataComplex::disposeSheet(CSekisanData* sheet, bool discard) {
  // The two fixed sheets are no line of anything.
  if (sheet == nullptr || CSekisanDataCodeMap::isFixedSheet(*sheet) || isOthers(sheet)) return;
  const std::shared_ptr<CDataItem> keep = shareOf(sheet);
  if (discard) {
    deleteRecord(modules_.sheet, *sheet);
    codes_.remove(sheet);
    return;
  }
  if (joinMixesBooks(nullptr, sheet, &codes_)) return;
  CSekisanData* dust = getDustBox();
  if (dust == nullptr) return;
  if (std::shared_ptr<CNormalSekisanNodeData> node =
          createNode(dust, static_cast<int>(dust->getLines().count()) + 1))
    node->linkSheet(sheet);
}

bool CSekisanDataComplex::releaseSheet(CSekisanData* sheet, bool discard) {
  if (sheet == nullptr || isOthers(sheet)) return false;
  // Nothing links to the two fixed sheets, and nothing releases them.
  if (sheet->linkingCount() < 1 && !CSekisanDataCodeMap::isFixedSheet(*sheet)) {
    const std::shared_ptr<CDataItem> keep = shareOf(sheet);
    if (discard) removeNodeLines(sheet, discard);
    disposeSheet(sheet, discard);
  }
  return true;
}

void CSekisanDataComplex::linkNode(CSekisanNodeData* node, CSekisanData* sheet) {
  if (node == nullptr) return;
  if (joinMixesBooks(node, sheet, &codes_))
    throw RunTimeException(CSekisanNodeData::foreignMessage(), "CSekisanDataComplex::linkNode");
  CSekisanData* previous = node->getSubSheet();
  // The sheet linked before may be discarded with its tree below.
  if (previous != sheet && previous != nullptr && previous->linkingCount() < 2)
    estimate_walks::checkWalkDepth(previous, SheetWalk::Removal);
  const std::shared_ptr<CDataItem> keep = shareOf(previous);
  // Moves the node from the previous sheet's list to the new one's; a
  // cycle is refused before anything changes.
  node->linkSheet(sheet);
  if (previous != sheet) releaseSheet(previous, true);
}

void CSekisanDataComplex::deleteRecord(Module* module, CDataItem& item) {
  // Another container's rows, or a loose copy's under a registered sheet's
  // code, are never this one's to delete.
  if (module != nullptr && ownsRecord(item)) module->deleteItem(item);
}

void CSekisanDataComplex::deleteNode(CSekisanNodeData* node) {
  if (node == nullptr || isOthers(node)) return;
  unregisterFlags(node);
  deleteRecord(modules_.node, *node);
}

void CSekisanDataComplex::deleteSheet(CSekisanData* sheet) {
  if (sheet == nullptr || CSekisanDataCodeMap::isFixedSheet(*sheet) || isOthers(sheet)) return;
  const std::shared_ptr<CDataItem> keep = shareOf(sheet);
  forEachLineNode(sheet->getLines(), [&](CSekisanNodeData& node) {
    if (isOthers(&node)) return;
    node.unlinkChecked();
    deleteNode(&node);
  });
  sheet->getLines().deleteAll();
  deleteRecord(modules_.sheet, *sheet);
  codes_.remove(sheet);
}

// ---------------------------------------------------------------- deep copy

CNormalSekisanData* CSekisanDataComplex::copySheetTree(const CSekisanData* sheet, int options) {
  if (sheet == nullptr) return nullptr;
  // Measured first; then the copy goes down by a list of its own, so no
  // level of it is refused. Whatever still stops it part-way takes every
  // copy it made back out before the error reaches the caller.
  estimate_walks::checkWalkDepth(sheet, SheetWalk::TreeCopy);
  Conversion conversion(*this);
  CNormalSekisanData* copy = copyTreeSheet(sheet, options);
  if (copy == nullptr) return nullptr;
  copySheetTreeBelow(sheet, copy, options);
  conversion.done();
  return copy;
}

CNormalSekisanData* CSekisanDataComplex::copyTreeSheet(const CSekisanData* sheet, int options) {
  CNormalSekisanData* copy = copyLineData(sheet);
  if (copy == nullptr) return nullptr;
  madeByConversion(copy);
  if ((options & kKeepIndexCaption) == 0) {
    CForceEdit force;
    copy->setFieldText(fid::IndexCaption, std::string());
  }
  return copy;
}

void CSekisanDataComplex::copySheetTreeBelow(const CSekisanData* top, CNormalSekisanData* topCopy, int options) {
  const bool keepCaption = (options & kKeepIndexCaption) != 0;
  // A sheet being copied, its copy, and the next of its lines. A tree that
  // links back into itself is copied down to the sheet that closes the
  // loop, whose node stays unlinked.
  struct Level {
    const CSekisanData* sheet;
    std::shared_ptr<CDataItem> keep;
    CNormalSekisanData* copy;
    std::size_t next = 0;
  };
  std::set<const CDataItem*> path{top};
  std::vector<Level> levels{{top, shareOf(top), topCopy}};
  while (!levels.empty()) {
    Level& level = levels.back();
    const CDataList& lines = level.sheet->getLines();
    CSekisanNodeData* source = nullptr;
    while (level.next < lines.count() && source == nullptr)
      source = dynamic_cast<CSekisanNodeData*>(lines.at(level.next++));
    if (source == nullptr) {
      path.erase(level.sheet);
      levels.pop_back();
      continue;
    }
    const std::shared_ptr<CDataItem> keepSource = shareOf(source);
    std::shared_ptr<CNormalSekisanNodeData> node = appendNode(level.copy, source);
    if (!node) continue;
    if (!keepCaption) node->setFieldText(fid::IndexCaption, std::string());
    const CSekisanData* sub = source->getSubSheet();
    CNormalSekisanData* subCopy = nullptr;
    if (sub != nullptr && path.count(sub) == 0) subCopy = copyTreeSheet(sub, options);
    if (subCopy == nullptr) {
      // Left unlinked (nothing to copy, no code left, or the sheet that
      // closes a loop): no code of the original's sheet stays behind for a
      // reload to link.
      CForceEdit force;
      node->linkSheet(nullptr);
      continue;
    }
    // The copy below is linked while it is still empty, then filled: the
    // link's loop test never walks a tree made here.
    node->linkSheet(subCopy);
    path.insert(sub);
    levels.push_back({sub, shareOf(sub), subCopy});
  }
}

void CSekisanDataComplex::takeBackCopies(const std::vector<CNormalSekisanData*>& made) {
  // The links among the sheets made go first: a sheet still linked from one
  // made before it would stay registered.
  for (CNormalSekisanData* copy : made)
    if (codes_.contains(copy))
      forEachLineNode(copy->getLines(), [&](CSekisanNodeData& node) {
        node.unlinkChecked();
        unregisterFlags(&node);
      });
  for (auto copy = made.rbegin(); copy != made.rend(); ++copy) {
    if (!codes_.contains(*copy)) continue;
    const std::shared_ptr<CDataItem> keep = shareOf(*copy);
    (*copy)->getLines().deleteAll();
    codes_.remove(*copy);
  }
}

CSekisanDataComplex::Conversion::Conversion(CSekisanDataComplex& complex)
    : c_(complex), outermost_(complex.conversion_ == nullptr) {
  if (outermost_) c_.conversion_ = &made_;
  from_ = c_.conversion_->size();
}

CSekisanDataComplex::Conversion::~Conversion() {
  std::vector<CNormalSekisanData*>& made = *c_.conversion_;
  if (!done_ && made.size() > from_) {
    const std::vector<CNormalSekisanData*> mine(made.begin() + static_cast<std::ptrdiff_t>(from_), made.end());
    made.resize(from_);
    c_.takeBackCopies(mine);
  }
  if (outermost_) c_.conversion_ = nullptr;
}

void CSekisanDataComplex::madeByConversion(CNormalSekisanData* sheet) {
  if (conversion_ != nullptr && sheet != nullptr) conversion_->push_back(sheet);
}

// ------------------------------------------------------------------- saving

bool CSekisanDataComplex::canSave() const {
  return saveSwitch_ != 0 && modules_.sheet != nullptr && modules_.node != nullptr && modules_.split != nullptr &&
         modules_.sheet2 != nullptr && modules_.node2 != nullptr && modules_.nodeSplit != nullptr;
}

// The transaction of the outermost save: started on the sheet module, the
// six modules' own transaction steps off while the writes run; closed by
// commit(), or rolled back when the bracket ends without it. Flags of what
// was written are reset only after the commit.
class CSekisanDataComplex::SaveBracket {
 public:
  explicit SaveBracket(CSekisanDataComplex& complex) : c_(complex), outer_(complex.saveDepth_ == 0) {
    if (outer_) {
      c_.saved_.clear();
      c_.treeWritten_.clear();
      c_.modules_.sheet->startTransaction();
      setNoTransaction(true);
    }
    ++c_.saveDepth_;
  }
  ~SaveBracket() {
    --c_.saveDepth_;
    if (!outer_ || closed_) return;
    setNoTransaction(false);
    rollback();
    c_.saved_.clear();
  }
  SaveBracket(const SaveBracket&) = delete;
  SaveBracket& operator=(const SaveBracket&) = delete;

  void commit() {
    if (!outer_) return;
    closed_ = true;
    setNoTransaction(false);
    try {
      c_.modules_.sheet->commitRetaining();
    } catch (...) {
      rollback();
      c_.saved_.clear();
      throw;
    }
    const std::vector<CItemRef> saved = std::move(c_.saved_);
    c_.saved_.clear();
    for (const CItemRef& ref : saved)
      if (CDataItem* item = ref.get()) item->resetModified();
  }

 private:
  void setNoTransaction(bool on) {
    const Modules& m = c_.modules_;
    for (Module* module : {m.sheet, m.node, m.split, m.sheet2, m.node2, m.nodeSplit})
      if (module != nullptr) module->setNoTransaction(on);
  }
  void rollback() {
    try {
      c_.modules_.sheet->rollback();
    } catch (CException& e) {
      e.show();
    } catch (const std::exception& e) {
      plat::showPlatformException(e);
    }
  }

  CSekisanDataComplex& c_;
  const bool outer_;
  bool closed_ = false;
};

void CSekisanDataComplex::writeItem(Module* module, CDataItem& item) {
  try {
    module->writeItem(item, true);
  } catch (CException& e) {
    throw saveFailure(item, e.getMessage());
  } catch (const std::exception& e) {
    throw saveFailure(item, plat::exceptionMessage(e));
  }
  if (module->lastWriteFailed()) throw saveFailure(item, module->lastWriteError());
}

void CSekisanDataComplex::writeSplitOf(CDataItem& owner, int index, bool node, bool onlyModified) {
  auto* item = dynamic_cast<CAbstractSekisanData*>(&owner);
  CSplitData* split = item != nullptr ? item->fetchSplit(index) : nullptr;
  if (split == nullptr || (onlyModified && !split->isModified())) return;
  writeItem(modules_.split, *split);
  if (node) writeItem(modules_.nodeSplit, *split);
}

void CSekisanDataComplex::writeNodeLine(CSekisanNodeData& node) {
  if (isOthers(&node)) return;
  if (node.isAnyModified()) {
    writeItem(modules_.node, node);
    writeItem(modules_.node2, node);
  }
  for (int n : kSplits) writeSplitOf(node, n, true, true);
  saved_.emplace_back(&node);
}

void CSekisanDataComplex::writeSheetOnly(CSekisanData& sheet) {
  if (sheet.isAnyModified()) {
    writeItem(modules_.sheet, sheet);
    writeItem(modules_.sheet2, sheet);
  }
  for (int n : kSplits) writeSplitOf(sheet, n, false, true);
  saved_.emplace_back(&sheet);
}

void CSekisanDataComplex::writeSheet(CSekisanData* sheet) {
  if (sheet == nullptr || !canSave() || isOthers(sheet)) return;
  const std::shared_ptr<CDataItem> keep = shareOf(sheet);
  SaveBracket bracket(*this);
  writeSheetOnly(*sheet);
  sheet->getLines().renumberRowIndex();
  forEachLineNode(sheet->getLines(), [&](CSekisanNodeData& node) { writeNodeLine(node); });
  bracket.commit();
}

void CSekisanDataComplex::writeSheetTree(CSekisanData* sheet) {
  if (sheet == nullptr || !canSave() || isOthers(sheet)) return;
  const std::shared_ptr<CDataItem> keep = shareOf(sheet);
  estimate_walks::checkWalkDepth(sheet, SheetWalk::TreeSave);
  SaveBracket bracket(*this);
  // Each sheet, then each node line with the tree below it; a sheet that
  // two nodes link to, or a tree linking back into itself, is written once.
  estimate_walks::walkTree(
      *sheet, SheetWalk::TreeSave,
      [&](CSekisanData& each, std::size_t) {
        if (isOthers(&each) || !treeWritten_.insert(&each).second) return false;
        writeSheetOnly(each);
        return true;
      },
      [&](CDataItem& line, std::size_t) -> CSekisanData* {
        auto* node = dynamic_cast<CSekisanNodeData*>(&line);
        if (node == nullptr) return nullptr;
        writeNodeLine(*node);
        return node->getSubSheet();
      },
      [](CDataItem&, std::size_t) {});
  bracket.commit();
}

void CSekisanDataComplex::saveSheet(CDataItem* item) {
  if (item != nullptr && item->getDataType() == CNormalSekisanData::kDataType)
    writeSheet(dynamic_cast<CSekisanData*>(item));
}

void CSekisanDataComplex::saveSheetTree(CDataItem* item) {
  if (item != nullptr && item->getDataType() == CNormalSekisanData::kDataType)
    writeSheetTree(dynamic_cast<CSekisanData*>(item));
}

void CSekisanDataComplex::saveNode(CSekisanNodeData* node) {
  if (node == nullptr || !canSave() || isOthers(node)) return;
  const std::shared_ptr<CDataItem> keep = shareOf(node);
  SaveBracket bracket(*this);
  if (node->isAnyModified()) {
    writeItem(modules_.node, *node);
    writeItem(modules_.node2, *node);
    for (int n : kSplits) writeSplitOf(*node, n, true, false);
    saved_.emplace_back(node);
  }
  bracket.commit();
}

// --------------------------------------------------------------- flag lists

void CSekisanDataComplex::registerFlags(CSekisanNodeData* node) {
  if (node == nullptr) return;
  for (const std::string& key : CSekisanFlagListMap::keys())
    if (DataItemFunctions::matchesFlagKey(node, key)) flags_.add(key, node);
}

void CSekisanDataComplex::updateFlags(CSekisanNodeData* node) {
  if (node == nullptr) return;
  for (const std::string& key : CSekisanFlagListMap::keys()) {
    if (DataItemFunctions::matchesFlagKey(node, key))
      flags_.add(key, node);
    else
      flags_.remove(key, node);
  }
}

void CSekisanDataComplex::unregisterFlags(CSekisanNodeData* node) {
  if (node == nullptr) return;
  for (const std::string& key : CSekisanFlagListMap::keys()) flags_.remove(key, node);
}

void CSekisanDataComplex::registerNodeTree(CSekisanNodeData* node) {
  if (node == nullptr) return;
  estimate_walks::checkWalkDepth(node->getSubSheet(), SheetWalk::FlagRegistration);
  registerFlags(node);
  registerTreeBelow(node->getSubSheet());
}

void CSekisanDataComplex::registerSheetNodes(CSekisanData* sheet) {
  estimate_walks::checkWalkDepth(sheet, SheetWalk::FlagRegistration);
  registerTreeBelow(sheet);
}

void CSekisanDataComplex::registerTreeBelow(CSekisanData* top) {
  if (top == nullptr) return;
  // In the order of a walk down each line in turn, every sheet once; by a
  // list of its own, so no level is refused once the tree was measured.
  std::unordered_set<const CDataItem*> seen;
  estimate_walks::walkTree(
      *top, SheetWalk::FlagRegistration,
      [&](CSekisanData& sheet, std::size_t) { return seen.insert(&sheet).second; },
      [&](CDataItem& line, std::size_t) -> CSekisanData* {
        auto* node = dynamic_cast<CSekisanNodeData*>(&line);
        if (node == nullptr) return nullptr;
        registerFlags(node);
        return node->getSubSheet();
      },
      [](CDataItem&, std::size_t) {});
}
