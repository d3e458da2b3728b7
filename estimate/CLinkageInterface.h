#pragma once
// The two halves of the link between a line node and the sheet it links
// to (its sub-sheet): the node holds its linked sheet, the sheet knows every
// node that links to it. link() changes both sides together, and each side
// clears the other when it is destroyed, so neither keeps a dangling
// address: a destroyed node leaves its sheet's list, a destroyed sheet
// leaves its nodes alive and unlinked (their ChdDataCode unchanged).
//
// Neither side owns the other. The sheet's list holds no share of its
// nodes: a node lives while a line list or a caller holds it, and a node
// that is gone is absent from every answer.
#include <cstddef>
#include <vector>

#include "estimate/CAbstractSekisanData.h"

class CLinkageListInterface;

// The node side.
class CLinkageInterface : public CAbstractSekisanData {
 public:
  CLinkageInterface() = default;
  // A copy does not take the source's link.
  CLinkageInterface(const CLinkageInterface& source) : CAbstractSekisanData(source) {}
  // unlink().
  ~CLinkageInterface() override;

  // To another sheet (or to none): out of the old sheet's list, into the
  // new one's. Unlinked afterwards, the node's ChdDataCode is emptied
  // through its own setFieldText. The sheet already linked: no change.
  void link(CLinkageListInterface* sheet);
  // Out of the sheet's list (whatever that raises is swallowed) and
  // unlinked; nothing without a link.
  void unlink();
  // Forgets the sheet without touching any list; the sheet side only.
  void clearLink() { linked_ = nullptr; }
  virtual CLinkageListInterface* getLinkedSheet() const { return linked_; }

  virtual void takeLinkedValues() = 0;
  virtual void takeLinkedSplitValues(int index) = 0;
  virtual void recalcTree() = 0;
  virtual void recalcTreeSplit(int index) = 0;
  virtual void recalcLinkedSplit(int index) = 0;

 private:
  CLinkageListInterface* linked_ = nullptr;
};

// The sheet side.
class CLinkageListInterface : public CAbstractSekisanData {
 public:
  CLinkageListInterface() = default;
  // A copy is linked by no node.
  CLinkageListInterface(const CLinkageListInterface& source) : CAbstractSekisanData(source) {}
  // releaseLinks().
  ~CLinkageListInterface() override;

  // The live nodes that link to this sheet, in the order they linked: a
  // snapshot, so a walk may change the links as it goes.
  std::vector<CLinkageInterface*> getLinkingNodes() const;
  // Appends the node unless it is already there (null ignored).
  void addLink(CLinkageInterface* node);
  // False when the node was not there.
  bool removeLink(const CLinkageInterface* node);
  // Every node forgets this sheet (ChdDataCode untouched); the list empties.
  void releaseLinks();
  std::size_t linkingCount() const;
  // setDirty on every linking node.
  void markLinkingNodesDirty();

  virtual void recalcTree() = 0;
  virtual void recalcTreeSplit(int index) = 0;
  virtual void recalcSplit(int index) = 0;

 private:
  // Entries whose node has gone are dropped.
  void dropDead();

  std::vector<CItemRef> links_;
};
