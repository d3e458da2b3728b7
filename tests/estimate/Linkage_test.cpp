// Both sides of the link between line nodes and the sheets they link to.
#include <memory>
#include <vector>

#include "tests/estimate/estimate_fixture.h"

namespace {

using namespace fid;

class Linkage : public estimate_test::EstimateTest {};

// Linking the same sheet twice keeps one entry, so a counts two nodes: other and node.
TEST_F(Linkage, RelinkingMovesTheNodeAndLinkingTwiceKeepsOneEntry) {
  auto a = makeTestSheet("A", "SD");
  auto b = makeTestSheet("B", "SD");
  auto other = makeNode();
  other->link(a.get());
  auto node = makeNode();
  node->link(a.get());
  node->link(a.get());
  EXPECT_EQ(a->linkingCount(), 2u);
  // Relinking moves node from a's list to b's, leaving other where it was.
  node->link(b.get());
  EXPECT_EQ(node->getLinkedSheet(), b.get());
  EXPECT_EQ(a->getLinkingNodes(), std::vector<CLinkageInterface*>{other.get()});
  EXPECT_EQ(b->getLinkingNodes(), std::vector<CLinkageInterface*>{node.get()});
  // node is no longer in a's list, so removing it again reports false.
  EXPECT_FALSE(a->removeLink(node.get()));

  // Linking to none empties ChdDataCode; unlinked already, it still does.
  node->setFieldText(ChdDataCode, "B");
  node->link(nullptr);
  EXPECT_EQ(node->getLinkedSheet(), nullptr);
  EXPECT_EQ(node->getFieldText(ChdDataCode), "");
  EXPECT_EQ(b->linkingCount(), 0u);
  node->setFieldText(ChdDataCode, "x");
  node->link(nullptr);
  EXPECT_EQ(node->getFieldText(ChdDataCode), "");
}

TEST_F(Linkage, ADestroyedNodeLeavesItsSheetsList) {
  auto sheet = makeTestSheet("S", "SD");
  std::shared_ptr<CNormalSekisanNodeData> first = makeNode();
  auto second = makeNode();
  first->link(sheet.get());
  second->link(sheet.get());
  first.reset();
  // The released node is expected to drop itself from the sheet's list, leaving second as the only
  // entry.
  EXPECT_EQ(sheet->linkingCount(), 1u);
  EXPECT_EQ(sheet->getLinkingNodes(), std::vector<CLinkageInterface*>{second.get()});
}

TEST_F(Linkage, ADestroyedSheetLeavesItsNodesAliveAndUnlinked) {
  auto sheet = makeTestSheet("00000012", "SD");
  std::vector<std::shared_ptr<CNormalSekisanNodeData>> nodes;
  for (int i = 0; i < 3; ++i) {
    nodes.push_back(makeNode());
    nodes.back()->linkSheet(sheet.get());
  }
  EXPECT_EQ(sheet->linkingCount(), 3u);
  // Destroying the sheet unlinks its three nodes but leaves them alive, and unlike link(nullptr)
  // it keeps their ChdDataCode at the old code.
  sheet.reset();
  for (const auto& node : nodes) {
    EXPECT_TRUE(CDataItem::isAlive(node.get()));
    EXPECT_EQ(node->getLinkedSheet(), nullptr);
    EXPECT_EQ(node->linkedSheet(), nullptr);
    EXPECT_EQ(node->getFieldText(ChdDataCode), "00000012");
  }
}

TEST_F(Linkage, DirtinessClimbsThroughTheLinkingNodes) {
  auto top1 = makeTestSheet("T1", "SD");
  auto top2 = makeTestSheet("T2", "SD");
  auto sub = makeTestSheet("S", "SD");
  auto n1 = linkedNode(*top1, "SD", *sub);
  auto n2 = linkedNode(*top2, "SD", *sub);
  for (CDataItem* item : std::initializer_list<CDataItem*>{top1.get(), top2.get(), n1.get(), n2.get(), sub.get()})
    item->clearDirty();
  // The marking climbs to both linking nodes and on to their parent sheets, but not to the sheet
  // it starts from.
  sub->markLinkingNodesDirty();
  EXPECT_TRUE(n1->needsRecalc());
  EXPECT_TRUE(n2->needsRecalc());
  EXPECT_TRUE(top1->needsRecalc());
  EXPECT_TRUE(top2->needsRecalc());
  EXPECT_FALSE(sub->needsRecalc());
}

}  // namespace
