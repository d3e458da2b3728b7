#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/CIniFile.h"
#include "platform/cp932.h"
#include "platform/namedmutex.h"
#include "platform/stringlist.h"
#include "tests/support/kit_fixture.h"
#include "tests/appmain/tool_world.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A program folder with the tool, its settings and a kit; one installation
// beside it.
class AutoMode : public ::testing::Test {
 protected:
  vt_test::TempDir root;
  appmain::ToolWorld world{root};
  std::string target;

  void SetUp() override {
    kitfixture::Kit kit(world.kitFolder());
    kit.writeInformation("VT202604RA00000001", "試験キット 2026年04月版(01)");
    kitfixture::writeToolData(world.kitFolder());
    kitfixture::Database nsd;
    nsd.productID = "T-NSD";
    nsd.name = "試験基礎単価";
    kit.addDatabase(nsd);
    kitfixture::Database nsk;
    nsk.kind = "Syokeihi";
    nsk.productID = "T-NSK";
    nsk.name = "試験諸経費";
    kit.addDatabase(nsk);
    kit.addOtherFile("Forms", "form.ini", "[Info]\r\nName=x\r\n");
    target = root.file("Vantrel");
    kitfixture::Installation installation(target);
    kitfixture::writeSettings(world.settingsFile(), {"DefaultVantrelV2Path=" + target},
                              {{"Name=Forms", "Caption=様式", "ResourceDir=Forms"}});
    world.setTarget(target);
  }

  // Runs the tool; its exit status, stderr in `err`.
  int runTool(std::string& err) { return world.run(err); }
};

TEST_F(AutoMode, InstallsTheKitWithoutABoxAndEnds) {
  plat::NamedMutex notice("MorvelinAutoNotice");
  ASSERT_TRUE(notice.owned());
  std::string err;
  ASSERT_EQ(runTool(err), 1) << err;
  EXPECT_EQ(err.find("\n["), std::string::npos) << err;  // no suppressed box
  EXPECT_NE(err.rfind("[", 0), 0u) << err;

  const auto kitLog = plat::loadLinesFromFile(target + "/Brellmark.Log");
  ASSERT_EQ(kitLog.size(), 1u);
  EXPECT_EQ(kitLog[0].rfind("試験キット 2026年04月版(01)", 0) == 0 || kitLog[0].rfind("\"試験キット", 0) == 0, true)
      << plat::cp932::toUtf8Lossy(kitLog[0]);
  std::string installed;
  for (const auto& e : fs::recursive_directory_iterator(target))
    if (e.path().filename() == "Installed.Log") installed += vt_test::readFile(e.path().string());
  EXPECT_NE(installed.find("試験基礎単価"), std::string::npos) << plat::cp932::toUtf8Lossy(installed);
  EXPECT_NE(installed.find("試験諸経費"), std::string::npos) << plat::cp932::toUtf8Lossy(installed);
  EXPECT_TRUE(fs::exists(target + "/Forms/form.ini"));
  CIniFile errors(world.errorList());
  errors.load();
  EXPECT_TRUE(errors.sectionNames().empty());
}

TEST_F(AutoMode, ASecondStartWhileTheFirstRunsEnds) {
  plat::NamedMutex notice("MorvelinAutoNotice");
  plat::NamedMutex first("PelmoraVantrel");
  ASSERT_TRUE(first.owned());
  std::string err;
  EXPECT_EQ(runTool(err), 0);
  EXPECT_NE(err.find(plat::cp932::toUtf8("『Vantrel』に関連するプログラムが起動中です。")), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(target + "/Brellmark.Log"));
}

}  // namespace
