#include "app/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <utility>
#include <vector>

#include "app/QtText.h"
#include "app/TBusyDialogForm.h"
#include "platform/eventloop.h"
#include "platform/stopsignals.h"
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

struct StopHandler {
  QPointer<QObject> owner;
  std::function<void()> handler;
};
std::vector<StopHandler>& stopHandlers() {
  static std::vector<StopHandler> handlers;
  return handlers;
}

// The one watch over the termination requests, owned by the application.
class StopWatch : public QObject {
 public:
  StopWatch() : QObject(QCoreApplication::instance()) { QCoreApplication::instance()->installEventFilter(this); }

  // The application's watch, made at the first call.
  static StopWatch& instance() {
    static QPointer<StopWatch> watch;
    if (!watch) watch = new StopWatch;
    return *watch;
  }

  void watch(int fd) {
    if (fd == fd_) return;
    delete notifier_;
    notifier_ = nullptr;
    fd_ = fd;
    if (fd < 0) return;
    // A request wakes the event loop, whichever runs.
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { requested(); });
  }

 protected:
  // A box or dialog that waits for an answer after the request was read
  // (at a safe point, or for another box) is closed as soon as its loop
  // runs: closed before its loop it would leave that loop waiting.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(object);
      if (dialog && dialog->isWindow() && (dialog->isModal() || dialog->windowModality() != Qt::NonModal) &&
          plat::stopRequested())
        QTimer::singleShot(0, this, [this] { requested(); });
    }
    return QObject::eventFilter(object, event);
  }

 private:
  void requested() {
    if (!plat::stopRequested()) return;
    // Nobody answers a box or a dialog any more: each one open is closed
    // as by Escape, a pop-up menu over one first.
    while (QWidget* popup = QApplication::activePopupWidget())
      if (!popup->close()) break;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    auto& handlers = stopHandlers();
    std::erase_if(handlers, [](const StopHandler& h) { return !h.owner; });
    const auto living = handlers;  // a handler may add or remove one
    for (const auto& h : living)
      if (h.owner) h.handler();
  }

  QSocketNotifier* notifier_ = nullptr;
  int fd_ = -1;
};

}  // namespace

void setStopHandler(QObject* owner, std::function<void()> handler) {
  auto& handlers = stopHandlers();
  std::erase_if(handlers, [owner](const StopHandler& h) { return !h.owner || h.owner == owner; });
  if (owner && handler) handlers.push_back({owner, std::move(handler)});
}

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
  StopWatch::instance().watch(plat::stopSignalDescriptor());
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
