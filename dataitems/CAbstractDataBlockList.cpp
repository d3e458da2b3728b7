/*
 * Keeps an item's blocks in an owned vector with a cursor. replaceBlocks clears first and then
 * leaves the copying to the subclass's copyBlocks, while item() range-checks and moves the cursor.
 */
#include "dataitems/CAbstractDataBlockList.h"

#include <stdexcept>

CAbstractDataBlockList::~CAbstractDataBlockList() = default;

void CAbstractDataBlockList::replaceBlocks(const CAbstractDataBlockList& other) {
  if (&other == this) return;
  clear();
  copyBlocks(other);
}

void CAbstractDataBlockList::clear() {
  blocks_.clear();
  pos_ = 0;
}

CDataItem* CAbstractDataBlockList::item(unsigned position) {
  // Out-of-range positions throw before the cursor moves, so a failed call leaves the cursor where
  // it was.
  if (position >= blocks_.size()) throw std::out_of_range("CAbstractDataBlockList::item");
  pos_ = position;
  return blocks_[pos_].get();
}

void CAbstractDataBlockList::add(std::unique_ptr<CDataItem> block) {
  if (block) blocks_.push_back(std::move(block));
}
