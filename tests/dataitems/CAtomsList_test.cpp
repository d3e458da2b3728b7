/*
 * Tests the per-item cell list. Each id has at most one cell, and a cell is created on first
 * request. Cells are walked in ascending id order through one shared cursor. Positions can be
 * saved on a stack and restored, and lists can be copied by assignment. They also test the item's
 * information sender, which cells consult before taking values, and the fixed order of the
 * executable list.
 */
#include "dataitems/CAtomsList.h"
#include "dataitems/FieldIDs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dataitems/CDataItemInformationSender.h"
#include "dataitems/CStdData.h"
#include "tests/dataitems/item_test_support.h"

namespace {

class AtomsList : public dataitems_test::ItemStateTest {};

// Drives the list's own cursor from first to end, so the list is left at its end afterwards; each
// step records currentID.
std::vector<int> walk(const CAtomsList& list) {
  std::vector<int> ids;
  for (list.first(); !list.isEnd(); list.next()) ids.push_back(list.currentID());
  return ids;
}

TEST_F(AtomsList, NewFlagCellsStartAtZeroAndMarkTheItem) {
  // These are the ids this test expects to start as "0"; creating one marks the owning item
  // modified, while another id such as 23 starts empty and leaves the item unmarked.
  const int flagFields[] = {170, 188, 189, 312, 320, 321, 322, 323};
  for (int id : flagFields) {
    CStdData item;
    CAtomsList list(&item);
    CDataAtom* cell = list.getOrCreate(id);
    EXPECT_EQ(cell->getValue(), "0") << id;
    EXPECT_TRUE(item.isModified()) << id;
    EXPECT_EQ(cell->getOwner(), &item);
    EXPECT_EQ(cell->getInformationSender(), item.getInformationSender());
  }
  CStdData item;
  CAtomsList list(&item);
  CDataAtom* name = list.getOrCreate(23);
  EXPECT_EQ(name->getValue(), "");
  EXPECT_FALSE(item.isModified());

  // Without an owner a flag cell still starts at "0", but it has no sender to consult.
  CAtomsList ownerless;
  EXPECT_EQ(ownerless.getOrCreate(188)->getValue(), "0");
  EXPECT_EQ(ownerless.getOrCreate(188)->getInformationSender(), nullptr);
}

TEST_F(AtomsList, OneCellPerId) {
  CAtomsList list;
  CDataAtom* a = list.getOrCreate(23);
  EXPECT_EQ(list.getOrCreate(23), a);
  EXPECT_EQ(list.count(), 1u);
  auto replacement = std::make_unique<CDataAtom>(23);
  replacement->setValue("second");
  // adopt replaces the existing cell of id 23 instead of adding a second, so the count stays 1 and
  // the new value is the one found.
  list.adopt(std::move(replacement));
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.get(23)->getValue(), "second");
  EXPECT_TRUE(list.isEnd());
}

TEST_F(AtomsList, WalkIsInAscendingIdOrder) {
  CAtomsList list;
  for (int id : {41, 23, 188}) list.getOrCreate(id);
  EXPECT_EQ(walk(list), (std::vector<int>{23, 41, 188}));
  EXPECT_EQ(list.current(), nullptr);
  EXPECT_EQ(list.currentID(), 0);
  list.next();  // stays at the end
  EXPECT_TRUE(list.isEnd());
  // A failed find moves the cursor to the end rather than leaving it where it was.
  EXPECT_FALSE(list.find(fid::TanaLCode));
  EXPECT_TRUE(list.isEnd());
  EXPECT_TRUE(list.find(fid::Attribute));
  EXPECT_EQ(list.currentID(), 41);
  list.remove(99);  // absent: cells unchanged, cursor at the end
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.count(), 3u);
}

TEST_F(AtomsList, SavedPositions) {
  CAtomsList list;
  for (int id : {10, 20, 30}) list.getOrCreate(id);
  // find puts the cursor on id 20, which is the position pushed next.
  list.find(fid::OtherCode2);
  list.pushPosition();
  list.first();
  list.popPosition();
  EXPECT_EQ(list.currentID(), 20);
  list.first();
  list.popPosition();  // nothing saved: nothing happens
  EXPECT_EQ(list.currentID(), 10);

  list.toEnd();
  // Pushing at the end saves the end itself, so the pop restores the end rather than the first
  // cell.
  list.pushPosition();
  list.first();
  list.popPosition();
  EXPECT_TRUE(list.isEnd());
}

TEST_F(AtomsList, PositionOfARemovedCellDoesNotDangle) {
  CAtomsList list;
  for (int id : {10, 20, 30}) list.getOrCreate(id);
  list.find(fid::OtherCode2);
  list.pushPosition();
  // Saved positions are looked up again on pop: with 20 removed the pop lands at the end, while
  // after clear a recreated cell of id 30 is found.
  list.remove(20);
  list.popPosition();
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.current(), nullptr);

  list.find(fid::TaniSuuryou);
  list.pushPosition();
  list.clear();
  list.getOrCreate(30);  // a new cell of the same id is found again
  list.popPosition();
  EXPECT_EQ(list.currentID(), 30);
}

TEST_F(AtomsList, AssignmentClonesWithoutLinks) {
  CStdData item;
  CAtomsList source(&item);
  source.getOrCreate(23)->setValue("name");
  source.getOrCreate(26)->setText("1 + 1");
  source.find(fid::Meisyou);
  CAtomsList target;
  target.getOrCreate(99);
  // Assignment discards the target's own cell 99 and fills it with new cells carrying the source's
  // values and text but no owner or sender; the source keeps its own cells.
  target = source;
  EXPECT_EQ(walk(target), (std::vector<int>{23, 26}));
  EXPECT_EQ(target.get(23)->getValue(), "name");
  EXPECT_EQ(target.get(26)->getText(), "1 + 1");
  EXPECT_EQ(target.get(23)->getOwner(), nullptr);
  EXPECT_EQ(target.get(23)->getInformationSender(), nullptr);
  EXPECT_NE(target.get(23), source.get(23));
  target = target;  // self: unchanged
  EXPECT_EQ(target.count(), 2u);
}

TEST_F(AtomsList, InformationSender) {
  CDataItemInformationSender none;
  EXPECT_FALSE(none.isItemFixed());
  EXPECT_FALSE(none.isItemEvaluationOff());

  CStdData item;
  item.setFieldText(fid::UserFixedFlag, "54");  // 2 + 4 + 16 + 32
  CDataItemInformationSender* sender = item.getInformationSender();
  EXPECT_TRUE(sender->isItemFixed());
  EXPECT_TRUE(sender->isItemEvaluationOff());
  EXPECT_TRUE(sender->isItemQuantityFixed());
  EXPECT_TRUE(sender->isItemPriceFixed());
  // While a CForceEdit exists, each fixed query of the sender answers false even though the flag
  // bits are still set.
  CForceEdit force;
  EXPECT_FALSE(sender->isItemFixed());
  EXPECT_FALSE(sender->isItemEvaluationOff());
  EXPECT_FALSE(sender->isItemQuantityFixed());
  EXPECT_FALSE(sender->isItemPriceFixed());
}

// A cell asks its item whether it may take a value; that question must not
// move the item's cell cursor, or a walk that writes values stops early.
TEST_F(AtomsList, CellWritesInsideAWalkKeepTheCursor) {
  CStdData item;
  for (int id : {23, 24, 25, 188}) item.setFieldText(id, "old");
  item.setFieldText(fid::FixedFlag, "0");
  std::vector<int> visited;
  for (item.firstAtom(); !item.isAtomEnd(); item.nextAtom()) {
    int id = item.currentID();
    visited.push_back(id);
    item.currentAtom()->setValue("new");
    ASSERT_EQ(item.currentID(), id);
  }
  EXPECT_EQ(visited, (std::vector<int>{23, 24, 25, 188}));
  EXPECT_EQ(item.getFieldText(fid::Tani), "new");
}

TEST_F(AtomsList, ExecutionOrder) {
  CExecutableAtomsList order;
  std::vector<int> ids;
  for (order.first(); !order.isEnd(); order.next()) ids.push_back(order.currentID());
  // The executable list walks this fixed order, not ascending ids: 30 comes before 26, and 31
  // before 27; stepping past the end keeps currentID at 0.
  EXPECT_EQ(ids, (std::vector<int>{23, 24, 25, 30, 26, 31, 27, 29, 33, 34}));
  order.next();
  EXPECT_TRUE(order.isEnd());
  EXPECT_EQ(order.currentID(), 0);
}

}  // namespace
