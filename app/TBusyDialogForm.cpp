#include "app/TBusyDialogForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace {

constexpr int kMargin = 8;

// Shown busy dialogs, the last shown last.
std::vector<TBusyDialogForm*>& shownForms() {
  static std::vector<TBusyDialogForm*> forms;
  return forms;
}

void forget(TBusyDialogForm* form) {
  auto& v = shownForms();
  v.erase(std::remove(v.begin(), v.end(), form), v.end());
}

}  // namespace

// Neither minimise nor maximise is asked for: minimised, the only sign of
// progress would hide while the main window stays disabled. On X11 a window
// that names no button at all leaves its decorations to the window
// manager's default, minimise and maximise among them (Qt then writes no
// decorations into the Motif hints); naming the close button alone makes
// the hints list them: title, border and close. Its close request is
// refused by closeEvent, as a window manager's own would be.
TBusyDialogForm::TBusyDialogForm(QWidget* owner, QWidget* mainWindow)
    : QDialog(nullptr, kWindowFlags),
      owner_(owner),
      mainWindow_(mainWindow) {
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
  label_->move(kMargin, kMargin);
  const int width = mainWindow ? mainWindow->width() * 2 / 3 : 400;
  setFixedSize(width, 60);
  label_->resize(width - 2 * kMargin, 60 - 2 * kMargin);
  if (mainWindow) move(mainWindow->geometry().center() - rect().center());
  label_->clear();
  timer_ = new QTimer(this);
  timer_->setObjectName("Timer");
  timer_->setInterval(500);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { timerTimer(); });
  timer_->start();
  lockOwner();
}

TBusyDialogForm::~TBusyDialogForm() {
  forget(this);
  unlockOwner();
}

TBusyDialogForm* TBusyDialogForm::topmost() {
  const auto& v = shownForms();
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if ((*it)->isVisible()) return *it;
  return nullptr;
}

void TBusyDialogForm::timerTimer() {
  static const char* const glyphs[4] = {"｜", "／", "―", "＼"};
  label_->setText(message_ + QString::fromUtf8("...... ") + QString::fromUtf8(glyphs[step_]));
  fitText();
  repaint();
  step_ = (step_ + 1) % 4;
}

// Grows to show the whole text and glyph, within the screen; never shrinks,
// so the dialog stays put while the glyph turns and the text changes.
void TBusyDialogForm::fitText() {
  const QSize margins(2 * kMargin, 2 * kMargin);
  QSize want = size().expandedTo(label_->sizeHint() + margins);
  if (const QScreen* s = screen()) {
    const int room = s->availableGeometry().width();
    if (want.width() > room) {
      // Wider than the screen: the text wraps instead.
      label_->setWordWrap(true);
      want = QSize(room, std::max(height(), label_->heightForWidth(room - margins.width()) + margins.height()));
    }
  }
  if (want == size()) return;
  setFixedSize(want);
  label_->resize(want - margins);
  if (mainWindow_) move(mainWindow_->geometry().center() - rect().center());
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

void TBusyDialogForm::closeEvent(QCloseEvent* e) { e->ignore(); }

void TBusyDialogForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  forget(this);
  shownForms().push_back(this);
}
