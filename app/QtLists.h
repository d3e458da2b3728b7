#pragma once
// Qt list boxes and page controls behind the program's list interfaces.
#include <QListWidget>
#include <QTabWidget>
#include <memory>
#include <vector>

#include "platform/ui.h"

// A list box (optionally with check boxes). Ctrl+C copies every item's text,
// each followed by CR LF.
class CheckListWidget : public QListWidget {
 public:
  CheckListWidget(const QString& name, bool checkable, QWidget* parent = nullptr);
  plat::ICheckList& items() { return *adapter_; }
  bool checkable() const { return checkable_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  class Adapter;
  bool checkable_;
  std::unique_ptr<plat::ICheckList> adapter_;
};

// Pages of one check list each, made at run time.
class QtPageControl : public plat::IPageControl {
 public:
  explicit QtPageControl(QTabWidget* tabs) : tabs_(tabs) {}
  plat::ICheckList& addCheckListPage(const std::string& name, const std::string& caption) override;
  void removePage(const std::string& name) override;
  void setActivePage(const std::string& name) override;
  int pageCount() const override { return tabs_->count(); }
  std::string pageName(int i) const override;
  plat::ICheckList* pageList(int i) override;

 private:
  QTabWidget* tabs_;
};
