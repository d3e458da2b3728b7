#include "CDataItemInformationSender.h"

#include "CDataItem.h"
#include "ItemState.h"

bool CDataItemInformationSender::asks() const { return item_ != nullptr && !isForceEdit(); }

bool CDataItemInformationSender::isItemFixed() const { return asks() && item_->isFixed(0); }

bool CDataItemInformationSender::isItemEvaluationOff() const {
  return asks() && item_->isEvaluationOff(0);
}

bool CDataItemInformationSender::isItemQuantityFixed() const {
  return asks() && item_->isQuantityFixed(0);
}

bool CDataItemInformationSender::isItemPriceFixed() const { return asks() && item_->isPriceFixed(0); }

CExecutableAtomsList::CExecutableAtomsList() : ids_{23, 24, 25, 30, 26, 31, 27, 29, 33, 34} {}
