#pragma once
// The other-file installers of the kit, one per group section of the tool's
// settings, each with its page and check list on the conditions dialog's
// page control. Rebuilt at every kit load; run after the databases.
#include <memory>
#include <string>
#include <vector>

#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"
#include "Tools/DBToolsCommonSource/InstallerViews.h"

namespace DBTools {

class CVantrelInstallerConfig;

class CTextFileInstallerList {
 public:
  // The process-wide list over the page control of the first call, reading
  // the process-wide tool settings (CVantrelInstallerConfig::instance()).
  static std::shared_ptr<CTextFileInstallerList> getInstance(IPageControl* pages);

  // A list of its own (tests, runs without windows).
  CTextFileInstallerList(IPageControl* pages, std::shared_ptr<CVantrelInstallerConfig> settings);
  ~CTextFileInstallerList();
  CTextFileInstallerList(const CTextFileInstallerList&) = delete;
  CTextFileInstallerList& operator=(const CTextFileInstallerList&) = delete;

  // The kit's "OtherData" folder.
  void setKitFolder(const std::string& folder) { kitFolder_ = folder; }
  // clear(), then one installer per group from Option01 up to the first
  // incomplete section. A group Name that is no component name (letters,
  // digits, "_", not starting with a digit) or repeats an earlier one raises
  // plat::EInvalidOperation; the groups after it are not built.
  void buildInstallers();
  bool addInstaller(int n);
  void attachErrorList(ITextList* list);
  void attachReasonList(ITextList* list);
  void attachSkipList(ITextList* list);
  // 0 new name, 1 replace, 2 replace when the kit file is newer.
  void setMode(int mode);
  // A last component "Bin" (any case) stands for its parent.
  void setTarget(const std::string& folder);
  const std::string& getTarget() const { return target_; }
  void installAll();
  void setAllChecked(bool checked);
  // Removes every installer and its page. Like buildInstallers and
  // addInstaller, refused (plat::EInvalidOperation) while installAll runs:
  // the run holds the installers.
  void clear();

  const std::vector<std::unique_ptr<CTextFileInstaller>>& installers() const { return installers_; }

 private:
  std::vector<std::unique_ptr<CTextFileInstaller>> installers_;
  IPageControl* pages_;
  std::shared_ptr<CVantrelInstallerConfig> settings_;
  std::string kitFolder_;
  std::string target_;
  bool installing_ = false;

  void refuseWhileInstalling() const;
};

}  // namespace DBTools
