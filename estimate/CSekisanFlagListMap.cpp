/*
 * Keeps, per flag key, an ordered list of line nodes held through CItemRef entries that own no
 * share, so a dead node's entry answers null from get(). Each CSekisanFlagList purges such entries
 * lazily on add and remove, and its readers skip them. CSekisanFlagListMap maps key text to these
 * lists. add and remove make a list on first use through getList, while find never makes one.
 * makeDataList turns the live nodes into a CDataList by taking a fresh share of each.
 */
#include "estimate/CSekisanFlagListMap.h"

#include <algorithm>

#include "dataitems/CDataList.h"
#include "estimate/CSekisanNodeData.h"

// ------------------------------------------------------------ one key's list

void CSekisanFlagList::dropDead() {
  // A dead node's entry answers null from get(); erasing those entries here keeps dead slots from
  // piling up in nodes_.
  std::erase_if(nodes_, [](const CItemRef& ref) { return ref.get() == nullptr; });
}

bool CSekisanFlagList::add(CSekisanNodeData* node) {
  // The duplicate check runs before the purge. contains compares against get(), which is null for
  // a dead entry, so a dead entry never counts as a duplicate.
  if (node == nullptr || contains(node)) return false;
  dropDead();
  nodes_.emplace_back(node);
  return true;
}

bool CSekisanFlagList::remove(const CSekisanNodeData* node) {
  dropDead();
  // The null test inside the predicate makes a null node match nothing, so remove(nullptr) returns
  // false once the purge is done.
  const auto it =
      std::find_if(nodes_.begin(), nodes_.end(), [&](const CItemRef& ref) { return node != nullptr && ref.get() == node; });
  if (it == nodes_.end()) return false;
  nodes_.erase(it);
  return true;
}

bool CSekisanFlagList::contains(const CSekisanNodeData* node) const {
  return node != nullptr &&
         std::any_of(nodes_.begin(), nodes_.end(), [&](const CItemRef& ref) { return ref.get() == node; });
}

// Counts through nodes(), so dead entries still sitting in nodes_ are not counted; for example,
// three entries with one dead give 2.
std::size_t CSekisanFlagList::count() const { return nodes().size(); }

std::vector<CSekisanNodeData*> CSekisanFlagList::nodes() const {
  std::vector<CSekisanNodeData*> live;
  for (const CItemRef& ref : nodes_)
    if (CDataItem* item = ref.get()) live.push_back(dynamic_cast<CSekisanNodeData*>(item));
  return live;
}

std::unique_ptr<CDataList> CSekisanFlagList::makeDataList() const {
  auto list = std::make_unique<CDataList>();
  // Only a node that some shared_ptr still owns yields a share. A live node held any other way
  // gives an empty lock and is left out.
  for (CSekisanNodeData* node : nodes())
    if (std::shared_ptr<CDataItem> share = node->weak_from_this().lock()) list->addShared(std::move(share));
  // Puts the new list's cursor on its first item before handing the list back.
  list->first();
  return list;
}

// --------------------------------------------------------------- the lists

const std::array<std::string, 5>& CSekisanFlagListMap::keys() {
  // This array fixes the visiting order. lists_ is a std::map sorted by key text, so walking
  // lists_ would give a different order.
  static const std::array<std::string, 5> order = {"=E3", "=S", "=E1", "=E2", "=M"};
  return order;
}

// operator[] default-constructs an empty list for a missing key, so an add or remove through the
// map can leave an empty entry behind.
CSekisanFlagList& CSekisanFlagListMap::getList(const std::string& key) { return lists_[key]; }

CSekisanFlagList* CSekisanFlagListMap::find(const std::string& key) {
  const auto it = lists_.find(key);
  return it != lists_.end() ? &it->second : nullptr;
}

void CSekisanFlagListMap::add(const std::string& key, CSekisanNodeData* node) {
  if (!key.empty() && node != nullptr) getList(key).add(node);
}

void CSekisanFlagListMap::remove(const std::string& key, const CSekisanNodeData* node) {
  if (!key.empty() && node != nullptr) getList(key).remove(node);
}
