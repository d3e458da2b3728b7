// Walks on a host's short-stack threads, and walks stopped part-way: a tree
// that fits on the thread is never refused; the discard, the deep copy, the
// flag registration, the tree recalculation, clear, the state text, the
// script environment, the tree save and the node walks go down by lists of
// their own (no level of them is refused once the tree was measured), also
// through the sheets breakdown lines stand for; an import refused as too
// deep takes back every sheet it made; a lower level's refusal always
// reaches the caller.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dataitems/CDataStack.h"
#include "dataitems/CLineData.h"
#include "dataitems/CTankahyouData.h"
#include "estimate/EstimateWalks.h"
#include "foundation/CException.h"
#include "tests/estimate/container_fixture.h"
#include "tests/estimate/sheet_chains.h"
#include "tests/support/thread_stack.h"

using namespace estimate_test;
using vt_test::kShortStacks;
using vt_test::onThreadStack;

namespace {

const char kTooDeep[] = "シートの階層が深すぎるため、処理できません。";

// Room for the deep walks that still recurse (the sanitizers' frames
// included), and for the data items' own walks of a deep unit-price chain.
constexpr std::size_t kDeepStack = std::size_t{1} << 30;

// Deep enough that no short thread holds the walks that recurse.
constexpr unsigned kDeeperThanAShortStack = 3000;
// Deep enough that no short thread holds even the lightest of them.
constexpr unsigned kMuchDeeperThanAShortStack = 8000;

using Walks = std::vector<std::pair<std::string, std::function<void()>>>;

// A two-sheet tree on each short thread: every walk goes.
TEST_F(EstimateTest, AShortThreadRunsEveryWalkOfATwoSheetTree) {
  std::shared_ptr<CNormalSekisanData> top = makeTestSheet("S0", "ST", "1");
  std::shared_ptr<CNormalSekisanData> below = makeTestSheet("S1", "ST", "1");
  std::shared_ptr<CNormalSekisanNodeData> link = linkedNode(*top, "ST", *below);
  std::shared_ptr<CNormalSekisanNodeData> leaf = placeNode(*below, "SD", 1);
  for (int split : {0, 1}) {
    setSplitValue(*link, split, fid::Suuryou, "2");
    setSplitValue(*leaf, split, fid::Kingaku, "5");
  }
  const Walks walks = {
      {"evaluate", [&] { top->evaluate(); }},
      {"recalcTree", [&] { top->recalcTree(); }},
      {"recalcTreeSplit", [&] { top->recalcTreeSplit(0); }},
      {"setFixedTree", [&] { top->setFixedTree(false); }},
      {"setEvaluationOffTree", [&] { top->setEvaluationOffTree(false); }},
      {"clearStateText", [&] { top->clearStateText(); }},
      {"prepareScriptEnvironment", [&] { top->prepareScriptEnvironment(); }},
      {"node setLayer", [&] { link->setLayer(3); }},
      {"node recalcTree", [&] { link->recalcTree(); }},
      {"node clearStateText", [&] { link->clearStateText(); }},
      {"clearSplitValues", [&] { top->clearSplitValues(0); }},
      {"clear", [&] { top->clear(); }},
  };
  for (std::size_t bytes : kShortStacks) {
    SCOPED_TRACE(bytes);
    onThreadStack(bytes, [&] {
      for (const auto& [what, walk] : walks) EXPECT_NO_THROW(walk()) << what;
    });
    EXPECT_EQ(leaf->getFieldText(fid::Layer), "5");
  }
}

// A calculation too deep for the thread ends with the refusal, whatever
// the thread's size, and leaves the calculations' state as it was.
TEST_F(EstimateTest, AShortThreadEndsACalculationTooDeepForItWithTheRefusal) {
  std::vector<std::shared_ptr<CNormalSekisanData>> sheets{makeTestSheet("S0", "ST", "1")};
  for (unsigned i = 1; i < 10000; ++i) {
    sheets.push_back(makeTestSheet("S" + std::to_string(i), "ST", "1"));
    linkedNode(*sheets[i - 1], "ST", *sheets[i]);
  }
  const unsigned level = getCalcLevel();
  for (std::size_t bytes : kShortStacks) {
    SCOPED_TRACE(bytes);
    onThreadStack(bytes, [&] {
      try {
        sheets.front()->evaluate();
        ADD_FAILURE() << "no refusal";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getMessage().rfind(kTooDeep, 0), 0u) << e.getMessage();
      }
    });
    EXPECT_EQ(getCalcLevel(), level);
    EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
    EXPECT_FALSE(sheets.front()->isCalculated());
  }
}

class StoppedWalks : public ContainerTest {
 protected:
  // A chain of sheets of the kind under a node on the top node.
  void chain(unsigned levels, const std::string& kind = "ST") {
    sheets_ = {sheet(kind, "S0")};
    for (unsigned i = 1; i < levels; ++i) {
      sheets_.push_back(sheet(kind, "S" + std::to_string(i)));
      nodes_.push_back(node(sheets_[i - 1], kind, sheets_[i]));
    }
    onTop_ = node(top_, kind, sheets_.front());
  }

  std::vector<CNormalSekisanData*> sheets_;
  std::vector<std::shared_ptr<CNormalSekisanNodeData>> nodes_;
  std::shared_ptr<CNormalSekisanNodeData> onTop_;
};

// The discard and the deep copy of a tree deeper than a short thread's
// stack would hold by recursion: each goes to its end, on every thread.
TEST_F(StoppedWalks, DiscardAndCopyOfADeepTreeFinishOnAShortThread) {
  for (std::size_t bytes : kShortStacks) {
    SCOPED_TRACE(bytes);
    const std::size_t registered = complex_->getCodeMap().count();
    chain(kDeeperThanAShortStack);
    CNormalSekisanData* copy = nullptr;
    onThreadStack(bytes, [&] { copy = complex_->copySheetTree(sheets_.front(), 0); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(estimate_walks::depthBelow(*copy), kDeeperThanAShortStack);
    EXPECT_EQ(complex_->getCodeMap().count(), registered + 2 * kDeeperThanAShortStack);
    std::shared_ptr<CNormalSekisanNodeData> onCopy = node(top_, "ST", copy);
    log_.clear();
    onThreadStack(bytes, [&] {
      EXPECT_TRUE(complex_->removeNode(top_, onTop_.get(), true));
      EXPECT_TRUE(complex_->removeNode(top_, onCopy.get(), true));
    });
    EXPECT_EQ(complex_->getCodeMap().count(), registered);
    EXPECT_TRUE(nodesOf(top_).empty());
    // Every sheet's record and every node's record deleted.
    std::size_t deletes = 0;
    for (const std::string& entry : log_) deletes += entry.find(" delete ") != std::string::npos;
    EXPECT_EQ(deletes, 2 * (2 * kDeeperThanAShortStack - 1) + 2) << (log_.empty() ? "" : log_.front());
    nodes_.clear();
  }
}

// The node walks, and a flag set over the tree, change the whole tree on
// every thread.
TEST_F(StoppedWalks, ANodesWalksFinishOnAShortThread) {
  chain(kDeeperThanAShortStack);
  nodes_.back()->setStateText("busy");
  for (int split : {0, 1}) setSplitValue(*nodes_.back(), split, fid::Kingaku, "7");
  for (std::size_t bytes : kShortStacks) {
    SCOPED_TRACE(bytes);
    const int layer = static_cast<int>(bytes >> 20);
    onThreadStack(bytes, [&] {
      onTop_->setLayer(layer);
      onTop_->clearStateText();
      onTop_->clearSplitValues(1);
      sheets_.front()->setEvaluationOffTree(true);
    });
    EXPECT_TRUE(sheets_.back()->isEvaluationOff(0));
    sheets_.back()->setEvaluationOff(false, fid::FixedFlag);
    EXPECT_EQ(onTop_->getFieldText(fid::Layer), std::to_string(layer + 1));
    EXPECT_EQ(nodes_.back()->getFieldText(fid::Layer), std::to_string(layer + kDeeperThanAShortStack));
    EXPECT_EQ(nodes_.back()->getStateText(), "");
    EXPECT_EQ(splitValue(*nodes_.back(), 1, fid::Kingaku), "");
    EXPECT_EQ(splitValue(*nodes_.back(), 0, fid::Kingaku), "7");
  }
}

// The tree walks that once recursed (the tree recalculation, the script
// environment, the tree save) go to the bottom of a tree deeper than a
// short thread's stack would hold by recursion, on every thread: none stops
// part-way with some prices taken and the rest not.
TEST_F(StoppedWalks, TreeWalksOfADeepTreeFinishWholeOnAShortThread) {
  // Sheets and nodes of a kind that takes backup prices.
  chain(kMuchDeeperThanAShortStack, "SD");
  const auto price = [](CAbstractSekisanData& item, int split) { return splitValue(item, split, fid::Tanka); };
  const auto setPrices = [&](const std::string& now, const std::string& backup) {
    for (CNormalSekisanData* sheet : sheets_)
      for (int split : {0, 1}) {
        setSplitValue(*sheet, split, fid::Tanka, now);
        setSplitValue(*sheet, split, fid::BkupTanka, backup);
      }
    for (const auto& node : nodes_)
      for (int split : {0, 1}) {
        setSplitValue(*node, split, fid::Tanka, now);
        setSplitValue(*node, split, fid::BkupTanka, backup);
      }
    sheets_.front()->markTreeDirty();
  };
  // What each walk leaves at the bottom of the tree.
  const std::vector<std::tuple<std::string, std::function<void()>, std::function<void()>>> walks = {
      {"recalcTree", [&] { sheets_.front()->recalcTree(); },
       [&] {
         EXPECT_EQ(price(*sheets_.back(), 0), "50");
         EXPECT_EQ(price(*nodes_.back(), 1), "50");
         EXPECT_EQ(price(*nodes_.front(), 0), "50");
       }},
      {"recalcTreeSplit", [&] { sheets_.front()->recalcTreeSplit(1); },
       [&] {
         EXPECT_EQ(price(*sheets_.back(), 1), "50");
         EXPECT_EQ(price(*sheets_.back(), 0), "10");
         EXPECT_EQ(price(*nodes_.front(), 1), "50");
       }},
      {"node recalcTree", [&] { onTop_->recalcTree(); },
       [&] { EXPECT_EQ(price(*nodes_.back(), 0), "50"); }},
      {"prepareScriptEnvironment", [&] { sheets_.front()->prepareScriptEnvironment(); }, [] {}},
      {"saveSheetTree", [&] { complex_->saveSheetTree(sheets_.front()); },
       [&] {
         EXPECT_FALSE(sheets_.back()->isAnyModified());
         EXPECT_FALSE(nodes_.back()->isAnyModified());
       }},
  };
  for (std::size_t bytes : kShortStacks) {
    for (const auto& [what, walk, check] : walks) {
      SCOPED_TRACE(what + " on " + std::to_string(bytes >> 20) + " MB");
      setPrices("10", "50");
      sheets_.back()->setModified();
      nodes_.back()->setModified();
      onThreadStack(bytes, [&] { EXPECT_NO_THROW(walk()); });
      check();
    }
  }
}

// A chain of sheets that are lines of the sheet above: clear goes down it
// on a short thread, each sheet's form cleared.
TEST_F(EstimateTest, ClearGoesDownADeepChainOfSheetLinesOnAShortThread) {
  std::vector<std::shared_ptr<CNormalSekisanData>> sheets{makeTestSheet("S0", "ST", "1")};
  for (unsigned i = 1; i < kMuchDeeperThanAShortStack; ++i) {
    sheets.push_back(makeTestSheet("S" + std::to_string(i), "ST", "1"));
    sheets[i - 1]->getLines().addShared(sheets[i]);
  }
  for (std::size_t bytes : kShortStacks) {
    SCOPED_TRACE(bytes);
    for (const auto& sheet : sheets) sheet->setFieldText(fid::GUIScript, "x");
    onThreadStack(bytes, [&] { EXPECT_NO_THROW(sheets.front()->clear()); });
    EXPECT_EQ(sheets.back()->getFieldText(fid::GUIScript), "");
    EXPECT_EQ(sheets[sheets.size() / 2]->getFieldText(fid::GUIScript), "");
  }
  for (auto& sheet : sheets) sheet->getLines().clear();
}

// A chain of estimate sheets behind breakdown lines of kind "ST"; the
// bottom sheet comes back through `bottom`.
std::shared_ptr<CNormalSekisanData> breakdownChain(unsigned levels, CNormalSekisanData*& bottom) {
  CDataItem* last = nullptr;
  auto top = std::static_pointer_cast<CNormalSekisanData>(
      chainBehindLines(levels, [](unsigned) { return false; }, &last));
  bottom = static_cast<CNormalSekisanData*>(last);
  return top;
}

constexpr std::size_t kTinyStack = 256 * 1024;

// Sheets chained through breakdown lines are levels of every walk: within
// the bound, clear, the state text and the script environment go to the
// bottom on a 256 KB thread and on the short ones; past it, they and the
// calculation are refused before anything changes.
TEST_F(EstimateTest, WalksCountTheLevelsOfSheetsBehindBreakdownLines) {
  CNormalSekisanData* bottom = nullptr;
  const auto mark = [&](CNormalSekisanData& top) {
    top.setFieldText(fid::GUIScript, "x");
    bottom->setFieldText(fid::GUIScript, "x");
    bottom->setStateText("busy");
    static_cast<CLineData*>(top.getLines().at(0))->setStateText("busy");
  };
  const auto line = [](CNormalSekisanData& top) { return top.getLines().at(0); };
  {
    const std::shared_ptr<CNormalSekisanData> top = breakdownChain(kMuchDeeperThanAShortStack, bottom);
    std::vector<std::size_t> stacks{kTinyStack};
    stacks.insert(stacks.end(), std::begin(kShortStacks), std::end(kShortStacks));
    for (std::size_t bytes : stacks) {
      SCOPED_TRACE(bytes);
      mark(*top);
      onThreadStack(bytes, [&] {
        EXPECT_NO_THROW(top->prepareScriptEnvironment());
        EXPECT_NO_THROW(top->clearStateText());
      });
      EXPECT_EQ(bottom->getStateText(), "");
      EXPECT_EQ(line(*top)->getStateText(), "");
      onThreadStack(bytes, [&] { EXPECT_NO_THROW(top->clear()); });
      EXPECT_EQ(bottom->getFieldText(fid::GUIScript), "");
      EXPECT_EQ(top->getFieldText(fid::GUIScript), "");
    }
  }
  const std::shared_ptr<CNormalSekisanData> top = breakdownChain(estimate_walks::kMaxTreeDepth + 1, bottom);
  const Walks walks = {
      {"clear", [&] { top->clear(); }},
      {"clearStateText", [&] { top->clearStateText(); }},
      {"prepareScriptEnvironment", [&] { top->prepareScriptEnvironment(); }},
      {"evaluate", [&] { top->evaluate(); }},
  };
  mark(*top);
  const unsigned level = getCalcLevel();
  for (const auto& [what, walk] : walks) {
    SCOPED_TRACE(what);
    onThreadStack(kTinyStack, [&] {
      try {
        walk();
        ADD_FAILURE() << "no refusal";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getMessage().rfind(kTooDeep, 0), 0u) << e.getMessage();
      }
    });
    EXPECT_EQ(top->getFieldText(fid::GUIScript), "x");
    EXPECT_EQ(bottom->getFieldText(fid::GUIScript), "x");
    EXPECT_EQ(bottom->getStateText(), "busy");
    EXPECT_EQ(line(*top)->getStateText(), "busy");
    EXPECT_FALSE(top->isCalculated());
    EXPECT_EQ(getCalcLevel(), level);
  }
}

// A chain that changes class level by level: each estimate sheet's one
// breakdown line stands for a unit-price sheet, whose one breakdown line
// stands for the next estimate sheet. Clear and the state text go to its
// bottom on a 256 KB thread, from either class at the top; with the top
// put among the bottom's rows (a loop), they end.
TEST_F(EstimateTest, ClearAndStateTextGoDownAChainThatChangesClassEveryLevel) {
  for (unsigned levels : {kMuchDeeperThanAShortStack, kMuchDeeperThanAShortStack + 1}) {
    const bool estimateOnTop = levels % 2 == 0;
    SCOPED_TRACE(estimateOnTop ? "an estimate sheet on top" : "a unit-price sheet on top");
    CDataItem* bottom = nullptr;
    const std::shared_ptr<CDataItem> top =
        chainBehindLines(levels, [](unsigned level) { return level % 2 == 0; }, &bottom);
    for (bool loop : {false, true}) {
      SCOPED_TRACE(loop ? "looped" : "open");
      if (loop) static_cast<CTankahyouData*>(bottom)->getRows().add(top);
      top->setFieldText(fid::GUIScript, "x");
      bottom->setFieldText(fid::GUIScript, "x");
      bottom->setStateText("busy");
      onThreadStack(kTinyStack, [&] {
        EXPECT_NO_THROW(top->clearStateText());
        EXPECT_NO_THROW(top->clear());
      });
      EXPECT_EQ(bottom->getStateText(), "");
      EXPECT_EQ(bottom->getFieldText(fid::GUIScript), "");
      EXPECT_EQ(top->getFieldText(fid::GUIScript), "");
    }
    static_cast<CTankahyouData*>(bottom)->getRows().clear();
  }
}

// A unit-price chain: each sheet's one breakdown line owns the next sheet.
std::unique_ptr<CTankahyouData> unitPriceChain(unsigned levels) {
  std::unique_ptr<CDataItem> below;
  for (unsigned i = levels; i-- > 0;) {
    auto sheet = std::make_unique<CTankahyouData>();
    sheet->setFieldText(fid::Attribute, "ST");
    sheet->setFieldText(fid::Meisyou, "U" + std::to_string(i));
    if (below) {
      auto line = std::make_shared<CLineData>();
      line->setFieldText(fid::Attribute, "ST");
      EXPECT_EQ(line->setReference(std::move(below)), nullptr);
      sheet->getRows().add(line);
    }
    below = std::move(sheet);
  }
  return std::unique_ptr<CTankahyouData>(static_cast<CTankahyouData*>(below.release()));
}

// An import past the bound is refused and takes back every sheet it made;
// a node refreshed from it keeps the sheet it linked. A chain within the
// bound goes, every level registered.
TEST_F(StoppedWalks, AnImportRefusedAsTooDeepLeavesNothingBehind) {
  chain(2);
  const std::size_t registered = complex_->getCodeMap().count();
  const std::size_t flagged = complex_->getFlagLists().getList("=M").count();
  onThreadStack(kDeepStack, [&] {
    try {
      complex_->convertData(std::unique_ptr<CDataItem>(unitPriceChain(estimate_walks::kMaxTreeDepth + 1)));
      ADD_FAILURE() << "no refusal";
    } catch (const RunTimeException& e) {
      EXPECT_EQ(e.getMessage().rfind(kTooDeep, 0), 0u) << e.getMessage();
    }
    EXPECT_EQ(complex_->getCodeMap().count(), registered);
    try {
      complex_->refreshNode(*onTop_, std::unique_ptr<CDataItem>(unitPriceChain(estimate_walks::kMaxTreeDepth + 1)));
      ADD_FAILURE() << "no refusal";
    } catch (const RunTimeException& e) {
      EXPECT_EQ(e.getMessage().rfind(kTooDeep, 0), 0u) << e.getMessage();
    }
  });
  EXPECT_EQ(complex_->getCodeMap().count(), registered);
  EXPECT_EQ(complex_->getFlagLists().getList("=M").count(), flagged);
  EXPECT_EQ(onTop_->getSubSheet(), sheets_.front());
  EXPECT_EQ(nodesOf(top_).size(), 1u);

  CSekisanData* imported = complex_->convertData(std::unique_ptr<CDataItem>(unitPriceChain(20)));
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(estimate_walks::depthBelow(*imported), 20u);
  EXPECT_EQ(complex_->getCodeMap().count(), registered + 20);
}

// An import on a short thread either goes whole or is refused with
// nothing left behind (the item stays the test's: its own walks are the
// data items').
TEST_F(StoppedWalks, AnImportOnAShortThreadGoesWholeOrLeavesNothing) {
  for (std::size_t bytes : kShortStacks) {
    SCOPED_TRACE(bytes);
    const std::size_t registered = complex_->getCodeMap().count();
    std::unique_ptr<CTankahyouData> item = unitPriceChain(kDeeperThanAShortStack);
    CSekisanData* imported = nullptr;
    bool refused = false;
    onThreadStack(bytes, [&] {
      try {
        imported = complex_->convertListItem(item.get());
      } catch (const RunTimeException& e) {
        refused = true;
        EXPECT_EQ(e.getMessage().rfind(kTooDeep, 0), 0u) << e.getMessage();
      }
    });
    if (refused) {
      EXPECT_EQ(complex_->getCodeMap().count(), registered);
    } else {
      ASSERT_NE(imported, nullptr);
      EXPECT_EQ(complex_->getCodeMap().count(), registered + kDeeperThanAShortStack);
    }
  }
}

}  // namespace
