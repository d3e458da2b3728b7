// The tool's entry: start-up with the Qt window.
#include <QApplication>
#include <cstdlib>

#include "app/QtServices.h"
#include "app/QtText.h"
#include "app/TMainForm.h"
#include "app/control/AutoModeMessageBox.h"
#include "app/control/Startup.h"
#include "app/core/CoreAdapter.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  // Without a display the window is drawn offscreen (the automatic mode run
  // by the notice program needs no one to look at it).
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  // The automatic mode shows no box at all, start-up's included.
  CMainController::Options options;
  options.programFolder = plat::programFolder();
  options.autoMode = CMainController::noticeProgramRunning();
  std::shared_ptr<plat::IMessageBox> box;
  if (options.autoMode) {
    options.autoBox = std::make_shared<AutoModeMessageBox>();
    box = options.autoBox;
  }
  installQtServices(nullptr, box);

  StartupHooks hooks;
  hooks.defaultTitle = fromQ(QApplication::applicationName());
  hooks.runMainWindow = [&] {
    QApplication::setApplicationDisplayName(QString::fromUtf8("VantrelVer.2 データ更新ツール"));
    TMainForm form(
        [&](IConditionsView& conditions) { return makeInstallerCore(conditions, options.programFolder); },
        options);
    setServicesMainWindow(&form);
    form.show();
    QApplication::exec();
    setServicesMainWindow(nullptr);
  };
  return runStartup(hooks);
}
