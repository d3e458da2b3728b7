#pragma once
// Blocks that hold part of the fields of one item (the owner, not owned),
// kept beside it in an owned, ordered list with a cursor. Kinds say which
// blocks there are and which fields they hold.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataItem.h"

class CAbstractDataBlockList {
 public:
  // No blocks; every walk starts with first() (or item()).
  explicit CAbstractDataBlockList(CDataItem* owner) : owner_(owner) {}
  virtual ~CAbstractDataBlockList();
  CAbstractDataBlockList(const CAbstractDataBlockList&) = delete;
  CAbstractDataBlockList& operator=(const CAbstractDataBlockList&) = delete;

  virtual void createBlocks() = 0;
  // Replaces the blocks by copies of the other list's; a list given itself
  // keeps its blocks.
  virtual void copyBlocks(const CAbstractDataBlockList& other) = 0;
  virtual void replaceBlocks(const CAbstractDataBlockList& other);
  virtual bool isBlockField(int id) const = 0;
  virtual CDataAtom* findBlockAtom(int id) = 0;
  virtual std::string getBlockFieldText(int id) = 0;
  virtual void setBlockFieldText(int id, const std::string& value) = 0;
  virtual std::string getBlockFieldSource(int id) = 0;
  // Returns the number of blocks written.
  virtual unsigned setBlockFieldSource(int id, const std::string& text) = 0;

  // Frees every block; cursor at the end.
  void clear();
  void first() { pos_ = 0; }
  void next() {
    if (!isEnd()) ++pos_;
  }
  bool isEnd() const { return pos_ >= blocks_.size(); }
  // The block at the cursor; null at the end.
  CDataItem* current() const { return isEnd() ? nullptr : blocks_[pos_].get(); }
  unsigned count() const { return static_cast<unsigned>(blocks_.size()); }
  // Cursor to the position and the block there; a position outside the
  // list raises std::out_of_range "CAbstractDataBlockList::item".
  CDataItem* item(unsigned position);
  // The block at a position without moving the cursor; null outside.
  CDataItem* at(unsigned position) const {
    return position < blocks_.size() ? blocks_[position].get() : nullptr;
  }
  // Appends and owns the block; null is ignored.
  void add(std::unique_ptr<CDataItem> block);
  CDataItem* getOwner() const { return owner_; }

 private:
  CDataItem* owner_;
  std::vector<std::unique_ptr<CDataItem>> blocks_;
  std::size_t pos_ = 0;
};
