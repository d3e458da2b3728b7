#pragma once
// The main window's logic: kit load, installation search, the buttons and
// the install command with its result. The form forwards its events here.
#include <memory>
#include <string>

#include "app/control/CVantrelEnvSearch.h"
#include "app/control/CVantrelExePathManager.h"
#include "app/control/InstallerCore.h"
#include "app/control/Views.h"

class AutoModeMessageBox;

class CMainController {
 public:
  struct Options {
    std::string programFolder;  // the program file's folder, no trailing delimiter
    bool autoMode = false;
    // The automatic mode's message box (texts kept for the error list).
    std::shared_ptr<AutoModeMessageBox> autoBox;
    // Nobody sees the window: it never stays open waiting for a person.
    bool headless = false;
  };

  CMainController(IMainView& view, IConditionsView& conditions, IInstallerCore& core, Options options);

  // The default kit folder: the program folder ("Bin" standing for its
  // parent) followed by "Data".
  static std::string defaultKitFolder(const std::string& programFolder);
  // Whether the notice program holds its mutex (the automatic mode).
  static bool noticeProgramRunning();

  // The commands. While a kit load, a search or an install runs, each one
  // is refused and does nothing: the running work holds the kit catalogue,
  // the lists and the installers, whatever state the window is in.
  void formActivate();
  void researchInstallations();    // "再検索"
  void selectKitFolder();          // "参　照"
  void addInstallationByHand();    // "手動検索"
  void editConditions();           // "条件設定"
  void executeInstall();           // "インストール"
  // "全て選択" / "全選択解除" of the condition dialog.
  void setAllPending(bool checked);
  // True while a kit load, a search or an install runs.
  bool working() const { return working_; }
  // The window asks to close: true when it may now. During work the close
  // is kept and asked of the view (closeWindow) once the work has ended, so
  // no work is left behind a closed window.
  bool mayClose();
  // The program was asked to end (plat::stopRequested: SIGTERM, SIGINT,
  // SIGHUP): the window closes at once, or as the work under way ends at
  // its next safe point. From then on no command starts work; an install
  // it reaches records no kit, tells only the failures it met and leaves
  // the rest pending for the next run.
  void stopRequested();

  void setDefaultModes();

  static bool hasPendingItem(const DBTools::ICheckList& list);
  static std::string normalizeKitName(const std::string& name);

  int importRule() const { return importRule_; }
  int fileRule() const { return fileRule_; }
  bool autoMode() const { return options_.autoMode; }
  bool activated() const { return activated_; }
  // Automatic mode: a failure that neither the error list nor the kit log
  // could tell the notice program (both unwritable); a line on standard
  // error has named what could not be written. The process then ends with
  // a failure status.
  bool failureUntold() const { return failureUntold_; }
  const KitIdentity& kit() const { return kit_; }

 private:
  // Marks the work running for its lifetime; nests.
  class WorkMark {
   public:
    explicit WorkMark(CMainController& c) : c_(c), was_(c.working_) { c_.working_ = true; }
    ~WorkMark() {
      c_.working_ = was_;
      if (!was_) c_.workEnded();
    }
    WorkMark(const WorkMark&) = delete;
    WorkMark& operator=(const WorkMark&) = delete;

   private:
    CMainController& c_;
    bool was_;
  };

  void workEnded();
  bool loadKit();
  void searchInstallations();
  void prepareEnvSearch();
  void checkAllPending(bool checked);
  void installTo(const std::string& target);
  void installOtherFiles(const std::string& target);
  void removeVersionMarker(const std::string& target);
  void runInstall(const std::string& target);
  void recordAutoFailure(const std::string& entry, const std::string& reason, const std::string& target);
  void addFailure(const std::string& entry, const std::string& reason);
  // False when it cannot be written. kitLog names the kit log, and
  // kitLogFailure why, when that could not be saved either.
  bool writeErrorList(const std::string& target, const std::string& kitLog = "",
                      const std::string& kitLogFailure = "");

  IMainView& view_;
  IConditionsView& cond_;
  IInstallerCore& core_;
  Options options_;
  CVantrelExePathManager paths_;
  std::unique_ptr<CVantrelEnvSearch> search_;
  int importRule_ = 1;
  int fileRule_ = 1;
  bool activated_ = false;
  bool activating_ = false;
  bool working_ = false;
  bool closeAsked_ = false;  // during work
  bool failureUntold_ = false;
  KitIdentity kit_;
  std::size_t boxMark_ = 0;  // the automatic mode's box texts before this run
};
