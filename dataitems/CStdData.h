#pragma once
// The general-purpose item: cells, own text and a data-type byte fixed at
// construction (21 unless the creator gives another). The database layer's
// row buffer and the installer's kit-database catalogue entry.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataItem.h"

class CStdData : public CDataItem {
 public:
  static constexpr std::uint8_t kDefaultDataType = 21;

  CStdData() = default;
  explicit CStdData(std::uint8_t dataType) : dataType_(dataType) {}
  // The item copy; the data type becomes the source's.
  explicit CStdData(const CDataItem& other);
  CStdData(const CStdData& other);
  ~CStdData() override;

  using CDataItem::operator=;
  // Content only; the data type stays.
  CStdData& operator=(const CStdData& other);

  std::string evaluate() override;
  std::string evaluateText(const std::string& context) override;
  std::unique_ptr<CStdData> clone() const { return std::unique_ptr<CStdData>(cloneImpl()); }
  void recalculate() override;
  std::uint8_t getDataType() const override { return dataType_; }
  bool hasChildren() const override { return false; }
  void setDefaultValues() override {}
  std::string calculateRow(const std::string& context) override;

 protected:
  CStdData* cloneImpl() const override;

 private:
  std::uint8_t dataType_ = kDefaultDataType;
};
