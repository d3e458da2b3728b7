/*
 * Tests the free helpers in DataItemFunctions: the texts that name a sheet and a row in messages
 * and errors, the reading of flag keys, and the flagged Kingaku sum. Every fixture derives from
 * ItemStateTest. The flagged-sum fixture installs a fake service in SetUp and removes it in
 * TearDown. The sum tests read back from that fake what the function handed on: the nodes it
 * traced, the stop items, the mode, and the field and bit for the tree calculation.
 */
#include "dataitems/DataItemFunctions.h"

#include <gtest/gtest.h>

#include "dataitems/CDataList.h"
#include "dataitems/CDataStack.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "tests/dataitems/estimate_fakes.h"
#include "tests/dataitems/item_test_support.h"

namespace {

using namespace DataItemFunctions;

class ItemFunctions : public dataitems_test::ItemStateTest {};

using dataitems_test::named;

TEST_F(ItemFunctions, RowTexts) {
  CStdData sheet = named("A");
  CStdData row = named("B");
  // The row text is built from the sheet name, the row number and the row name; a null sheet or a
  // null row gives an empty string.
  EXPECT_EQ(rowContextText(&sheet, &row, 3), "表題[ A ]:明細[ 3 : B ]");
  EXPECT_EQ(rowContextText(&sheet, nullptr, 3), "");
  EXPECT_EQ(rowContextText(nullptr, &row, 3), "");
  CException e("msg", "CTankahyouData::calculate");
  // The error text joins the sheet name, the row number with the row name, and then the
  // exception's location, with CRLF between them.
  EXPECT_EQ(rowErrorText(&sheet, &row, 12, e), "表題:A\r\n行番号[12]:B\r\nCTankahyouData::calculate");
  EXPECT_EQ(rowErrorText(&sheet, nullptr, 12, e), "");

  CStdData outer = named("O");
  // The entry puts O on the data stack while it lives, so the trace starts with O at level 1 and
  // ends with the sheet A, which is marked by an arrow.
  CDataStackEntry entry(&outer);
  EXPECT_EQ(finallyErrorText(&sheet, "x +"),
            "\r\n1: O　\r\n2:     A　←\r\n\r\n\nの &Finally マクロ\n\nx +\n\nで、マクロの注意またはエラー発生");
  EXPECT_EQ(finallyErrorText(nullptr, "x +"), "");
}

TEST_F(ItemFunctions, FlagKeys) {
  struct Case {
    int field;
    const char* value;
    const char* key;
    bool matches;
  };
  // The key's first sign picks what is compared: '#' the Attribute, '%' the Material, '=' a flag
  // bit. The text must match exactly, and =E3 stands for bit 4, so ExtFlag "4" matches it.
  const Case cases[] = {
      {fid::Attribute, "SD", "#SD", true},
      {fid::Attribute, "SD ", "#SD", false},  // no trimming
      {fid::Attribute, "sd", "#SD", false},   // no case folding
      {fid::Material, "鉄", "%鉄", true},
      {fid::Material, "鉄", "%", false},
      {fid::MarkupFlag, "1", "=M", true},
      {fid::UserMarkupFlag, "2", "=S", true},
      {fid::UserMarkupFlag, "2", "=M", false},
      {fid::UserExtFlag, "2", "=E2", true},
      {fid::ExtFlag, "4", "=E3", true},
      {fid::ExtFlag, "1", "=E1", true},
      {fid::ExtFlag, "255", "=E4", false},    // only for the sums
      {fid::ExtFlag, "255", "=e1", false},
      {fid::ExtFlag, "255", "", false},
  };
  for (const Case& c : cases) {
    CStdData item;
    item.setFieldText(c.field, c.value);
    EXPECT_EQ(matchesFlagKey(&item, c.key), c.matches) << c.key << " " << c.value;
  }
  EXPECT_FALSE(matchesFlagKey(nullptr, "#SD"));
}

TEST_F(ItemFunctions, FlagPairs) {
  struct Case {
    const char* key;
    const char* field;
    unsigned bit;
  };
  // Each =En maps to ExtFlag bit 2 to the power n-1, so =E6 gives 32. Lower-case keys, =E7 and
  // non-flag keys give an empty field and bit 0.
  const Case cases[] = {{"=M", "MarkupFlag", 1}, {"=S", "MarkupFlag", 2}, {"=E1", "ExtFlag", 1},
                        {"=E2", "ExtFlag", 2},   {"=E3", "ExtFlag", 4},     {"=E4", "ExtFlag", 8},
                        {"=E5", "ExtFlag", 16},  {"=E6", "ExtFlag", 32},    {"=e1", "", 0},
                        {"=E7", "", 0},          {"#SD", "", 0},            {"", "", 0}};
  for (const Case& c : cases) {
    ST_FlagPair p = flagPairOf(c.key);
    EXPECT_EQ(p.fieldName, c.field) << c.key;
    EXPECT_EQ(p.bit, c.bit) << c.key;
  }
}

// The flagged sum traces each distinct line node of the list once, skips
// the other rows and sums the tree only when a path reached the target.
class FlaggedSum : public ItemFunctions {
 protected:
  // Installing the service here and removing it in TearDown keeps this process-wide hook from
  // reaching other tests.
  void SetUp() override {
    ItemFunctions::SetUp();
    setEstimateFlagSumService(service);
  }
  void TearDown() override {
    setEstimateFlagSumService(nullptr);
    ItemFunctions::TearDown();
  }
  std::shared_ptr<dataitems_test::FakeFlagSumService> service =
      std::make_shared<dataitems_test::FakeFlagSumService>();
  dataitems_test::FakeSheet top, dust, target;
};

TEST_F(FlaggedSum, TracesEachNodeOnceAndSumsTheTree) {
  auto n1 = std::make_shared<dataitems_test::FakeLineNode>(&target);
  auto n2 = std::make_shared<dataitems_test::FakeLineNode>(&target);
  CDataList flagged;
  flagged.addShared(n1);
  flagged.add(std::make_unique<CStdData>());  // not a line node
  flagged.addShared(n2);
  // The repeated n1 and the null row check that n1 and n2 are each traced only once.
  flagged.addShared(n1);  // the same node again
  flagged.add(nullptr);
  // Only n2 reaches the target, and that one path is enough for exactly one tree calculation.
  service->reaching.insert(n2.get());
  service->amount = 1234.5;

  EXPECT_EQ(sumKingakuOnFlag(&top, &dust, &target, &flagged, "MarkupFlag", 2, "D"), 1234.5);
  EXPECT_EQ(service->traced, (std::vector<const IEstimateLineNode*>{n1.get(), n2.get()}));
  EXPECT_EQ(service->stops, (std::vector<CDataItem*>{&top, &dust, &target}));
  EXPECT_EQ(service->mode, "D");
  ASSERT_EQ(service->calcs.size(), 1u);
  EXPECT_EQ(service->calcs[0].root, &service->tree);
  EXPECT_EQ(service->calcs[0].fieldId, fid::MarkupFlag);
  EXPECT_EQ(service->calcs[0].bit, 2u);
}

TEST_F(FlaggedSum, NothingReachedGivesZero) {
  CDataList plain;
  plain.add(std::make_unique<CStdData>());
  EXPECT_EQ(sumKingakuOnFlag(&top, &dust, &target, &plain, "ExtFlag", 1, ""), 0.0);
  EXPECT_EQ(sumKingakuOnFlag(&top, &dust, &target, nullptr, "ExtFlag", 1, ""), 0.0);

  auto node = std::make_shared<dataitems_test::FakeLineNode>(&target);
  CDataList unreached;
  unreached.addShared(node);
  service->amount = 5;
  // The node is traced but reaches nothing, so no tree is summed and the result is 0 although the
  // amount is 5.
  EXPECT_EQ(sumKingakuOnFlag(&top, &dust, &target, &unreached, "ExtFlag", 1, ""), 0.0);
  EXPECT_EQ(service->traced.size(), 1u);
  EXPECT_TRUE(service->calcs.empty());
}

TEST_F(FlaggedSum, WithoutAServiceItIsAnError) {
  // Without a service, even an empty list raises. With a service, an empty or null list gives 0.
  setEstimateFlagSumService(nullptr);
  CDataList empty;
  EXPECT_THROW(sumKingakuOnFlag(&top, &dust, &target, &empty, "ExtFlag", 1, ""), RunTimeException);
}

}  // namespace
