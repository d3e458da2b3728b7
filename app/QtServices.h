#pragma once
// The program's user-side services (message boxes, message pump, clipboard,
// folder browser, progress dialog) on Qt.
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/msgbox.h"

class QtMessageBox : public plat::IMessageBox {
 public:
  plat::MsgResult show(const plat::MessageRequest& req) override;
};

// Installs every service; progress dialogs that lock lock `mainWindow`.
// `box` replaces the Qt message box (the automatic mode's).
//
// It also watches the termination requests (plat::stopSignalDescriptor),
// once for the whole program and whatever event loop runs: a box's before
// the main window, a dialog's, the window's own. At a request every box,
// dialog and pop-up menu open is closed as by Escape (a box's answer is the
// negative one, plat::showMessage), a box or dialog that opens later is
// closed as it shows, and each stop handler runs. Called again after the
// requests were first held, it watches them from then on.
void installQtServices(QWidget* mainWindow, std::shared_ptr<plat::IMessageBox> box = {});
// What `owner` does at a termination request, after the boxes and dialogs
// are closed, for as long as it lives (the main window hands it to its
// logic).
void setStopHandler(QObject* owner, std::function<void()> handler);
void setServicesMainWindow(QWidget* mainWindow);
// Qt's own Japanese texts for the standard buttons and dialogs (Qt's
// "qtbase" catalogue); false when it is not installed and they stay
// English.
bool installQtTranslation();
