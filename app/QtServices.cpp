#include "app/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

#include "app/QtText.h"
#include "app/TBusyDialogForm.h"
#include "platform/eventloop.h"
#include "platform/ui.h"

namespace {

QPointer<QWidget>& mainWindowRef() {
  static QPointer<QWidget> w;
  return w;
}

class BusyAdapter : public plat::IBusyIndicator {
 public:
  explicit BusyAdapter(bool lock)
      : form_(lock ? mainWindowRef().data() : nullptr, mainWindowRef().data()) {}
  void setMessage(const std::string& text) override { form_.setMessage(toQ(text)); }
  void show() override { form_.show(); }

 private:
  TBusyDialogForm form_;
};

// What a box or a folder choice belongs to. During work that is the busy
// dialog: it stays on top and its owner is disabled, so a box under either
// would be hidden or dead. A disabled window owns nothing: its box would be
// disabled too.
QWidget* dialogParent() {
  if (QWidget* busy = TBusyDialogForm::topmost()) return busy;
  QWidget* active = QApplication::activeWindow();
  return active && active->isEnabled() ? active : nullptr;
}

}  // namespace

plat::MsgResult QtMessageBox::show(const plat::MessageRequest& req) {
  using plat::MsgButtons;
  using plat::MsgIcon;
  using plat::MsgResult;
  QWidget* parent = dialogParent();
  QMessageBox box(parent);
  box.setWindowTitle(toQ(req.caption));
  box.setText(toQ(req.text));
  switch (req.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
  }
  QMessageBox::StandardButtons b = QMessageBox::Ok;
  switch (req.buttons) {
    case MsgButtons::Ok: b = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: b = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MsgButtons::RetryCancel: b = QMessageBox::Retry | QMessageBox::Cancel; break;
    case MsgButtons::AbortRetryIgnore: b = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
  }
  box.setStandardButtons(b);
  if (req.topmost || (parent && parent == TBusyDialogForm::topmost())) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (box.exec()) {
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    default: return MsgResult::Ok;
  }
}

void setServicesMainWindow(QWidget* mainWindow) { mainWindowRef() = mainWindow; }

bool installQtTranslation() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

void installQtServices(QWidget* mainWindow, std::shared_ptr<plat::IMessageBox> box) {
  setServicesMainWindow(mainWindow);
  plat::setMessageBox(box ? std::move(box) : std::make_shared<QtMessageBox>());
  plat::setMessagePump([] { QCoreApplication::processEvents(); });
  plat::setClipboardHandler([](const std::string& text) { QGuiApplication::clipboard()->setText(toQ(text)); });
  plat::setFolderChooser([](const std::string& caption) {
    const QString dir = QFileDialog::getExistingDirectory(dialogParent(), toQ(caption), QString(),
                                                          QFileDialog::ShowDirsOnly);
    return dir.isEmpty() ? std::string() : fromQ(dir);
  });
  plat::setBusyFactory([](bool lock) -> std::unique_ptr<plat::IBusyIndicator> {
    return std::make_unique<BusyAdapter>(lock);
  });
}
