/*
 * Exercises CDataList, a list of shared row items with a cursor, and what it does with its rows:
 * parents, lifetimes, sums of the Kingaku field, searches, sorting and updates through the cursor.
 * Rows go in through add (a unique_ptr, a shared_ptr or nullptr) or addShared. They are walked
 * with first, next and seek, and read back with at, current and getIndex. Lifetime checks rest on
 * CDataItem::isAlive: a row the list dropped and nobody else held must read as dead, while rows
 * shared with callers or other lists survive. The helpers row and names build rows and read them
 * back by their Meisyou field.
 */
#include "dataitems/CDataList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataListDecorator.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "tests/dataitems/estimate_fakes.h"
#include "tests/dataitems/item_test_support.h"

namespace {

class DataList : public dataitems_test::ItemStateTest {};

// Builds a row whose Meisyou is always set; Kingaku and RowIndex stay unset when their argument is
// null, which is not the same as passing an empty text.
std::unique_ptr<CStdData> row(const char* name, const char* kingaku = nullptr,
                              const char* rowIndex = nullptr) {
  auto r = std::make_unique<CStdData>();
  r->setFieldText(fid::Meisyou, name);
  if (kingaku) r->setFieldText(fid::Kingaku, kingaku);
  if (rowIndex) r->setFieldText(fid::RowIndex, rowIndex);
  return r;
}

// Lists the Meisyou of each entry in order, writing "<null>" for a null entry so that null slots
// stay visible in comparisons.
std::vector<std::string> names(CDataList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.count(); ++i)
    out.push_back(list.at(i) ? list.at(i)->getFieldText(fid::Meisyou) : "<null>");
  return out;
}

TEST_F(DataList, AddWalkAndParents) {
  CStdData owner;
  // A list made with an owner sets that owner as the parent of each row it adds, and add(nullptr)
  // still takes a slot, so three entries follow.
  CDataList list(&owner);
  EXPECT_TRUE(list.isEnd());
  EXPECT_FALSE(list.hasItems());
  list.add(row("a"));
  list.add(nullptr);  // a null entry
  CStdData other;
  auto shared = std::make_shared<CStdData>();
  shared->setParent(&other);
  // addShared leaves an existing parent in place, so the shared row keeps other as its parent.
  list.addShared(shared);
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(list.at(0)->getParent(), &owner);
  EXPECT_EQ(shared->getParent(), &other);
  EXPECT_EQ(list.sharedAt(2), shared);
  // sharedAt past the last entry returns null rather than failing.
  EXPECT_EQ(list.sharedAt(3), nullptr);

  std::vector<CDataItem*> seen;
  // The walk visits null entries too: current() is null there, yet isEnd() stays false until the
  // index reaches count().
  for (list.first(); !list.isEnd(); list.next()) {
    seen.push_back(list.current());
    EXPECT_EQ(list.getIndex(), seen.size() - 1);
  }
  EXPECT_EQ(seen, (std::vector<CDataItem*>{list.at(0), nullptr, shared.get()}));
  EXPECT_EQ(list.current(), nullptr);
  // next() at the end does not move past count(), so the index stays 3.
  list.next();
  EXPECT_EQ(list.getIndex(), 3u);

  list.seek(1);
  EXPECT_EQ(list.getIndex(), 1u);
  EXPECT_EQ(list.currentShared(), nullptr);
  list.seek(2);
  EXPECT_EQ(list.currentShared(), shared);
  list.seek(list.count());
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.current(), nullptr);
  // seek beyond the end is clamped to count(), so 99 lands on 3.
  list.seek(99);
  EXPECT_EQ(list.getIndex(), 3u);
  EXPECT_EQ(list.currentShared(), nullptr);
  CDataItem* first = list.at(0);
  list.clear();  // the list's shares go: a row no one else holds dies
  EXPECT_EQ(list.count(), 0u);
  EXPECT_FALSE(CDataItem::isAlive(first));
  EXPECT_TRUE(CDataItem::isAlive(shared.get()));
  EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(DataList, FindAndRemove) {
  CDataList list;
  list.add(row("a"));
  list.add(row("b"));
  list.add(row("c"));
  // Holding a share of b keeps it alive after it is removed.
  std::shared_ptr<CDataItem> b = list.sharedAt(1);
  CDataItem* c = list.at(2);
  EXPECT_TRUE(list.find(b.get()));
  EXPECT_EQ(list.getIndex(), 1u);

  // Removing the row under the cursor leaves the index at 1, which now names c, the row that
  // followed.
  EXPECT_TRUE(list.remove(b));
  EXPECT_EQ(b.use_count(), 1);  // only the caller's share is left
  EXPECT_EQ(list.current(), c);
  EXPECT_EQ(list.getIndex(), 1u);
  EXPECT_FALSE(list.find(b.get()));

  // Removing c at index 1 leaves the index at 1, which now equals count(), so the cursor is at the
  // end.
  EXPECT_TRUE(list.remove(list.sharedAt(1)));
  EXPECT_TRUE(list.isEnd());
  EXPECT_FALSE(CDataItem::isAlive(c));  // no one kept it

  auto stranger = std::make_shared<CStdData>();
  // Removing a row the list does not hold returns false and leaves the cursor where it was.
  EXPECT_FALSE(list.remove(stranger));
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.getIndex(), list.count());
  EXPECT_FALSE(list.find(stranger.get()));
}

TEST_F(DataList, SavedPositions) {
  CDataList list;
  for (const char* n : {"a", "b", "c"}) list.add(row(n));
  list.seek(1);
  list.popPosition();  // nothing saved
  EXPECT_EQ(list.getIndex(), 1u);
  // Saved positions form a stack: 1 is pushed, then 2, and the first pop brings back 2.
  list.pushPosition();
  list.seek(2);
  list.pushPosition();
  list.first();
  list.popPosition();
  EXPECT_EQ(list.getIndex(), 2u);
  EXPECT_TRUE(list.remove(list.sharedAt(2)));
  EXPECT_TRUE(list.remove(list.sharedAt(1)));
  list.popPosition();  // saved 1, only one row left: clamped to the end
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.getIndex(), 1u);
}

TEST_F(DataList, Sums) {
  CDataList empty;
  // An empty list gives an empty text rather than "0". Rows whose Kingaku is empty, spaces only or
  // unset give the same, while a single "0" gives "0".
  EXPECT_EQ(empty.sumKingaku(), "");

  CDataList blanks;
  blanks.add(row("a", ""));
  blanks.add(row("b", "  "));
  blanks.add(row("c"));
  EXPECT_EQ(blanks.sumKingaku(), "");

  CDataList zero;
  zero.add(row("a", "0"));
  EXPECT_EQ(zero.sumKingaku(), "0");

  CDataList list;
  // Worked sum: "1,000" reads as 1000, and the null entry and the unreadable "x" add nothing, so
  // 1000 + 0.1 + 0.2 prints as "1000.3" with no stray float digits.
  list.add(row("a", "1,000"));
  list.add(nullptr);
  list.add(row("b", "0.1"));
  list.add(row("c", "0.2"));
  list.add(row("d", "x"));
  list.seek(2);
  EXPECT_EQ(list.sumKingaku(), "1000.3");
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(0), 1000.0);
  // sumKingakuThrough includes the given index: through 2 covers "1,000", the null entry and
  // "0.1", giving 1000.1. An index past the end, such as (size_t)-1, covers the whole list.
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(2), 1000.1);
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(list.count() - 1), 1000.3);
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(static_cast<std::size_t>(-1)), 1000.3);
  EXPECT_EQ(list.getIndex(), 2u);  // every walk keeps the cursor
}

TEST_F(DataList, SumsCountAmountsTheRowsKeepElsewhere) {
  CDataList list;
  for (const char* kingaku : {"100", "250"}) {
    // FakeSplitRow keeps Kingaku outside its own cells, as the assertion shows, yet every sum
    // below still counts it.
    auto r = std::make_shared<dataitems_test::FakeSplitRow>();
    r->setFieldText(fid::Kingaku, kingaku);
    r->setFieldText(fid::Material, "steel");
    r->setFieldText(fid::ExtFlag, "1");
    ASSERT_FALSE(r->hasField(fid::Kingaku));  // not among the row's own cells
    list.add(r);
  }
  EXPECT_EQ(list.sumKingaku(), "350");
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(0), 100.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuWhere(fid::Material, "steel"), 350.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(fid::ExtFlag, 1), 350.0);
  // The decorator's sumKingakuOfKey("*") gives the same 350 over these rows.
  CDataListDecorator rows(&list);
  EXPECT_DOUBLE_EQ(rows.sumKingakuOfKey("*"), 350.0);
}

TEST_F(DataList, RowOutlivingItsParentHasNone) {
  // The parent is made in place, so the next item made there takes the
  // very same address.
  alignas(CStdData) unsigned char place[sizeof(CStdData)];
  // Placement new lets the next CStdData take the exact same address, so the checks below show the
  // parent link is not just a bare address that a new item at that spot would bring back.
  auto* sheet = new (place) CStdData();
  std::shared_ptr<CDataItem> kept;
  {
    CDataList lines(sheet);
    lines.add(row("line"));
    kept = lines.sharedAt(0);
    EXPECT_EQ(kept->getParent(), sheet);
  }
  sheet->~CStdData();
  // Destroying the parent clears the row's parent, even though the row outlived the list that set
  // it.
  EXPECT_EQ(kept->getParent(), nullptr);
  auto* successor = new (place) CStdData();
  ASSERT_EQ(static_cast<void*>(successor), static_cast<void*>(sheet));
  EXPECT_EQ(kept->getParent(), nullptr);
  // A copy of the row keeps the same view of its parent.
  EXPECT_EQ(CStdData(*kept).getParent(), nullptr);
  successor->~CStdData();
}

TEST_F(DataList, SumWhereAndFlagged) {
  CDataList list;
  auto a = row("a", "10");
  a->setFieldText(fid::Material, "steel  ");
  a->setFieldText(fid::ExtFlag, "3");
  auto b = row("b", "20");
  b->setFieldText(fid::Material, "steel");
  b->setFieldText(fid::ExtFlag, "x");
  auto c = row("c", "40");
  c->setFieldText(fid::Material, " steel");
  c->setFieldText(fid::ExtFlag, "4");
  list.add(std::move(a));
  list.add(std::move(b));
  list.add(std::move(c));
  // Trailing blanks are ignored on both sides of the comparison but leading ones are not: "steel
  // " (10) and "steel" (20) match "steel ", while " steel" (40) does not, giving 30.
  EXPECT_DOUBLE_EQ(list.sumKingakuWhere(fid::Material, "steel "), 30.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(fid::ExtFlag, 0), 0.0);
  // Rows count when their flag number shares a bit with the mask. The flags are 3, "x" and 4, so
  // masks 1 and 2 hit only 3 (10), mask 6 hits 3 and 4 (10 + 40 = 50), and mask 0 hits none.
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(fid::ExtFlag, 1), 10.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(fid::ExtFlag, 2), 10.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(fid::ExtFlag, 6), 50.0);
}

TEST_F(DataList, SortByRowIndexRenumbers) {
  CDataList list;
  list.add(row("ten", nullptr, "10"));
  list.add(row("two", nullptr, " 2 "));
  list.add(row("empty", nullptr, ""));
  list.seek(1);
  // Rows sort by their RowIndex number, with " 2 " read as 2 and the empty one first, and are then
  // renumbered 1, 2, 3 by position; the cursor index stays at 1.
  list.sortByRowIndex();
  EXPECT_EQ(names(list), (std::vector<std::string>{"empty", "two", "ten"}));
  EXPECT_EQ(list.at(0)->getFieldText(fid::RowIndex), "1");
  EXPECT_EQ(list.at(1)->getFieldText(fid::RowIndex), "2");
  EXPECT_EQ(list.at(2)->getFieldText(fid::RowIndex), "3");
  EXPECT_EQ(list.getIndex(), 1u);
  EXPECT_EQ(list.current()->getFieldText(fid::Meisyou), "two");
}

TEST_F(DataList, RenumberCountsNullEntries) {
  CDataList list;
  list.add(row("a"));
  list.add(nullptr);
  list.add(row("b"));
  // Numbers follow the position in the list with null slots counted, so b at position 2 gets "3"
  // and no row gets "2".
  list.renumberRowIndex();
  EXPECT_EQ(list.at(0)->getFieldText(fid::RowIndex), "1");
  EXPECT_EQ(list.at(2)->getFieldText(fid::RowIndex), "3");
}

TEST_F(DataList, FindByFieldText) {
  CDataList list;
  list.add(row("a"));
  list.add(nullptr);
  list.add(row("b  "));
  list.add(row(" b"));
  list.seek(0);
  // The stored "b  " matches "b" because trailing blanks of the field are dropped; " b" does not,
  // since its leading blank stays.
  CDataItem* found = list.findByFieldText(fid::Meisyou, "b");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, list.at(2));
  EXPECT_EQ(list.current(), list.at(0));  // cursor kept
  EXPECT_EQ(list.getIndex(), 2u);         // index on the row found
  EXPECT_EQ(list.findByFieldText(fid::Meisyou, " b"), list.at(3));
  EXPECT_EQ(list.findByFieldText(fid::Meisyou, "b "), nullptr);  // the text is not trimmed
  // A miss leaves the index at count() while current() keeps the row the cursor was on, so the
  // search moves the index alone.
  EXPECT_EQ(list.getIndex(), list.count());
  EXPECT_EQ(list.current(), list.at(0));
}

// The patterns of the estimate data: a row taken out lives on with the
// caller, and two lists that share rows may be emptied and destroyed in
// either order. Freed memory would show under the address sanitizer.
TEST_F(DataList, RemovedRowLivesWhileTheCallerKeepsIt) {
  CDataList list;
  list.add(row("a"));
  list.add(row("b"));
  list.seek(1);
  std::shared_ptr<CDataItem> b = list.currentShared();
  if (list.remove(b)) {
    b->setFieldText(fid::Kikaku, "kept");
    EXPECT_EQ(b->getFieldText(fid::Meisyou), "b");
  }
  CDataItem* gone = b.get();
  b.reset();
  EXPECT_FALSE(CDataItem::isAlive(gone));

  // A caller with only the address takes a share first.
  CDataItem* a = list.at(0);
  // shared_from_this gives a share of the same row the list holds, so after removal the row stays
  // with this caller.
  std::shared_ptr<CDataItem> held = a->shared_from_this();
  EXPECT_TRUE(list.remove(held));
  list.add(row("c"));
  // deleteAll drops only the list's shares; the row taken out earlier lives on with held as its
  // sole owner.
  list.deleteAll();
  EXPECT_EQ(held->getFieldText(fid::Meisyou), "a");
  EXPECT_EQ(held.use_count(), 1);
}

TEST_F(DataList, ListsSharingRowsEmptyInEitherOrder) {
  for (bool clearFirstList : {true, false}) {
    SCOPED_TRACE(clearFirstList ? "first cleared" : "second cleared");
    CStdData sheetA, sheetB;
    auto first = std::make_unique<CDataList>(&sheetA);
    auto second = std::make_unique<CDataList>(&sheetB);
    first->add(row("x"));
    first->add(nullptr);
    first->add(row("y"));
    CDataItem* x = first->at(0);
    // assignLinked fills second with the same rows and null slots, sets each row's parent to
    // sheetB and puts second's cursor at 0; first keeps its entries.
    second->assignLinked(*first);
    EXPECT_EQ(second->count(), 3u);
    EXPECT_EQ(second->at(0), x);
    EXPECT_EQ(second->at(1), nullptr);
    EXPECT_EQ(x->getParent(), &sheetB);
    EXPECT_EQ(second->getIndex(), 0u);

    CDataList& kept = clearFirstList ? *second : *first;
    if (clearFirstList) {
      first->clear();
      first.reset();
    } else {
      second->clear();
      second.reset();
    }
    // Clearing and destroying either list leaves x alive through the other list's share.
    EXPECT_TRUE(CDataItem::isAlive(x));
    EXPECT_EQ(kept.at(0)->getFieldText(fid::Meisyou), "x");
    kept.renumberRowIndex();
    EXPECT_EQ(kept.at(2)->getFieldText(fid::RowIndex), "3");
    // Dropping the last list's shares frees x.
    kept.deleteAll();
    EXPECT_FALSE(CDataItem::isAlive(x));
  }
}

TEST_F(DataList, AssignSharedKeepsParentsAndLeavesTheSourceWhole) {
  CStdData sheetA, sheetB;
  CDataList source(&sheetA);
  source.add(row("x"));
  CDataItem* x = source.at(0);
  {
    CDataList shared(&sheetB);
    // assignShared shares the rows but, unlike assignLinked, leaves x's parent at sheetA.
    shared.assignShared(source);
    EXPECT_EQ(shared.at(0), x);
    EXPECT_EQ(x->getParent(), &sheetA);
    shared.assignShared(shared);  // itself: unchanged
    EXPECT_EQ(shared.count(), 1u);
  }
  // x outlives the shared list because source still holds it.
  EXPECT_EQ(x->getFieldText(fid::Meisyou), "x");
}

// An item that owns a list of rows, as a sheet does.
class ListOwner : public CStdData {
 public:
  // The list's owner is the ListOwner itself, so its rows get the ListOwner as parent.
  CDataList rows{this};
};

// The rows of a list that dies once this list lets its old rows go (the
// rows of one of its own rows) are taken before anything dies.
TEST_F(DataList, TakesTheRowsOfAListItsOldRowsHold) {
  for (bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "assignLinked" : "assignShared");
    CDataList list;
    auto holder = std::make_shared<ListOwner>();
    holder->rows.add(row("inner"));
    CDataItem* inner = holder->rows.at(0);
    list.add(holder);
    ListOwner* dying = holder.get();
    // From here list holds the only share of holder, so replacing list's rows destroys dying, and
    // with it the list being assigned from.
    holder.reset();
    if (linked)
      list.assignLinked(dying->rows);
    else
      list.assignShared(dying->rows);
    ASSERT_EQ(list.count(), 1u);
    // The inner row was taken before its old list died, so it is present and readable.
    EXPECT_EQ(list.at(0), inner);
    EXPECT_EQ(inner->getFieldText(fid::Meisyou), "inner");
  }
}

class DeepRow : public CStdData {
 public:
  explicit DeepRow(int* counter) : counter_(counter) {}
  // Counts each deep clear, then does the base class's.
  void clearDeep() override {
    ++*counter_;
    CStdData::clearDeep();
  }

 private:
  int* counter_;
};

TEST_F(DataList, ClearAndDeleteAllClearsOwnedRowsDeeply) {
  int cleared = 0;
  CDataList list;
  list.add(std::make_unique<DeepRow>(&cleared));
  list.add(nullptr);
  list.add(std::make_unique<DeepRow>(&cleared));
  list.clearAndDeleteAll();
  // Only the two non-null rows are cleared deeply; the null slot is skipped.
  EXPECT_EQ(cleared, 2);
  EXPECT_EQ(list.count(), 0u);
}

TEST_F(DataList, UpdateCurrentByRowKind) {
  CDataList list;
  auto plain = row("old");
  plain->setFieldSource(fid::Meisyou, "expr");
  list.add(std::move(plain));
  list.add(std::make_unique<CStdData>(14));
  list.add(std::make_unique<CLineData>());
  list.add(std::make_unique<CStdData>(17));  // type 17 but no line
  list.add(nullptr);
  // The static_cast relies on slot 2 being the CLineData added above.
  auto* line = static_cast<CLineData*>(list.at(2));

  auto record = [](const char* name) {
    auto r = std::make_unique<CStdData>(1);
    r->setFieldText(fid::Meisyou, name);
    return r;
  };
  std::unique_ptr<CDataItem> item = record("new");
  CDataItem* raw = item.get();
  list.seek(0);
  // A plain row copies the cell values of the item but keeps its own expression, and the item
  // comes back to the caller.
  item = list.updateCurrent(std::move(item));
  ASSERT_EQ(item.get(), raw);  // cell values taken, the item stays the caller's
  EXPECT_EQ(list.at(0)->getFieldText(fid::Meisyou), "new");
  EXPECT_EQ(list.at(0)->getFieldSource(fid::Meisyou), "expr");

  list.seek(1);
  item = list.updateCurrent(std::move(item));
  ASSERT_EQ(item.get(), raw);
  // The row built with 14 takes nothing: its Meisyou stays empty and the item is returned.
  EXPECT_EQ(list.at(1)->getFieldText(fid::Meisyou), "");

  list.seek(3);
  item = list.updateCurrent(std::move(item));
  ASSERT_EQ(item.get(), raw);
  EXPECT_EQ(list.at(3)->getFieldText(fid::Meisyou), "new");

  list.seek(4);
  // A null slot changes nothing and returns the item.
  item = list.updateCurrent(std::move(item));
  ASSERT_EQ(item.get(), raw);

  list.seek(2);
  // A line takes ownership, so nothing is returned and the line's reference is now the very item
  // passed.
  EXPECT_EQ(list.updateCurrent(std::move(item)), nullptr);
  EXPECT_EQ(line->getReference(), raw);  // the line took it over
  EXPECT_EQ(line->getFieldText(fid::Meisyou), "new");

  // An item the caller keeps: the line links a clone of it.
  auto keptByCaller = record("kept");
  // The pointer form leaves the caller's item alone: the line gets a clone and lets the earlier
  // reference go, which frees raw.
  list.updateCurrent(keptByCaller.get());
  ASSERT_NE(line->getReference(), nullptr);
  EXPECT_NE(line->getReference(), keptByCaller.get());
  EXPECT_EQ(line->getReference()->getFieldText(fid::Meisyou), "kept");
  EXPECT_FALSE(CDataItem::isAlive(raw));  // the first reference is released
  list.seek(0);
  list.updateCurrent(keptByCaller.get());
  EXPECT_EQ(list.at(0)->getFieldText(fid::Meisyou), "kept");

  // A line hands back an item of the wrong class.
  list.seek(2);
  std::unique_ptr<CDataItem> wrong = std::make_unique<CLineData>();
  CDataItem* wrongRaw = wrong.get();
  // An item of the line class is refused by the line and handed back unchanged.
  EXPECT_EQ(list.updateCurrent(std::move(wrong)).get(), wrongRaw);

  // A null item yields null; at the end, with no current row, the item is returned.
  EXPECT_EQ(list.updateCurrent(std::unique_ptr<CDataItem>()), nullptr);
  list.seek(list.count());
  std::unique_ptr<CDataItem> another = record("z");
  EXPECT_NE(list.updateCurrent(std::move(another)), nullptr);
}

// A line node that takes refreshes itself: both forms reach it, the row
// is held while it works, and what it hands back goes to the caller.
TEST_F(DataList, UpdateCurrentHandsALineNodeRowToTheNode) {
  // The node overrides both refresh forms and records which one ran with which Meisyou; it stores
  // nothing, so the node's own Meisyou stays empty.
  struct RefreshingNode : dataitems_test::FakeLineNode {
    std::vector<std::string> seen;
    std::unique_ptr<CDataItem> refreshFrom(std::unique_ptr<CDataItem> item) override {
      seen.push_back("owned " + item->getFieldText(fid::Meisyou));
      return nullptr;
    }
    void refreshFrom(const CDataItem& item) override { seen.push_back("kept " + item.getFieldText(fid::Meisyou)); }
  };
  CDataList list;
  auto node = std::make_shared<RefreshingNode>();
  list.add(node);
  list.seek(0);
  auto item = std::make_unique<CStdData>(1);
  item->setFieldText(fid::Meisyou, "a");
  EXPECT_EQ(list.updateCurrent(std::move(item)), nullptr);
  CStdData kept(1);
  kept.setFieldText(fid::Meisyou, "b");
  list.updateCurrent(&kept);
  EXPECT_EQ(node->seen, (std::vector<std::string>{"owned a", "kept b"}));
  EXPECT_EQ(node->getFieldText(fid::Meisyou), "");
}

}  // namespace
