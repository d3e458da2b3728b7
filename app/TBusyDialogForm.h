#pragma once
// The stay-on-top progress dialog: one line of text with a turning glyph.
// While it exists it disables its owner and shows the wait cursor.
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <string>

class TBusyDialogForm : public QDialog {
 public:
  // owner: the window to lock, or none.
  explicit TBusyDialogForm(QWidget* owner, QWidget* mainWindow);
  ~TBusyDialogForm() override;

  void setMessage(const QString& text) { message_ = text; }
  void timerTimer();
  void lockOwner();
  void unlockOwner();

  QLabel* label() const { return label_; }
  int step() const { return step_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QString message_;
  int step_ = 0;
  QWidget* owner_;
  bool locked_ = false;
  QLabel* label_;
  QTimer* timer_;
};
