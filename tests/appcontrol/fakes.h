/*
 * Test doubles for the installer's control logic. RecordingBusy installs itself as the platform
 * busy-indicator factory for its lifetime and logs every progress dialog and its texts.
 * FakeMainView and FakeConditions keep whatever the logic sets in public fields, which tests read
 * back. FakeCore appends a text line to calls for most methods it receives and returns
 * configurable results. Its installKind and installOtherFiles either mark checked items installed
 * or add lines to the error and reason lists of the FakeConditions that cond points to.
 */
#pragma once
// Recording stand-ins for the window, the condition dialog and the core.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/control/InstallerCore.h"
#include "app/control/Views.h"
#include "platform/msgbox.h"
#include "platform/ui.h"

// Records the progress dialogs the logic opens: whether each locks the main
// window, and every text set on it, in order.
struct RecordingBusy {
  // One entry per dialog the factory made; locks is the flag the logic passed when asking for it.
  struct Dialog {
    bool locks = false;
    std::vector<std::string> texts;
  };
  // Recorders refer to their entry by index, not by pointer, so later push_backs that reallocate
  // the vector leave them valid.
  std::vector<Dialog> dialogs;
  // Runs at every text set: what the user may do while the work runs.
  std::function<void()> onMessage;

  RecordingBusy() {
    // The lambda captures this, which is why copying and assignment are deleted below.
    plat::setBusyFactory([this](bool lock) -> std::unique_ptr<plat::IBusyIndicator> {
      dialogs.push_back({lock, {}});
      // The new dialog is the last entry, so its index is size() - 1: the first dialog gets 0.
      return std::make_unique<Recorder>(*this, dialogs.size() - 1);
    });
  }
  // Passing an empty function removes the factory that captures this object, so it is not called
  // after destruction.
  ~RecordingBusy() { plat::setBusyFactory({}); }
  RecordingBusy(const RecordingBusy&) = delete;
  RecordingBusy& operator=(const RecordingBusy&) = delete;

  // Every text of every dialog, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    // Concatenates dialog by dialog, so all texts of an earlier dialog come before any of a later
    // one, even if the two received messages alternately.
    for (const auto& d : dialogs) out.insert(out.end(), d.texts.begin(), d.texts.end());
    return out;
  }

 private:
  // Holds a reference to its owner, so the RecordingBusy must outlive every indicator it produced.
  struct Recorder : plat::IBusyIndicator {
    RecordingBusy& owner;
    std::size_t index;
    Recorder(RecordingBusy& o, std::size_t i) : owner(o), index(i) {}
    void setMessage(const std::string& text) override {
      // Appends before calling onMessage, so the hook already sees the new text in dialogs.
      owner.dialogs[index].texts.push_back(text);
      if (owner.onMessage) owner.onMessage();
    }
    void show() override {}
  };
};

struct FakeMainView : IMainView {
  DBTools::CCheckList targetList;
  std::string path;
  std::string kitName;
  // Everything starts enabled with a normal cursor, so a test sees only the changes the logic
  // makes.
  bool panelEnabled = true, kitFolderEnabled = true, waitCursor = false;
  // A counter rather than a flag, so a test can tell one close from several.
  int closed = 0;
  DBTools::ICheckList& targets() override { return targetList; }
  std::string resourcePath() const override { return path; }
  void setResourcePath(const std::string& p) override { path = p; }
  void setKitName(const std::string& n) override { kitName = n; }
  void setPanelEnabled(bool on) override { panelEnabled = on; }
  void setKitFolderEnabled(bool on) override { kitFolderEnabled = on; }
  void setWaitCursor(bool on) override { waitCursor = on; }
  void closeWindow() override { ++closed; }
};

struct FakeConditions : IConditionsView {
  int import = 1, install = 1, shown = 0;
  // Only 0 or more replaces import at showModal; -1 leaves it as the logic set it.
  int userImport = -1;  // what the user picks while the dialog is shown
  // Indexed by kind number; kindList does no range check, so k must be below KindCount.
  DBTools::CCheckList kinds[KindCount];
  DBTools::CTextList skips, errors, reasons;
  // showKindPage(2) appends "kind2"; the last entry is the page shown most recently.
  std::vector<std::string> pages;  // what was brought to the front
  DBTools::CPageControl others;
  int importMode() const override { return import; }
  void setImportMode(int m) override { import = m; }
  int installMode() const override { return install; }
  void setInstallMode(int m) override { install = m; }
  void showModal() override {
    ++shown;
    if (userImport >= 0) import = userImport;
  }
  DBTools::ICheckList& kindList(int k) override { return kinds[k]; }
  DBTools::ITextList& skipList() override { return skips; }
  DBTools::ITextList& errorList() override { return errors; }
  DBTools::ITextList& reasonList() override { return reasons; }
  void showDatabasePage() override { pages.push_back("database"); }
  void showKindPage(int k) override { pages.push_back("kind" + std::to_string(k)); }
  void showErrorPage() override { pages.push_back("errors"); }
  DBTools::IPageControl& otherFilePages() override { return others; }
};

// Calls are recorded with their argument, e.g. setAllChecked(true) gives "setAllChecked 1", so
// tests compare the exact sequence.
struct FakeCore : IInstallerCore {
  std::vector<std::string> calls;
  std::map<int, std::string> searchPaths;
  std::string defaultPath;
  bool kitOk = true, resourcesOk = true, prepareOk = true;
  KitIdentity kit{"011234560100000001", "テストキット(01)", "01", "123456", "01", "00000001"};
  FakeConditions* cond = nullptr;
  // Per kind name: how installKind marks the checked items ("ok", "error").
  std::map<std::string, std::string> outcome;
  std::string otherOutcome = "ok";

  std::string defaultSearchPath() override { return defaultPath; }
  // The count check keeps operator[] from inserting an entry; a number with no entry gives an
  // empty string.
  std::string searchPath(int n) override { return searchPaths.count(n) ? searchPaths[n] : std::string(); }
  bool readKitInformation(const std::string& folder, KitIdentity& out) override {
    calls.push_back("readKitInformation " + folder);
    // On failure out is left as the caller passed it.
    if (kitOk) out = kit;
    return kitOk;
  }
  bool checkToolResources() override { calls.push_back("checkToolResources"); return resourcesOk; }
  void checkDirs(const std::string& f) override { calls.push_back("checkDirs " + f); }
  void fillKindLists() override { calls.push_back("fillKindLists"); }
  void setAllChecked(bool c) override { calls.push_back(std::string("setAllChecked ") + (c ? "1" : "0")); }
  void setAutoMode(bool on) override { calls.push_back(std::string("setAutoMode ") + (on ? "1" : "0")); }
  void setImportMode(int m) override { calls.push_back("setImportMode " + std::to_string(m)); }
  std::string prepareMessage;  // what a failing preparation says in its box
  bool prepareTarget(const std::string& t) override {
    calls.push_back("prepareTarget " + t);
    // An empty prepareMessage shows no box; the result comes from prepareOk alone either way.
    if (!prepareMessage.empty()) plat::showMessage("", prepareMessage, plat::MsgIcon::Warning);
    return prepareOk;
  }
  void installKind(DBTools::ICheckList& list, const std::string& kind) override {
    calls.push_back("installKind " + kind);
    for (int i = 0; i < list.count(); ++i) {
      // Only checked items are handled; every other state is skipped.
      if (list.state(i) != DBTools::CheckState::Checked) continue;
      // A kind missing from outcome reads as an empty string, which is not "error", so unlisted
      // kinds succeed.
      if (outcome[kind] == "error") {
        // Each failed item adds one line to errors and one to reasons in the same step, so the two
        // lists stay aligned by index.
        cond->errors.add("≪エラー≫　" + list.text(i));
        cond->reasons.add("インストールに失敗しました。;;" + list.text(i));
      } else {
        DBTools::markInstalled(list, i);
      }
    }
  }
  void clearChangedProductIDs() override { calls.push_back("clearChangedProductIDs"); }
  void setOtherKitFolder(const std::string& f) override { calls.push_back("setOtherKitFolder " + f); }
  void buildOtherInstallers() override { calls.push_back("buildOtherInstallers"); }
  void attachOtherLists(DBTools::ITextList* e, DBTools::ITextList* r, DBTools::ITextList* s) override {
    // Records only whether all three lists were given; a single null gives " missing".
    calls.push_back(std::string("attachOtherLists") + (e && r && s ? " all" : " missing"));
  }
  void setOtherAllChecked(bool c) override { calls.push_back(std::string("setOtherAllChecked ") + (c ? "1" : "0")); }
  void setOtherMode(int m) override { calls.push_back("setOtherMode " + std::to_string(m)); }
  void setOtherTarget(const std::string& t) override { calls.push_back("setOtherTarget " + t); }
  std::vector<std::pair<std::string, const DBTools::ICheckList*>> groups;
  std::vector<std::pair<std::string, const DBTools::ICheckList*>> otherGroups() override { return groups; }
  void installOtherFiles() override {
    calls.push_back("installOtherFiles");
    // Any value but "error" adds nothing, so unknown outcomes count as success.
    if (otherOutcome == "error") {
      cond->errors.add("≪エラー≫　/kit/OtherData/a&b.ini");
      cond->reasons.add("ファイルのコピーに失敗しました。;;line1\r\nline2");
    }
  }
};
