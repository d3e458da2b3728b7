#pragma once
// One split block of an estimate item: the values of the split fields
// (CSekisanSplitItemList) for one of the item's two splits. Split (182)
// holds the block's number in its list; Datas (346) holds name="value"
// pairs whose "CalcEnabled" switches the block's price calculation ("false"
// is off, anything else on). A block is never evaluated as a macro.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataItem.h"

class CSplitData : public CDataItem {
 public:
  static constexpr std::uint8_t kDataType = 19;

  // ExtFlag and UserExtFlag "0", calculation on.
  CSplitData();
  CSplitData(const CSplitData& other) = default;
  ~CSplitData() override;

  using CDataItem::operator=;

  std::string evaluate() override { return std::string(); }
  std::string evaluateText(const std::string&) override { return std::string(); }
  std::unique_ptr<CSplitData> clone() const { return std::unique_ptr<CSplitData>(cloneImpl()); }
  void recalculate() override { calculateKingaku(*this); }
  std::uint8_t getDataType() const override { return kDataType; }
  bool hasChildren() const override { return false; }
  // Under force edit: own text, amount and quantity roundings (not the
  // price rounding) and every cell of the source except the ones that
  // identify an item or a block (TanaLCode, TanaSCode, DataCode, Hash,
  // Split). Cells of other ids and the parent stay.
  void mergeItem(const CDataItem& other) override;
  // ExtFlag and UserExtFlag "0".
  void setDefaultValues() override;
  std::string calculateRow(const std::string&) override { return std::string(); }

  // True while calculation is forced process-wide, else unless
  // "CalcEnabled" reads "false".
  bool isCalcEnabled() const;
  // Other pairs of Datas stay; the write is edit-guarded.
  void setCalcEnabled(bool on);
  // Tanka := BkupTanka when calculation is on.
  void applyBackupPrice();

 protected:
  CSplitData* cloneImpl() const override;
};
