// Flagged sums: the paths from flagged line nodes up to a target sheet,
// merged into one trace tree and folded back into a rounded amount.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataList.h"
#include "dataitems/DataItemFunctions.h"
#include "estimate/CSekisanDataTreeTraser.h"
#include "tests/estimate/estimate_fixture.h"

namespace {

using namespace fid;

using NodePtr = std::shared_ptr<CNormalSekisanNodeData>;
using SheetPtr = std::shared_ptr<CNormalSekisanData>;

class FlagSum : public estimate_test::EstimateTest {
 protected:
  static void set(CDataItem& item, int id, const std::string& text) {
    CForceEdit force;
    item.setFieldText(id, text);
  }
  // A flagged node with its amount on a sheet.
  static NodePtr flagged(CNormalSekisanData& sheet, const std::string& kingaku) {
    NodePtr node = placeNode(sheet, "SD", static_cast<int>(sheet.getLines().count()) + 1);
    set(*node, Kingaku, kingaku);
    return node;
  }
  // A node on a sheet linking a sub-sheet, with its quantity (set after the
  // link, which takes the sub-sheet's values over).
  static NodePtr via(CNormalSekisanData& sheet, CNormalSekisanData& sub, const std::string& suuryou,
                     const std::string& kind = "SD") {
    NodePtr node = linkedNode(sheet, kind, sub);
    set(*node, Attribute, kind);
    set(*node, Suuryou, suuryou);
    return node;
  }
  // The item rounds amounts by a rule of its own (a new sheet's holder
  // names a system rule).
  static void roundAmounts(CDataItem& item, const CRound& rule) {
    CRoundDecorator own(0);
    own.setRule(rule);
    CForceEdit force;
    item.setAmountRounding(own);
  }
  // A rule by decimal position: digits - 1 decimals.
  static CRound decimals(std::uint8_t method, unsigned digits) {
    CRound rule;
    rule.setMethod(method);
    rule.setPositionMode(CRound::kDecimalPosition);
    rule.setDigits(digits);
    return rule;
  }
  static CRound cutToWhole() { return decimals(CRound::kCut, 1); }

  // The flagged sum of the nodes through the registered service.
  double sum(const std::vector<NodePtr>& nodes, const std::string& mode = "") {
    CDataList list;
    for (const NodePtr& node : nodes) list.addShared(node);
    return DataItemFunctions::sumKingakuOnFlag(top_.get(), dust_.get(), target_.get(), &list, "ExtFlag", 1, mode);
  }

  SheetPtr top_ = makeTestSheet("T", "SD", "1");
  SheetPtr dust_ = makeTestSheet("D", "SD", "1");
  SheetPtr target_ = makeTestSheet("G", "SD", "1");
};

TEST_F(FlagSum, InstallingRegistersTheServiceAndUninstallingRemovesIt) {
  EXPECT_NE(getEstimateFlagSumService(), nullptr);
  uninstallEstimateDataFunctions();
  EXPECT_EQ(getEstimateFlagSumService(), nullptr);
  installEstimateDataFunctions();
  ASSERT_NE(getEstimateFlagSumService(), nullptr);
  EXPECT_NE(dynamic_cast<CCalcSumOfKingakuOnFlag*>(getEstimateFlagSumService()->makeSummer("x").get()), nullptr);
}

TEST_F(FlagSum, ANodeOnTheTargetIsAPathOfOneEntryRoundedAtTheRoot) {
  set(*top_, TaniSuuryou, "4");
  roundAmounts(*top_, cutToWhole());
  NodePtr node = flagged(*target_, "1003");
  CSekisanDataTreeTraser tracer(top_.get(), dust_.get(), target_.get());
  EXPECT_TRUE(tracer.traseNode(node.get()));
  const CTraseTreeItem* root = tracer.getTraseTree();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getObject(), top_.get());
  ASSERT_EQ(root->getChildren().size(), 1u);
  EXPECT_EQ(root->getChildren()[0]->getObject(), node.get());
  EXPECT_TRUE(root->getChildren()[0]->isLeaf());
  EXPECT_EQ(sum({node}), 250.0);  // 1003 / 4, cut
}

// target G holds A -> SA and B -> SB; SB holds C -> SA, so SA is linked twice
// below the target; SA holds the flagged F1 and F2. SA is also linked from
// the dust box and straight from the top node: neither adds anything.
TEST_F(FlagSum, PathsShareTheirCommonPartAndASheetLinkedTwiceCountsPerPath) {
  SheetPtr sa = makeTestSheet("SA", "SD", "2");
  SheetPtr sb = makeTestSheet("SB", "SD", "1");
  NodePtr a = via(*target_, *sa, "3");
  NodePtr b = via(*target_, *sb, "1");
  NodePtr c = via(*sb, *sa, "2");
  NodePtr fromDust = via(*dust_, *sa, "100");
  NodePtr fromTop = via(*top_, *sa, "100");
  NodePtr f1 = flagged(*sa, "100");
  NodePtr f2 = flagged(*sa, "50");
  // SA: (100 + 50) / 2 = 75; through A 75 * 3, through C and B 75 * 2.
  EXPECT_DOUBLE_EQ(sum({f1, f2, f1}), 375.0);

  CSekisanDataTreeTraser tracer(top_.get(), dust_.get(), target_.get());
  tracer.traseNode(f1.get());
  tracer.traseNode(f2.get());
  const CTraseTreeItem* root = tracer.getTraseTree();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildren().size(), 2u);
  const CTraseTreeItem* underA = root->getChildren()[0]->getChildren().at(0);
  EXPECT_EQ(underA->getObject(), sa.get());
  EXPECT_EQ(underA->holderCount(), 2);  // A and C
  ASSERT_EQ(underA->getChildren().size(), 2u);
  EXPECT_EQ(underA->getChildren()[0]->getObject(), f1.get());
  EXPECT_EQ(underA->getChildren()[1]->getObject(), f2.get());

  // Nothing reached the target: no tree, and the sum is 0.
  CSekisanDataTreeTraser lost(top_.get(), dust_.get(), target_.get());
  NodePtr inDust = flagged(*dust_, "7");
  EXPECT_FALSE(lost.traseNode(inDust.get()));
  EXPECT_EQ(lost.getTraseTree(), nullptr);
  EXPECT_EQ(sum({inDust}), 0.0);
}

// A sheet that no node links ends its branch only: the flagged amount
// counts whatever the order of the linking list.
TEST_F(FlagSum, ASheetLinkedByNoneIsADeadEndInEitherOrder) {
  for (bool orphanFirst : {true, false}) {
    SCOPED_TRACE(orphanFirst);
    SheetPtr orphan = makeTestSheet("O", "SD", "1");
    SheetPtr sa = makeTestSheet("SA", "SD", "1");
    NodePtr first;
    NodePtr second;
    if (orphanFirst) {
      first = via(*orphan, *sa, "5");
      second = via(*target_, *sa, "2");
    } else {
      first = via(*target_, *sa, "2");
      second = via(*orphan, *sa, "5");
    }
    NodePtr f = flagged(*sa, "10");
    EXPECT_DOUBLE_EQ(sum({f}), 20.0);
  }
}

// Links made without the refusal check form a cycle SA -> Y -> SY -> Z -> SA;
// walks and sums still end, and the cycle adds nothing.
TEST_F(FlagSum, LinksFormingACycleEnd) {
  SheetPtr sa = makeTestSheet("SA", "SD", "1");
  SheetPtr sy = makeTestSheet("SY", "SD", "1");
  NodePtr a = via(*target_, *sa, "1");
  NodePtr y = via(*sa, *sy, "2");
  NodePtr z = placeNode(*sy, "SD", 1);
  z->link(sa.get());
  set(*z, Suuryou, "3");
  set(*z, Kingaku, "7");
  NodePtr f = flagged(*sy, "10");
  // SY (10 + 7) through Y (2) and SA into A: the loop back through Z is
  // not followed.
  EXPECT_DOUBLE_EQ(sum({f, z}), 34.0);
}

TEST_F(FlagSum, AmountsAndRoundings) {
  struct Case {
    const char* name;
    const char* kingaku;
    const char* sheetUnit;
    const char* nodeKind;
    const char* modeArgument;
    const char* modeVariable;
    double expected;
  };
  // F (the amount) on SA (the unit quantity; a unit quantity of 0 with a
  // rule that cuts to whole amounts) linked by A (the kind, quantity 1, its
  // own rule half up to one decimal, none for the tiny amounts) on the
  // target.
  const Case cases[] = {
      {"tiny amounts count as 0", "0.00000005", "1", "SD", "", "", 0.0},
      {"just above the limit counts", "0.0000002", "1", "SD", "", "", 0.0000002},
      {"unit quantity 0 passes the sum on unrounded", "10.75", "0", "SD", "", "", 10.8},
      {"other kinds keep their own rule", "10.75", "1", "SD", "", "", 10.8},
      {"UT is cut to whole amounts", "10.75", "1", "UT", "", "", 10.0},
      {"UT keeps its own rule in AllRound", "10.75", "1", "UT", "AllRound", "", 10.8},
      {"the mode's letter case counts", "10.75", "1", "UT", "allround", "", 10.0},
      {"an empty mode takes the variable, trimmed", "10.75", "1", "UT", "", " AllRound ", 10.8},
      {"a given mode wins over the variable", "10.75", "1", "UT", "Other", "AllRound", 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setSystemVariable("$SyobunhiMode", std::string("\"") + c.modeVariable + "\"");
    SheetPtr sa = makeTestSheet("SA", "SD", c.sheetUnit);
    if (std::string(c.sheetUnit) == "0") roundAmounts(*sa, cutToWhole());
    NodePtr a = via(*target_, *sa, "1", c.nodeKind);
    if (std::string(c.kingaku) == "10.75") roundAmounts(*a, decimals(CRound::kHalfUp, 2));
    NodePtr f = flagged(*sa, c.kingaku);
    EXPECT_DOUBLE_EQ(sum({f}, c.modeArgument), c.expected);
    a->unlink();
  }
  EXPECT_EQ(CCalcSumOfKingakuOnFlag("").getMode(), "AllRound");
  EXPECT_EQ(CCalcSumOfKingakuOnFlag(" x ").getMode(), " x ");
}

}  // namespace
