// Unit-price sheets read through the accessor from real Tankahyou and
// KisoTanka databases, by the kinds' managers and modules: the sheet's
// breakdown lines from "Sheets", each linked to the item it refers to, level
// by level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Src/DBModuleV2/CDBAccess.h"
#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Src/DBModuleV2/DBKinds.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/DBManagers.h"
#include "platform/fb/fb_database.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/db_env.h"
#include "tests/support/test_env.h"

using namespace VantrelDBModuleV2;

namespace {

// The four codes that name a sheet or record, in the order GroupCodeL, GroupCodeM, GroupCodeS and
// DataCode used by every insert below.
struct Keys {
  const char* l;
  const char* m;
  const char* s;
  const char* d;
};

// kRoot and kChild differ only in DataCode. kCommon is written only into TanCommon. kCycleX and
// kCycleY each hold a line referring to the other. kMissing's DataCode 0099 is written into no
// database.
const Keys kRoot{"100", "10", "100", "0001"};
const Keys kChild{"100", "10", "100", "0002"};
const Keys kCommon{"900", "90", "900", "0001"};
const Keys kCycleX{"200", "20", "200", "0001"};
const Keys kCycleY{"200", "20", "200", "0002"};
const Keys kRecordA{"010", "01", "010", "0001"};
const Keys kRecordB{"010", "01", "010", "0002"};
const Keys kMissing{"010", "01", "010", "0099"};
const Keys kNone{"", "", "", ""};

// Rows written into one database in one attachment, committed at the end.
class Rows {
 public:
  // Every insert runs in the database's default transaction, which is committed only by the
  // destructor.
  explicit Rows(const std::string& path) {
    db_.setName(path);
    dbtest::setConnectionParams(db_);
    db_.open();
  }
  // The commit comes before the close so the rows persist. SetUp scopes each Rows in braces so its
  // file is complete before the managers list the folders.
  ~Rows() {
    db_.defaultTransaction().commit();
    db_.close();
  }

  // Each sheet gets RowIndex 1 and a fixed Script; the first test reads that Script back through
  // getText.
  void sheet(const Keys& k, const char* meisyou) {
    dbtest::exec(db_,
                 "INSERT INTO TankahyouDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Attribute, "
                 "RowIndex, Script) VALUES (:L, :M, :S, :D, :Meisyou, 'ST', 1, '&Total = 0')",
                 {{"L", k.l}, {"M", k.m}, {"S", k.s}, {"D", k.d}, {"Meisyou", meisyou}});
  }
  void record(const Keys& k, const char* meisyou) {
    dbtest::exec(db_,
                 "INSERT INTO KisoTankaDatas (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Attribute, "
                 "RowIndex) VALUES (:L, :M, :S, :D, :Meisyou, 'SD', 1)",
                 {{"L", k.l}, {"M", k.m}, {"S", k.s}, {"D", k.d}, {"Meisyou", meisyou}});
  }
  // A breakdown line of the sheet `owner`.
  void line(const Keys& owner, const char* rowIndex, const char* attribute, const char* refProductID,
            const Keys& ref) {
    // The hash follows the row index: row "1" gives "H1". The first test checks for this to
    // confirm that lines come back in RowIndex order.
    const std::string hash = std::string("H") + rowIndex;
    // Every line is named '明細行'. The first test expects this name on the reference of the SU line
    // (row 6).
    dbtest::exec(db_,
                 "INSERT INTO TankahyouSheets (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, RowIndex, "
                 "Attribute, Meisyou, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode) "
                 "VALUES (:L, :M, :S, :D, :Hash, :RowIndex, :Attribute, '明細行', :RefProductID, :RL, :RM, :RS, :RD)",
                 {{"L", owner.l},
                  {"M", owner.m},
                  {"S", owner.s},
                  {"D", owner.d},
                  {"Hash", hash.c_str()},
                  {"RowIndex", rowIndex},
                  {"Attribute", attribute},
                  {"RefProductID", refProductID},
                  {"RL", ref.l},
                  {"RM", ref.m},
                  {"RS", ref.s},
                  {"RD", ref.d}});
  }

 private:
  fb::Database db_;
};

class LineWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The SQL library is set before any manager is created or initialized.
    CAbstractDBModuleManager::setSQLLibrary(CSQLLibrary::getInstance(dbtest::resourcesDir() + "/Resources/SQLLib"));
    const std::string tanFolder = dir.file("Tankahyou");
    const std::string kisoFolder = dir.file("KisoTanka");
    {
      // TanA's eight kRoot lines, one per case, in the order of the expected table in the first
      // test.
      Rows t(database(tanFolder, "TanA", kTankahyou, "ST", "T001"));
      t.sheet(kRoot, "親単価表");
      t.line(kRoot, "1", "SD", "", kRecordA);
      t.line(kRoot, "2", "ST", "", kChild);
      // RefProductID 9900 points the line at TanCommon rather than the accessor's default T001.
      t.line(kRoot, "3", "ST", "9900", kCommon);
      t.line(kRoot, "4", "SD", "9900", kRecordA);
      // No database holds kMissing; the test expects "####" as this line's RefProductID and no
      // reference.
      t.line(kRoot, "5", "SD", "", kMissing);
      t.line(kRoot, "6", "SU", "", kNone);
      t.line(kRoot, "7", "LL", "", kNone);
      // A sheet referring to itself; the test expects one box captioned 自己参照構造の発見 and no
      // reference.
      t.line(kRoot, "8", "ST", "", kRoot);
      t.sheet(kChild, "子単価表");
      t.line(kChild, "1", "SD", "", kRecordB);
      t.sheet(kCycleX, "循環X");
      // X and Y refer to each other, so only the depth limit ends the read.
      t.line(kCycleX, "1", "ST", "", kCycleY);
      t.sheet(kCycleY, "循環Y");
      t.line(kCycleY, "1", "ST", "", kCycleX);
    }
    {
      Rows t(database(tanFolder, "TanCommon", kTankahyou, "ST", "9900"));
      t.sheet(kCommon, "共通単価表");
      t.line(kCommon, "1", "SD", "", kRecordB);
    }
    {
      Rows k(database(kisoFolder, "KisoA", kKisoTanka, "SD", "K001"));
      k.record(kRecordA, "基礎資材A");
      k.record(kRecordB, "基礎資材B");
    }
    {
      // KisoCommon has only kRecordA, under another name, so row 4 (9900) is told apart from row 1
      // (K001).
      Rows k(database(kisoFolder, "KisoCommon", kKisoTanka, "SD", "9900"));
      k.record(kRecordA, "共通資材");
    }
    tan = std::make_unique<CTankahyouDBManager>(CDBConnecter::create());
    kiso = std::make_unique<CKisoTankaDBManager>(CDBConnecter::create());
    // Each manager is initialized, pointed at its folder and then lists its files. This has to
    // follow the writes above, or the new databases would not be listed.
    for (auto [manager, folder] : {std::pair{tan.get(), tanFolder}, std::pair{kiso.get(), kisoFolder}}) {
      manager->initialize();
      manager->setFolder(folder);
      manager->refreshFileList();
    }
    // Sheets are read through two ST modules (Datas and Sheets) and records through one SD module.
    // The two DB codes are the product IDs used for lines whose RefProductID is blank.
    a.addModule("ST", tan->getModule("Datas"));
    a.addModule("ST", tan->getModule("Sheets"));
    a.addModule("SD", kiso->getModule("Datas"));
    a.setDBCodeST("T001");
    a.setDBCodeSD("K001");
    a.setTableName("Datas");
  }
  // Both managers log out so the database files are released before TempDir is removed.
  void TearDown() override {
    tan->logout();
    kiso->logout();
  }

  // Creates the folder, names the file with the kind's extension (TanA becomes
  // folder/TanA.<extension>), builds the kind's schema and writes one system row with the
  // attribute and product ID.
  std::string database(const std::string& folder, const std::string& name, int kind, const char* attribute,
                       const char* productID) {
    plat::path::forceDirectories(folder);
    const std::string path = plat::path::join(folder, name + "." + getDBExtension(kind));
    dbtest::createDatabase(path, kind == kTankahyou ? "Tankahyou" : "KisoTanka");
    dbtest::SysRow row;
    row.attribute = attribute;
    row.productID = productID;
    dbtest::insertSysInformation(path, row);
    return path;
  }

  // Reads the ST item with the given keys through the accessor; the caller owns what comes back.
  std::unique_ptr<CDataItem> read(const Keys& k) {
    a.setAttribute("ST");
    a.setGroupCodeL(k.l);
    a.setGroupCodeM(k.m);
    a.setGroupCodeS(k.s);
    a.setDataCode(k.d);
    return a.getItem();
  }

  vt_test::TempDir dir;
  // Records every message box shown during a test; the tests count and check them through box.
  plat::ScopedRecordingMessageBox box;
  std::unique_ptr<CAbstractDBModuleManager> tan, kiso;
  CDBAccess a;
};

// Returns nullptr when row i is not a CLineData.
CLineData* lineAt(CTankahyouData& sheet, std::size_t i) { return dynamic_cast<CLineData*>(sheet.getRows().at(i)); }

TEST_F(LineWalk, ASheetComesBackWithItsLinesEachLinkedToItsItem) {
  auto item = read(kRoot);
  auto* root = dynamic_cast<CTankahyouData*>(item.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getFieldText(fid::Meisyou), "親単価表");
  EXPECT_EQ(root->getFieldText(fid::ProductID), "T001");
  EXPECT_EQ(root->getText(), "&Total = 0");
  // All eight lines are read, including the SU and LL lines that name no item.
  ASSERT_EQ(root->getRows().count(), 8u);
  EXPECT_EQ(lineAt(*root, 0)->getFieldText(fid::Hash), "H1");  // the rows in RowIndex order

  const struct {
    const char* name;
    const char* refMeisyou;  // null: no reference
    const char* refProductID;
    const char* innerMeisyou;  // a sheet's line's item; null for a record
  } expected[] = {
      {"record", "基礎資材A", "K001", nullptr},
      {"sheet", "子単価表", "T001", "基礎資材B"},
      {"sheet of 9900", "共通単価表", "9900", "基礎資材B"},
      {"record of 9900", "共通資材", "9900", nullptr},
      {"missing record", nullptr, "####", nullptr},
      {"stand-in record", "明細行", "", nullptr},
      {"LL line without item", nullptr, "", nullptr},
      {"self reference", nullptr, "", nullptr},
  };
  // expected[i] describes row i + 1. Each row's RefProductID is checked, then its reference, then
  // for a sheet its single line's item.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.name);
    CLineData* line = lineAt(*root, i);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getFieldText(fid::RefProductID), e.refProductID);
    CDataItem* ref = line->getReference();
    ASSERT_EQ(ref != nullptr, e.refMeisyou != nullptr);
    if (ref == nullptr) continue;
    EXPECT_EQ(ref->getFieldText(fid::Meisyou), e.refMeisyou);
    auto* sheet = dynamic_cast<CTankahyouData*>(ref);
    // A reference that is a sheet is read together with its own line, whose item must come from
    // K001.
    ASSERT_EQ(sheet != nullptr, e.innerMeisyou != nullptr);
    if (sheet == nullptr) continue;
    ASSERT_EQ(sheet->getRows().count(), 1u);
    CDataItem* inner = lineAt(*sheet, 0)->getReference();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getFieldText(fid::Meisyou), e.innerMeisyou);
    EXPECT_EQ(inner->getFieldText(fid::ProductID), "K001");
  }
  // Index 5 is the SU line; its reference reports data type 5.
  EXPECT_EQ(lineAt(*root, 5)->getReference()->getDataType(), 5);

  // Only the self reference raises a box; the missing record raises none.
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].caption, "データ読み込み:自己参照構造の発見");
  // After the read the accessor has no DB code override left and no saved settings.
  EXPECT_EQ(a.getDBCodeOverride(), "");
  EXPECT_FALSE(a.hasSavedSettings());
}

TEST_F(LineWalk, TwoSheetsReferringToEachOtherStopAtTheDepthLimitWithOneBox) {
  auto item = read(kCycleX);
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].caption, "データ読み込み:階層の上限");
  EXPECT_EQ(box->shown()[0].text, "データ読み込みの際、階層が上限の 10 を越えましたので、読み込みを中断します。");

  // Levels 1 to 10 hold their line and its sheet; the sheet of level 11 is
  // read without its lines.
  auto* sheet = dynamic_cast<CTankahyouData*>(item.get());
  // The sheets alternate between levels: odd levels are 循環X and even levels are 循環Y.
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getFieldText(fid::Meisyou), level % 2 == 1 ? "循環X" : "循環Y");
    ASSERT_EQ(sheet->getRows().count(), 1u);
    sheet = dynamic_cast<CTankahyouData*>(lineAt(*sheet, 0)->getReference());
  }
  // Level 11 is X again, read without its lines, which is where the single depth-limit box stopped
  // the walk.
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getFieldText(fid::Meisyou), "循環X");
  EXPECT_EQ(sheet->getRows().count(), 0u);
  // The reading depth is back to zero once the read is over.
  EXPECT_EQ(a.getReadingDepth(), 0);
  EXPECT_FALSE(a.hasSavedSettings());
}

}  // namespace
