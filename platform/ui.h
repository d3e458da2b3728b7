#pragma once
// User-side services the tool's logic calls besides message boxes and the
// event pump: the progress dialog, the clipboard and the folder browser.
// The GUI installs its own; without one they do nothing (no dialog, no
// clipboard, no folder chosen). All texts are CP932.
#include <functional>
#include <memory>
#include <string>

namespace plat {

// The stay-on-top progress dialog. Alive while the work runs; destroying it
// unlocks what it locked.
class IBusyIndicator {
 public:
  virtual ~IBusyIndicator() = default;
  virtual void setMessage(const std::string& text) = 0;
  virtual void show() = 0;
};
// lockOwner: disable the main window and show the wait cursor meanwhile.
using BusyFactory = std::function<std::unique_ptr<IBusyIndicator>(bool lockOwner)>;
std::unique_ptr<IBusyIndicator> createBusyIndicator(bool lockOwner);
void setBusyFactory(BusyFactory factory);  // empty restores the silent one

// The clipboard (text only).
void setClipboardText(const std::string& text);
void setClipboardHandler(std::function<void(const std::string&)> handler);  // empty restores

// The folder browser: the chosen folder, or empty when the user cancelled.
std::string chooseFolder(const std::string& caption);
void setFolderChooser(std::function<std::string(const std::string&)> chooser);  // empty restores

}  // namespace plat
