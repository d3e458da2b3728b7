#pragma once
// The window and the condition dialog as the controllers see them.
#include <string>
#include <vector>

#include "Tools/DBToolsCommonSource/InstallerViews.h"

class IMainView {
 public:
  virtual ~IMainView() = default;
  virtual DBTools::ICheckList& targets() = 0;
  virtual std::string resourcePath() const = 0;
  virtual void setResourcePath(const std::string& path) = 0;
  virtual void setKitName(const std::string& name) = 0;
  virtual void setPanelEnabled(bool on) = 0;      // the command panel
  virtual void setKitFolderEnabled(bool on) = 0;  // the kit-folder group
  virtual void setWaitCursor(bool on) = 0;
  virtual void closeWindow() = 0;
};

// Kind indexes of the condition dialog's database pages, in install order.
enum KindIndex { KisoTanka, KoujiKousyu, Tankahyou, Syokeihi, Report, SekouPackage, KindCount };

class IConditionsView {
 public:
  virtual ~IConditionsView() = default;
  virtual int importMode() const = 0;
  virtual void setImportMode(int mode) = 0;
  virtual int installMode() const = 0;
  virtual void setInstallMode(int mode) = 0;
  virtual void showModal() = 0;

  virtual DBTools::ICheckList& kindList(int kind) = 0;
  virtual DBTools::ITextList& skipList() = 0;
  virtual DBTools::ITextList& errorList() = 0;
  virtual DBTools::ITextList& reasonList() = 0;

  virtual void showDatabasePage() = 0;
  virtual void showKindPage(int kind) = 0;
  virtual void showErrorPage() = 0;

  // The other-file groups' pages.
  virtual DBTools::IPageControl& otherFilePages() = 0;
};
