#pragma once
// Qt list boxes and page controls behind the installer's list interfaces.
#include <QListWidget>
#include <QTabWidget>
#include <memory>

#include "Tools/DBToolsCommonSource/InstallerViews.h"

// A list box, with check boxes or without. Ctrl+C copies every item's text,
// each followed by CR LF.
class CheckListWidget : public QListWidget {
 public:
  CheckListWidget(const QString& name, bool checkable, QWidget* parent = nullptr);
  ~CheckListWidget() override;
  DBTools::ICheckList& items();
  DBTools::ITextList& lines();
  bool checkable() const { return checkable_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  class Checks;
  class Lines;
  bool checkable_;
  std::unique_ptr<Checks> checks_;
  std::unique_ptr<Lines> lines_;
};

// One page per other-file group, each a check list.
class QtPageControl : public DBTools::IPageControl {
 public:
  explicit QtPageControl(QTabWidget* tabs) : tabs_(tabs) {}
  DBTools::ICheckList* addPage(const std::string& name, const std::string& caption) override;
  void removePage(DBTools::ICheckList* list) override;
  void showPage(DBTools::ICheckList* list) override;

 private:
  int indexOf(const DBTools::ICheckList* list) const;
  QTabWidget* tabs_;
};
