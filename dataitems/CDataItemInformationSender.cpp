#include "dataitems/CDataItemInformationSender.h"

#include "dataitems/CDataItem.h"
#include "dataitems/ItemState.h"

namespace {

// The item reads its flag cells by field, which moves its cell cursor; a
// cell asks these questions in the middle of its item's walks, so the
// cursor is put back afterwards.
template <class Query>
bool askItem(CDataItem* item, Query query) {
  if (item == nullptr || isForceEdit()) return false;
  struct KeepCursor {
    CDataItem* item;
    explicit KeepCursor(CDataItem* i) : item(i) { item->pushAtomPosition(); }
    ~KeepCursor() { item->popAtomPosition(); }
  } keep(item);
  return (item->*query)(0);
}

}  // namespace

bool CDataItemInformationSender::isItemFixed() const { return askItem(item_, &CDataItem::isFixed); }

bool CDataItemInformationSender::isItemEvaluationOff() const {
  return askItem(item_, &CDataItem::isEvaluationOff);
}

bool CDataItemInformationSender::isItemQuantityFixed() const {
  return askItem(item_, &CDataItem::isQuantityFixed);
}

bool CDataItemInformationSender::isItemPriceFixed() const {
  return askItem(item_, &CDataItem::isPriceFixed);
}

CExecutableAtomsList::CExecutableAtomsList() : ids_{23, 24, 25, 30, 26, 31, 27, 29, 33, 34} {}
