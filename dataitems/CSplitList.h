#pragma once
// The two split blocks of an estimate item, numbered 0 and 1. Field access
// goes to the block of the effective split (ItemState.h); reads of a split
// field give nothing while the blank split (0) is in force, writes of a
// value still reach its block, and an expression goes to every block.
// Fields outside the split set are not the blocks' business.
#include <string>

#include "dataitems/CAbstractDataBlockList.h"
#include "dataitems/CSekisanSplitItemList.h"

class CSplitData;

class CSplitList : public CAbstractDataBlockList {
 public:
  // Owner of the blocks: the estimate item (not owned).
  explicit CSplitList(CDataItem* owner);

  // The two blocks, Split "0" and "1", the owner as their owner. Replaces
  // any blocks held before, so exactly two result.
  void createBlocks() override;
  // Clones of the other list's blocks, numbered afresh from 0, with this
  // owner's quantity and amount roundings; the clones have no owner.
  void copyBlocks(const CAbstractDataBlockList& other) override;
  bool isBlockField(int id) const override { return splitItems_.contains(id); }
  // Null for a field outside the split set and while the blank split is
  // in force.
  CDataAtom* findBlockAtom(int id) override;
  std::string getBlockFieldText(int id) override;
  void setBlockFieldText(int id, const std::string& value) override;
  std::string getBlockFieldSource(int id) override;
  // Every block, in list order: the block count; 0 for a field outside the
  // split set (nothing is written).
  unsigned setBlockFieldSource(int id, const std::string& text) override;

  // Split 0 or 1 only: a blank TaniSuuryou or Rate becomes "1.0".
  void setDefaultRates(int split);
  void resetModified();
  // Whether a block other than the blank split's is modified.
  bool isModified() const;

  // The block of a split number as a split block; null when the block there
  // is of another kind. Out-of-range numbers raise as item() does.
  CSplitData* splitAt(unsigned split);

 private:
  // The effective split's block for a split field, or null (a field
  // outside the set, the blank split, a block of another kind).
  CSplitData* readBlock(int id);

  CSekisanSplitItemList splitItems_;
};
