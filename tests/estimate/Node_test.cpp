// Line nodes: linking and what it takes over, the exchange with the
// sub-sheet by kind, the node's macros, the tree walks, records and copies.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataitems/CStdData.h"
#include "foundation/CException.h"
#include "platform/errors.h"
#include "tests/estimate/estimate_fixture.h"

namespace {

using namespace fid;

// The caption and closing text expected on the message boxes of the macro-error test.
const std::string kTitle = "マクロの注意またはエラー";
const std::string kTail = "で、マクロの注意またはエラー発生";

class Node : public estimate_test::EstimateTest {
 protected:
  // An "SD" sheet standing for one priced item, with its own text.
  static std::shared_ptr<CNormalSekisanData> priceSheet(const std::string& code, const std::string& tanka) {
    // Price and backup price are equal, and the sheet's own text is what an "SD" link copies into
    // RefScript.
    auto sheet = makeTestSheet(code, "SD", "1");
    sheet->setFieldText(Tanka, tanka);
    sheet->setFieldText(BkupTanka, tanka);
    sheet->setText("own text");
    return sheet;
  }
};

TEST_F(Node, AnUnlinkedNode) {
  // Every link-dependent call on an unlinked node is expected to do nothing, leaving its name as
  // set.
  auto node = makeNode();
  node->setFieldText(Meisyou, "kept");
  EXPECT_FALSE(node->hasChildren());
  EXPECT_FALSE(node->isFixed(0));
  EXPECT_FALSE(node->isEvaluationOff(0));
  EXPECT_FALSE(node->hasFixedFlag8());
  EXPECT_FALSE(node->containsSheet(node.get()));
  EXPECT_EQ(node->getSubSheet(), nullptr);
  node->prepareScriptEnvironment();
  node->takeLinkedValues();
  node->sendToLinked();
  node->refreshLinked();
  EXPECT_EQ(node->getFieldText(Meisyou), "kept");
  // A copy is made only from a node; passing a sheet yields nullptr.
  EXPECT_EQ(makeNodeCopy(makeSheet().get()), nullptr);
}

TEST_F(Node, LinkingTakesTheSheetOver) {
  struct Case {
    std::string kind, refScript;
  };
  // Only an "SD" sheet's text reaches the node's RefScript, as both text and source; the other
  // kinds leave it empty.
  for (const Case& c : {Case{"SD", "own text"}, Case{"ST", ""}, Case{"MS", ""}, Case{"UT", ""}}) {
    SCOPED_TRACE(c.kind);
    auto sheet = priceSheet("00000012", "250");
    sheet->setFieldText(Attribute, c.kind);
    auto top = makeTestSheet("T", "LL");
    // The node is placed as "SD" but takes the sheet's kind, name and prices on linking.
    auto node = linkedNode(*top, "SD", *sheet);
    EXPECT_EQ(node->getSubSheet(), sheet.get());
    EXPECT_EQ(node->getFieldText(ChdDataCode), "00000012");
    EXPECT_EQ(node->getFieldText(Attribute), c.kind);
    EXPECT_EQ(node->getFieldText(Meisyou), "sheet 00000012");
    EXPECT_EQ(node->getFieldText(Tanka), "250");
    EXPECT_EQ(node->getFieldText(BkupTanka), "250");
    EXPECT_EQ(node->getFieldText(RefScript), c.refScript);
    EXPECT_EQ(node->getFieldSource(RefScript), c.refScript);
    EXPECT_EQ(node->getFieldText(DataCode), "T");  // its own identity stays

    // Unlinking empties ChdDataCode and takes the node off the sheet's list.
    node->linkSheet(nullptr);
    EXPECT_EQ(node->getFieldText(ChdDataCode), "");
    EXPECT_EQ(sheet->linkingCount(), 0u);
  }
}

TEST_F(Node, LinkingKeepsTheValuesOfBothSplits) {
  auto sheet = makeTestSheet("S", "SD", "2");
  setSplitValue(*sheet, 0, Tanka, "30");
  setSplitValue(*sheet, 1, Tanka, "40");
  setSplitValue(*sheet, 0, RefDataCode, "R0");
  auto node = makeNode();
  // Linked once with each split active: both splits are copied either way and the active split is
  // left as it was.
  for (int active : {1, 0}) {
    SCOPED_TRACE(active);
    setActiveSplit(active);
    node->linkSheet(sheet.get());
    EXPECT_EQ(splitValue(*node, 0, Tanka), "30");
    EXPECT_EQ(splitValue(*node, 1, Tanka), "40");
    EXPECT_EQ(splitValue(*node, 0, TaniSuuryou), "2");
    EXPECT_EQ(splitValue(*node, 0, RefDataCode), "R0");
    EXPECT_EQ(getActiveSplit(), active);
  }
  // Sent down split by split as well.
  setSplitValue(*node, 0, Tanka, "31");
  // Only split 0 changed, so after sending down, split 1 of the sheet still holds 40.
  node->refreshLinked();
  EXPECT_EQ(splitValue(*sheet, 0, Tanka), "31");
  EXPECT_EQ(splitValue(*sheet, 1, Tanka), "40");
}

TEST_F(Node, ACycleIsRefused) {
  auto top = makeTestSheet("T", "LL");
  auto middle = makeTestSheet("M", "LL");
  // down links top to middle; back sits on middle, so linking back to middle or to top would close
  // a loop.
  auto down = linkedNode(*top, "LL", *middle);
  auto back = placeNode(*middle, "SD", 1);
  const std::vector<std::function<void(CNormalSekisanNodeData&, CSekisanData*)>> links = {
      [](CNormalSekisanNodeData& n, CSekisanData* s) { n.linkSheet(s); },
      [](CNormalSekisanNodeData& n, CSekisanData* s) { n.setLinkOnly(s); },
  };
  for (const auto& link : links) {
    for (CNormalSekisanData* target : {top.get(), middle.get()}) {
      try {
        // Both ways of linking must refuse by throwing a RunTimeException with a message, leaving
        // back unlinked and naming nothing.
        link(*back, target);
        ADD_FAILURE() << "linked";
      } catch (const RunTimeException& e) {
        EXPECT_FALSE(e.getMessage().empty());
      }
      EXPECT_EQ(back->getLinkedSheet(), nullptr);
      EXPECT_EQ(back->getFieldText(ChdDataCode), "");
    }
  }
  // The refusals leave the counts untouched: nothing links top, and only down links middle.
  EXPECT_EQ(top->linkingCount(), 0u);
  EXPECT_EQ(middle->linkingCount(), 1u);
  auto leaf = makeTestSheet("L", "SD");
  // A sheet outside the chain is accepted.
  back->linkSheet(leaf.get());
  EXPECT_EQ(back->getLinkedSheet(), leaf.get());
  top->recalcTree();  // the walks end
  top->markTreeDirty();
}

// A linked node takes the sub-sheet's header and, in each split, its price;
// a node of a non-list kind also its unit quantity and rate. Nothing else,
// and the active split is back afterwards.
TEST_F(Node, TakingTheLinkedValues) {
  struct Case {
    const char* kind;
    bool takesQuantityAndRate;
  };
  for (const Case& c : {Case{"SD", true}, Case{"ST", false}}) {
    SCOPED_TRACE(c.kind);
    auto top = makeTestSheet("T", "LL");
    auto sub = makeTestSheet("S", c.kind);  // the node takes its kind
    auto node = linkedNode(*top, c.kind, *sub);
    for (int split : {0, 1}) {
      setSplitValue(*node, split, Suuryou, "4");
      setSplitValue(*node, split, Kingaku, "44");
      setSplitValue(*node, split, TaniSuuryou, "8");
      setSplitValue(*node, split, Rate, "9");
    }
    {
      CForceEdit force;
      // Each header field gets a distinct value tagged with its field ID, so a field copied into
      // the wrong place would show.
      for (int id : {Meisyou, Kikaku, Tani, IndexCaption, Abstract, RefMemo})
        sub->setFieldText(id, "sub " + plat::intToStr(id));
      // Material is a header field the node must not take.
      sub->setFieldText(Material, "not taken");
    }
    for (int split : {0, 1}) {
      const std::string n = plat::intToStr(split);
      setSplitValue(*sub, split, Tanka, "10" + n);
      setSplitValue(*sub, split, TaniSuuryou, "2" + n);
      setSplitValue(*sub, split, Rate, "0.5" + n);
      // The sub-sheet's quantity and amount are set too, to show they are never taken.
      setSplitValue(*sub, split, Suuryou, "99");
      setSplitValue(*sub, split, Kingaku, "999");
    }
    setActiveSplit(0);
    node->takeLinkedValues();
    // takeLinkedValues must restore the active split it found.
    EXPECT_EQ(getActiveSplit(), 0);
    // Header fields are read with split 1 active.
    setActiveSplit(1);
    for (int id : {Meisyou, Kikaku, Tani, IndexCaption, Abstract, RefMemo})
      EXPECT_EQ(node->getFieldText(id), "sub " + plat::intToStr(id)) << id;
    EXPECT_NE(node->getFieldText(Material), "not taken");
    for (int split : {0, 1}) {
      SCOPED_TRACE(split);
      const std::string n = plat::intToStr(split);
      EXPECT_EQ(splitValue(*node, split, Tanka), "10" + n);
      // An "ST" node keeps its own unit quantity 8 and rate 9; an "SD" node takes the sub-sheet's
      // 2n and 0.5n.
      EXPECT_EQ(splitValue(*node, split, TaniSuuryou), c.takesQuantityAndRate ? "2" + n : "8");
      EXPECT_EQ(splitValue(*node, split, Rate), c.takesQuantityAndRate ? "0.5" + n : "9");
      EXPECT_EQ(splitValue(*node, split, Suuryou), "4");
      EXPECT_EQ(splitValue(*node, split, Kingaku), "44");
    }
  }
}

TEST_F(Node, RecalculationExchangesWithTheSubSheetByKind) {
  struct Case {
    std::string kind;
    std::string nodeSuuryou, nodeTanka, nodeKingaku;  // before
    std::string subSuuryou, subTanka, subKingaku;     // sub-sheet afterwards
    std::string tanka;                                // node afterwards
  };
  const Case cases[] = {
      // Pushed down: quantity and price, then the amount the node worked out.
      {"SD", "3", "100", "", "3", "100", "300", "100"},
      // Pulled up: the sub-sheet's price.
      {"ST", "3", "1", "", "", "80", "", "80"},
      // Pushed down: the amount only (a "ZZ" amount comes from its
      // expression), and then the node's split values, its empty price too.
      {"ZZ", "", "", "55", "", "", "55", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Only the "ST" case uses an "ST" sub-sheet; "SD" and "ZZ" nodes link an "SD" one.
    auto sub = makeTestSheet("S", c.kind == "ST" ? "ST" : "SD");
    auto top = makeTestSheet("T", "LL");
    auto node = placeNode(*top, c.kind, 1);
    node->setLinkOnly(sub.get());
    // The sub-sheet's price of 80 is set after the link, so for "ST" only the recalculation can
    // bring it to the node.
    sub->setFieldText(Tanka, "80");
    // "ZZ" gets its amount 55 from an expression source rather than a plain value.
    if (c.kind == "ZZ") node->setFieldSource(Kingaku, c.nodeKingaku);
    for (auto [id, value] : {std::pair{Suuryou, c.nodeSuuryou}, {Tanka, c.nodeTanka}, {Kingaku, c.nodeKingaku}})
      if (!value.empty()) node->setFieldText(id, value);
    // For "SD", quantity 3 and price 100 go down and the amount 3 × 100 = 300 follows; for "ST"
    // the node's price 1 is replaced by the sub-sheet's 80.
    node->recalculate();
    EXPECT_EQ(sub->getFieldText(Suuryou), c.subSuuryou);
    EXPECT_EQ(sub->getFieldText(Tanka), c.subTanka);
    EXPECT_EQ(sub->getFieldText(Kingaku), c.subKingaku);
    EXPECT_EQ(node->getFieldText(Tanka), c.tanka);
  }
}

TEST_F(Node, CalculatingTheSheetPushesAnSDNodesQuantityAndAmountDown) {
  auto item = priceSheet("I", "100");
  auto top = makeTestSheet("T", "LL", "1");
  auto node = linkedNode(*top, "SD", *item);
  // Quantity 3 as a source and the linked price 100 give an amount of 300, which is pushed to the
  // item and reaches the top sheet's total and price.
  node->setFieldSource(Suuryou, "3");
  top->evaluate();
  EXPECT_EQ(node->getFieldText(Suuryou), "3");
  EXPECT_EQ(node->getFieldText(Kingaku), "300");
  EXPECT_EQ(item->getFieldText(Suuryou), "3");
  EXPECT_EQ(item->getFieldText(Kingaku), "300");
  EXPECT_EQ(top->getFieldText(Total), "300");
  EXPECT_EQ(top->getFieldText(Tanka), "300");
}

TEST_F(Node, AnSTNodeCalculatesItsSubSheetInsideTheRow) {
  auto breakdown = makeTestSheet("B", "ST", "2");
  // Two breakdown rows worth 1 × 100 and 2 × 150, for a sheet total of 400.
  auto a = placeNode(*breakdown, "", 1);
  a->setFieldText(Suuryou, "1");
  a->setFieldText(Tanka, "100");
  auto b = placeNode(*breakdown, "", 2);
  b->setFieldText(Suuryou, "2");
  b->setFieldText(Tanka, "150");
  auto top = makeTestSheet("T", "LL", "1");
  auto node = linkedNode(*top, "ST", *breakdown);
  breakdown->setFieldText(Meisyou, "renamed");
  node->setFieldText(Suuryou, "4");
  // Evaluating the top sheet calculates the breakdown inside the node's row: the node takes the
  // new name and a price of 200, half the total, and 4 × 200 = 800 becomes its amount and the top
  // total.
  top->evaluate();
  EXPECT_EQ(breakdown->getFieldText(Total), "400");
  EXPECT_EQ(node->getFieldText(Meisyou), "renamed");
  EXPECT_EQ(node->getFieldText(Tanka), "200");
  EXPECT_EQ(node->getFieldText(Kingaku), "800");
  EXPECT_EQ(top->getFieldText(Total), "800");
  EXPECT_TRUE(breakdown->isCalculated());
}

TEST_F(Node, MacroErrorsOfTheNodeAreShownAndTheNodeGoesOn) {
  auto node = makeNode();
  node->setFieldText(Meisyou, "N");
  // "1 +" is an incomplete expression on Suuryou; Tanka's source is still evaluated to 7
  // afterwards.
  node->setFieldSource(Suuryou, "1 +");
  node->setFieldSource(Tanka, "7");
  node->evaluate();
  EXPECT_EQ(node->getFieldText(Tanka), "7");
  ASSERT_EQ(box_->shown().size(), 2u);  // ours, then the exception's own
  EXPECT_EQ(box_->shown()[0].caption, kTitle);
  EXPECT_EQ(box_->shown()[0].text, "\r\n1: N　←\r\n\r\n\nセル[ D ]\n" + kTail);  // D: Suuryou's column

  // A failing line macro, then the user skips every later error.
  box_->clear();
  // Scripted answers: Ok to the first box, Cancel to the second, after which later errors are
  // expected to show no box.
  box_->script(plat::MsgResult::Ok);
  box_->script(plat::MsgResult::Cancel);
  node->setFieldSource(Suuryou, "2");
  // The failing macro is now the line's own text, while Suuryou's source is valid.
  node->setText("1 +");
  node->setDirty();
  node->evaluate();
  ASSERT_EQ(box_->shown().size(), 2u);
  EXPECT_EQ(box_->shown()[0].text, "\r\n1: N　←\r\n\r\n\n行マクロ\n" + kTail);
  // The field sources still evaluate although the line macro fails.
  EXPECT_EQ(node->getFieldText(Suuryou), "2");
  box_->clear();
  node->setDirty();
  // After the Cancel, a fresh evaluation with the same failing macro shows nothing.
  node->evaluate();
  EXPECT_TRUE(box_->shown().empty());
}

TEST_F(Node, ANodeUnderASheetWithEvaluationOffRunsNoMacros) {
  auto sub = makeTestSheet("S", "SD");
  // Turning evaluation off on the linked sheet is what makes the node's isEvaluationOff(0) true.
  sub->setEvaluationOff(true, FixedFlag);
  auto node = makeNode();
  node->linkSheet(sub.get());
  node->setText("$line = 1");
  node->setFieldSource(Kikaku, "\"k\"");
  EXPECT_TRUE(node->isEvaluationOff(0));
  // Neither the line macro nor the Kikaku source runs: $line stays unset and Kikaku stays empty.
  EXPECT_EQ(node->evaluateLine(""), "");
  node->executeAtoms();
  EXPECT_EQ(systemVariable("$line"), "");
  EXPECT_EQ(node->getFieldText(Kikaku), "");
}

TEST_F(Node, FlagsAreTheSubSheets) {
  auto sub = makeTestSheet("S", "SD");
  auto node = makeNode();
  node->linkSheet(sub.get());
  node->setFieldText(Suuryou, "1");
  sub->setFixed(true, FixedFlag);
  EXPECT_TRUE(node->isFixed(0));
  // The node reports fixed through its sub-sheet; its own flag cells are not set.
  EXPECT_FALSE(node->CDataItem::isFixed(FixedFlag));  // not its own flag cells
  // Writes to the node are refused while its sub-sheet is fixed: Suuryou stays 1 and the name is
  // not x.
  node->setFieldText(Suuryou, "2");
  node->setFieldText(Meisyou, "x");
  EXPECT_EQ(node->getFieldText(Suuryou), "1");
  EXPECT_NE(node->getFieldText(Meisyou), "x");
  // Bit 8 of the sub-sheet's flag likewise shows through hasFixedFlag8.
  sub->setFixedBit8(true, FixedFlag);
  EXPECT_TRUE(node->hasFixedFlag8());
}

TEST_F(Node, LayersNumberTheSubtreeByDepth) {
  auto s1 = makeTestSheet("1", "LL");
  auto s2 = makeTestSheet("2", "LL");
  auto s3 = makeTestSheet("3", "SD");
  auto top = makeTestSheet("T", "LL");
  auto n1 = linkedNode(*top, "LL", *s1);
  auto n2 = linkedNode(*s1, "LL", *s2);
  auto n3 = linkedNode(*s2, "SD", *s3);
  // Setting 0 on the top node gives it layer 1, and each deeper node, reached through a sub-sheet,
  // one more.
  n1->setLayer(0);
  EXPECT_EQ(n1->getFieldText(Layer), "1");
  EXPECT_EQ(n2->getFieldText(Layer), "2");
  EXPECT_EQ(n3->getFieldText(Layer), "3");
}

TEST_F(Node, RecordAndSplitHash) {
  auto node = makeNode();
  node->setFieldText(RefDataCode, "R9");
  node->setFieldText(Tanka, "12");
  node->setFieldText(Hash, "HASH");
  node->setFieldText(ExtFlag, "255");
  // toRecord returns a new item of data type 16: RefDataCode moves to RefLocateCode, Tanka to
  // BkupTanka, Hash is kept and ExtFlag 255 comes back as -1.
  std::unique_ptr<CDataItem> record = node->toRecord();
  EXPECT_EQ(record->getDataType(), 16);
  EXPECT_EQ(record->getFieldText(RefLocateCode), "R9");
  EXPECT_EQ(record->getFieldText(BkupTanka), "12");
  EXPECT_EQ(record->getFieldText(Hash), "HASH");
  EXPECT_EQ(record->getFieldText(ExtFlag), "-1");

  // With the split's modified flag reset, fetchSplit must read it without marking it modified.
  node->splitAt(0)->resetModified();
  EXPECT_EQ(node->fetchSplit(0)->getFieldText(Hash), "HASH");
  EXPECT_FALSE(node->splitAt(0)->isModified());
}

TEST_F(Node, ClearingOrDeletingANodeLeavesItsSubSheetAlone) {
  auto sub = makeTestSheet("S", "SD");
  sub->setFieldText(Kikaku, "kept");
  auto top = makeTestSheet("T", "LL");
  auto first = linkedNode(*top, "SD", *sub);
  auto second = linkedNode(*top, "SD", *sub);
  EXPECT_EQ(sub->linkingCount(), 2u);
  // clearDeep drops the link and empties ChdDataCode but leaves the sub-sheet as it was, with its
  // Kikaku and its other linking node.
  first->clearDeep();
  EXPECT_EQ(first->getLinkedSheet(), nullptr);
  EXPECT_EQ(first->getFieldText(ChdDataCode), "");
  EXPECT_EQ(sub->linkingCount(), 1u);
  EXPECT_EQ(sub->getFieldText(Kikaku), "kept");

  // Removing the node from its sheet and releasing the test's handle takes the last link away; the
  // sub-sheet stays alive.
  EXPECT_TRUE(top->getLines().remove(second));
  second.reset();
  EXPECT_EQ(sub->linkingCount(), 0u);
  EXPECT_TRUE(CDataItem::isAlive(sub.get()));
}

TEST_F(Node, CopiesAreUnlinkedAndOnNoSheet) {
  auto sub = makeTestSheet("S", "SD");
  auto top = makeTestSheet("T", "LL");
  auto node = linkedNode(*top, "SD", *sub);
  setSplitValue(*node, 0, Tanka, "3");
  // The copy keeps split values but has no link and no parent, so the sheet's count stays at 1.
  std::unique_ptr<CNormalSekisanNodeData> copy = makeNodeCopy(node.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getLinkedSheet(), nullptr);
  EXPECT_EQ(copy->getParent(), nullptr);
  EXPECT_EQ(splitValue(*copy, 0, Tanka), "3");
  EXPECT_EQ(sub->linkingCount(), 1u);

  // Assigning a node links to its sheet and takes its splits.
  auto other = makeNode();
  *other = *node;
  // Assignment, unlike the copy, links other to node's sheet, raising the count to 2.
  EXPECT_EQ(other->getLinkedSheet(), sub.get());
  EXPECT_EQ(splitValue(*other, 0, Tanka), "3");
  EXPECT_EQ(sub->linkingCount(), 2u);
}

// Raises from one field read, as a broken item might.
class BrokenItem : public CStdData {
 public:
  explicit BrokenItem(std::function<void()> raise) : raise_(std::move(raise)) {}
  std::string getFieldText(int id) const override {
    // Only a Tani read raises, so fields read before it are already written.
    if (id == Tani) raise_();
    return CStdData::getFieldText(id);
  }

 private:
  std::function<void()> raise_;
};

TEST_F(Node, FailuresWhileTakingAnItemOverAreShown) {
  struct Case {
    std::function<void()> raise;
    std::string caption, text;
  };
  const Case cases[] = {
      {[] { throw plat::EConvertError("bad number"); }, "EConvertError", "bad number"},
      {[] { throw RunTimeException("ours", "Item::get"); }, "例外：実行時エラー", "< メッセージ >\nours\n\n< 場所 >\nItem::get"},
  };
  for (const Case& c : cases) {
    box_->clear();
    BrokenItem item(c.raise);
    item.setFieldText(Meisyou, "name");
    item.setFieldText(UpdateDate, "2024/01/01");
    auto node = makeNode();
    // takeSource is expected to catch the failure and show it in one box, captioned by the
    // exception's type.
    node->takeSource(&item);
    ASSERT_EQ(box_->shown().size(), 1u);
    EXPECT_EQ(box_->shown()[0].caption, c.caption);
    EXPECT_EQ(box_->shown()[0].text, c.text);
    EXPECT_EQ(node->getFieldText(Meisyou), "name");  // written before the failure
    // UpdateDate stays empty even though the item carries one, so the take stopped at the failure.
    EXPECT_EQ(node->getFieldText(UpdateDate), "");
  }
}

}  // namespace
