/*
 * Tests split blocks: a CSplitList owned by a CStdData holds numbered CSplitData blocks, and the
 * list's block-field calls send reads and writes of split fields to the block of the active split.
 * The fixture makes a fresh owner and list for each test, and block(n) reaches a block by its
 * position. Reads through split 0 give nothing, while writes reach block 0; only fields in the
 * CSekisanSplitItemList set are sent on. Further tests cover the calculation switch kept in the
 * Datas field, default rates, merging an item into a block, copying blocks between lists and the
 * script field of each split id.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "dataitems/CSekisanSplitItemList.h"
#include "dataitems/CSplitData.h"
#include "dataitems/CSplitList.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "tests/dataitems/item_test_support.h"

namespace {

// Datas of a block holding only the calculation switch, on and off.
const std::string kCalcOn = "\"CalcEnabled=\"\"\"\"\"";
// Quotes inside a pair are doubled: kCalcOn is the switch pair with an empty value and kCalcOff
// the pair with the value false.
const std::string kCalcOff = "\"CalcEnabled=\"\"false\"\"\"";

// Builds a rule that differs from the default only in its digits, so rules can be compared by
// value.
CRound ruleWithDigits(unsigned digits) {
  CRound rule;
  rule.setDigits(digits);
  return rule;
}

class SplitItems : public dataitems_test::ItemStateTest {
 protected:
  CStdData owner;
  CSplitList list{&owner};

  // Dereferences splitAt's pointer directly, so n must be a valid position.
  CSplitData& block(unsigned n) { return *list.splitAt(n); }
};

TEST_F(SplitItems, NewListHasTwoNumberedBlocksWithDefaults) {
  // Pinning the lengths catches an escape in the constants that was edited by mistake before any
  // block is compared.
  ASSERT_EQ(kCalcOn.size(), 18u);
  ASSERT_EQ(kCalcOff.size(), 23u);
  ASSERT_EQ(list.count(), 2u);
  for (unsigned n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    CSplitData& b = block(n);
    EXPECT_EQ(b.getFieldText(fid::Split), std::to_string(n));
    EXPECT_EQ(b.getFieldText(fid::ExtFlag), "0");
    EXPECT_EQ(b.getFieldText(fid::UserExtFlag), "0");
    EXPECT_EQ(b.getFieldText(fid::Datas), kCalcOn);
    EXPECT_TRUE(b.isCalcEnabled());
    EXPECT_EQ(b.getOwner(), &owner);
    EXPECT_EQ(b.getDataType(), 19);
    EXPECT_FALSE(b.hasChildren());
  }
  EXPECT_TRUE(list.getOwner() == &owner);
  // Calling createBlocks again does not add blocks on top of the existing two.
  list.createBlocks();  // again: still exactly two
  EXPECT_EQ(list.count(), 2u);
}

TEST_F(SplitItems, ReadsSkipTheBlankSplitWritesDoNot) {
  block(0).setFieldText(fid::Tanka, "10");
  block(1).setFieldText(fid::Tanka, "20");
  block(1).setFieldSource(fid::Tanka, "a*2");
  block(0).setFieldText(fid::Meisyou, "in block");

  // With split 1, text, source and atom all come from block 1, and the write lands there without
  // touching block 0's "10".
  setActiveSplit(1);
  EXPECT_EQ(list.getBlockFieldText(fid::Tanka), "20");
  EXPECT_EQ(list.getBlockFieldSource(fid::Tanka), "a*2");
  ASSERT_NE(list.findBlockAtom(fid::Tanka), nullptr);
  EXPECT_EQ(list.findBlockAtom(fid::Tanka)->getValue(), "20");
  list.setBlockFieldText(fid::Tanka, "25");
  EXPECT_EQ(block(1).getFieldText(fid::Tanka), "25");
  EXPECT_EQ(block(0).getFieldText(fid::Tanka), "10");

  // With split 0, every read comes back empty or null, yet the text write still reaches block 0.
  setActiveSplit(0);
  EXPECT_EQ(list.getBlockFieldText(fid::Tanka), "");
  EXPECT_EQ(list.getBlockFieldSource(fid::Tanka), "");
  EXPECT_EQ(list.findBlockAtom(fid::Tanka), nullptr);
  list.setBlockFieldText(fid::Tanka, "15");
  EXPECT_EQ(block(0).getFieldText(fid::Tanka), "15");

  // Meisyou is no split field: the blocks neither give nor take it.
  setActiveSplit(1);
  block(1).setFieldText(fid::Meisyou, "in block");
  EXPECT_FALSE(list.isBlockField(fid::Meisyou));
  EXPECT_EQ(list.getBlockFieldText(fid::Meisyou), "");
  EXPECT_EQ(list.findBlockAtom(fid::Meisyou), nullptr);
  list.setBlockFieldText(fid::Meisyou, "x");
  EXPECT_EQ(block(1).getFieldText(fid::Meisyou), "in block");
}

TEST_F(SplitItems, ExpressionGoesToEveryBlock) {
  setActiveSplit(0);
  // The return value counts the blocks written: 2 for a split field whatever the active split is,
  // and 0 for Meisyou.
  EXPECT_EQ(list.setBlockFieldSource(fid::Tanka, "b*3"), 2u);
  EXPECT_EQ(block(0).getFieldSource(fid::Tanka), "b*3");
  EXPECT_EQ(block(1).getFieldSource(fid::Tanka), "b*3");

  EXPECT_EQ(list.setBlockFieldSource(fid::Meisyou, "m"), 0u);
  EXPECT_FALSE(block(0).hasField(fid::Meisyou));
  EXPECT_FALSE(block(1).hasField(fid::Meisyou));
}

TEST_F(SplitItems, RefusedWritesAreSilent) {
  block(1).setReadOnly(true);
  setActiveSplit(1);
  // Block 1 is read-only, so neither write reaches it and neither throws; the source still lands
  // in block 0.
  EXPECT_NO_THROW(list.setBlockFieldText(fid::Tanka, "5"));
  EXPECT_NO_THROW(list.setBlockFieldSource(fid::Tanka, "x"));
  EXPECT_FALSE(block(1).hasField(fid::Tanka));
  EXPECT_EQ(block(0).getFieldSource(fid::Tanka), "x");
}

TEST_F(SplitItems, PositionsOutsideTheListRaise) {
  try {
    list.item(2);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    // item throws at position 2, past the last block, while at gives null; add ignores a null
    // block.
    EXPECT_STREQ(e.what(), "CAbstractDataBlockList::item");
  }
  EXPECT_EQ(list.at(2), nullptr);

  list.add(nullptr);
  EXPECT_EQ(list.count(), 2u);

  list.clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_TRUE(list.isEnd());
  setActiveSplit(1);
  // After clear there is no block 1, so reads and text writes through split 1 throw, the source
  // write reports 0 blocks and a read through split 0 still gives "".
  EXPECT_THROW(list.getBlockFieldText(fid::Tanka), std::out_of_range);
  EXPECT_THROW(list.setBlockFieldText(fid::Tanka, "1"), std::out_of_range);
  EXPECT_EQ(list.setBlockFieldSource(fid::Tanka, "x"), 0u);
  setActiveSplit(0);
  EXPECT_EQ(list.getBlockFieldText(fid::Tanka), "");  // the blank split reads nothing
}

TEST_F(SplitItems, ModifiedIgnoresTheBlankSplit) {
  list.resetModified();
  EXPECT_FALSE(list.isModified());
  block(0).setFieldText(fid::Tanka, "1");
  EXPECT_TRUE(block(0).isModified());
  // The list's flag ignores block 0, so only block 1's change sets it; resetModified still clears
  // both blocks.
  EXPECT_FALSE(list.isModified());
  block(1).setFieldText(fid::Tanka, "1");
  EXPECT_TRUE(list.isModified());
  list.resetModified();
  EXPECT_FALSE(block(0).isModified());
  EXPECT_FALSE(block(1).isModified());
}

TEST_F(SplitItems, CalcEnabledSwitchAndBackupPrice) {
  CSplitData& b = block(1);
  b.setFieldText(fid::Datas, "");
  // Empty Datas counts as on.
  EXPECT_TRUE(b.isCalcEnabled());

  b.setCalcEnabled(false);
  EXPECT_EQ(b.getFieldText(fid::Datas), kCalcOff);
  EXPECT_FALSE(b.isCalcEnabled());

  b.setFieldText(fid::Tanka, "100");
  b.setFieldText(fid::BkupTanka, "500");
  // applyBackupPrice copies BkupTanka into Tanka only while calculation is on: Tanka stays 100 and
  // becomes 500 once the switch is back on.
  b.applyBackupPrice();
  EXPECT_EQ(b.getFieldText(fid::Tanka), "100");
  b.setCalcEnabled(true);
  b.applyBackupPrice();
  EXPECT_EQ(b.getFieldText(fid::Tanka), "500");

  // Other pairs stay in their place; the switch moves to the end.
  b.setFieldText(fid::Datas, "\"CalcEnabled=\"\"false\"\"\",\"Mode=\"\"x\"\"\"");
  EXPECT_FALSE(b.isCalcEnabled());
  b.setCalcEnabled(true);
  EXPECT_EQ(b.getFieldText(fid::Datas), "\"Mode=\"\"x\"\"\"," + kCalcOn);
  // A value other than "false" means on.
  b.setFieldText(fid::Datas, "\"CalcEnabled=\"\"no\"\"\"");
  EXPECT_TRUE(b.isCalcEnabled());
}

TEST_F(SplitItems, DefaultRatesOnlyForSplitsZeroAndOne) {
  block(1).setFieldText(fid::Rate, " ");
  block(0).setFieldText(fid::Rate, "2");
  // Splits 2 and -1 leave every block unchanged.
  list.setDefaultRates(2);
  list.setDefaultRates(-1);
  EXPECT_EQ(block(1).getFieldText(fid::Rate), " ");
  EXPECT_FALSE(block(1).hasField(fid::TaniSuuryou));

  // For block 1 the blank Rate is replaced by "1.0" and TaniSuuryou is added; for block 0 the Rate
  // "2" is kept, but TaniSuuryou is still added.
  list.setDefaultRates(1);
  EXPECT_EQ(block(1).getFieldText(fid::Rate), "1.0");
  EXPECT_EQ(block(1).getFieldText(fid::TaniSuuryou), "1.0");
  EXPECT_FALSE(block(0).hasField(fid::TaniSuuryou));

  list.setDefaultRates(0);
  EXPECT_EQ(block(0).getFieldText(fid::Rate), "2");
  EXPECT_EQ(block(0).getFieldText(fid::TaniSuuryou), "1.0");
}

TEST_F(SplitItems, MergeTakesEverythingButIdentityCells) {
  CStdData parent;
  CSplitData& b = block(1);
  b.setParent(&parent);
  b.setFieldText(fid::Kikaku, "kept");
  b.setFieldText(fid::FixedFlag, "2");  // a fixed block still takes the merge
  // The price rule is saved so the test can show that the merge leaves it alone while it takes the
  // amount and quantity rules.
  const CRound priceBefore = b.getPriceRule();

  CStdData source;
  source.setText("source macro");
  source.setAmountRule(ruleWithDigits(4));
  source.setQuantityRule(ruleWithDigits(5));
  source.setPriceRule(ruleWithDigits(6));
  source.setFieldText(fid::Tanka, "100");
  source.setFieldSource(fid::Tanka, "50*2");
  source.setFieldText(fid::Meisyou, "M");
  for (int id : {fid::TanaLCode, fid::TanaSCode, fid::DataCode, fid::Hash, fid::Split})
    source.setFieldText(id, "from source");

  // The merge takes text, rules and fields from source, but not the identity fields; Split stays
  // "1", Kikaku, which source lacks, is kept, and the parent is unchanged.
  b.mergeItem(source);

  EXPECT_EQ(b.getText(), "source macro");
  EXPECT_EQ(b.getAmountRule(), ruleWithDigits(4));
  EXPECT_EQ(b.getQuantityRule(), ruleWithDigits(5));
  EXPECT_EQ(b.getPriceRule(), priceBefore);
  EXPECT_EQ(b.getFieldText(fid::Tanka), "100");
  EXPECT_EQ(b.getFieldSource(fid::Tanka), "50*2");
  EXPECT_EQ(b.getFieldText(fid::Meisyou), "M");
  EXPECT_EQ(b.getFieldText(fid::Kikaku), "kept");
  EXPECT_EQ(b.getFieldText(fid::Split), "1");
  for (int id : {fid::TanaLCode, fid::TanaSCode, fid::DataCode, fid::Hash}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(b.hasField(id));
  }
  EXPECT_EQ(b.getParent(), &parent);

  // Merging a block into itself changes nothing.
  b.mergeItem(b);  // the block itself: nothing
  EXPECT_EQ(b.getFieldText(fid::Meisyou), "M");
}

TEST_F(SplitItems, CopyBlocksRenumbersAndTakesTheOwnersRoundings) {
  CStdData otherOwner;
  CSplitList other(&otherOwner);
  other.splitAt(1)->setFieldText(fid::Tanka, "300");
  other.splitAt(1)->setCalcEnabled(false);
  auto third = std::make_unique<CSplitData>();
  third->setFieldText(fid::Split, "7");
  other.add(std::move(third));

  {
    // The owner's roundings are set inside a CForceEdit scope; copied blocks must pick up these
    // quantity and amount rules and the VRound text.
    CForceEdit force;
    CRoundDecorator quantity(0), amount(0);
    quantity.setRule(ruleWithDigits(3));
    amount.setRule(ruleWithDigits(2));
    owner.setQuantityRounding(quantity);
    owner.setAmountRounding(amount);
  }

  // Blocks are copied rather than shared, renumbered by position (the "7" becomes "2"), given no
  // owner and handed the list owner's roundings, while the source list keeps its "7".
  list.copyBlocks(other);
  ASSERT_EQ(list.count(), 3u);
  for (unsigned n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    CSplitData& b = block(n);
    EXPECT_EQ(b.getFieldText(fid::Split), std::to_string(n));
    EXPECT_EQ(b.getOwner(), nullptr);
    EXPECT_EQ(b.getQuantityRule(), ruleWithDigits(3));
    EXPECT_EQ(b.getAmountRule(), ruleWithDigits(2));
    EXPECT_EQ(b.getFieldText(fid::VRound), owner.getFieldText(fid::VRound));
    EXPECT_NE(&b, other.at(n));
  }
  EXPECT_EQ(block(1).getFieldText(fid::Tanka), "300");
  EXPECT_FALSE(block(1).isCalcEnabled());
  EXPECT_EQ(other.at(2)->getFieldText(fid::Split), "7");

  // Replacing or copying a list from itself keeps its three blocks.
  list.replaceBlocks(list);  // itself: the blocks stay
  list.copyBlocks(list);
  EXPECT_EQ(list.count(), 3u);

  other.replaceBlocks(list);
  ASSERT_EQ(other.count(), 3u);
  EXPECT_EQ(other.at(1)->getFieldText(fid::Tanka), "300");
}

TEST_F(SplitItems, BlockIsNoMacroButCalculatesItsAmount) {
  auto runner = std::make_shared<dataitems_test::FakeRunner>();
  CDataObject::setScriptRunner(runner);
  CSplitData& b = block(1);
  b.setText("1+1");
  // Each of these calls gives "" without reaching the runner, so a block never runs its text as a
  // macro.
  EXPECT_EQ(b.evaluate(), "");
  EXPECT_EQ(b.evaluateText("ctx"), "");
  EXPECT_EQ(b.calculateRow("ctx"), "");
  EXPECT_TRUE(runner->ran.empty());

  b.setFieldText(fid::Tanka, "100");
  b.setFieldText(fid::Suuryou, "3");
  // Kingaku is computed as Tanka times Suuryou: 100 * 3 = 300.
  b.recalculate();
  EXPECT_EQ(b.getFieldText(fid::Kingaku), "300");

  b.resetModified();
  std::unique_ptr<CSplitData> copy = b.clone();
  // A clone is marked modified even though its source was reset, and it carries the fields, Datas
  // and text.
  EXPECT_TRUE(copy->isModified());
  EXPECT_EQ(copy->getFieldText(fid::Kingaku), "300");
  EXPECT_EQ(copy->getFieldText(fid::Datas), kCalcOn);
  EXPECT_EQ(copy->getText(), "1+1");
  // Cloning through the CDataItem base still yields a CSplitData.
  std::unique_ptr<CDataItem> asItem = static_cast<const CDataItem&>(b).clone();
  EXPECT_NE(dynamic_cast<CSplitData*>(asItem.get()), nullptr);
}

TEST(SekisanSplitItemList, ScriptFieldsOfTheSplitIds) {
  const CSekisanSplitItemList items;
  // Value fields map to their script field, the two Ref code fields map to themselves, script
  // fields map to a further script field, and ids with no script field map to 0.
  const std::pair<int, int> cases[] = {
      {fid::Suuryou, fid::SuuryouScript},
      {fid::Tanka, fid::TankaScript},
      {fid::Kingaku, fid::KingakuScript},
      {fid::TaniSuuryou, fid::TaniSuuryouScript},
      {fid::Rate, fid::RateScript},
      {fid::RefDataCode, fid::RefDataCode},
      {fid::RefLocateCode, fid::RefLocateCode},
      {fid::BkupTanka, 216},
      {fid::SuuryouScript, 217},
      {fid::TankaScript, fid::TankaScriptScript},
      {fid::KingakuScript, fid::KingakuScriptScript},
      {fid::TaniSuuryouScript, fid::TaniSuuryouScriptScript},
      {fid::RateScript, fid::RateScriptScript},
      {fid::Total, 0},
      {fid::Script, 0},
      {fid::ExtFlag, 0},
      {fid::RefProductID, 0},
      {fid::Meisyou, 0},
  };
  for (const auto& [id, script] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(items.getScriptField(id), script);
  }
  // Total, Script and the other members here are in the set even though their script field is 0.
  for (int id : {fid::RefProductID, fid::RefGroupCodeL, fid::RefGroupCodeM, fid::RefGroupCodeS,
                 fid::GUIInitData, fid::UserExtFlag, fid::Script, fid::Total})
    EXPECT_TRUE(items.contains(id)) << id;
  for (int id : {fid::Meisyou, fid::Split, fid::Datas, fid::VRound})
    EXPECT_FALSE(items.contains(id)) << id;
}

}  // namespace
