#include "dataitems/DataItemFunctions.h"

#include <gtest/gtest.h>

#include "dataitems/CDataStack.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "tests/dataitems/item_test_support.h"

namespace {

using namespace DataItemFunctions;

class ItemFunctions : public dataitems_test::ItemStateTest {};

using dataitems_test::named;

TEST_F(ItemFunctions, RowTexts) {
  CStdData sheet = named("A");
  CStdData row = named("B");
  EXPECT_EQ(rowContextText(&sheet, &row, 3), "表題[ A ]:明細[ 3 : B ]");
  EXPECT_EQ(rowContextText(&sheet, nullptr, 3), "");
  EXPECT_EQ(rowContextText(nullptr, &row, 3), "");
  CException e("msg", "CTankahyouData::calculate");
  EXPECT_EQ(rowErrorText(&sheet, &row, 12, e), "表題:A\r\n行番号[12]:B\r\nCTankahyouData::calculate");
  EXPECT_EQ(rowErrorText(&sheet, nullptr, 12, e), "");

  CStdData outer = named("O");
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

}  // namespace
