// Trees thousands of levels deep: every walk costs time in step with the
// tree, and a tree deeper than the walks' bound is refused by each
// recursive walk before it changes anything, naming the sheet it starts
// at. Walks that keep no stack of their own (dirtiness, containment, the
// flagged sum) go to any depth.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataitems/CDataList.h"
#include "dataitems/DataItemFunctions.h"
#include "estimate/EstimateWalks.h"
#include "foundation/CException.h"
#include "macro/CScriptDataFunctions.h"
#include "dataitems/CDataStack.h"
#include "tests/estimate/container_fixture.h"
#include "tests/support/thread_stack.h"

using namespace estimate_test;

namespace {

const char kTooDeep[] = "シートの階層が深すぎるため、処理できません。";

// A calculation takes some kilobytes of stack a level, several times that
// under the sanitizers: the deep calculations run on a thread of their own
// with room for them.
constexpr std::size_t kDeepStack = std::size_t{1} << 30;

constexpr auto onStack = vt_test::onThreadStack;

void onLargeStack(const std::function<void()>& work) { onStack(kDeepStack, work); }

// A chain of list-kind sheets, each linking the next through a node (so a
// calculation of the first calculates every one), and at the bottom a
// flagged line with its amount.
struct Chain {
  std::vector<std::shared_ptr<CNormalSekisanData>> sheets;
  std::vector<std::shared_ptr<CNormalSekisanNodeData>> nodes;
  std::shared_ptr<CNormalSekisanNodeData> leaf;
};

class DeepTrees : public EstimateTest {
 protected:
  static Chain chain(std::size_t levels, const std::string& kind = "ST") {
    Chain c;
    c.sheets.push_back(makeTestSheet("S0", kind, "1"));
    for (std::size_t i = 1; i < levels; ++i) {
      c.sheets.push_back(makeTestSheet("S" + std::to_string(i), kind, "1"));
      c.nodes.push_back(linkedNode(*c.sheets[i - 1], kind, *c.sheets[i]));
      setSplitValue(*c.nodes.back(), 0, fid::Suuryou, "1");
      setSplitValue(*c.nodes.back(), 1, fid::Suuryou, "1");
    }
    c.leaf = placeNode(*c.sheets.back(), "SD", 1);
    for (int split : {0, 1}) setSplitValue(*c.leaf, split, fid::Kingaku, "5");
    return c;
  }

  static double flaggedSum(const Chain& c) {
    auto top = makeTestSheet("T", "SD", "1");
    auto dust = makeTestSheet("D", "SD", "1");
    CDataList flagged;
    flagged.addShared(c.leaf);
    return DataItemFunctions::sumKingakuOnFlag(top.get(), dust.get(), c.sheets.front().get(), &flagged, "ExtFlag",
                                               1, "");
  }
};

// What a refused walk must leave: per sheet and node the fields the walks
// write and the states they set.
std::vector<std::string> fingerprint(const Chain& c) {
  std::vector<std::string> prints;
  auto add = [&](const CAbstractSekisanData& item) {
    std::string print = item.getText() + "|" + item.getFieldText(fid::Layer) + "|" + item.getFieldText(fid::Total) +
                        "|" + item.getFieldText(fid::FixedFlag) + "|" + (item.isCalculated() ? "c" : "-") +
                        (item.needsRecalc() ? "d" : "-");
    for (int split : {0, 1})
      for (int id : {fid::Tanka, fid::BkupTanka, fid::Kingaku})
        print += "|" + item.splitAt(split)->getFieldText(id);
    prints.push_back(print);
  };
  for (const auto& sheet : c.sheets) add(*sheet);
  for (const auto& node : c.nodes) add(*node);
  add(*c.leaf);
  return prints;
}

void expectTooDeep(const std::function<void()>& walk, const std::string& sheet, const std::string& location) {
  try {
    walk();
    ADD_FAILURE() << "no exception";
  } catch (const RunTimeException& e) {
    EXPECT_EQ(e.getMessage(), std::string(kTooDeep) + "\r\n[" + sheet + "] sheet " + sheet);
    EXPECT_EQ(e.getLocation(), location);
  }
}

TEST_F(DeepTrees, EveryRecursiveWalkRefusesATreePastTheBoundWithNothingChanged) {
  Chain c = chain(estimate_walks::kMaxTreeDepth + 1);
  for (const auto& sheet : c.sheets) {
    sheet->setText("1");
    for (int split : {0, 1}) {
      setSplitValue(*sheet, split, fid::Tanka, "10");
      setSplitValue(*sheet, split, fid::BkupTanka, "50");
    }
  }
  for (const auto& node : c.nodes)
    for (int split : {0, 1}) setSplitValue(*node, split, fid::BkupTanka, "50");
  c.sheets.front()->markTreeDirty();
  const std::vector<std::string> before = fingerprint(c);
  CNormalSekisanData& top = *c.sheets.front();
  // A node above the chain's first sheet.
  auto above = makeTestSheet("R", "ST", "1");
  CNormalSekisanNodeData& first = *linkedNode(*above, "ST", top);
  const std::vector<std::tuple<std::string, std::function<void()>, std::string, std::string>> walks = {
      {"evaluate", [&] { top.evaluate(); }, "S0", "CNormalSekisanData::evaluateText"},
      {"recalcTree", [&] { top.recalcTree(); }, "S0", "CNormalSekisanData::recalcTree"},
      {"recalcTreeSplit", [&] { top.recalcTreeSplit(0); }, "S0", "CNormalSekisanData::recalcTreeSplit"},
      {"setFixedTree", [&] { top.setFixedTree(true); }, "S0", "CNormalSekisanData::setFixedTree"},
      {"setEvaluationOffTree", [&] { top.setEvaluationOffTree(true); }, "S0",
       "CNormalSekisanData::setEvaluationOffTree"},
      {"clearSplitValues", [&] { top.clearSplitValues(1); }, "S0", "CNormalSekisanData::clearSplitValues"},
      {"clear", [&] { top.clear(); }, "S0", "CNormalSekisanData::clear"},
      {"clearStateText", [&] { top.clearStateText(); }, "S0", "CNormalSekisanData::clearStateText"},
      {"prepareScriptEnvironment", [&] { top.prepareScriptEnvironment(); }, "S0",
       "CNormalSekisanData::prepareScriptEnvironment"},
      // From a node: the sheet below it is named, and the node is left too.
      {"node setLayer", [&] { first.setLayer(5); }, "S0", "CNormalSekisanNodeData::setLayer"},
      {"node recalcTree", [&] { first.recalcTree(); }, "S0", "CNormalSekisanData::recalcTree"},
      {"node recalcTreeSplit", [&] { first.recalcTreeSplit(0); }, "S0", "CNormalSekisanData::recalcTreeSplit"},
      {"node clearSplitValues", [&] { first.clearSplitValues(1); }, "S0", "CNormalSekisanData::clearSplitValues"},
      {"node clearStateText", [&] { first.clearStateText(); }, "S0", "CNormalSekisanData::clearStateText"},
  };
  const std::string layer = first.getFieldText(fid::Layer);
  for (const auto& [what, walk, sheet, location] : walks) {
    SCOPED_TRACE(what);
    expectTooDeep(walk, sheet, location);
    EXPECT_TRUE(fingerprint(c) == before);
    EXPECT_EQ(first.getFieldText(fid::Layer), layer);
  }
  // One level less goes: the bound counts the sheets a walk stands on.
  c.nodes.back()->linkSheet(nullptr);
  EXPECT_NO_THROW(onLargeStack([&] { top.evaluate(); }));
  EXPECT_TRUE(c.sheets[c.sheets.size() - 2]->isCalculated());
  EXPECT_FALSE(c.sheets.back()->isCalculated());
}

// A calculation goes down only through lines of list kinds: through other
// lines it stands on one sheet however deep the tree, and runs.
TEST_F(DeepTrees, ACalculationThatDoesNotGoDownRunsOnATreePastTheBound) {
  Chain c = chain(estimate_walks::kMaxTreeDepth + 1, "SD");
  EXPECT_NO_THROW(c.sheets.front()->evaluate());
  EXPECT_TRUE(c.sheets.front()->isCalculated());
  EXPECT_FALSE(c.sheets[1]->isCalculated());
}

// The walks that keep no stack go past the bound.
TEST_F(DeepTrees, DirtinessContainmentAndTheFlaggedSumGoPastTheBound) {
  Chain c = chain(estimate_walks::kMaxTreeDepth + 1);
  for (const auto& sheet : c.sheets) sheet->clearDirty();
  c.sheets.front()->markTreeDirty();
  for (const auto& sheet : c.sheets) ASSERT_TRUE(sheet->needsRecalc());
  for (const auto& sheet : c.sheets) sheet->clearDirty();
  c.leaf->setDirty();
  for (const auto& sheet : c.sheets) ASSERT_TRUE(sheet->needsRecalc());
  EXPECT_TRUE(c.sheets.front()->containsSheet(c.sheets.back().get()));
  EXPECT_FALSE(c.sheets.back()->containsSheet(c.sheets.front().get()));
  EXPECT_TRUE(c.sheets.front()->holdsLine(c.leaf.get()));
  EXPECT_EQ(flaggedSum(c), 5.0);
}

// 10,000 levels: the calculation reaches the bottom, the flagged sum finds
// the leaf's amount, and the dirty marking from the top and from the leaf
// reach every level. Their times against shallower chains are
// bench/bench_deeptree's.
TEST_F(DeepTrees, TenThousandLevelsCalculateSumAndMark) {
  Chain c = chain(10000);
  EXPECT_EQ(flaggedSum(c), 5.0);
  onLargeStack([&] { c.sheets.front()->evaluate(); });
  for (const auto& sheet : c.sheets) ASSERT_TRUE(sheet->isCalculated());
  for (const auto& sheet : c.sheets) sheet->clearDirty();
  c.sheets.front()->markTreeDirty();
  for (const auto& node : c.nodes) ASSERT_TRUE(node->needsRecalc());
  for (const auto& sheet : c.sheets) sheet->clearDirty();
  c.leaf->setDirty();
  for (const auto& sheet : c.sheets) ASSERT_TRUE(sheet->needsRecalc());
}

// A calculation on a thread whose stack runs short before the bound ends
// with the same error, and everything it was inside is put back.
TEST_F(DeepTrees, ACalculationEndsWhereTheStackRunsShort) {
  Chain c = chain(10000);
  auto other = makeTestSheet("O", "LL");
  other->installMacroHost();
  const unsigned level = getCalcLevel();
  onStack(std::size_t{4} << 20, [&] {
    try {
      c.sheets.front()->evaluate();
      ADD_FAILURE() << "no exception";
    } catch (const RunTimeException& e) {
      EXPECT_EQ(e.getMessage().rfind(kTooDeep, 0), 0u) << e.getMessage();
    }
  });
  EXPECT_EQ(getCalcLevel(), level);
  EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
  EXPECT_EQ(Script::CScriptFunctionCellObject::getDataListDecorator(), &other->getDecorator());
  EXPECT_FALSE(c.sheets.front()->isCalculated());
}

// The container's walks: the deep copy, the tree save, the flag
// registration and the discard refuse a tree past the bound before they
// write, register or remove anything.
TEST_F(ContainerTest, TheContainersWalksRefuseATreePastTheBound) {
  std::vector<CNormalSekisanData*> sheets{sheet("ST", "S0")};
  std::vector<std::shared_ptr<CNormalSekisanNodeData>> nodes;
  for (unsigned i = 1; i <= estimate_walks::kMaxTreeDepth; ++i) {
    sheets.push_back(sheet("ST", "S" + std::to_string(i)));
    nodes.push_back(node(sheets[i - 1], "ST", sheets[i]));
  }
  {
    CForceEdit force;
    nodes.back()->setFieldText(fid::MarkupFlag, "1");
  }
  std::shared_ptr<CNormalSekisanNodeData> onTop = node(top_, "ST", sheets.front());
  const std::size_t registered = complex_->getCodeMap().count();
  const std::string name = code(sheets.front());
  const std::string tooDeep = std::string(kTooDeep) + "\r\n[" + name + "] S0";
  const std::vector<std::tuple<std::string, std::function<void()>, std::string>> walks = {
      {"copySheetTree", [&] { complex_->copySheetTree(sheets.front(), 0); }, "CSekisanDataComplex::copySheetTree"},
      {"saveSheetTree", [&] { complex_->saveSheetTree(sheets.front()); }, "CSekisanDataComplex::saveSheetTree"},
      {"registerSheetNodes", [&] { complex_->registerSheetNodes(sheets.front()); },
       "CSekisanDataComplex::registerSheetNodes"},
      {"registerNodeTree", [&] { complex_->registerNodeTree(onTop.get()); },
       "CSekisanDataComplex::registerSheetNodes"},
      {"removeNode", [&] { complex_->removeNode(top_, onTop.get(), true); }, "CSekisanDataComplex::removeNodeLines"},
      {"linkNode", [&] { complex_->linkNode(onTop.get(), nullptr); }, "CSekisanDataComplex::removeNodeLines"},
  };
  for (const auto& [what, walk, location] : walks) {
    SCOPED_TRACE(what);
    log_.clear();
    try {
      walk();
      ADD_FAILURE() << "no exception";
    } catch (const RunTimeException& e) {
      EXPECT_EQ(e.getMessage(), tooDeep);
      EXPECT_EQ(e.getLocation(), location);
    }
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(complex_->getCodeMap().count(), registered);
    EXPECT_EQ(onTop->getSubSheet(), sheets.front());
    EXPECT_EQ(nodesOf(top_).size(), 1u);
    EXPECT_FALSE(complex_->getFlagLists().getList("=M").contains(nodes.back().get()));
  }

  // Within the bound (the bottom level cut off) they go, the copy as deep
  // as its source.
  nodes.back()->linkSheet(nullptr);
  CNormalSekisanData* copy = nullptr;
  onLargeStack([&] {
    copy = complex_->copySheetTree(sheets.front(), 0);
    complex_->saveSheetTree(sheets.front());
  });
  EXPECT_FALSE(log_.empty());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(estimate_walks::depthBelow(*copy), estimate_walks::kMaxTreeDepth);
}

}  // namespace
