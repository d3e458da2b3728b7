#pragma once
// The stay-on-top progress dialog: one line of text with a turning glyph.
// While it exists it disables its owner and shows the wait cursor. Only its
// creator ends it (by freeing it when the work is over): a close request,
// the window's close button or Escape does nothing; it cannot be minimised
// or maximised.
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <string>

class TBusyDialogForm : public QDialog {
 public:
  // A title, a close button (refused) and nothing else: no minimise or
  // maximise button.
  static constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                  Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                                                  Qt::MSWindowsFixedSizeDialogHint;
  // owner: the window to lock, or none.
  explicit TBusyDialogForm(QWidget* owner, QWidget* mainWindow);
  ~TBusyDialogForm() override;

  // The last shown of the busy dialogs that are visible, or none: what a
  // box shown during work belongs to.
  static TBusyDialogForm* topmost();

  void setMessage(const QString& text) { message_ = text; }
  void timerTimer();
  void lockOwner();
  void unlockOwner();

  QLabel* label() const { return label_; }
  int step() const { return step_; }

  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void fitText();

  QString message_;
  int step_ = 0;
  QWidget* owner_;
  QPointer<QWidget> mainWindow_;
  bool locked_ = false;
  QLabel* label_;
  QTimer* timer_;
};
