/*
 * Shows a data item's properties in a read-only six-row, two-column grid with a close button. The
 * constructor creates every cell up front and setItem fills their texts. resizeEvent places the
 * button by hand in the space the layout reserves below the group box.
 */
#include "app/TDBPropertyForm.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/QtText.h"
#include "app/control/PropertyRows.h"

TDBPropertyForm::TDBPropertyForm(QWidget* owner) : QDialog(owner) {
  setObjectName("DBPropertyForm");
  setWindowTitle(QString::fromUtf8("データベースのプロパティ"));
  auto* box = new QGroupBox(QString::fromUtf8("プロパティ"), this);
  box->setObjectName("GroupBox1");
  // setItem reads exactly six rows, so this row count and that loop's bound must stay equal.
  grid_ = new QTableWidget(6, 2, box);
  grid_->setObjectName("PropertyGrid");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setColumnWidth(0, 120);
  grid_->setColumnWidth(1, 250);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 2; ++c) grid_->setItem(r, c, new QTableWidgetItem());
  // Display only, and as large as its rows and columns: nothing to edit,
  // select or focus, and nothing hidden behind a scroll bar.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The header lengths are the sums of the section sizes, for example 120 + 250 = 370 wide, plus
  // both frame widths. The whole table is then shown with no scroll bars.
  const int frame = 2 * grid_->frameWidth();
  grid_->setFixedSize(grid_->horizontalHeader()->length() + frame, grid_->verticalHeader()->length() + frame);
  auto* inner = new QVBoxLayout(box);
  inner->addWidget(grid_);
  close_ = new QPushButton(QString::fromUtf8("閉じる"), this);
  close_->setObjectName("CloseBtn");
  close_->setShortcut(Qt::Key_Escape);
  QObject::connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  // The close button is not in the layout. This spacing reserves its height plus 8 px, and
  // resizeEvent moves it there.
  layout->addSpacing(close_->sizeHint().height() + 8);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border around its content
}

void TDBPropertyForm::setItem(const CDataItem& entry) {
  const auto rows = propertyRows(entry);
  // Expects propertyRows to give at least six pairs, indexed from 0 to 5.
  for (int r = 0; r < 6; ++r) {
    grid_->item(r, 0)->setText(toQ(rows[r].first));
    grid_->item(r, 1)->setText(toQ(rows[r].second));
  }
}

// For a width of 400 and a button 80 wide, the button goes to x = 160, with its bottom 8 px above
// the dialog's bottom edge.
void TDBPropertyForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Keep the button centred.
  close_->move(width() / 2 - close_->width() / 2, height() - close_->height() - 8);
}
