// The tool's entry: start-up with the Qt window.
#include <QApplication>
#include <QtGlobal>
#include <clocale>
#include <cstring>
#include <cstdlib>

#include "app/QtServices.h"
#include "app/QtText.h"
#include "app/TMainForm.h"
#include "app/control/AutoModeMessageBox.h"
#include "app/control/Startup.h"
#include "app/core/CoreAdapter.h"
#include "platform/cp932.h"
#include "platform/fb/fb_client.h"
#include "platform/program.h"
#include "platform/stopsignals.h"

namespace {
bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The offscreen platform has no window manager to tell a window's size
// hints, and says so each time a window is shown: nothing for whoever reads
// the tool's output. Every other message goes on as before.
QtMessageHandler qtMessages = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  if (qtMessages) qtMessages(type, context, text);
}

// Start-up, the window and Qt: the run's exit status.
int runTool(int argc, char** argv) {
  // Without a display (and no platform chosen by the caller) only the
  // automatic mode with its target runs, drawn offscreen; anything else
  // would wait for a person who sees nothing, holding the tool's lock.
  const bool headless = !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY") && !envSet("QT_QPA_PLATFORM");
  if (headless) {
    const std::string refusal = headlessRefusal();
    if (!refusal.empty()) {
      writeToolLine(refusal);
      return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::strcmp(platform, "offscreen") == 0) qtMessages = qInstallMessageHandler(quietOffscreen);
  QApplication app(argc, argv);
  installQtTranslation();

  // The automatic mode shows no box at all, start-up's included.
  CMainController::Options options;
  options.programFolder = plat::programFolder();
  options.autoMode = CMainController::noticeProgramRunning();
  options.headless = headless;
  std::shared_ptr<plat::IMessageBox> box;
  if (options.autoMode) {
    options.autoBox = std::make_shared<AutoModeMessageBox>();
    box = options.autoBox;
  }
  installQtServices(nullptr, box);

  bool failureUntold = false;
  StartupHooks hooks;
  hooks.defaultTitle = fromQ(QApplication::applicationName());
  hooks.runMainWindow = [&] {
    // From here the automatic mode's box texts are the error list's.
    if (options.autoBox) options.autoBox->keepQuiet();
    // The main window carries the tool's title itself: an application
    // display name would be appended to every box's caption on X11.
    TMainForm form(
        [&](IConditionsView& conditions) { return makeInstallerCore(conditions, options.programFolder); },
        options);
    setServicesMainWindow(&form);
    form.show();
    QApplication::exec();
    failureUntold = form.controller().failureUntold();
    setServicesMainWindow(nullptr);
  };
  const int status = runStartup(hooks);
  return failureUntold ? kExitFailureUntold : status;
}
}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts (the engine's, Qt's): SIGTERM, SIGINT and
  // SIGHUP stay the tool's own, read at its safe points.
  plat::holdStopSignals();
  // The user's locale from the start: system error texts in its language.
  std::setlocale(LC_ALL, "");
  const int status = runTool(argc, argv);
  // The last look at the requests comes after Qt and the engine have ended
  // (they take a while): a request while they close still gives its status.
  fb::shutdown();
  if (const int signal = plat::stopSignal()) return plat::stopExitStatus(signal);
  return status;
}
