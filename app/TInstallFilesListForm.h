#pragma once
// The condition dialog: the two conflict rules, the kit databases by kind,
// the other-file groups and the result lists. Closing only hides it.
#include <QButtonGroup>
#include <QDialog>
#include <QMenu>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "app/QtLists.h"
#include "app/control/Views.h"

class TInstallFilesListForm : public QDialog, public IConditionsView {
 public:
  explicit TInstallFilesListForm(QWidget* owner);

  // "全て選択" / "全選択解除" ask the window's logic.
  std::function<void(bool)> onSelectAll;

  int importMode() const override { return importGroup_->checkedId(); }
  void setImportMode(int mode) override;
  int installMode() const override { return installGroup_->checkedId(); }
  void setInstallMode(int mode) override;
  void showModal() override { exec(); }
  DBTools::ICheckList& kindList(int kind) override { return kinds_[kind]->items(); }
  DBTools::ITextList& skipList() override { return skip_->lines(); }
  DBTools::ITextList& errorList() override { return error_->lines(); }
  DBTools::ITextList& reasonList() override { return reason_->lines(); }
  void showDatabasePage() override;
  void showKindPage(int kind) override;
  void showErrorPage() override;
  DBTools::IPageControl& otherFilePages() override { return *otherPages_; }

  // The check list of the active kind page, when the database page is active.
  CheckListWidget* activeKindList() const;
  void showProperty();

  QTabWidget* mainPages() const { return mainPages_; }
  QTabWidget* kindPages() const { return kindPages_; }
  QTabWidget* textFilePages() const { return textFilePages_; }
  QMenu* popupMenu() const { return popup_; }

 private:
  QTabWidget* mainPages_;
  QTabWidget* kindPages_;
  QTabWidget* textFilePages_;
  QButtonGroup* importGroup_;
  QButtonGroup* installGroup_;
  CheckListWidget* kinds_[KindCount];
  CheckListWidget* skip_;
  CheckListWidget* error_;
  CheckListWidget* reason_;
  QMenu* popup_;
  std::unique_ptr<QtPageControl> otherPages_;
};
