/*
 * Adapts Qt list widgets to the installer's list interfaces. CheckListWidget is a QListWidget that
 * hands out two views over its own rows: Checks for text, check state and an attached object
 * pointer, and Lines for plain text. Both views hold the widget pointer and read rows by index
 * through listItem. QtPageControl keeps one checkable CheckListWidget per tab and finds a page by
 * the address of the ICheckList that page hands out. The pointer returned by addPage is therefore
 * the key that removePage and showPage expect.
 */
#include "app/QtLists.h"

#include <QKeyEvent>

#include "app/QtText.h"
#include "platform/errors.h"
#include "platform/ui.h"

namespace {
// QListWidget::item gives null for an index outside the list, and this turns that into an
// exception. With 3 rows, i = 3 throws "list index out of bounds (3)".
QListWidgetItem* listItem(const QListWidget* w, int i) {
  QListWidgetItem* item = w->item(i);
  if (!item) throw plat::EInvalidOperation("list index out of bounds (" + std::to_string(i) + ")");
  return item;
}
}  // namespace

class CheckListWidget::Checks : public DBTools::ICheckList {
 public:
  explicit Checks(CheckListWidget* w) : w_(w) {}
  int count() const override { return w_->count(); }
  std::string text(int i) const override { return fromQ(listItem(w_, i)->text()); }
  void setText(int i, const std::string& t) override { listItem(w_, i)->setText(toQ(t)); }
  // PartiallyChecked is read as Grayed, and any state other than the two named ones reads as
  // Unchecked.
  DBTools::CheckState state(int i) const override {
    switch (listItem(w_, i)->checkState()) {
      case Qt::Checked: return DBTools::CheckState::Checked;
      case Qt::PartiallyChecked: return DBTools::CheckState::Grayed;
      default: return DBTools::CheckState::Unchecked;
    }
  }
  // Grayed rows lose user-checkability. Other states give it back only on a checkable widget, so a
  // plain list gets no user check box from here.
  void setState(int i, DBTools::CheckState s) override {
    QListWidgetItem* item = listItem(w_, i);
    // A grayed (installed) item is not for the user to check again.
    if (s == DBTools::CheckState::Grayed)
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    else if (w_->checkable())
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(s == DBTools::CheckState::Checked  ? Qt::Checked
                        : s == DBTools::CheckState::Grayed ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
  }
  // add stores the pointer as an integer under Qt::UserRole. A row with no stored data reads back
  // 0 and so yields null.
  CStdData* object(int i) const override {
    return reinterpret_cast<CStdData*>(listItem(w_, i)->data(Qt::UserRole).value<quintptr>());
  }
  // An item built with the widget as parent is appended at the end, so count() - 1 is its row.
  // Rows of a checkable list start Unchecked.
  int add(const std::string& t, CStdData* object) override {
    auto* item = new QListWidgetItem(toQ(t), w_);
    if (w_->checkable()) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    return w_->count() - 1;
  }
  // Removes every item along with its stored integer. The CStdData objects those integers point at
  // are not freed here.
  void clear() override { w_->clear(); }
  void select(int i) override { w_->setCurrentRow(i); }

 private:
  CheckListWidget* w_;
};

// Plain-text view. Its rows are added through Checks::add with no object, so on a checkable widget
// they still get unchecked boxes.
class CheckListWidget::Lines : public DBTools::ITextList {
 public:
  explicit Lines(CheckListWidget* w) : w_(w) {}
  void add(const std::string& text) override { w_->checks_->add(text, nullptr); }
  int count() const override { return w_->count(); }
  std::string at(int i) const override { return w_->checks_->text(i); }
  void clear() override { w_->clear(); }

 private:
  CheckListWidget* w_;
};

CheckListWidget::CheckListWidget(const QString& name, bool checkable, QWidget* parent)
    : QListWidget(parent),
      checkable_(checkable),
      checks_(std::make_unique<Checks>(this)),
      lines_(std::make_unique<Lines>(this)) {
  setObjectName(name);
}

// Defined here, where Checks and Lines are complete types, because unique_ptr needs the complete
// type to destroy them.
CheckListWidget::~CheckListWidget() = default;

DBTools::ICheckList& CheckListWidget::items() { return *checks_; }
DBTools::ITextList& CheckListWidget::lines() { return *lines_; }

// Ctrl+C is handled here and not passed on. The clipboard text is built from the Checks view;
// every other key goes to QListWidget.
void CheckListWidget::keyPressEvent(QKeyEvent* e) {
  if ((e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_C) {
    plat::setClipboardText(DBTools::listText(*checks_));
    return;
  }
  QListWidget::keyPressEvent(e);
}

// addTab reparents the list into the tab widget. The returned view lives exactly as long as that
// list widget.
DBTools::ICheckList* QtPageControl::addPage(const std::string& name, const std::string& caption) {
  auto* list = new CheckListWidget(toQ(name), true);
  tabs_->addTab(list, toQ(caption));
  return &list->items();
}

// Linear scan that returns -1 when no tab's list hands out this pointer. Tabs holding other widget
// types are skipped by the dynamic_cast.
int QtPageControl::indexOf(const DBTools::ICheckList* list) const {
  for (int i = 0; i < tabs_->count(); ++i)
    if (auto* w = dynamic_cast<CheckListWidget*>(tabs_->widget(i)); w && &w->items() == list) return i;
  return -1;
}

// removeTab does not delete the page, so it is deleted here. After that the ICheckList pointer no
// longer refers to a live object, and an unknown pointer is ignored.
void QtPageControl::removePage(DBTools::ICheckList* list) {
  const int i = indexOf(list);
  if (i < 0) return;
  QWidget* page = tabs_->widget(i);
  tabs_->removeTab(i);
  delete page;
}

void QtPageControl::showPage(DBTools::ICheckList* list) {
  if (const int i = indexOf(list); i >= 0) tabs_->setCurrentIndex(i);
}
