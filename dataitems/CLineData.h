#pragma once
// A breakdown line: a row that stands for another item (a price-table
// record, a unit-price sheet or an estimate sheet). The line owns that item
// (its reference) and takes keys, texts, price and factors from it.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataItem.h"

class CStdData;

class CLineData : public CDataItem {
 public:
  static constexpr std::uint8_t kDataType = 17;

  CLineData() = default;
  // The item copy; the reference becomes a clone of the other's.
  CLineData(const CLineData& other);
  ~CLineData() override;
  // Assigning a line would have to choose between sharing and cloning the
  // reference; lines are cloned instead.
  CLineData& operator=(const CLineData&) = delete;

  std::string evaluate() override;
  std::string evaluateText(const std::string& context) override;
  std::unique_ptr<CLineData> clone() const { return std::unique_ptr<CLineData>(cloneImpl()); }
  // The item's clear, then the reference's.
  void clear() override;
  // A list-kind reference recalculates and hands its Tanka up; then the
  // line's Kingaku.
  void recalculate() override;
  std::uint8_t getDataType() const override { return kDataType; }
  bool hasChildren() const override;
  // The reference cleared deeply and freed, then the cells.
  void clearDeep() override;
  void setDefaultValues() override {}
  void prepareScriptEnvironment() override;
  void clearStateText() override;
  // A sheet reference (data type 3 or 6) runs its full calculation and
  // hands up Meisyou, Kikaku, Tani and Tanka; then the line's Kingaku.
  // Always the empty text.
  std::string calculateRow(const std::string& context) override;

  // The held reference (null when none); the line keeps it.
  CDataItem* getReference() const { return reference_.get(); }
  // Links the line to an item, chosen by the item's data type and kind:
  //   1 (standard record)          keeps it, copies the price-table fields
  //   3 (unit-price sheet)         keeps it, copies the sheet fields
  //   5, or kind SU SZ UT ZZ (standard record)  keeps it, copies fields
  //   6 (estimate sheet)           keeps it, copies texts and roundings
  //   other (standard record)      copies its cells, then frees it
  // A kept item replaces the held reference (cleared deeply and freed) and
  // knows the line from then on (getHoldingLine) until the line lets it go.
  // Returns the item when the line does not take it: wrong class for its
  // data type, or an item to keep below which the line itself lies
  // (CDataItem::reachesBelow; a copy of the sheet the line stands on, or of
  // one above it, shares its rows): among its rows the line would own
  // itself and neither could ever go; through a node's link it would close
  // a loop. Null otherwise. Handing over the item the line already holds
  // copies its fields again and frees nothing.
  [[nodiscard]] std::unique_ptr<CDataItem> setReference(std::unique_ptr<CDataItem> item);
  // The line's reference keys and shown fields into a record that can
  // stand in for a missing referenced row. Null: nothing.
  void fillRecord(CStdData* record) const;

 protected:
  CLineData* cloneImpl() const override;

 private:
  // The sheet's walks copy and clear a chain of sheets and lines level by
  // level: a line copied without its reference, which the walk then sets.
  friend class CTankahyouData;
  struct WithoutReference {};
  CLineData(const CLineData& other, WithoutReference) : CDataItem(other) {}

  void copyFromRecord(CDataItem& item);       // data type 1
  void copyFromEntry(CDataItem& item);        // data type 5, kinds SU SZ UT ZZ
  void copyFromUnitSheet(CDataItem& item);    // data type 3
  void copyFromEstimateSheet(CDataItem& item);  // data type 6
  void copyCells(CDataItem& item);            // any other
  // The item becomes the reference and knows the line; the previous one
  // is let go (letGoOfReference).
  void holdReference(std::shared_ptr<CDataItem> item);
  // The reference forgets the line and is released (it dies here unless a
  // share of it is held elsewhere).
  void letGoOfReference();

  // Shared so that a calculation of it can hold it when the line goes.
  std::shared_ptr<CDataItem> reference_;
};
