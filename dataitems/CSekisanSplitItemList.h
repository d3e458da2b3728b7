#pragma once
// The fields that live in the split blocks of an estimate item: read from
// and written to the block of the active split; every other field stays on
// the item itself. A fixed set; every instance holds the same ids.
#include <set>

class CSekisanSplitItemList {
 public:
  CSekisanSplitItemList();

  bool contains(int id) const { return ids_.count(id) > 0; }
  // The field keeping the macro text of a value field; 0 for none.
  int getScriptField(int id) const;
  const std::set<int>& ids() const { return ids_; }

 private:
  std::set<int> ids_;
};
