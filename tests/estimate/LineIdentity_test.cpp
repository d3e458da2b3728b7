// A line node's identity within its sheet (its Hash) and the name of the
// sheet it links (ChdDataCode) through copies, assignments, links and the
// import: a node that links a sheet names it, a node that links nothing
// names nothing, and no two lines of a sheet share a Hash. Saving and
// reloading rests on both. Each case is a fault the random walk found.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
TEST_F(ContainerTest, AnImportedListLineNamesItsListSheet) {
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

// Assigning one line from another gives it the other's content and link,
// not the other's place: its sheet, Hash, codes, row and layer stay.
TEST_F(ContainerTest, AssigningALineFromAnotherOfItsSheetKeepsTheHashesApart) {
  CNormalSekisanData* s = sheet("SD", "s");
  CNormalSekisanData* elsewhere = sheet("SD", "elsewhere");
  for (CNormalSekisanData* from : {s, elsewhere}) {
    SCOPED_TRACE(from == s ? "same sheet" : "another sheet");
    std::shared_ptr<CNormalSekisanNodeData> a = node(s, "SD");
    std::shared_ptr<CNormalSekisanNodeData> b = node(from, "SD", sheet("SD", "sub"));
    node(from, "SD");  // b's row differs from a's
    {
      CForceEdit force;
      b->setFieldText(fid::Layer, "3");
      b->setFieldText(fid::Meisyou, "b's");
    }
    const std::vector<int> place = {fid::Hash, fid::DataCode, fid::RowIndex, fid::Layer};
    std::vector<std::string> before;
    for (int id : place) before.push_back(a->getFieldText(id));
    *a = *b;
    EXPECT_EQ(a->getSubSheet(), b->getSubSheet());
    expectNamesItsLink(*a);
    EXPECT_EQ(a->getFieldText(fid::Meisyou), "b's");
    EXPECT_EQ(a->getParent(), s);
    for (std::size_t i = 0; i < place.size(); ++i) EXPECT_EQ(a->getFieldText(place[i]), before[i]) << place[i];
    EXPECT_NE(a->getFieldText(fid::Hash), b->getFieldText(fid::Hash));
  }
}

// Copying another node's content into a linked node (copySekisanData,
// mergeItem) leaves its link, and so the name of its link.
TEST_F(ContainerTest, CopyingAnotherNodesContentKeepsTheNameOfTheLink) {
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
// (its fixed flag is its sub-sheet's), but the link names the sheet and
// takes it over.
TEST_F(ContainerTest, ALinkToAFixedSheetNamesIt) {
  CNormalSekisanData* s = sheet("SD", "s");
  CNormalSekisanData* fixed = sheet("SD", "fixed");
  fixed->setFixedTree(true);
  std::shared_ptr<CNormalSekisanNodeData> viaNode = node(s, "SD", sheet("SD", "before"));
  viaNode->linkSheet(fixed);
  EXPECT_EQ(viaNode->getSubSheet(), fixed);
  expectNamesItsLink(*viaNode);
  EXPECT_EQ(viaNode->getFieldText(fid::Meisyou), "fixed");
  std::shared_ptr<CNormalSekisanNodeData> viaContainer = node(s, "SD");
  complex_->linkNode(viaContainer.get(), fixed);
  expectNamesItsLink(*viaContainer);
  viaContainer->setFieldText(fid::Meisyou, "refused");
  EXPECT_EQ(viaContainer->getFieldText(fid::Meisyou), "fixed");
}

// A copy of a linked line placed by the container (createNodeFrom,
// appendNode) is not linked; it names no sheet either.
TEST_F(ContainerTest, APlacedCopyOfALinkedLineNamesWhatItLinks) {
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
// goes on to save a sheet that is gone. The refresh holds what it saves,
// and writes back nothing the release deleted.
TEST_F(ContainerTest, ARefreshWhoseOldSheetTakesTheNewOneWithItUsesNoFreedSheet) {
  CNormalSekisanData* o = sheet("SD", "o");
  CNormalSekisanData* u = sheet("SD", "u");
  CNormalSekisanData* p = sheet("SD", "p");
  node(o, "SD", u);
  node(o, "SD", p);
  std::shared_ptr<CNormalSekisanNodeData> l = node(p, "SD");
  l->CLinkageInterface::link(o);  // o -> p -> l -> o
  ASSERT_TRUE(p->getLines().find(l.get()));
  const std::string released = code(o), refreshed = code(u);
  log_.clear();
  p->getLines().updateCurrent(u);  // heap-use-after-free under ASan before the mend
  EXPECT_EQ(complex_->findSheet(released), nullptr);
  EXPECT_EQ(complex_->findSheet(refreshed), nullptr);
  for (const std::string& entry : log_) EXPECT_EQ(entry.find(" write "), std::string::npos) << entry;
}
