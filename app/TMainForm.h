/*
 * Declares the main window, which serves as CMainController's view by exposing its widgets: the
 * target check list, the kit folder text, the kit name, panel and folder enabling, the wait cursor
 * and a deferred close. The form owns the core and the controller; core_ is declared before
 * controller_, so the controller is destroyed first while the core it refers to still exists.
 */
#pragma once
// The tool's main window. Its events go to the window logic; the form holds
// controls only.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/QtLists.h"
#include "app/TInstallFilesListForm.h"
#include "app/control/CMainController.h"

class TMainForm : public QWidget, public IMainView {
 public:
  using CoreFactory = std::function<std::unique_ptr<IInstallerCore>(IConditionsView&)>;
  TMainForm(const CoreFactory& makeCore, CMainController::Options options);
  ~TMainForm() override;

  DBTools::ICheckList& targets() override { return checkList_->items(); }
  std::string resourcePath() const override;
  void setResourcePath(const std::string& path) override;
  void setKitName(const std::string& name) override;
  void setPanelEnabled(bool on) override { panel_->setEnabled(on); }
  void setKitFolderEnabled(bool on) override { kitFolderBox_->setEnabled(on); }
  void setWaitCursor(bool on) override;
  void closeWindow() override;

  CMainController& controller() { return *controller_; }
  TInstallFilesListForm& conditions() { return *conditions_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QLabel* kitName_;
  QGroupBox* kitFolderBox_;
  QLineEdit* resourcePath_;
  CheckListWidget* checkList_;
  QWidget* panel_;
  QPushButton* installBtn_;
  QPushButton* cancelBtn_;
  TInstallFilesListForm* conditions_;
  std::unique_ptr<IInstallerCore> core_;
  std::unique_ptr<CMainController> controller_;
  // Cleared by the first showEvent, so activation happens once.
  bool firstShow_ = true;
  bool waitCursor_ = false;
};
