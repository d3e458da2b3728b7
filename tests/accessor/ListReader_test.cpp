// The line reader resolving the lines a sheet already holds, through the
// accessor and stand-in "Datas" modules (no "Sheets" module: nothing is read
// from a database, the lines are walked as they are). A stand-in sheet row
// comes with lines of its own, so a referenced sheet is read one level
// deeper through a nested reader.
#include "Src/DBModuleV2/CListDataReadDB.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CDBAccess.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/ui.h"
#include "tests/accessor/accessor_support.h"
#include "tests/support/stand_in_module.h"

using namespace VantrelDBModuleV2;
using namespace accessor_test;
using vt_test::StandInModule;

namespace {

// The root sheet's own keys; a line with these keys refers back to the root.
const Keys kRoot{"100", "10", "100", "0001"};
// Keys of the child sheet, held in T1 with one line to record B.
const Keys kChild{"100", "10", "100", "0002"};
// Keys of a sheet held only in database 9900; its one line also refers to record B.
const Keys kCommon{"900", "90", "900", "0001"};
// Record A exists both in K1 and in 9900, under different names.
const Keys kRecordA{"010", "01", "010", "0001"};
// Record B exists only in K1.
const Keys kRecordB{"010", "01", "010", "0002"};

// Expected text of the self-reference box, compared as a whole.
const char* const kSelfText =
    "呼び出し元データと明細下のデータが同一の箇所を発見しました。\n"
    "無限にデータを読み込むことになるので、この箇所のデータ読み込みを中断します。";

// Gives null when the row at i is not a CLineData.
CLineData* lineAt(CTankahyouData& sheet, std::size_t i) { return dynamic_cast<CLineData*>(sheet.getRows().at(i)); }

// Two "Datas" modules, records under SD and sheets under ST, with the SD, ST and UT codes K1, T1
// and U1. Both modules also hold rows in 9900 for lines that name that database.
class ListReader : public ::testing::Test {
 protected:
  void SetUp() override {
    records.addRow("K1", record(1, "SD", kRecordA, "基礎資材A"));
    records.addRow("K1", record(1, "SD", kRecordB, "基礎資材B"));
    records.addRow("9900", record(1, "SD", kRecordA, "共通資材"));
    auto child = sheet(kChild, "子単価表");
    child->getRows().add(line("SD", "", kRecordB));
    sheets.addRow("T1", std::move(child));
    auto common = sheet(kCommon, "共通単価表");
    common->getRows().add(line("SD", "", kRecordB));
    sheets.addRow("9900", std::move(common));
    a.addModule("SD", &records);
    a.addModule("ST", &sheets);
    a.setDBCodeSD("K1");
    a.setDBCodeST("T1");
    a.setDBCodeUT("U1");
    // Counts the pump calls the reader makes while it works.
    plat::setMessagePump([this] { ++pumps; });
  }
  // The pump captures this, so it is removed before the fixture goes away.
  void TearDown() override { plat::setMessagePump(nullptr); }

  // ProductID T1 marks the root as read from the ST database.
  std::unique_ptr<CTankahyouData> root(const Keys& k = kRoot) {
    auto r = sheet(k, "親単価表");
    r->setFieldText(fid::ProductID, "T1");
    return r;
  }
  // Lock::None keeps the busy indicator out of these reads. Every read here is expected to end
  // with isDone true.
  void read(CTankahyouData& r, int startDepth = 0) {
    CListDataReadDB reader(CListDataReadDB::Lock::None, &r, &a, startDepth);
    reader.read();
    EXPECT_TRUE(reader.isDone());
  }

  plat::ScopedRecordingMessageBox box;
  StandInModule records{"Datas"};
  StandInModule sheets{"Datas"};
  CDBAccess a;
  int pumps = 0;
};

// One line per case, all checked after a single read. A line naming no database reads from its
// attribute's code and takes that code as ProductID. A line naming 9900 reads from 9900 and keeps
// its own ProductID P0. A missing item with all four codes set gets RefProductID "####" and no
// reference. With only some codes set, it gets a record built from the line's codes and name: data
// type 1 for SD and 5 for SU. An LL line resolves to nothing, and its ProductID becomes empty.
TEST_F(ListReader, EveryLineIsLinkedToItsItemOrMarked) {
  const struct {
    const char* name;
    std::shared_ptr<CLineData> line;
    int refType;  // data type of the reference; 0 for none
    const char* refMeisyou;
    int refRows;  // lines of a sheet reference; -1 for no sheet
    const char* refProductID;  // the linked item's ProductID when it has one
    const char* productID;
  } cases[] = {
      {"record", line("SD", "", kRecordA), 1, "基礎資材A", -1, "K1", "K1"},
      {"record of 9900", line("SD", "9900", kRecordA), 1, "共通資材", -1, "9900", "P0"},
      {"sheet", line("ST", "", kChild), 3, "子単価表", 1, "T1", "T1"},
      {"sheet of 9900", line("ST", "9900", kCommon), 3, "共通単価表", 1, "9900", "P0"},
      {"missing, complete codes", line("SD", "", {"010", "01", "010", "0099"}), 0, "", -1, "####", "K1"},
      {"missing, group codes only", line("SD", "", {"010", "", "", ""}, "仮の資材"), 1, "仮の資材", -1, "", "K1"},
      {"missing, data code only", line("SU", "", {"", "", "", "0005"}, "仮の単価"), 5, "仮の単価", -1, "", "U1"},
      {"missing LL line", line("LL", "", {"", "", "", ""}), 0, "", -1, "", ""},
      // A sheet's stand-in is a standard record, which the line refuses.
      {"missing sheet line", line("ST", "", {"", "", "", ""}), 0, "", -1, "", "T1"},
  };
  auto r = root();
  for (const auto& c : cases) {
    // P0 is preset on every line so the checks show which lines the reader overwrites.
    c.line->setFieldText(fid::ProductID, "P0");
    r->getRows().add(c.line);
  }
  read(*r);

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    CLineData* l = lineAt(*r, i);
    ASSERT_EQ(l, c.line.get());
    EXPECT_EQ(l->getFieldText(fid::RefProductID), c.refProductID);
    EXPECT_EQ(l->getFieldText(fid::ProductID), c.productID);
    CDataItem* ref = l->getReference();
    if (c.refType == 0) {
      EXPECT_EQ(ref, nullptr);
      continue;
    }
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->getDataType(), c.refType);
    EXPECT_EQ(ref->getFieldText(fid::Meisyou), c.refMeisyou);
    auto* refSheet = dynamic_cast<CTankahyouData*>(ref);
    // A sheet reference exists exactly when the case expects lines for it.
    EXPECT_EQ(refSheet != nullptr, c.refRows >= 0);
    if (refSheet != nullptr) {
      ASSERT_EQ(refSheet->getRows().count(), static_cast<std::size_t>(c.refRows));
      // Both the child in T1 and the sheet in 9900 hold a line to record B, which exists only in
      // K1. Finding B shows the nested reader reads these lines from the SD database, not from the
      // database their sheet came from.
      CLineData* inner = lineAt(*refSheet, 0);
      ASSERT_NE(inner->getReference(), nullptr);
      EXPECT_EQ(inner->getReference()->getFieldText(fid::Meisyou), "基礎資材B");
    }
  }
  // The stand-in record carries the line's reference codes.
  EXPECT_EQ(lineAt(*r, 5)->getReference()->getFieldText(fid::GroupCodeL), "010");
  EXPECT_TRUE(box->shown().empty());
  EXPECT_EQ(pumps, static_cast<int>(std::size(cases)) + 2);  // and one line in each sheet read
}

// The first line refers to the root by its keys. The reader shows one error box and leaves that
// line unlinked with its ProductID P0. It makes no select on the sheets module at all and still
// resolves the next line.
TEST_F(ListReader, ALineReferringToTheRootIsLeftAloneWithOneBox) {
  auto r = root();
  auto self = line("ST", "", kRoot);
  self->setFieldText(fid::ProductID, "P0");
  r->getRows().add(self);
  r->getRows().add(line("SD", "", kRecordA));
  read(*r);
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].caption, "データ読み込み:自己参照構造の発見");
  EXPECT_EQ(box->shown()[0].text, kSelfText);
  EXPECT_EQ(box->shown()[0].icon, plat::MsgIcon::Error);
  EXPECT_EQ(self->getReference(), nullptr);
  EXPECT_EQ(self->getFieldText(fid::ProductID), "P0");
  EXPECT_TRUE(sheets.selects().empty());
  ASSERT_NE(lineAt(*r, 1)->getReference(), nullptr);

  // A root without codes refers to nothing: its blank lines are no self
  // references.
  box->clear();
  auto blank = root({"", "", "", ""});
  blank->getRows().add(line("SD", "", {"", "", "", ""}));
  read(*blank);
  EXPECT_TRUE(box->shown().empty());
  EXPECT_NE(lineAt(*blank, 0)->getReference(), nullptr);  // a stand-in record
}

// The two failures take the first two selects, one per line, and each line gets its own box
// captioned by exception kind. The std::runtime_error shows its message as text, with a warning
// icon. Both lines stay unlinked, the third line still resolves, and no saved setting is left
// behind.
TEST_F(ListReader, AFailureEndsOnlyItsLineAfterItsBox) {
  records.failNextSelect([] { throw IBDBDynamicSQLError("読めません", "CSQLAccess::execSQL"); });
  records.failNextSelect([] { throw std::runtime_error("engine stopped"); });
  auto r = root();
  r->getRows().add(line("SD", "", kRecordA));
  r->getRows().add(line("SD", "", kRecordA));
  r->getRows().add(line("SD", "", kRecordB));
  read(*r);
  ASSERT_EQ(box->shown().size(), 2u);
  EXPECT_EQ(box->shown()[0].caption, "例外：データベースの例外");
  EXPECT_EQ(box->shown()[1].caption, "C++例外");
  EXPECT_EQ(box->shown()[1].text, "engine stopped");
  EXPECT_EQ(box->shown()[1].icon, plat::MsgIcon::Warning);
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(lineAt(*r, i)->getReference(), nullptr);
    EXPECT_EQ(lineAt(*r, i)->getFieldText(fid::RefProductID), "");  // not marked missing
  }
  ASSERT_NE(lineAt(*r, 2)->getReference(), nullptr);
  EXPECT_EQ(lineAt(*r, 2)->getReference()->getFieldText(fid::Meisyou), "基礎資材B");
  EXPECT_FALSE(a.hasSavedSettings());
}

// After the reading, the caller's attribute, table and keys are back, the override is empty and
// the reading depth is 0. This holds even though the last line named database 9900.
TEST_F(ListReader, TheCallersSettingsAndOverrideAreBackAfterTheReading) {
  aimAt(a, "SD", kRecordB);
  auto r = root();
  r->getRows().add(line("ST", "", kChild));
  r->getRows().add(line("SD", "9900", kRecordA));  // the last line sets the override
  read(*r);

  EXPECT_EQ(a.getAttribute(), "SD");
  EXPECT_EQ(a.getTableName(), "Datas");
  // "010" + "01" + "010" + "0002", the keys of record B.
  EXPECT_EQ(a.getGroupCodeL() + a.getGroupCodeM() + a.getGroupCodeS() + a.getDataCode(), "01001010" "0002");
  EXPECT_EQ(a.getDBCodeOverride(), "");
  EXPECT_FALSE(a.hasSavedSettings());
  EXPECT_EQ(a.getReadingDepth(), 0);
  // Reads record B from K1, which shows the 9900 override is gone.
  auto item = a.getItem();  // from the SD database again, not 9900
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getFieldText(fid::Meisyou), "基礎資材B");

  // A set the caller saved is the one set: the first line's pop restores
  // it and empties the save.
  a.pushSettings();
  a.setAttribute("ZZ");
  auto again = root();
  again->getRows().add(line("SD", "", kRecordA));
  read(*again);
  EXPECT_EQ(a.getAttribute(), "SD");
  EXPECT_FALSE(a.hasSavedSettings());
}

// The root's line is resolved by the reader, and the child's own line one level deeper by a nested
// reader. From depth 8 both resolve. From 9 the root's line still resolves but the child's line is
// refused with one box. From 10 even the root's line is refused. In every case the depth returns
// to 0.
TEST_F(ListReader, LevelsCountFromTheStartingDepthAcrossNestedReaders) {
  const char* const depthText = "データ読み込みの際、階層が上限の 10 を越えましたので、読み込みを中断します。";
  const struct {
    int startDepth;
    bool rootLinesResolved;
    bool nestedLinesResolved;
    std::size_t boxes;
  } cases[] = {{0, true, true, 0}, {8, true, true, 0}, {9, true, false, 1}, {10, false, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startDepth);
    box->clear();
    auto r = root();
    r->getRows().add(line("ST", "", kChild));
    read(*r, c.startDepth);
    ASSERT_EQ(box->shown().size(), c.boxes);
    if (c.boxes == 1) {
      EXPECT_EQ(box->shown()[0].caption, "データ読み込み:階層の上限");
      EXPECT_EQ(box->shown()[0].text, depthText);
      EXPECT_EQ(box->shown()[0].icon, plat::MsgIcon::Error);
    }
    auto* child = dynamic_cast<CTankahyouData*>(lineAt(*r, 0)->getReference());
    EXPECT_EQ(child != nullptr, c.rootLinesResolved);
    if (child != nullptr) {
      EXPECT_EQ(lineAt(*child, 0)->getReference() != nullptr, c.nestedLinesResolved);
    }
    EXPECT_EQ(a.getReadingDepth(), 0);
  }
}

// Counts live indicators through the caller's int: up on construction, down on destruction. The
// int must outlive the object.
class RecordingBusy : public plat::IBusyIndicator {
 public:
  explicit RecordingBusy(int& alive) : alive_(alive) { ++alive_; }
  ~RecordingBusy() override { --alive_; }
  void setMessage(const std::string&) override {}
  void show() override {}

 private:
  int& alive_;
};

TEST_F(ListReader, TheWindowIsLockedWhileTheReadingRunsWhenAsked) {
  std::vector<bool> locks;
  int alive = 0;
  int aliveDuringRead = -1;
  // Records the lock flag of every indicator requested.
  plat::setBusyFactory([&](bool lock) -> std::unique_ptr<plat::IBusyIndicator> {
    locks.push_back(lock);
    return std::make_unique<RecordingBusy>(alive);
  });
  // Samples the live count while lines are read.
  plat::setMessagePump([&] { aliveDuringRead = alive; });
  auto r = root();
  r->getRows().add(line("SD", "", kRecordA));
  // With Lock::None the factory is never asked.
  CListDataReadDB(CListDataReadDB::Lock::None, r.get(), &a).read();
  EXPECT_TRUE(locks.empty());
  CListDataReadDB(CListDataReadDB::Lock::Window, r.get(), &a).read();
  EXPECT_EQ(locks, std::vector<bool>{true});
  // One indicator is alive while lines are read. None is left once read returns and the temporary
  // reader is gone.
  EXPECT_EQ(aliveDuringRead, 1);
  EXPECT_EQ(alive, 0);
  // Restores the silent indicator, since this factory captures locals of this test.
  plat::setBusyFactory(nullptr);
}

// Without an accessor or without a root, read does nothing: isDone stays false, the line stays
// unlinked and no select is made.
TEST_F(ListReader, NothingHappensWithoutRootOrAccessor) {
  auto r = root();
  r->getRows().add(line("SD", "", kRecordA));
  CListDataReadDB noAccess(CListDataReadDB::Lock::None, r.get(), nullptr);
  noAccess.read();
  CListDataReadDB noRoot(CListDataReadDB::Lock::None, nullptr, &a);
  noRoot.read();
  EXPECT_FALSE(noAccess.isDone());
  EXPECT_FALSE(noRoot.isDone());
  EXPECT_EQ(lineAt(*r, 0)->getReference(), nullptr);
  EXPECT_TRUE(records.selects().empty());
}

}  // namespace
