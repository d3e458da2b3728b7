#pragma once
// The properties of one kit database, display only.
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

class CDataItem;

class TDBPropertyForm : public QDialog {
 public:
  explicit TDBPropertyForm(QWidget* owner);
  // Raises plat::EConvertError for a date that does not read.
  void setItem(const CDataItem& entry);
  QTableWidget* grid() const { return grid_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QTableWidget* grid_;
  QPushButton* close_;
};
