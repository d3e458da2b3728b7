/*
 * Builds and copies the split blocks and sends split-field access to a block chosen by the
 * effective split. Reads go through readBlock, which gives null for a field outside the set or
 * while the effective split equals the excluded one. setBlockFieldText writes to the effective
 * split's block without that check, and setBlockFieldSource writes to every block. Blocks are
 * built and copied under CForceEdit.
 */
#include "dataitems/CSplitList.h"

#include <initializer_list>

#include "dataitems/CSplitData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

constexpr unsigned kSplitCount = 2;

}  // namespace

// The qualified call avoids the virtual call, because a class derived from this one is not built
// yet.
CSplitList::CSplitList(CDataItem* owner) : CAbstractDataBlockList(owner) { CSplitList::createBlocks(); }

void CSplitList::createBlocks() {
  // Clearing first makes the result exactly two blocks, even when blocks were held before.
  clear();
  CForceEdit force;
  for (unsigned n = 0; n < kSplitCount; ++n) {
    auto block = std::make_unique<CSplitData>();
    block->setOwner(getOwner());
    block->setFieldText(fid::Split, plat::intToStr(n));
    add(std::move(block));
  }
}

void CSplitList::copyBlocks(const CAbstractDataBlockList& other) {
  if (&other == this) return;  // clearing first would lose the very blocks to copy
  clear();
  CForceEdit force;
  for (unsigned n = 0; n < other.count(); ++n) {
    std::unique_ptr<CDataItem> copy = other.at(n)->clone();
    // Renumbering by position keeps each block's Split equal to its index, whatever numbers the
    // source carried.
    copy->setFieldText(fid::Split, plat::intToStr(n));
    if (const CDataItem* owner = getOwner()) {
      copy->setQuantityRounding(owner->getQuantityRounding());
      copy->setAmountRounding(owner->getAmountRounding());
    }
    add(std::move(copy));
  }
}

CSplitData* CSplitList::splitAt(unsigned split) { return dynamic_cast<CSplitData*>(item(split)); }

CSplitData* CSplitList::readBlock(int id) {
  // Example: with the effective split 1 and the excluded split 0, block 1 is read; with the
  // effective split 0, the result is null.
  if (!isBlockField(id) || getEffectiveSplit() == getExcludedSplit()) return nullptr;
  return splitAt(static_cast<unsigned>(getEffectiveSplit()));
}

CDataAtom* CSplitList::findBlockAtom(int id) {
  CSplitData* block = readBlock(id);
  return block != nullptr ? block->findAtom(id) : nullptr;
}

std::string CSplitList::getBlockFieldText(int id) {
  CSplitData* block = readBlock(id);
  return block != nullptr ? block->getFieldText(id) : std::string();
}

std::string CSplitList::getBlockFieldSource(int id) {
  CSplitData* block = readBlock(id);
  return block != nullptr ? block->getFieldSource(id) : std::string();
}

void CSplitList::setBlockFieldText(int id, const std::string& value) {
  if (!isBlockField(id)) return;
  if (CSplitData* block = splitAt(static_cast<unsigned>(getEffectiveSplit())))
    block->setFieldText(id, value);
}

unsigned CSplitList::setBlockFieldSource(int id, const std::string& text) {
  if (!isBlockField(id)) return 0;
  // Walks with the list's own cursor and returns count(), not the number of writes.
  for (first(); !isEnd(); next()) current()->setFieldSource(id, text);
  return count();
}

void CSplitList::setDefaultRates(int split) {
  // Checked here because item(), reached through splitAt, raises for an out-of-range number.
  if (split < 0 || split >= static_cast<int>(kSplitCount)) return;
  CSplitData* block = splitAt(static_cast<unsigned>(split));
  if (block == nullptr) return;
  for (int id : {fid::TaniSuuryou, fid::Rate})
    if (plat::cp932::trim(block->getFieldText(id)).empty()) block->setFieldText(id, "1.0");
}

void CSplitList::resetModified() {
  for (first(); !isEnd(); next()) current()->resetModified();
}

bool CSplitList::isModified() const {
  for (unsigned n = 0; n < count(); ++n)
    if (static_cast<int>(n) != getExcludedSplit() && at(n)->isModified()) return true;
  return false;
}
