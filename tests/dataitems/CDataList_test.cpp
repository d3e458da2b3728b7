#include "dataitems/CDataList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataitems/CStdData.h"
#include "tests/dataitems/item_test_support.h"

namespace {

class DataList : public dataitems_test::ItemStateTest {};

std::unique_ptr<CStdData> row(const char* name, const char* kingaku = nullptr,
                              const char* rowIndex = nullptr) {
  auto r = std::make_unique<CStdData>();
  r->setFieldText(23, name);
  if (kingaku) r->setFieldText(29, kingaku);
  if (rowIndex) r->setFieldText(36, rowIndex);
  return r;
}

std::vector<std::string> names(CDataList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.count(); ++i)
    out.push_back(list.at(i) ? list.at(i)->getFieldText(23) : "<null>");
  return out;
}

TEST_F(DataList, AddWalkAndParents) {
  CStdData owner;
  CDataList list(&owner);
  EXPECT_TRUE(list.isEnd());
  EXPECT_FALSE(list.hasItems());
  list.add(row("a"));
  list.add(nullptr);  // a null entry
  CStdData shared;
  shared.setParent(&shared);
  list.addShared(&shared);
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(list.at(0)->getParent(), &owner);
  EXPECT_EQ(shared.getParent(), &shared);
  EXPECT_TRUE(list.ownsAt(0));
  EXPECT_FALSE(list.ownsAt(2));

  std::vector<CDataItem*> seen;
  for (list.first(); !list.isEnd(); list.next()) {
    seen.push_back(list.current());
    EXPECT_EQ(list.getIndex(), seen.size() - 1);
  }
  EXPECT_EQ(seen, (std::vector<CDataItem*>{list.at(0), nullptr, &shared}));
  EXPECT_EQ(list.current(), nullptr);
  list.next();
  EXPECT_EQ(list.getIndex(), 3u);

  list.seek(1);
  EXPECT_EQ(list.getIndex(), 1u);
  list.seek(list.count());
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.current(), nullptr);
  list.seek(99);
  EXPECT_EQ(list.getIndex(), 3u);
  list.clear();  // the shared row is only forgotten
  EXPECT_EQ(shared.getFieldText(23), "");
  EXPECT_TRUE(CDataItem::isAlive(&shared));
}

TEST_F(DataList, FindAndRemove) {
  CDataList list;
  list.add(row("a"));
  list.add(row("b"));
  list.add(row("c"));
  CDataItem* b = list.at(1);
  CDataItem* c = list.at(2);
  EXPECT_TRUE(list.find(b));
  EXPECT_EQ(list.getIndex(), 1u);

  CDataList::RemovedRow removed = list.remove(b);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed.item.get(), b);  // handed to the caller, not freed
  EXPECT_EQ(list.current(), c);
  EXPECT_EQ(list.getIndex(), 1u);

  CDataList::RemovedRow last = list.remove(c);
  ASSERT_TRUE(last);
  EXPECT_TRUE(list.isEnd());

  CStdData stranger;
  CDataList::RemovedRow none = list.remove(&stranger);
  EXPECT_FALSE(none);
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.getIndex(), list.count());
  EXPECT_FALSE(list.find(&stranger));

  CStdData shared;
  list.addShared(&shared);
  CDataList::RemovedRow borrowed = list.remove(&shared);
  EXPECT_TRUE(borrowed);
  EXPECT_EQ(borrowed.item, nullptr);  // never the list's to give
}

TEST_F(DataList, SavedPositions) {
  CDataList list;
  for (const char* n : {"a", "b", "c"}) list.add(row(n));
  list.seek(1);
  list.popPosition();  // nothing saved
  EXPECT_EQ(list.getIndex(), 1u);
  list.pushPosition();
  list.seek(2);
  list.pushPosition();
  list.first();
  list.popPosition();
  EXPECT_EQ(list.getIndex(), 2u);
  CDataList::RemovedRow r1 = list.remove(list.at(2));
  CDataList::RemovedRow r2 = list.remove(list.at(1));
  list.popPosition();  // saved 1, only one row left: clamped to the end
  EXPECT_TRUE(list.isEnd());
  EXPECT_EQ(list.getIndex(), 1u);
}

TEST_F(DataList, Sums) {
  CDataList empty;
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
  list.add(row("a", "1,000"));
  list.add(nullptr);
  list.add(row("b", "0.1"));
  list.add(row("c", "0.2"));
  list.add(row("d", "x"));
  list.seek(2);
  EXPECT_EQ(list.sumKingaku(), "1000.3");
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(0), 1000.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(2), 1000.1);
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(list.count() - 1), 1000.3);
  EXPECT_DOUBLE_EQ(list.sumKingakuThrough(static_cast<std::size_t>(-1)), 1000.3);
  EXPECT_EQ(list.getIndex(), 2u);  // every walk keeps the cursor
}

TEST_F(DataList, SumWhereAndFlagged) {
  CDataList list;
  auto a = row("a", "10");
  a->setFieldText(42, "steel  ");
  a->setFieldText(170, "3");
  auto b = row("b", "20");
  b->setFieldText(42, "steel");
  b->setFieldText(170, "x");
  auto c = row("c", "40");
  c->setFieldText(42, " steel");
  c->setFieldText(170, "4");
  list.add(std::move(a));
  list.add(std::move(b));
  list.add(std::move(c));
  EXPECT_DOUBLE_EQ(list.sumKingakuWhere(42, "steel "), 30.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(170, 0), 0.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(170, 1), 10.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(170, 2), 10.0);
  EXPECT_DOUBLE_EQ(list.sumKingakuFlagged(170, 6), 50.0);
}

TEST_F(DataList, SortByRowIndexRenumbers) {
  CDataList list;
  list.add(row("ten", nullptr, "10"));
  list.add(row("two", nullptr, " 2 "));
  list.add(row("empty", nullptr, ""));
  list.seek(1);
  list.sortByRowIndex();
  EXPECT_EQ(names(list), (std::vector<std::string>{"empty", "two", "ten"}));
  EXPECT_EQ(list.at(0)->getFieldText(36), "1");
  EXPECT_EQ(list.at(1)->getFieldText(36), "2");
  EXPECT_EQ(list.at(2)->getFieldText(36), "3");
  EXPECT_EQ(list.getIndex(), 1u);
  EXPECT_EQ(list.current()->getFieldText(23), "two");
  EXPECT_TRUE(list.ownsAt(0) && list.ownsAt(1) && list.ownsAt(2));
}

TEST_F(DataList, RenumberCountsNullEntries) {
  CDataList list;
  list.add(row("a"));
  list.add(nullptr);
  list.add(row("b"));
  list.renumberRowIndex();
  EXPECT_EQ(list.at(0)->getFieldText(36), "1");
  EXPECT_EQ(list.at(2)->getFieldText(36), "3");
}

TEST_F(DataList, FindByFieldText) {
  CDataList list;
  list.add(row("a"));
  list.add(nullptr);
  list.add(row("b  "));
  list.add(row(" b"));
  list.seek(0);
  CDataItem* found = list.findByFieldText(23, "b");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, list.at(2));
  EXPECT_EQ(list.current(), list.at(0));  // cursor kept
  EXPECT_EQ(list.getIndex(), 2u);         // index on the row found
  EXPECT_EQ(list.findByFieldText(23, " b"), list.at(3));
  EXPECT_EQ(list.findByFieldText(23, "b "), nullptr);  // the text is not trimmed
  EXPECT_EQ(list.getIndex(), list.count());
  EXPECT_EQ(list.current(), list.at(0));
}

TEST_F(DataList, SharedRowsAreNeverFreedTwice) {
  CStdData sheetA, sheetB;
  auto source = std::make_unique<CDataList>(&sheetA);
  source->add(row("x"));
  source->add(row("y"));
  CDataItem* x = source->at(0);
  {
    CDataList linked(&sheetB);
    linked.assignLinked(*source);
    EXPECT_EQ(linked.count(), 2u);
    EXPECT_EQ(linked.at(0), x);
    EXPECT_EQ(x->getParent(), &sheetB);
    EXPECT_EQ(linked.getIndex(), 0u);
    linked.clearAndDeleteAll();  // referred rows are not cleared or freed
    EXPECT_EQ(x->getFieldText(23), "x");

    CDataList shared;
    shared.assignShared(*source);
    EXPECT_EQ(x->getParent(), &sheetB);
    shared.deleteAll();
    EXPECT_TRUE(CDataItem::isAlive(x));
    shared.assignShared(*source);
  }  // both lists end: the rows still belong to the source
  EXPECT_TRUE(CDataItem::isAlive(x));
  source.reset();
  EXPECT_FALSE(CDataItem::isAlive(x));
}

class DeepRow : public CStdData {
 public:
  explicit DeepRow(int* counter) : counter_(counter) {}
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
  EXPECT_EQ(cleared, 2);
  EXPECT_EQ(list.count(), 0u);
}

// A row that stands for another item and takes it over.
class LineRow : public CStdData {
 public:
  LineRow() : CStdData(17) {}
  bool takeOverReference(std::unique_ptr<CDataItem>& item) override {
    reference = std::move(item);
    return true;
  }
  std::unique_ptr<CDataItem> reference;
};

TEST_F(DataList, UpdateCurrentByRowKind) {
  CDataList list;
  auto plain = row("old");
  plain->setFieldSource(23, "expr");
  list.add(std::move(plain));
  list.add(std::make_unique<CStdData>(14));
  list.add(std::make_unique<LineRow>());
  list.add(std::make_unique<CStdData>(17));  // type 17 but no line

  std::unique_ptr<CDataItem> item = row("new");
  list.seek(0);
  EXPECT_FALSE(list.updateCurrent(item));
  ASSERT_NE(item, nullptr);  // stays with the caller
  EXPECT_EQ(list.at(0)->getFieldText(23), "new");
  EXPECT_EQ(list.at(0)->getFieldSource(23), "expr");

  list.seek(1);
  EXPECT_FALSE(list.updateCurrent(item));
  EXPECT_EQ(list.at(1)->getFieldText(23), "");

  list.seek(3);
  EXPECT_FALSE(list.updateCurrent(item));
  EXPECT_EQ(list.at(3)->getFieldText(23), "new");

  list.seek(2);
  CDataItem* raw = item.get();
  EXPECT_TRUE(list.updateCurrent(item));
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(static_cast<LineRow*>(list.at(2))->reference.get(), raw);

  std::unique_ptr<CDataItem> none;
  EXPECT_FALSE(list.updateCurrent(none));
  list.seek(list.count());
  std::unique_ptr<CDataItem> another = row("z");
  EXPECT_FALSE(list.updateCurrent(another));
  EXPECT_NE(another, nullptr);
}

}  // namespace
