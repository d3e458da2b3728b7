#include "dataitems/CStdData.h"

#include <gtest/gtest.h>

#include <memory>

#include "dataitems/CExtDatas.h"
#include "tests/dataitems/item_test_support.h"

namespace {

class StdData : public dataitems_test::ItemStateTest {};

TEST_F(StdData, DataType) {
  CStdData plain;
  EXPECT_EQ(plain.getDataType(), 21);
  CStdData five(5);
  EXPECT_EQ(five.getDataType(), 5);
  five.setDataType(9);
  EXPECT_EQ(five.getDataType(), 5);
  five.resetModified();
  auto clone = five.clone();
  EXPECT_EQ(clone->getDataType(), 5);
  EXPECT_TRUE(clone->isModified());
  std::unique_ptr<CDataItem> asItem = five.clone();
  EXPECT_EQ(asItem->getDataType(), 5);
  CStdData assigned;
  assigned = five;  // content only
  EXPECT_EQ(assigned.getDataType(), 21);
}

// A kind with a data type of its own and rows, as the unit-price sheet is.
class SheetLike : public CStdData {
 public:
  SheetLike() : CStdData(3) {}
  bool hasChildren() const override { return true; }
};

TEST_F(StdData, CopyFromAnotherKindTakesItsTypeButNotItsRows) {
  SheetLike sheet;
  sheet.setFieldText(23, "sheet");
  CStdData copy(static_cast<const CDataItem&>(sheet));
  EXPECT_EQ(copy.getDataType(), 3);
  EXPECT_FALSE(copy.hasChildren());
  EXPECT_EQ(copy.getFieldText(23), "sheet");
}

TEST_F(StdData, CalculateRowDoesNothing) {
  CStdData item;
  item.setFieldText(26, "2");
  item.setFieldText(27, "3");
  item.resetModified();
  EXPECT_EQ(item.calculateRow("ctx"), "");
  EXPECT_FALSE(item.hasField(29));
  EXPECT_FALSE(item.isModified());
  item.setDefaultValues();
  EXPECT_EQ(item.atomCount(), 2u);
}

// How the database layer and the installer use a record: a row buffer
// filled by column name, and a kit-database catalogue entry.
TEST_F(StdData, RowBufferAndCatalogueEntry) {
  CStdData row(1);
  row.setFieldText(11, "PID-0001");
  row.setFieldText(21, "基本単価");
  row.setFieldText(303, "2024/05/01");
  row.setFieldText(192, "/kit/Database/KisoTanka/a.NSD");
  CExtDatas sys;
  sys.setValue("InstallInfo", "April");
  row.setFieldText(306, sys.getText());

  auto entry = row.clone();
  EXPECT_EQ(entry->getDataType(), 1);
  EXPECT_EQ(entry->getFieldText(11), "PID-0001");
  EXPECT_EQ(entry->getFieldText(21), "基本単価");
  CExtDatas read;
  read.setText(entry->getFieldText(306));
  EXPECT_EQ(read.getValue("InstallInfo"), "April");
  EXPECT_EQ(entry->getFieldText(303), "2024/05/01");
  EXPECT_EQ(entry->getFieldText(304), "");

  // A fixed record read from a database can still be stamped under force edit.
  entry->setFieldText(188, "2");
  entry->setFieldText(304, "2024/06/01");
  EXPECT_EQ(entry->getFieldText(304), "");
  {
    CForceEdit force;
    entry->setFieldText(304, "2024/06/01");
  }
  EXPECT_EQ(entry->getFieldText(304), "2024/06/01");
}

}  // namespace
