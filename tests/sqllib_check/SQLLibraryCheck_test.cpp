// The statement library and the reference schemas as shipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/DBModuleV2/CSQLLibrary.h"
#include "platform/cp932.h"
#include "tests/support/ddl_script.h"
#include "platform/msgbox.h"
#include "tests/sqllib_check/shipped.h"

namespace {

class ShippedLibrary : public ::testing::Test {
 protected:
  // Resetting before and after each test keeps one test's getInstance call from reusing a library
  // another test loaded.
  void SetUp() override { CSQLLibrary::resetInstanceForTest(); }
  void TearDown() override { CSQLLibrary::resetInstanceForTest(); }
  // Records message boxes instead of showing them, so a load complaint becomes a test failure
  // rather than a blocking dialog.
  plat::ScopedRecordingMessageBox box_;
};

TEST_F(ShippedLibrary, LoadsWithoutComplaintAndHoldsTheStatementsOfTheTableModules) {
  auto lib = CSQLLibrary::getInstance(vt_shipped::libraryFolder());
  // Any message raised while loading the folder counts as a failure.
  for (const auto& shown : box_->shown()) ADD_FAILURE() << shown.text;
  for (const char* version : {"2.00", "2.01"}) {
    // The assert stops the test here, so the hasSQL calls below never dereference a null map.
    ASSERT_NE(lib->getMap(version), nullptr) << version;
    for (const char* name : vt_shipped::kSystemTableStatements) {
      EXPECT_TRUE(lib->getMap(version)->hasSQL(name)) << version << " " << name;
    }
    for (const std::string& name : vt_shipped::tableStatements()) {
      EXPECT_TRUE(lib->getMap(version)->hasSQL(name)) << version << " " << name;
    }
  }
}

TEST_F(ShippedLibrary, NoStatementCarriesAComment) {
  // The library keeps "//" in statement text, and the database refuses it.
  auto lib = CSQLLibrary::getInstance(vt_shipped::libraryFolder());
  // This walks every version the library loaded, not only 2.00 and 2.01.
  for (const auto& [version, map] : lib->versions()) {
    for (const auto& [name, text] : map->statements()) {
      EXPECT_FALSE(name.empty()) << version;
      EXPECT_FALSE(plat::cp932::contains(text, "//")) << version << " " << name;
      EXPECT_FALSE(plat::cp932::trim(text).empty()) << version << " " << name;
    }
  }
}

TEST(ReferenceSchemas, EveryKindSplitsIntoStatementsWithTheSystemTables) {
  for (const auto& kind : vt_shipped::kinds()) {
    const std::vector<std::string> statements =
        vt_ddl::readScript(vt_shipped::resourcesDir(), kind.script);
    ASSERT_FALSE(statements.empty()) << kind.script;
    bool sysInformation = false, patchHistory = false;
    for (const std::string& s : statements) {
      const std::string upper = plat::cp932::toUpperAscii(s);
      // rfind with position 0 is a prefix test, and upper-casing makes the keyword match ignore
      // ASCII case.
      EXPECT_TRUE(upper.rfind("CREATE TABLE ", 0) == 0) << kind.script << ": " << s;
      // The splitter drops each terminating semicolon, so a leftover ';' means two statements ran
      // together.
      EXPECT_FALSE(plat::cp932::contains(s, ";")) << kind.script << ": " << s;
      // The trailing space in the prefix matches the exact table name, so SYSINFORMATIONX would
      // not count.
      sysInformation |= upper.rfind("CREATE TABLE SYSINFORMATION ", 0) == 0;
      patchHistory |= upper.rfind("CREATE TABLE PATCHHISTORY ", 0) == 0;
    }
    EXPECT_TRUE(sysInformation) << kind.script;
    EXPECT_TRUE(patchHistory) << kind.script;
  }
  const auto patch = vt_ddl::readScript(vt_shipped::resourcesDir(), "KisoTanka_2.01_patch");
  ASSERT_EQ(patch.size(), 1u);
  EXPECT_EQ(patch[0], "ALTER TABLE Tanka ADD RefMemo VARCHAR(4000)");
}

TEST(ReferenceSchemas, SplitterRules) {
  // Comment lines go even when they hold ';', each ';' ends a statement, surrounding whitespace is
  // trimmed and inner newlines stay.
  EXPECT_EQ(vt_ddl::splitScript("-- c;\nCREATE TABLE A (\n  X INTEGER\n);\n  -- d\nDROP B ;  \n"),
            (std::vector<std::string>{"CREATE TABLE A (\n  X INTEGER\n)", "DROP B"}));
  // Text whose last statement lacks its ';' throws.
  EXPECT_THROW(vt_ddl::splitScript("CREATE TABLE A (X INTEGER)\n"), std::runtime_error);
}

}  // namespace
