// The install command over the real installer core: an installation that
// takes no change, and one whose kit log alone cannot be written. The core
// keeps process-wide objects bound to the first kit and dialog it meets, so
// both runs share one world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "Src/DBModuleV2/CInstallerKitLog.h"
#include "app/control/CMainController.h"
#include "app/core/CoreAdapter.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/readonly.h"
#include "tests/appcontrol/fakes.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using plat::MsgIcon;

std::string utf8(const std::vector<plat::MessageRequest>& boxes) {
  std::string out;
  for (const auto& b : boxes) out += "[" + plat::cp932::toUtf8Lossy(b.caption) + "] " + plat::cp932::toUtf8Lossy(b.text) + "\n";
  return out;
}

TEST(InstallOverTheCore, ReadOnlyInstallationThenUnwritableKitLog) {
  vt_test::TempDir root;
  vt_test::ScopedEnv tmp{"TMPDIR", root.file("tmp")};
  fs::create_directories(root.file("tmp"));
  const std::string program = root.file("tool/Bin");
  const std::string data = root.file("tool/Data");
  fs::create_directories(program);
  plat::setProgramPathForTest(program + "/DataUpdate");
  kitfixture::Kit kit(data);
  kit.writeInformation("VT202604RA00000001", "試験キット 2026年04月版(01)");
  kitfixture::writeToolData(data);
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
  const std::string target = root.file("inst/Vantrel");
  kitfixture::Installation installation(target);
  for (const std::string& kind : kitfixture::kinds()) fs::create_directories(plat::path::toOsPath(installation.kindFolder(kind)));
  fs::create_directories(target + "/Forms");
  kitfixture::writeSettings(program + "/Brellmark.ini", {"DefaultVantrelV2Path=" + target},
                            {{"Name=Forms", "Caption=様式", "ResourceDir=Forms"}});
  VantrelDBModuleV2::CInstallerKitLog::resetInstanceForTest();

  plat::ScopedRecordingMessageBox box;
  RecordingBusy busy;
  FakeMainView view;
  // Kept past the test: the core's process-wide objects hold on to them.
  static FakeConditions* cond = new FakeConditions;
  auto core = makeInstallerCore(*cond, program);
  CMainController controller(view, *cond, *core, CMainController::Options{program, false, {}});
  controller.formActivate();
  ASSERT_EQ(view.targetList.count(), 1);
  ASSERT_TRUE(view.targetList.state(0) == DBTools::CheckState::Checked);
  ASSERT_TRUE(box->shown().empty()) << utf8(box->shown());
  const std::string systemReason = plat::systemErrorText(EROFS);

  // 1. Nothing in the installation can change.
  {
    vt_test::ScopedReadOnly readOnly({target});
    controller.executeInstall();
  }
  const auto& shown = box->shown();
  ASSERT_GE(shown.size(), 2u) << utf8(shown);
  EXPECT_EQ(shown.front().text, "インストールを実行しますか？");
  // Each database failure at once, naming the system's reason; then the
  // summary of a run with failures.
  for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
    EXPECT_NE(shown[i].text.find(systemReason), std::string::npos) << utf8({shown[i]});
    EXPECT_EQ(shown[i].text.find("同名"), std::string::npos) << utf8({shown[i]});
    EXPECT_EQ(shown[i].text.find("Installed.Log"), std::string::npos) << utf8({shown[i]});
  }
  EXPECT_EQ(shown.size(), 4u) << utf8(shown);  // confirmation, two databases, summary
  EXPECT_EQ(shown.back().text, "一部のファイルのインストールに失敗しました");
  EXPECT_EQ(shown.back().caption, "データベースのインストール");
  EXPECT_EQ(shown.back().icon, MsgIcon::Warning);
  // Every kind that failed is on the error page.
  std::vector<std::string> errors;
  for (int i = 0; i < cond->errors.count(); ++i) errors.push_back(cond->errors.at(i));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find(nsd.name), std::string::npos);
  EXPECT_NE(errors[1].find(nsk.name), std::string::npos);
  EXPECT_NE(errors[2].find("form.ini"), std::string::npos);
  EXPECT_EQ(cond->pages.back(), "errors");
  EXPECT_FALSE(plat::path::fileExists(target + "/Brellmark.Log"));

  // 2. Everything installs, but the kit log cannot be written: no success
  // box, the reason shown, the log on the error page.
  box->clear();
  {
    vt_test::ScopedReadOnly readOnly({target + "/Brellmark.Log"});
    controller.executeInstall();
  }
  ASSERT_EQ(box->shown().size(), 2u) << utf8(box->shown());
  const auto& last = box->shown().back();
  EXPECT_EQ(last.text.rfind("ファイルはインストールしましたが、更新キットの適用記録を保存できません。", 0), 0u)
      << utf8({last});
  EXPECT_NE(last.text.find(systemReason), std::string::npos) << utf8({last});
  EXPECT_EQ(last.icon, MsgIcon::Warning);
  ASSERT_EQ(cond->errors.count(), 1);
  EXPECT_NE(cond->errors.at(0).find("Brellmark.Log"), std::string::npos);
  EXPECT_FALSE(plat::path::fileExists(target + "/Brellmark.Log"));
  EXPECT_TRUE(plat::path::fileExists(installation.kindFolder("KisoTanka") + "/" + nsd.name + ".NSD"));
  plat::setProgramPathForTest("");
}

}  // namespace
