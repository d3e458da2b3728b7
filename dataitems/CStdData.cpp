/*
 * A plain item whose only state beyond CDataItem is its data-type byte. evaluate defers to the
 * base, evaluateText to evaluateRow, and calculateRow gives an empty text.
 */
#include "dataitems/CStdData.h"

// The type comes from the virtual getDataType, so converting a CSplitData gives 19.
CStdData::CStdData(const CDataItem& other) : CDataItem(other), dataType_(other.getDataType()) {}

CStdData::CStdData(const CStdData& other) : CDataItem(other), dataType_(other.dataType_) {}

CStdData::~CStdData() { clearAtoms(); }

CStdData& CStdData::operator=(const CStdData& other) {
  CDataItem::operator=(other);
  return *this;
}

std::string CStdData::evaluate() { return CDataItem::evaluate(); }

std::string CStdData::evaluateText(const std::string& context) { return evaluateRow(context); }

CStdData* CStdData::cloneImpl() const { return new CStdData(*this); }

void CStdData::recalculate() { calculateKingaku(*this); }

std::string CStdData::calculateRow(const std::string&) { return std::string(); }
