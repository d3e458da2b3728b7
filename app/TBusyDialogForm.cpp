#include "app/TBusyDialogForm.h"

#include <QApplication>
#include <QCloseEvent>

TBusyDialogForm::TBusyDialogForm(QWidget* owner, QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      owner_(owner) {
  setObjectName("BusyDialogForm");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  label_ = new QLabel(this);
  label_->setObjectName("Label");
  QFont f = label_->font();
  f.setPixelSize(15);
  label_->setFont(f);
  QPalette lp = label_->palette();
  lp.setColor(QPalette::WindowText, Qt::black);
  label_->setPalette(lp);
  label_->move(8, 8);
  const int width = mainWindow ? mainWindow->width() * 2 / 3 : 400;
  setFixedSize(width, 60);
  label_->resize(width - 16, 44);
  if (mainWindow) move(mainWindow->geometry().center() - rect().center());
  label_->clear();
  timer_ = new QTimer(this);
  timer_->setObjectName("Timer");
  timer_->setInterval(500);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { timerTimer(); });
  timer_->start();
  lockOwner();
}

TBusyDialogForm::~TBusyDialogForm() { unlockOwner(); }

void TBusyDialogForm::timerTimer() {
  static const char* const glyphs[4] = {"｜", "／", "―", "＼"};
  label_->setText(message_ + QString::fromUtf8("...... ") + QString::fromUtf8(glyphs[step_]));
  repaint();
  step_ = (step_ + 1) % 4;
}

void TBusyDialogForm::lockOwner() {
  if (!owner_ || locked_) return;
  locked_ = true;
  owner_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  repaint();
}

void TBusyDialogForm::unlockOwner() {
  if (!owner_ || !locked_) return;
  locked_ = false;
  owner_->setEnabled(true);
  QApplication::restoreOverrideCursor();
  if (isVisible()) repaint();
}

void TBusyDialogForm::closeEvent(QCloseEvent* e) {
  unlockOwner();
  QDialog::closeEvent(e);
}
