#pragma once
// The program's user-side services (message boxes, message pump, clipboard,
// folder browser, progress dialog) on Qt.
#include <QWidget>
#include <memory>

#include "platform/msgbox.h"

class QtMessageBox : public plat::IMessageBox {
 public:
  plat::MsgResult show(const plat::MessageRequest& req) override;
};

// Installs every service; progress dialogs that lock lock `mainWindow`.
// `box` replaces the Qt message box (the automatic mode's).
void installQtServices(QWidget* mainWindow, std::shared_ptr<plat::IMessageBox> box = {});
void setServicesMainWindow(QWidget* mainWindow);
// Qt's own Japanese texts for the standard buttons and dialogs (Qt's
// "qtbase" catalogue); false when it is not installed and they stay
// English.
bool installQtTranslation();
