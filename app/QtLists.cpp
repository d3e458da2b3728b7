#include "app/QtLists.h"

#include <QKeyEvent>

#include "app/QtText.h"
#include "platform/cp932.h"
#include "platform/errors.h"

class CheckListWidget::Adapter : public plat::ICheckList {
 public:
  explicit Adapter(CheckListWidget* w) : w_(w) {}
  int count() const override { return w_->count(); }
  std::string text(int i) const override { return fromQ(at(i)->text()); }
  void setText(int i, const std::string& t) override { at(i)->setText(toQ(t)); }
  int add(const std::string& t) override {
    auto* item = new QListWidgetItem(toQ(t), w_);
    if (w_->checkable()) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    return w_->count() - 1;
  }
  void clear() override { w_->clear(); }
  plat::CheckState state(int i) const override {
    switch (at(i)->checkState()) {
      case Qt::Checked: return plat::CheckState::Checked;
      case Qt::PartiallyChecked: return plat::CheckState::Grayed;
      default: return plat::CheckState::Unchecked;
    }
  }
  void setState(int i, plat::CheckState s) override {
    QListWidgetItem* item = at(i);
    // A grayed (installed) item is not for the user to check again.
    if (s == plat::CheckState::Grayed)
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    else if (w_->checkable())
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(s == plat::CheckState::Checked   ? Qt::Checked
                        : s == plat::CheckState::Grayed ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
  }
  void* object(int i) const override {
    return reinterpret_cast<void*>(at(i)->data(Qt::UserRole).value<quintptr>());
  }
  void setObject(int i, void* o) override {
    at(i)->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(o)));
  }
  int selected() const override { return w_->currentRow(); }
  void setSelected(int i) override { w_->setCurrentRow(i); }

 private:
  QListWidgetItem* at(int i) const {
    QListWidgetItem* item = w_->item(i);
    if (!item) throw plat::EInvalidOperation("list index out of bounds (" + std::to_string(i) + ")");
    return item;
  }
  CheckListWidget* w_;
};

CheckListWidget::CheckListWidget(const QString& name, bool checkable, QWidget* parent)
    : QListWidget(parent), checkable_(checkable), adapter_(std::make_unique<Adapter>(this)) {
  setObjectName(name);
}

void CheckListWidget::keyPressEvent(QKeyEvent* e) {
  if ((e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_C) {
    plat::setClipboardText(plat::listCopyText(*adapter_));
    return;
  }
  QListWidget::keyPressEvent(e);
}

plat::ICheckList& QtPageControl::addCheckListPage(const std::string& name, const std::string& caption) {
  checkNewPageName(name);
  auto* list = new CheckListWidget(QString(), true);
  list->setObjectName(toQ(name) + "List");
  QWidget* page = list;
  page->setProperty("componentName", toQ(name));
  tabs_->addTab(page, toQ(caption));
  return list->items();
}

void QtPageControl::removePage(const std::string& name) {
  for (int i = 0; i < tabs_->count(); ++i)
    if (pageName(i) == name) {
      QWidget* page = tabs_->widget(i);
      tabs_->removeTab(i);
      delete page;
      return;
    }
}

void QtPageControl::setActivePage(const std::string& name) {
  for (int i = 0; i < tabs_->count(); ++i)
    if (pageName(i) == name) tabs_->setCurrentIndex(i);
}

std::string QtPageControl::pageName(int i) const {
  return fromQ(tabs_->widget(i)->property("componentName").toString());
}

plat::ICheckList* QtPageControl::pageList(int i) {
  auto* list = dynamic_cast<CheckListWidget*>(tabs_->widget(i));
  return list ? &list->items() : nullptr;
}
