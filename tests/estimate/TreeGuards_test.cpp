// What keeps the container's tree sound at its edges: the top node and the
// dust box are no sheet a line links to and are never removed, a deep copy
// that cannot copy a sub-sheet leaves no stale code behind, emptying the
// dust box ends, and a split index that does not exist recalculates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CLineData.h"
#include "foundation/CException.h"
#include "foundation/OnScopeExit.h"
#include "tests/estimate/container_fixture.h"

using namespace estimate_test;

namespace {

const char kFixedRefused[] = "トップノードまたはゴミ箱のシートにはリンクできません。";

std::size_t countOf(const std::vector<std::string>& log, const std::string& entry) {
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

std::size_t countStarting(const std::vector<std::string>& log, const std::string& head) {
  return static_cast<std::size_t>(
      std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(head, 0) == 0; }));
}

}  // namespace

// ---------------------------------------------- the top node and the dust box

TEST_F(ContainerTest, NoLineLinksToTheTopNodeOrTheDustBox) {
  CNormalSekisanData* a = sheet("ST", "a");
  CNormalSekisanData* b = sheet("ST", "b");
  std::shared_ptr<CNormalSekisanNodeData> x = node(a, "ST", b);
  const std::vector<std::function<void(CSekisanData*)>> links = {
      [&](CSekisanData* s) { complex_->linkNode(x.get(), s); },
      [&](CSekisanData* s) { x->linkSheet(s); },
      [&](CSekisanData* s) { x->setLinkOnly(s); },
  };
  for (CSekisanData* fixed : {top_, dust_}) {
    for (std::size_t i = 0; i < links.size(); ++i) {
      SCOPED_TRACE(code(fixed) + " form " + std::to_string(i));
      log_.clear();
      try {
        links[i](fixed);
        ADD_FAILURE() << "linked";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getMessage(), kFixedRefused);
      }
      // Nothing changed: the old link, its code, the sheet it linked.
      EXPECT_EQ(x->getSubSheet(), b);
      EXPECT_EQ(x->getFieldText(fid::ChdDataCode), code(b));
      EXPECT_EQ(fixed->linkingCount(), 0u);
      EXPECT_TRUE(complex_->isRegistered(b));
      EXPECT_TRUE(log_.empty());
    }
  }
}

// A dust-box line linked to the top node (the refusal stands in the way, so
// it is linked beneath the container's operations) and every removal path:
// the two fixed sheets stay, with their lines.
TEST_F(ContainerTest, NoRemovalDeletesTheTopNodeOrTheDustBox) {
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> onTop = node(top_, "ST", a);
  const std::vector<std::pair<std::string, std::function<void()>>> removals = {
      {"discarding a dust-box line that links the top node",
       [&] {
         std::shared_ptr<CNormalSekisanNodeData> d = node(dust_, "ST");
         d->link(top_);
         complex_->removeNode(dust_, d.get(), true);
       }},
      {"taking it out into the dust box",
       [&] {
         std::shared_ptr<CNormalSekisanNodeData> d = node(dust_, "ST");
         d->link(top_);
         complex_->removeNode(dust_, d.get(), false);
       }},
      {"deleting", [&] { complex_->deleteSheet(top_); complex_->deleteSheet(dust_); }},
      {"releasing", [&] {
         for (bool discard : {true, false}) {
           complex_->releaseSheet(top_, discard);
           complex_->releaseSheet(dust_, discard);
         }
       }},
      {"disposing", [&] {
         for (bool discard : {true, false}) {
           complex_->disposeSheet(top_, discard);
           complex_->disposeSheet(dust_, discard);
         }
       }},
  };
  for (const auto& [what, remove] : removals) {
    SCOPED_TRACE(what);
    const std::size_t dustLines = dust_->getLines().count();
    log_.clear();
    remove();
    EXPECT_EQ(complex_->findSheet("00000000"), top_);
    EXPECT_EQ(complex_->findSheet("99999999"), dust_);
    EXPECT_EQ(nodesOf(top_), (std::vector<CNormalSekisanNodeData*>{onTop.get()}));
    EXPECT_EQ(onTop->getSubSheet(), a);
    EXPECT_EQ(dust_->getLines().count(), dustLines);
    EXPECT_EQ(countStarting(log_, "sheet delete"), 0u);
    EXPECT_EQ(countOf(log_, "node delete " + logName(*onTop)), 0u);
    EXPECT_EQ(top_->linkingCount(), 0u);
    EXPECT_EQ(dust_->linkingCount(), 0u);
  }
}

// --------------------------------------------------------------- deep copies

TEST_F(ContainerTest, ANodeWhoseSubSheetIsNotCopiedKeepsNoCode) {
  // The codes run out before the sub-sheet's copy.
  {
    complex_->getCodeMap().setHighestCode(3);
    CNormalSekisanData* c = sheet("SD", "c");
    CNormalSekisanData* a = sheet("ST", "a");
    std::shared_ptr<CNormalSekisanNodeData> toC = node(a, "SD", c);
    CNormalSekisanData* copy = complex_->copySheetTree(a, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(nodesOf(copy).size(), 1u);
    EXPECT_EQ(nodesOf(copy)[0]->getSubSheet(), nullptr);
    EXPECT_EQ(nodesOf(copy)[0]->getFieldText(fid::ChdDataCode), "");
    EXPECT_EQ(toC->getFieldText(fid::ChdDataCode), code(c));
    complex_->getCodeMap().setHighestCode(CSekisanDataCodeMap::kHighestCode);
  }
  // A tree that links back into itself: the node that closes the loop.
  CNormalSekisanData* a = sheet("ST", "A");
  CNormalSekisanData* b = sheet("ST", "B");
  CNormalSekisanData* s = sheet("ST", "S");
  std::shared_ptr<CNormalSekisanNodeData> toB = node(a, "ST", b);
  std::shared_ptr<CNormalSekisanNodeData> back = node(s, "ST", a);
  b->getLines().addShared(back);  // B shares S's line: A -> B -> A
  CNormalSekisanData* copy = complex_->copySheetTree(a, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(nodesOf(copy).size(), 1u);
  CSekisanData* bCopy = nodesOf(copy)[0]->getSubSheet();
  ASSERT_NE(bCopy, nullptr);
  ASSERT_EQ(nodesOf(bCopy).size(), 1u);
  EXPECT_EQ(nodesOf(bCopy)[0]->getSubSheet(), nullptr);
  EXPECT_EQ(nodesOf(bCopy)[0]->getFieldText(fid::ChdDataCode), "");
  EXPECT_EQ(back->getFieldText(fid::ChdDataCode), code(a));
}

// ------------------------------------------------------------------ removing

// Emptying the dust box without discarding: each line whose sheet loses its
// last link is replaced by a copy at the end, and the walk does not go on
// into the copies.
TEST_F(ContainerTest, TakingTheDustBoxLinesOutEndsWithEachLineOnce) {
  CNormalSekisanData* p = sheet("ST", "p");
  CNormalSekisanData* q = sheet("ST", "q");
  ASSERT_TRUE(complex_->releaseSheet(p, false));
  ASSERT_TRUE(complex_->releaseSheet(q, false));
  const std::vector<CNormalSekisanNodeData*> before = nodesOf(dust_);
  ASSERT_EQ(before.size(), 2u);
  std::vector<std::string> names;
  for (CNormalSekisanNodeData* line : before) names.push_back("node delete " + logName(*line));
  log_.clear();
  complex_->removeNodeLines(dust_, false);
  const std::vector<CNormalSekisanNodeData*> after = nodesOf(dust_);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(after[0]->getSubSheet(), p);
  EXPECT_EQ(after[1]->getSubSheet(), q);
  EXPECT_EQ(countStarting(log_, "node delete"), 2u);
  for (const std::string& name : names) EXPECT_EQ(countOf(log_, name), 1u);
  EXPECT_TRUE(complex_->isRegistered(p));
  EXPECT_TRUE(complex_->isRegistered(q));
}

// The container's own walks over a loop of registered sheets made beneath
// the link refusal (B shares S's line, which links A above it).
TEST_F(ContainerTest, TheContainersWalksEndOnALoop) {
  CNormalSekisanData* a = sheet("ST", "A");
  CNormalSekisanData* b = sheet("ST", "B");
  CNormalSekisanData* s = sheet("ST", "S");
  std::shared_ptr<CNormalSekisanNodeData> toB = node(a, "ST", b);
  std::shared_ptr<CNormalSekisanNodeData> back = node(s, "ST", a);
  b->getLines().addShared(back);
  {
    CForceEdit force;
    back->setFieldText(fid::MarkupFlag, "1");
  }
  complex_->registerSheetNodes(a);
  EXPECT_TRUE(complex_->getFlagLists().getList("=M").contains(back.get()));
  log_.clear();
  complex_->saveSheetTree(a);
  for (CSekisanData* written : {a, b}) EXPECT_EQ(countOf(log_, "sheet write S:" + code(written)), 1u);
  ASSERT_NE(complex_->copySheetTree(a, 0), nullptr);
  const std::string aCode = code(a);
  const std::string bCode = code(b);
  complex_->removeNodeLines(a, true);
  EXPECT_EQ(complex_->findSheet(aCode), nullptr);
  EXPECT_EQ(complex_->findSheet(bCode), nullptr);
  EXPECT_EQ(complex_->findSheet(code(s)), s);
}

// ---------------------------------------------------------------- the import

// A breakdown line that refers (and so belongs) to a foreign sheet which
// holds that very line: the sheet is converted once, and the line met again
// below it is left unlinked.
TEST_F(ContainerTest, AForeignSheetThatHoldsTheLineReferringToItIsConvertedOnce) {
  auto referring = std::make_shared<CLineData>();
  std::unique_ptr<CNormalSekisanData> owned = makeSheet();
  CNormalSekisanData* foreign = owned.get();
  {
    CForceEdit force;
    foreign->setFieldText(fid::Meisyou, "foreign");
  }
  ASSERT_EQ(referring->setReference(std::move(owned)), nullptr);
  referring->setFieldText(fid::Attribute, "SD");
  foreign->getLines().addShared(referring);
  OnScopeExit untie([&] { foreign->getLines().clear(); });
  CNormalSekisanData* target = sheet("ST", "target");
  const std::size_t sheets = complex_->getCodeMap().count();
  complex_->_convList(target, foreign);
  ASSERT_EQ(nodesOf(target).size(), 1u);
  CSekisanData* made = nodesOf(target)[0]->getSubSheet();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getFieldText(fid::Meisyou), "foreign");
  ASSERT_EQ(nodesOf(made).size(), 1u);
  EXPECT_EQ(nodesOf(made)[0]->getSubSheet(), nullptr);
  EXPECT_EQ(complex_->getCodeMap().count(), sheets + 1);
}

// ------------------------------------------------------- split recalculation

TEST_F(EstimateTest, RecalculatingASplitThatDoesNotExistDoesNothing) {
  auto sheet = makeTestSheet("S", "LL");
  auto sub = makeTestSheet("B", "SD");
  auto node = linkedNode(*sheet, "SD", *sub);
  const std::vector<std::function<void(int)>> recalcs = {
      [&](int index) { sheet->recalcTreeSplit(index); },
      [&](int index) { node->recalcTreeSplit(index); },
      [&](int index) { node->recalcLinkedSplit(index); },
  };
  const std::vector<CAbstractSekisanData*> items = {sheet.get(), sub.get(), node.get()};
  for (int index : {-1, 2}) {
    for (std::size_t i = 0; i < recalcs.size(); ++i) {
      SCOPED_TRACE("split " + std::to_string(index) + " form " + std::to_string(i));
      for (CAbstractSekisanData* item : items) {
        for (int split : {0, 1}) {
          setSplitValue(*item, split, fid::Tanka, "10");
          setSplitValue(*item, split, fid::BkupTanka, "50");
        }
        item->setDirty();
      }
      recalcs[i](index);
      for (const CAbstractSekisanData* item : items)
        for (int split : {0, 1}) EXPECT_EQ(splitValue(*item, split, fid::Tanka), "10");
    }
  }
  // A split that exists takes its backup price.
  node->recalcTreeSplit(1);
  EXPECT_EQ(splitValue(*sub, 1, fid::Tanka), "50");
  EXPECT_EQ(splitValue(*node, 1, fid::Tanka), "50");
  EXPECT_EQ(splitValue(*node, 0, fid::Tanka), "10");
}
