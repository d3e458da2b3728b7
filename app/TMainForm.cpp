/*
 * Builds the main window's controls, then creates the conditions dialog, the installer core and
 * the controller, in that order, and routes each button click to one controller method. The core
 * is made from the dialog, and the controller takes both the form and the dialog, so the dialog
 * has to exist before either of them. The first show queues one call of formActivate. A close
 * event is refused while the controller reports work under way. The form tracks the override wait
 * cursor, so that destroying the form releases it.
 */
#include "app/TMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/QtServices.h"
#include "app/QtText.h"
#include "app/control/CaughtException.h"

namespace {
// Decodes each literal as UTF-8 for the captions below.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

TMainForm::TMainForm(const CoreFactory& makeCore, CMainController::Options options) {
  setObjectName("MainForm");
  setWindowTitle(u("VantrelVer.2 データ更新ツール"));
  resize(620, 480);

  auto* nameBox = new QGroupBox(u("更新ツール名"), this);
  nameBox->setObjectName("GroupBox2");
  kitName_ = new QLabel(nameBox);
  kitName_->setObjectName("KitNameLabel");
  // The palette is copied and set back on this label only, so only the kit name is drawn in blue.
  QPalette blue = kitName_->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  kitName_->setPalette(blue);
  (new QVBoxLayout(nameBox))->addWidget(kitName_);

  kitFolderBox_ = new QGroupBox(u("インストールするデータベース，ファイルがあるフォルダ"), this);
  kitFolderBox_->setObjectName("GroupBox3");
  resourcePath_ = new QLineEdit(kitFolderBox_);
  resourcePath_->setObjectName("ResourcePathEdit");
  auto* selectDir = new QPushButton(u("参　照"), kitFolderBox_);
  selectDir->setObjectName("SelectDirBtn");
  auto* folderRow = new QHBoxLayout(kitFolderBox_);
  folderRow->addWidget(resourcePath_);
  folderRow->addWidget(selectDir);

  auto* targetBox = new QGroupBox(u("チェックを付けたインストール環境に対して処理を実行します"), this);
  targetBox->setObjectName("GroupBox1");
  auto* appDir = new QPushButton(u("再検索"), targetBox);
  appDir->setObjectName("AppDirBtn");
  auto* handAppDir = new QPushButton(u("手動検索"), targetBox);
  handAppDir->setObjectName("HandAppDirBtn");
  checkList_ = new CheckListWidget("CheckListBox", true, targetBox);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(appDir);
  searchRow->addWidget(handAppDir);
  searchRow->addStretch();
  auto* targetLayout = new QVBoxLayout(targetBox);
  targetLayout->addLayout(searchRow);
  targetLayout->addWidget(checkList_);

  panel_ = new QWidget(this);
  panel_->setObjectName("Panel2");
  auto* config = new QPushButton(u("条件設定"), panel_);
  config->setObjectName("InstallConfigBtn");
  installBtn_ = new QPushButton(u("インストール"), panel_);
  installBtn_->setObjectName("InstallBtn");
  cancelBtn_ = new QPushButton(u("閉じる"), panel_);
  cancelBtn_->setObjectName("CancelBtn");
  // Escape clicks the close button, so it goes through close() and the same closeEvent check as
  // any other close.
  cancelBtn_->setShortcut(Qt::Key_Escape);
  auto* panelRow = new QHBoxLayout(panel_);
  panelRow->addWidget(config);
  panelRow->addStretch();
  panelRow->addWidget(installBtn_);
  panelRow->addWidget(cancelBtn_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(nameBox);
  layout->addWidget(kitFolderBox_);
  layout->addWidget(targetBox, 1);
  layout->addWidget(panel_);

  // Order matters: makeCore and the controller both need the dialog, and the controller's
  // constructor already calls targets() and setResourcePath(), so checkList_ and resourcePath_
  // must be built before this point.
  conditions_ = new TInstallFilesListForm(this);
  core_ = makeCore(*conditions_);
  controller_ = std::make_unique<CMainController>(*this, *conditions_, *core_, std::move(options));
  // The dialog's select-all buttons reach the controller only through this callback, and
  // setAllPending ignores them during work.
  conditions_->onSelectAll = [this](bool on) { controller_->setAllPending(on); };

  // Every click runs its controller method inside runHandler, the same wrapper that the first
  // activation uses.
  auto on = [this](QPushButton* b, void (CMainController::*f)()) {
    QObject::connect(b, &QPushButton::clicked, this, [this, f] { runHandler([this, f] { (controller_.get()->*f)(); }); });
  };
  on(selectDir, &CMainController::selectKitFolder);
  on(appDir, &CMainController::researchInstallations);
  on(handAppDir, &CMainController::addInstallationByHand);
  on(config, &CMainController::editConditions);
  on(installBtn_, &CMainController::executeInstall);
  QObject::connect(cancelBtn_, &QPushButton::clicked, this, [this] { close(); });

  // Centres the window on the primary screen's available area; nothing moves when there is no
  // primary screen.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

  // The program's watch closes the boxes and dialogs; the window closes
  // as the controller lets it.
  setStopHandler(this, [this] { controller_->stopRequested(); });
}

// If setWaitCursor(true) left an override cursor pushed, it is popped here so the application
// cursor does not stay busy after the form is gone.
TMainForm::~TMainForm() {
  if (waitCursor_) QApplication::restoreOverrideCursor();
}

std::string TMainForm::resourcePath() const { return fromQ(resourcePath_->text()); }
void TMainForm::setResourcePath(const std::string& path) { resourcePath_->setText(toQ(path)); }
void TMainForm::setKitName(const std::string& name) { kitName_->setText(toQ(name)); }

// Override cursors stack in Qt; the flag pairs each push with exactly one restore, so
// setWaitCursor(true) twice pushes only once.
void TMainForm::setWaitCursor(bool on) {
  if (on == waitCursor_) return;
  waitCursor_ = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// The queued close runs from the event loop after the calling handler has returned, so
// closeEvent's mayClose check comes after that handler's work scope.
void TMainForm::closeWindow() {
  // Also when asked while the first activation still runs: after it.
  QTimer::singleShot(0, this, [this] { close(); });
}

// Only the first show activates; the call is queued so formActivate starts after showEvent
// returns, inside runHandler.
void TMainForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!firstShow_) return;
  firstShow_ = false;
  QTimer::singleShot(0, this, [this] { runHandler([this] { controller_->formActivate(); }); });
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // During work the close waits for its end: the work must not go on behind
  // a closed window, nor the program end in the middle of it.
  if (!controller_->mayClose()) {
    e->ignore();
    return;
  }
  // The dialog would otherwise stay visible, since closing it only hides it.
  conditions_->hide();
  QWidget::closeEvent(e);
}
