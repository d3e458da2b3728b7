// The two splits of estimate items: where fields live, the edit guard, the
// refresh of a fetched split and the bulk copies.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "dataitems/CSplitList.h"
#include "dataitems/CStdData.h"
#include "estimate/CNormalSekisanDataImp.h"
#include "tests/estimate/estimate_fixture.h"

namespace {

using namespace fid;

// Every test starts from freshSheet, and the table-driven tests call it again for each case so no
// case sees another's writes. The active split is set before the sheet is made, and the values are
// written per split through setSplitValue rather than through active-split routing.
class SplitRouting : public estimate_test::EstimateTest {
 protected:
  void SetUp() override {
    EstimateTest::SetUp();
    freshSheet();
  }
  // A new sheet whose splits hold Tanka 5 (split 0) and 9 (split 1), with
  // split 1 active.
  void freshSheet() {
    setActiveSplit(1);
    sheet_ = makeSheet();
    setSplitValue(*sheet_, 0, Tanka, "5");
    setSplitValue(*sheet_, 1, Tanka, "9");
  }
  std::shared_ptr<CNormalSekisanData> sheet_;
};

// Both item kinds are checked the same way. Out-of-range indices are not treated alike: fetchSplit
// answers null for 2 and -1, clearSplitValues ignores 2 but throws for -1, and splitAt throws for
// 2.
TEST_F(SplitRouting, NewItemsHaveTwoNumberedSplits) {
  std::shared_ptr<CAbstractSekisanData> items[] = {makeSheet(), makeNode()};
  for (const auto& item : items) {
    SCOPED_TRACE(item->getDataType());
    ASSERT_EQ(item->splitList().count(), 2u);
    EXPECT_EQ(splitValue(*item, 0, Split), "0");
    EXPECT_EQ(splitValue(*item, 1, Split), "1");
    EXPECT_EQ(item->fetchSplit(2), nullptr);
    EXPECT_EQ(item->fetchSplit(-1), nullptr);
    // For an index in range, fetchSplit hands back the same split object that splitAt gives.
    EXPECT_EQ(item->fetchSplit(1), item->splitAt(1));
    item->clearSplitValues(2);  // nothing
    try {
      item->clearSplitValues(-1);
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "CAbstractDataBlockList::item");
    }
    EXPECT_THROW(item->splitAt(2), std::out_of_range);
  }
  // The sheet and the node report different data types, pinned here to the exact values.
  EXPECT_EQ(items[0]->getDataType(), 6);
  EXPECT_EQ(items[1]->getDataType(), 14);
  // Each of the sheet's index and flag fields starts as "0". On the node, Layer starts at "1"
  // instead.
  for (int id : {RowIndex, WorksFlag, MarkupFlag, UserMarkupFlag, FixedFlag, UserFixedFlag, RptIndex})
    EXPECT_EQ(items[0]->getFieldText(id), "0") << id;
  EXPECT_EQ(items[1]->getFieldText(RowIndex), "0");
  EXPECT_EQ(items[1]->getFieldText(Layer), "1");
}

TEST_F(SplitRouting, ValuesGoToTheActiveSplitAndReadsOfTheBlankSplitAreEmpty) {
  struct Case {
    const char* what;
    int active;
    std::function<void(CNormalSekisanData&)> write;
    std::string split0, split1, read;
  };
  // The cell carries both a value and an expression, so the cases can tell a value-only write
  // (setFieldValue) from a whole-cell write (putAtom, copyField).
  CDataAtom cell(Tanka);
  cell.setValue("42");
  cell.setText("expr");
  // Split 0 is the blank split: writes with it active land in split 0, but reads return "". For
  // example, with split 0 active, writing 7 leaves split 0 at "7", split 1 at "9", and
  // getFieldText returns "".
  const Case cases[] = {
      {"value, split 1", 1, [](CNormalSekisanData& s) { s.setFieldText(Tanka, "100"); }, "5", "100", "100"},
      {"value, split 0", 0, [](CNormalSekisanData& s) { s.setFieldText(Tanka, "7"); }, "7", "9", ""},
      {"cell value, split 1", 1, [&](CNormalSekisanData& s) { s.setFieldValue(Tanka, &cell); }, "5", "42", "42"},
      {"whole cell, split 0", 0, [&](CNormalSekisanData& s) { s.putAtom(&cell); }, "42", "9", ""},
      {"copied field, split 1", 1,
       [&](CNormalSekisanData& s) {
         CStdData other;
         other.putAtom(&cell);
         s.copyField(Tanka, &other);
       },
       "5", "42", "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshSheet();
    setActiveSplit(c.active);
    c.write(*sheet_);
    EXPECT_EQ(splitValue(*sheet_, 0, Tanka), c.split0);
    EXPECT_EQ(splitValue(*sheet_, 1, Tanka), c.split1);
    EXPECT_EQ(sheet_->getFieldText(Tanka), c.read);
    // findAtom returns null exactly when split 0 is active, matching the empty reads.
    EXPECT_EQ(sheet_->findAtom(Tanka) == nullptr, c.active == 0);
    EXPECT_FALSE(sheet_->hasField(Tanka));  // never the item's own cell
  }
  // A whole cell brings its expression to both splits.
  EXPECT_EQ(splitSource(*sheet_, 0, Tanka), "expr");
  EXPECT_EQ(splitSource(*sheet_, 1, Tanka), "expr");
}

// setFieldSource ignores the active split: the expression goes to both splits and to the item's
// own macro-field cell. The qualified CDataItem call reads that cell directly, bypassing the split
// routing.
TEST_F(SplitRouting, ExpressionsReachBothSplitsAndTheMacroField) {
  for (int active : {0, 1}) {
    SCOPED_TRACE(active);
    freshSheet();
    setActiveSplit(active);
    sheet_->setFieldSource(Suuryou, "3 * 4");
    EXPECT_EQ(splitSource(*sheet_, 0, Suuryou), "3 * 4");
    EXPECT_EQ(splitSource(*sheet_, 1, Suuryou), "3 * 4");
    // The item's own cell of the macro field (which reads route to the splits).
    EXPECT_EQ(sheet_->CDataItem::getFieldText(SuuryouScript), "3 * 4");
  }
  // A field that is its own macro field leaves no stray copy on the item.
  sheet_->setFieldSource(RefDataCode, "code");
  EXPECT_EQ(splitSource(*sheet_, 0, RefDataCode), "code");
  EXPECT_EQ(splitSource(*sheet_, 1, RefDataCode), "code");
  EXPECT_FALSE(sheet_->hasField(RefDataCode));

  // An expression from a cell goes only into cells there already are, and
  // stops at the first split without one.
  CDataAtom source(Tanka);
  source.setValue("new");
  sheet_->splitAt(0)->removeAtom(Tanka);
  sheet_->setFieldSourceFromAtom(Tanka, &source);
  EXPECT_FALSE(sheet_->splitAt(0)->hasField(Tanka));
  EXPECT_EQ(splitSource(*sheet_, 1, Tanka), "");
  // Giving split 0 a cell again lets the same call reach both splits.
  setSplitValue(*sheet_, 0, Tanka, "1");
  sheet_->setFieldSourceFromAtom(Tanka, &source);
  EXPECT_EQ(splitSource(*sheet_, 0, Tanka), "new");
  EXPECT_EQ(splitSource(*sheet_, 1, Tanka), "new");
}

// Meisyou is held by the item itself. Writes stay on the item and split 1 reads empty until
// fetchSplit copies them over.
TEST_F(SplitRouting, OwnFieldsStayOnTheItemUntilASplitIsFetched) {
  sheet_->setFieldText(Meisyou, "name");
  sheet_->setFieldSource(Meisyou, "expr");
  EXPECT_EQ(sheet_->getFieldText(Meisyou), "name");
  EXPECT_EQ(splitValue(*sheet_, 1, Meisyou), "");

  // The refresh overwrites the split's copy, unmarked.
  setSplitValue(*sheet_, 1, Meisyou, "stale");
  sheet_->splitAt(1)->resetModified();
  // The refresh replaces split 1's "stale" with the item's text and expression. It leaves the
  // split unmodified and change-marking no longer suppressed. The split's own Split number
  // survives.
  CSplitData* split = sheet_->fetchSplit(1);
  EXPECT_EQ(split->getFieldText(Meisyou), "name");
  EXPECT_EQ(split->getFieldSource(Meisyou), "expr");
  EXPECT_FALSE(split->isModified());
  EXPECT_FALSE(CDataObject::isChangeMarkingSuppressed());
  EXPECT_EQ(split->getFieldText(Split), "1");

  // Without a cell on the item the split keeps its own.
  sheet_->CDataItem::removeAtom(Meisyou);
  setSplitValue(*sheet_, 1, Meisyou, "own");
  sheet_->fetchSplit(1);
  EXPECT_EQ(splitValue(*sheet_, 1, Meisyou), "own");

  // Before an evaluation the item gains the split's header expression
  // where it has no cell; where it has one nothing changes.
  sheet_->splitAt(1)->setFieldSource(Meisyou, "split expr");
  // beginCalculation fills the item's missing Meisyou expression from split 1. Kikaku is left
  // alone because the item already has its own.
  sheet_->beginCalculation();
  EXPECT_EQ(sheet_->getFieldSource(Meisyou), "split expr");
  sheet_->setFieldSource(Kikaku, "own kikaku");
  sheet_->splitAt(1)->setFieldSource(Kikaku, "other");
  sheet_->beginCalculation();
  EXPECT_EQ(sheet_->getFieldSource(Kikaku), "own kikaku");

  // The own text lives in the active split.
  sheet_->setText("&x = 1");
  EXPECT_EQ(sheet_->splitAt(1)->getText(), "&x = 1");
  EXPECT_EQ(sheet_->splitAt(0)->getText(), "");
  setActiveSplit(0);
  EXPECT_EQ(sheet_->getText(), "");
}

// The first three flags say whether each write lands; fixedFlagBlocked is what the guard reports
// for FixedFlag. In the fixed case the guard lets FixedFlag through, but the value is still
// refused. Read-only blocks even FixedFlag, and CForceEdit lets every write through.
TEST_F(SplitRouting, EditGuard) {
  struct Case {
    const char* what;
    bool fixed, readOnly, forced;
    bool meisyou, tanka, fixedFlag;  // written?
    bool fixedFlagBlocked;
  };
  const Case cases[] = {
      {"plain", false, false, false, true, true, true, false},
      // The fixed flags pass the guard, but their cell still refuses a value
      // of a fixed item.
      {"fixed", true, false, false, false, false, false, false},
      {"read-only", false, true, false, false, false, false, true},
      {"fixed, forced", true, false, true, true, true, true, false},
      {"read-only, forced", false, true, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto sheet = makeTestSheet("S", "SD");
    if (c.fixed) sheet->setFixed(true, FixedFlag);
    if (c.readOnly) sheet->setReadOnly(true);
    // Captured after setFixed, so the fixed case compares against the flag text that setFixed
    // left.
    const std::string fixedBefore = sheet->getFieldText(FixedFlag);
    {
      // A null pointer when not forced lets one scope cover both paths. Leaving the scope ends the
      // force, which isForceEdit confirms below.
      std::unique_ptr<CForceEdit> force = c.forced ? std::make_unique<CForceEdit>() : nullptr;
      EXPECT_EQ(sheet->getImp()->isEditBlocked(Meisyou), !c.meisyou);
      EXPECT_EQ(sheet->getImp()->isEditBlocked(FixedFlag), c.fixedFlagBlocked);
      sheet->setFieldText(Meisyou, "new");
      sheet->setFieldText(Tanka, "10");
      sheet->setFieldText(FixedFlag, "64");
    }
    EXPECT_EQ(sheet->getFieldText(Meisyou) == "new", c.meisyou);
    // Tanka is read from split 1 because the fixture made split 1 active.
    EXPECT_EQ(splitValue(*sheet, 1, Tanka) == "10", c.tanka);
    EXPECT_EQ(sheet->getFieldText(FixedFlag), c.fixedFlag ? "64" : fixedBefore);
    EXPECT_FALSE(isForceEdit());
  }
  // A refused write shows nothing in the message box.
  EXPECT_TRUE(box_->shown().empty());  // refused writes are silent
}

// The read-only state is pushed to both splits, on setting and on clearing.
TEST_F(SplitRouting, ReadOnlyReachesTheSplits) {
  sheet_->setReadOnly(true);
  EXPECT_TRUE(sheet_->splitAt(0)->isReadOnly());
  EXPECT_TRUE(sheet_->splitAt(1)->isReadOnly());
  sheet_->setReadOnly(false);
  EXPECT_FALSE(sheet_->splitAt(1)->isReadOnly());
}

// With no splits, the copy throws out_of_range. Even so, force-edit, the active split and the
// active-split depth are all back to their earlier values.
TEST_F(SplitRouting, BulkCopiesRestoreTheStateAlsoWhenTheyFail) {
  auto node = makeNode();
  auto source = makeNode();
  setSplitValue(*source, 0, Tanka, "3");
  node->clearSplits();
  setActiveSplit(0);
  EXPECT_THROW(node->copySekisanData(*source), std::out_of_range);
  EXPECT_FALSE(isForceEdit());
  EXPECT_EQ(getActiveSplit(), 0);
  EXPECT_EQ(activeSplitDepth(), 0u);

  // With splits the copy goes split by split.
  auto target = makeNode();
  target->copySekisanData(*source);
  EXPECT_EQ(splitValue(*target, 0, Tanka), "3");
  EXPECT_EQ(getActiveSplit(), 0);
  EXPECT_FALSE(isForceEdit());
}

TEST_F(SplitRouting, RemovingACellTakesItFromTheItemAndBothSplits) {
  // The qualified call gives the item a Tanka cell of its own, so removal can be seen taking it
  // from all three places.
  sheet_->CDataItem::setFieldText(Tanka, "own");
  sheet_->removeAtom(Tanka);
  EXPECT_FALSE(sheet_->hasField(Tanka));
  EXPECT_FALSE(sheet_->splitAt(0)->hasField(Tanka));
  EXPECT_FALSE(sheet_->splitAt(1)->hasField(Tanka));
}

TEST_F(SplitRouting, AssigningFromAPlainRecordKeepsTheSplits) {
  CStdData record;
  record.setFieldText(Meisyou, "record");
  record.setFieldSource(Tanka, "70 + 7");
  record.setFieldText(Tanka, "77");
  record.setText("$record = 1");
  std::shared_ptr<CAbstractSekisanData> items[] = {sheet_, makeNode()};
  for (const auto& item : items) {
    SCOPED_TRACE(item->getDataType());
    {
      // Direct split writes go through the edit guard, so they are made under force.
      CForceEdit force;
      item->splitAt(0)->setFieldSource(Tanka, "2 + 3");
      item->splitAt(0)->setFieldText(Tanka, "5");
      item->splitAt(1)->setFieldText(Tanka, "9");
    }
    item->setText("$own = 1");  // the active split's macro
    CSplitData* split0 = item->splitAt(0);
    CSplitData* split1 = item->splitAt(1);
    // From a plain record, the item's own cells and text take the record's values. The split
    // objects, their values and expressions, and active split 1 stay as they were.
    item->assignFrom(&record);
    EXPECT_EQ(item->getFieldText(Meisyou), "record");
    // The record's cells and text are the item's own; the splits are as
    // they were.
    EXPECT_EQ(item->CDataItem::getFieldText(Tanka), "77");
    EXPECT_EQ(item->CDataItem::getText(), "$record = 1");
    EXPECT_EQ(item->splitAt(0), split0);
    EXPECT_EQ(item->splitAt(1), split1);
    EXPECT_EQ(splitValue(*item, 0, Tanka), "5");
    EXPECT_EQ(splitSource(*item, 0, Tanka), "2 + 3");
    EXPECT_EQ(splitValue(*item, 1, Tanka), "9");
    EXPECT_EQ(splitSource(*item, 1, Tanka), "");
    EXPECT_EQ(item->getText(), "$own = 1");
    EXPECT_EQ(getActiveSplit(), 1);
    EXPECT_FALSE(isForceEdit());
  }

  // From another sheet the splits become copies of its splits.
  auto other = makeTestSheet("O", "SD");
  setSplitValue(*other, 0, Tanka, "50");
  sheet_->assignFrom(other.get());
  EXPECT_NE(sheet_->splitAt(0), other->splitAt(0));
  EXPECT_EQ(splitValue(*sheet_, 0, Tanka), "50");
  EXPECT_EQ(sheet_->splitList().count(), 2u);
  EXPECT_FALSE(isForceEdit());
}

// Assigning across classes throws bad_cast before anything is written, as the unchanged names
// show.
TEST_F(SplitRouting, ReferenceAssignmentsTakeOnlyTheirOwnClass) {
  sheet_->setFieldText(Meisyou, "kept");
  CStdData record;
  EXPECT_THROW(*sheet_ = static_cast<const CDataItem&>(record), std::bad_cast);
  EXPECT_THROW(sheet_->assignItem(*makeNode()), std::bad_cast);
  auto node = makeNode();
  node->setFieldText(Meisyou, "node");
  EXPECT_THROW(node->assignSekisanData(*sheet_), std::bad_cast);
  EXPECT_EQ(sheet_->getFieldText(Meisyou), "kept");
  EXPECT_EQ(node->getFieldText(Meisyou), "node");
}

// addSplit numbers the new split by its position (2), gives it the item's DataCode and makes the
// sheet its owner.
TEST_F(SplitRouting, SplitsAddedAndReplaced) {
  sheet_->setFieldText(DataCode, "00000001");
  auto extra = std::make_unique<CSplitData>();
  CSplitData* raw = extra.get();
  sheet_->addSplit(std::move(extra));
  EXPECT_EQ(sheet_->splitList().count(), 3u);
  EXPECT_EQ(raw->getFieldText(Split), "2");
  EXPECT_EQ(raw->getFieldText(DataCode), "00000001");
  EXPECT_EQ(raw->getOwner(), sheet_.get());

  CStdData item;
  item.setFieldText(Tanka, "11");
  // replaceSplit takes the item's Tanka but keeps the split's own number "0". An index past the
  // end is ignored.
  sheet_->replaceSplit(0, &item);
  EXPECT_EQ(splitValue(*sheet_, 0, Tanka), "11");
  EXPECT_EQ(splitValue(*sheet_, 0, Split), "0");
  sheet_->replaceSplit(5, &item);  // nothing
}

// A new implementation drops the item's own cells, while the sheet still has its two splits.
TEST_F(SplitRouting, ReplacingTheImplementationEmptiesTheItemsOwnCells) {
  sheet_->setFieldText(Meisyou, "gone");
  sheet_->setImp(std::make_unique<CNormalSekisanDataImp>(sheet_.get()));
  EXPECT_FALSE(sheet_->hasField(Meisyou));
  EXPECT_EQ(sheet_->splitList().count(), 2u);
}

}  // namespace
