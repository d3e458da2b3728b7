/*
 * Keeps the two sides of a node-to-sheet link consistent. The node stores one raw sheet pointer,
 * and the sheet stores CItemRef entries whose get() returns null once their node is gone. The
 * node's link and unlink call the sheet's addLink and removeLink. The sheet's releaseLinks calls
 * back only clearLink, so neither side recurses into the other. Dead entries are pruned before
 * each add or remove and skipped by every reader.
 */
#include "estimate/CLinkageInterface.h"

#include <algorithm>

#include "dataitems/FieldIDs.h"

// -------------------------------------------------------------- node side

CLinkageInterface::~CLinkageInterface() { unlink(); }

void CLinkageInterface::link(CLinkageListInterface* sheet) {
  // Linking the sheet already held skips all list work.
  if (sheet != linked_) {
    unlink();
    linked_ = sheet;
    if (linked_ != nullptr) linked_->addLink(this);
  }
  // Runs even when the sheet is unchanged, so link(nullptr) on an unlinked node still empties
  // ChdDataCode.
  if (linked_ == nullptr) setFieldText(fid::ChdDataCode, std::string());
}

void CLinkageInterface::unlink() {
  if (linked_ == nullptr) return;
  try {
    linked_->removeLink(this);
  } catch (...) {
    // The link ends whatever the sheet's list does.
  }
  // Cleared after the call, so the node ends unlinked even when removeLink throws.
  linked_ = nullptr;
}

// ------------------------------------------------------------- sheet side

CLinkageListInterface::~CLinkageListInterface() { releaseLinks(); }

void CLinkageListInterface::dropDead() {
  std::erase_if(links_, [](const CItemRef& link) { return link.get() == nullptr; });
}

std::vector<CLinkageInterface*> CLinkageListInterface::getLinkingNodes() const {
  std::vector<CLinkageInterface*> nodes;
  for (const CItemRef& link : links_)
    if (CDataItem* node = link.get()) nodes.push_back(static_cast<CLinkageInterface*>(node));
  return nodes;
}

void CLinkageListInterface::addLink(CLinkageInterface* node) {
  if (node == nullptr) return;
  dropDead();
  for (const CItemRef& link : links_)
    if (link.get() == node) return;
  links_.emplace_back(node);
}

bool CLinkageListInterface::removeLink(const CLinkageInterface* node) {
  dropDead();
  // The search runs before the null check, so a null node prunes dead entries and then reports
  // false.
  const auto it = std::find_if(links_.begin(), links_.end(), [&](const CItemRef& link) { return link.get() == node; });
  if (node == nullptr || it == links_.end()) return false;
  links_.erase(it);
  return true;
}

void CLinkageListInterface::releaseLinks() {
  const std::vector<CLinkageInterface*> nodes = getLinkingNodes();
  // The list is snapshotted and emptied first, then each node only drops its pointer; no node's
  // removeLink is reached.
  links_.clear();
  for (CLinkageInterface* node : nodes) node->clearLink();
}

std::size_t CLinkageListInterface::linkingCount() const {
  return static_cast<std::size_t>(
      std::count_if(links_.begin(), links_.end(), [](const CItemRef& link) { return link.get() != nullptr; }));
}

void CLinkageListInterface::markLinkingNodesDirty() {
  // Each entry is checked when its turn comes: a node may go meanwhile.
  const std::vector<CItemRef> links = links_;
  for (const CItemRef& link : links)
    if (CDataItem* node = link.get()) node->setDirty();
}
