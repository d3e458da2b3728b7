#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"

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
  sheet.setFieldText(fid::Meisyou, "sheet");
  CStdData copy(static_cast<const CDataItem&>(sheet));
  EXPECT_EQ(copy.getDataType(), 3);
  EXPECT_FALSE(copy.hasChildren());
  EXPECT_EQ(copy.getFieldText(fid::Meisyou), "sheet");
}

TEST_F(StdData, CalculateRowDoesNothing) {
  CStdData item;
  item.setFieldText(fid::Suuryou, "2");
  item.setFieldText(fid::Tanka, "3");
  item.resetModified();
  EXPECT_EQ(item.calculateRow("ctx"), "");
  EXPECT_FALSE(item.hasField(fid::Kingaku));
  EXPECT_FALSE(item.isModified());
  item.setDefaultValues();
  EXPECT_EQ(item.atomCount(), 2u);
}

// How the database layer and the installer use a record: a row buffer
// filled by column name, and a kit-database catalogue entry.
TEST_F(StdData, RowBufferAndCatalogueEntry) {
  CStdData row(1);
  row.setFieldText(fid::ProductID, "PID-0001");
  row.setFieldText(fid::Name, "基本単価");
  row.setFieldText(fid::BuildDate, "2024/05/01");
  row.setFieldText(fid::FileName, "/kit/Database/KisoTanka/a.NSD");
  CExtDatas sys;
  sys.setValue("InstallInfo", "April");
  row.setFieldText(fid::SysData, sys.getText());

  auto entry = row.clone();
  EXPECT_EQ(entry->getDataType(), 1);
  EXPECT_EQ(entry->getFieldText(fid::ProductID), "PID-0001");
  EXPECT_EQ(entry->getFieldText(fid::Name), "基本単価");
  CExtDatas read;
  read.setText(entry->getFieldText(fid::SysData));
  EXPECT_EQ(read.getValue("InstallInfo"), "April");
  EXPECT_EQ(entry->getFieldText(fid::BuildDate), "2024/05/01");
  EXPECT_EQ(entry->getFieldText(fid::InstallDate), "");

  // A fixed record read from a database can still be stamped under force edit.
  entry->setFieldText(fid::FixedFlag, "2");
  entry->setFieldText(fid::InstallDate, "2024/06/01");
  EXPECT_EQ(entry->getFieldText(fid::InstallDate), "");
  {
    CForceEdit force;
    entry->setFieldText(fid::InstallDate, "2024/06/01");
  }
  EXPECT_EQ(entry->getFieldText(fid::InstallDate), "2024/06/01");
}

}  // namespace
