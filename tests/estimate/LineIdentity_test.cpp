// A line node's identity within its sheet (its Hash) and the name of the
// sheet it links (ChdDataCode) through copies, assignments, links and the
// import: a node that links a sheet names it, a node that links nothing
// names nothing, and no two lines of a sheet share a Hash. Saving and
// reloading rests on both.
//
// The cases marked DISABLED_ are faults the random walk found in code that
// is being changed elsewhere; each is to be enabled with its mend.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataitems/CLineData.h"
#include "dataitems/CTankahyouData.h"
#include "tests/estimate/container_fixture.h"

using namespace estimate_test;

namespace {

// The node names what it links: the linked sheet's DataCode, or nothing.
void expectNamesItsLink(const CSekisanNodeData& node) {
  const CSekisanData* sub = node.getSubSheet();
  EXPECT_EQ(node.getFieldText(fid::ChdDataCode), sub != nullptr ? sub->getFieldText(fid::DataCode) : std::string())
      << "links " << (sub != nullptr ? sub->getFieldText(fid::DataCode) : std::string("nothing"));
}

}  // namespace

// An "LL" breakdown line of a unit-price sheet becomes a node linking a new
// list sheet (linked without taking it over): the node still names it.
TEST_F(ContainerTest, DISABLED_AnImportedListLineNamesItsListSheet) {
  auto unit = std::make_unique<CTankahyouData>();
  unit->setFieldText(fid::Attribute, "ST");
  auto list = std::make_shared<CLineData>();
  list->setFieldText(fid::Attribute, "LL");
  unit->getRows().add(list);
  CSekisanData* made = complex_->convertData(std::unique_ptr<CDataItem>(std::move(unit)));
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(nodesOf(made).size(), 1u);
  ASSERT_NE(nodesOf(made)[0]->getSubSheet(), nullptr);
  expectNamesItsLink(*nodesOf(made)[0]);
}

// Assigning one line of a sheet from another gives it the other's content
// and link, not the other's place in the sheet.
TEST_F(ContainerTest, DISABLED_AssigningALineFromAnotherOfItsSheetKeepsTheHashesApart) {
  CNormalSekisanData* s = sheet("SD", "s");
  std::shared_ptr<CNormalSekisanNodeData> a = node(s, "SD");
  std::shared_ptr<CNormalSekisanNodeData> b = node(s, "SD", sheet("SD", "sub"));
  *a = *b;
  EXPECT_EQ(a->getSubSheet(), b->getSubSheet());
  EXPECT_NE(a->getFieldText(fid::Hash), b->getFieldText(fid::Hash));
}

// Copying another node's content into a linked node (copySekisanData,
// mergeItem) leaves its link, and so the name of its link.
TEST_F(ContainerTest, DISABLED_CopyingAnotherNodesContentKeepsTheNameOfTheLink) {
  CNormalSekisanData* s = sheet("SD", "s");
  CNormalSekisanData* y = sheet("SD", "y");
  std::shared_ptr<CNormalSekisanNodeData> a = node(s, "SD", y);
  std::shared_ptr<CNormalSekisanNodeData> b = node(s, "SD", sheet("SD", "z"));
  std::shared_ptr<CNormalSekisanNodeData> c = node(s, "SD");
  a->copySekisanData(*b);
  EXPECT_EQ(a->getSubSheet(), y);
  expectNamesItsLink(*a);
  c->mergeItem(*b);
  expectNamesItsLink(*c);
}

// A link to a fixed sheet: the node's own writes are refused from then on
// (its fixed flag is its sub-sheet's), but the link names the sheet.
TEST_F(ContainerTest, DISABLED_ALinkToAFixedSheetNamesIt) {
  CNormalSekisanData* s = sheet("SD", "s");
  CNormalSekisanData* fixed = sheet("SD", "fixed");
  fixed->setFixedTree(true);
  std::shared_ptr<CNormalSekisanNodeData> viaNode = node(s, "SD", sheet("SD", "before"));
  viaNode->linkSheet(fixed);
  EXPECT_EQ(viaNode->getSubSheet(), fixed);
  expectNamesItsLink(*viaNode);
  std::shared_ptr<CNormalSekisanNodeData> viaContainer = node(s, "SD");
  complex_->linkNode(viaContainer.get(), fixed);
  expectNamesItsLink(*viaContainer);
}

// A copy of a linked line placed by the container (createNodeFrom,
// appendNode) is not linked; it names no sheet either.
TEST_F(ContainerTest, DISABLED_APlacedCopyOfALinkedLineNamesWhatItLinks) {
  CNormalSekisanData* s = sheet("SD", "s");
  std::shared_ptr<CNormalSekisanNodeData> linked = node(s, "SD", sheet("SD", "sub"));
  std::shared_ptr<CNormalSekisanNodeData> placed = complex_->createNodeFrom(s, 1, linked.get());
  ASSERT_NE(placed, nullptr);
  expectNamesItsLink(*placed);
  std::shared_ptr<CNormalSekisanNodeData> appended = complex_->appendNode(s, linked.get());
  ASSERT_NE(appended, nullptr);
  expectNamesItsLink(*appended);
}

// A row refreshed from a registered sheet in a tree that loops back into
// itself (a link made past the refusal, through the node side's own link):
// releasing the row's old sheet takes the new one with it, and the refresh
// goes on to save a sheet that is gone. The refresh holds what it saves.
TEST_F(ContainerTest, DISABLED_ARefreshWhoseOldSheetTakesTheNewOneWithItUsesNoFreedSheet) {
  CNormalSekisanData* o = sheet("SD", "o");
  CNormalSekisanData* u = sheet("SD", "u");
  CNormalSekisanData* p = sheet("SD", "p");
  node(o, "SD", u);
  node(o, "SD", p);
  std::shared_ptr<CNormalSekisanNodeData> l = node(p, "SD");
  l->CLinkageInterface::link(o);  // o -> p -> l -> o
  ASSERT_TRUE(p->getLines().find(l.get()));
  p->getLines().updateCurrent(u);  // heap-use-after-free under ASan before the mend
  EXPECT_EQ(complex_->findSheet(code(o)), nullptr);
}
