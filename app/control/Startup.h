#pragma once
// Start-up of the tool: single instance, engine check, start folder, the
// outermost handler and the exit steps. The GUI hands in how to run its
// main window.
#include <functional>
#include <string>
#include <vector>

// The running processes' executable names.
class CProcessCheck {
 public:
  explicit CProcessCheck(std::string procRoot = "/proc") : procRoot_(std::move(procRoot)) { takeSnapshot(); }
  bool takeSnapshot();
  // Case-insensitive substring test over the entries; false without a
  // snapshot.
  bool contains(const std::string& text) const;
  bool ok() const { return ok_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::string procRoot_;
  std::vector<std::string> names_;
  bool ok_ = false;
};

// The embedded engine can run here: the client library beside the program,
// or the engine plugin installed.
bool isLocalClientPresent();
// True: go on. Sets the server prefix ("" for the embedded engine,
// "localhost:" otherwise); without a server process asks whether to stop.
bool checkDatabaseEngine(const std::string& title, const std::string& procRoot = "/proc");
// Date format, the read-only configuration of the program folder, and the
// current folder (the program folder, "Bin" standing for its parent).
void prepareStartFolder(bool readOnly);

// Without a display nobody sees the window or answers a box: only the
// automatic mode with the notice program's target may run then. Why the
// tool must not start (CP932, one line saying a display is needed), or
// empty when it may.
std::string headlessRefusal();

// One line of the tool's own on standard error: "Brellmark: " and the text
// (CP932) in UTF-8, its line breaks turned into spaces.
void writeToolLine(const std::string& text);

struct StartupHooks {
  std::string defaultTitle;              // the caption before the window titles the tool
  std::function<void()> runMainWindow;   // title, main window, message loop
  std::string procRoot = "/proc";
};

// The whole start-up; the process exit status (1 after a normal run, 0 when
// it stopped early or the outermost handler caught something).
int runStartup(const StartupHooks& hooks);

// The exit status of a run whose automatic-mode failure reached neither the
// error list nor the kit log (CMainController::failureUntold), in place of
// runStartup's 1: the notice program's only other sign.
inline constexpr int kExitFailureUntold = 3;
