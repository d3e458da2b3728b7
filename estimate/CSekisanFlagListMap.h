#pragma once
// The flag lists of one construction's estimate: for each flag key ("=E3",
// "=S", "=E1", "=E2", "=M") the line nodes that carry it. A list holds no
// share of its nodes (they belong to their sheets' line lists): a node
// that has died is absent from every answer.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataItem.h"

class CDataList;
class CSekisanNodeData;

// The nodes of one key, in the order they came.
class CSekisanFlagList {
 public:
  // Appends the node unless it is there; null: false.
  bool add(CSekisanNodeData* node);
  // False when the node was not there.
  bool remove(const CSekisanNodeData* node);
  bool contains(const CSekisanNodeData* node) const;
  // The live nodes.
  std::size_t count() const;
  std::vector<CSekisanNodeData*> nodes() const;
  // A list that shares the live nodes (their parents untouched), for a
  // flagged sum to walk; nodes that no share holds are left out.
  std::unique_ptr<CDataList> makeDataList() const;

 private:
  void dropDead();

  std::vector<CItemRef> nodes_;
};

class CSekisanFlagListMap {
 public:
  // The keys, in the order every flag operation visits them.
  static const std::array<std::string, 5>& keys();

  // The key's list, made empty when missing.
  CSekisanFlagList& getList(const std::string& key);
  // The key's list, or null (nothing is made).
  CSekisanFlagList* find(const std::string& key);
  // Nothing for an empty key or no node.
  void add(const std::string& key, CSekisanNodeData* node);
  void remove(const std::string& key, const CSekisanNodeData* node);

 private:
  std::map<std::string, CSekisanFlagList> lists_;
};
