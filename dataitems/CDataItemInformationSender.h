#pragma once
// The channel through which a cell asks its item whether a value may be
// written or an expression evaluated, and the fixed order in which an
// item's cell expressions are evaluated.
#include <cstddef>
#include <vector>

class CDataItem;

class CDataItemInformationSender {
 public:
  explicit CDataItemInformationSender(CDataItem* item = nullptr) : item_(item) {}
  virtual ~CDataItemInformationSender() = default;
  CDataItemInformationSender(const CDataItemInformationSender&) = delete;
  CDataItemInformationSender& operator=(const CDataItemInformationSender&) = delete;

  void setItem(CDataItem* item) { item_ = item; }
  CDataItem* getItem() const { return item_; }

  // False without an item or under force edit; otherwise the item's answer
  // on its combined fixed flags (asked through its virtual operations).
  bool isItemFixed() const;
  bool isItemEvaluationOff() const;
  bool isItemQuantityFixed() const;
  bool isItemPriceFixed() const;

 private:
  CDataItem* item_;
};

// Meisyou, Kikaku, Tani, TaniSuuryou, Suuryou, Rate, Tanka, Kingaku,
// RefMemo, Abstract: the only cells whose expressions the item's cell
// evaluation runs, in this order.
class CExecutableAtomsList {
 public:
  CExecutableAtomsList();

  void first() { pos_ = 0; }
  void next() {
    if (pos_ < ids_.size()) ++pos_;
  }
  bool isEnd() const { return pos_ >= ids_.size(); }
  // Field id at the cursor; 0 at the end.
  int currentID() const { return isEnd() ? 0 : ids_[pos_]; }
  const std::vector<int>& ids() const { return ids_; }

 private:
  std::vector<int> ids_;
  std::size_t pos_ = 0;
};
