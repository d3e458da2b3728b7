// The kind managers and their Property modules on real databases: what
// the database import does with them.
#include <gtest/gtest.h>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/DBManagers.h"
#include "dbtables/PropertyModules.h"
#include "dbtables/SystemTableModules.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "tests/dbtables/tables_fixture.h"
#include "tests/support/test_env.h"

using namespace VantrelDBModuleV2;
using namespace tables_test;

namespace {

// Each kit kind gets a fresh manager. Before initialize, no module answers to "SysInfo".
// Afterwards the three system-table modules share the manager's file list and connecter, and only
// the Tankahyou kind also registers "Sheets".
TEST(KindManagers, InitializeRegistersTheSystemTablesAndTheKindsOwn) {
  for (const Kind& kind : kitKinds()) {
    SCOPED_TRACE(kind.name);
    auto manager = makeManager(kind.code);
    EXPECT_EQ(manager->getKind(), kind.code);
    EXPECT_EQ(manager->getModule("SysInfo"), nullptr);
    manager->initialize();
    for (const char* name : {"SysInfo", "PatchHistory", "Property"}) {
      CDatabaseModule* m = manager->getModule(name);
      ASSERT_NE(m, nullptr) << name;
      EXPECT_EQ(m->getFileList(), manager->getFileList()) << name;
      EXPECT_EQ(m->getConnecter(), manager->getConnecter()) << name;
    }
    // Module lookup is case-sensitive, so the lowercase spelling finds nothing.
    EXPECT_EQ(manager->getModule("sysinfo"), nullptr);
    // The dynamic_cast checks the registered object's type, not just its name: it must be a
    // CSysInformationDBModule or derived from one.
    EXPECT_NE(dynamic_cast<CSysInformationDBModule*>(manager->getModule("SysInfo")), nullptr);
    EXPECT_EQ(manager->getModule("Property")->getName(), "Property");
    EXPECT_EQ(manager->getModule("Sheets") != nullptr, kind.code == kTankahyou);
  }
}

TEST(KindManagers, SekouPackageRegistersItsOwnSystemInformationModule) {
  auto manager = makeManager(kSekouPackage);
  manager->initialize();
  // The first run's SysInfo pointer is kept only to compare it with the one registered by the
  // second run.
  CDatabaseModule* first = manager->getModule("SysInfo");
  manager->initialize();  // a second run replaces every module
  EXPECT_NE(manager->getModule("SysInfo"), nullptr);
  EXPECT_NE(manager->getModule("SysInfo"), first);
}

TEST(KindManagers, GetInstanceKeepsTheFirstConnecterAndLibrary) {
  // The singleton is reset here and again at the end, so an instance made by another test cannot
  // answer the first getInstance call.
  CKoujiKousyuDBManager::resetInstanceForTest();
  auto first = CDBConnecter::create();
  auto a = CKoujiKousyuDBManager::getInstance(first, shippedLibrary());
  // This call passes a new connecter and a null library. Both are ignored because an instance
  // already exists, so b is a, still holding the first connecter.
  auto b = CKoujiKousyuDBManager::getInstance(CDBConnecter::create(), nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->getConnecter(), first);
  // The library is read back through the base class's static getter rather than through the
  // instance.
  EXPECT_EQ(CAbstractDBModuleManager::getSQLLibrary(), shippedLibrary());
  CKoujiKousyuDBManager::resetInstanceForTest();
}

// The import's rewrite: the copy's system information and Property get a
// new identity, read back from the file.
TEST(KindManagers, SystemInformationAndPropertyRewriteRoundTripsForEveryKind) {
  // Records every message box shown during the loop; the final check requires that none appeared
  // for any kind.
  plat::ScopedRecordingMessageBox box;
  for (const Kind& kind : kitKinds()) {
    SCOPED_TRACE(kind.name);
    vt_test::TempDir dir;
    const std::string folder = dir.file(kind.name);
    // The new database holds one SysInfo row and one Property row, each named "kit" with product
    // code "P-1".
    const std::string path = makeKindDatabase(folder, kind, "kit", "P-1", "1");
    auto manager = makeManager(kind.code);
    manager->initialize();
    // The folder must be set and the file list refreshed before "P-1" can be resolved to the file
    // just written.
    manager->setFolder(folder);
    manager->refreshFileList();
    ASSERT_EQ(manager->getFileList()->getFileOfCode("P-1"), path);

    auto connecter = manager->getConnecter();
    // The connecter is logged out before its file name changes and then logged back in, so the
    // modules sharing it read this file.
    connecter->logout();
    connecter->setFileName(path);
    connecter->login();
    for (const char* table : {"SysInfo", "Property"}) {
      CDatabaseModule* m = manager->getModule(table);
      m->runSelectMulti();
      // eof being false right after the select means at least one row was read.
      ASSERT_FALSE(m->eof()) << table;
      CStdData item;
      m->getCurrentData(item);
      EXPECT_EQ(item.getFieldText(fid::Name), "kit") << table;
      item.setFieldText(fid::Name, "新しい名前");
      item.setFieldText(fid::ProductID, "P-9");
      item.setFieldText(fid::RowIndex, "7");
      m->modifyItem(item);
      // commitRetaining commits the modified row while keeping the transaction open;
      // lastWriteFailed then reports how that write went.
      m->commitRetaining();
      EXPECT_FALSE(m->lastWriteFailed()) << table;
    }
    connecter->logout();
    // Table names differ from module names: SysInfo writes SysInformation, and Property writes the
    // kind's own property table.
    for (const std::string& table : {std::string("SysInformation"), std::string(kind.propertyTable)}) {
      // A count of exactly one shows the rewrite replaced the row instead of adding a second one.
      EXPECT_EQ(dbtest::scalar(path, "SELECT COUNT(*) FROM " + table), "1") << table;
      EXPECT_EQ(dbtest::scalar(path, "SELECT Name FROM " + table), "新しい名前") << table;
      EXPECT_EQ(dbtest::scalar(path, "SELECT ProductID FROM " + table), "P-9") << table;
      EXPECT_EQ(dbtest::scalar(path, "SELECT RowIndex FROM " + table), "7") << table;
    }
  }
  EXPECT_TRUE(box->shown().empty());
}

// A library whose Property insert cannot run: the rewrite fails after its
// delete, in the same transaction.
class BrokenInsert : public ::testing::Test {
 protected:
  // The library singleton is reset around each test so the broken library does not carry into
  // other tests.
  void SetUp() override { CSQLLibrary::resetInstanceForTest(); }
  void TearDown() override { CSQLLibrary::resetInstanceForTest(); }

  std::shared_ptr<CSQLLibrary> brokenLibrary(const Kind& kind) {
    // Statement names are built from the kind's name: a kind named X gives DeleteXDBProperty,
    // InsertXDBProperty and SelectXDBProperty.
    const std::string word = std::string(kind.name) + "DBProperty";
    const std::string table = kind.propertyTable;
    // The delete and select are valid, but the insert names a nonexistent column, so the rewrite
    // fails only after its delete has run.
    dbtest::writeLibrary(dir_.file("lib"),
                         {{"broken.SQL", "Version 0.98\r\n"
                                         "BEGINSQL Delete" + word + "\r\nDELETE FROM " + table + "\r\nENDSQL\r\n"
                                         "BEGINSQL Insert" + word + "\r\nINSERT INTO " + table +
                                         " (NoSuchColumn) VALUES (:Name)\r\nENDSQL\r\n"
                                         "BEGINSQL Select" + word + "\r\nSELECT * FROM " + table + "\r\nENDSQL\r\n"}});
    return CSQLLibrary::getInstance(dir_.file("lib"));
  }

  vt_test::TempDir dir_;
};

TEST_F(BrokenInsert, AFailedPropertyRewriteLeavesTheOldRecordAndReachesTheCaller) {
  for (const Kind& kind : kitKinds()) {
    SCOPED_TRACE(kind.name);
    // Resetting per kind makes getInstance load this kind's library instead of returning the
    // previous kind's.
    CSQLLibrary::resetInstanceForTest();
    plat::ScopedRecordingMessageBox box;
    const std::string path = makeKindDatabase(dir_.file(kind.name), kind, "old", "P-1", "1");
    auto connecter = CDBConnecter::create();
    connecter->setFileName(path);
    connecter->login();
    auto lib = brokenLibrary(kind);
    // The kind's Property module is built directly with the broken library; the default branch
    // covers the Sekou package kind.
    auto module = [&]() -> std::unique_ptr<CDatabaseModule> {
      switch (kind.code) {
        case kKisoTanka: return std::make_unique<CKisoTankaDBPropertyModule>(connecter, lib);
        case kKoujiKousyu: return std::make_unique<CKoujiKousyuDBPropertyModule>(connecter, lib);
        case kTankahyou: return std::make_unique<CTankahyouDBPropertyModule>(connecter, lib);
        case kSyokeihi: return std::make_unique<CSyokeihiDBPropertyModule>(connecter, lib);
        case kReport: return std::make_unique<CReportDBPropertyModule>(connecter, lib);
        default: return std::make_unique<CSekouPackageDBPropertyModule>(connecter, lib);
      }
    }();
    CStdData item;
    item.setFieldText(fid::Name, "new");
    if (kind.code == kSekouPackage) {
      // Its writes raise the failure's message instead of showing it.
      EXPECT_THROW(module->modifyItem(item), plat::EPlatformError);
      EXPECT_TRUE(box->shown().empty());
    } else {
      module->modifyItem(item);
      // The other kinds report the same failure by showing exactly one message box instead of
      // throwing.
      EXPECT_EQ(box->shown().size(), 1u);
    }
    // Both branches record the failure along with a non-empty error text.
    EXPECT_TRUE(module->lastWriteFailed());
    EXPECT_FALSE(module->lastWriteError().empty());
    module.reset();
    connecter->logout();
    // The old name surviving shows that the delete, run in the same transaction as the failed
    // insert, was undone too.
    EXPECT_EQ(dbtest::scalar(path, std::string("SELECT Name FROM ") + kind.propertyTable), "old");
  }
}

}  // namespace
