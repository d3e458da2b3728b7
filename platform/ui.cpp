/*
 * Holds three process-wide hooks: the busy indicator factory, the clipboard writer and the folder
 * chooser. Each is a function-local static, built on its first use. Each public call forwards to
 * its hook when one is set. Otherwise it falls back to a do-nothing indicator, no clipboard write,
 * or an empty folder name. Setters move the function in, and an empty one restores the fallback.
 */
#include "platform/ui.h"

namespace plat {

namespace {
class SilentBusy : public IBusyIndicator {
 public:
  void setMessage(const std::string&) override {}
  void show() override {}
};

BusyFactory& busyFactory() {
  static BusyFactory f;
  return f;
}

std::function<void(const std::string&)>& clipboard() {
  static std::function<void(const std::string&)> c;
  return c;
}

std::function<std::string(const std::string&)>& chooser() {
  static std::function<std::string(const std::string&)> c;
  return c;
}
}  // namespace

std::unique_ptr<IBusyIndicator> createBusyIndicator(bool lockOwner) {
  if (busyFactory()) return busyFactory()(lockOwner);
  // Never null, so callers may call show and setMessage without checking.
  return std::make_unique<SilentBusy>();
}
void setBusyFactory(BusyFactory f) { busyFactory() = std::move(f); }

void setClipboardText(const std::string& text) {
  if (clipboard()) clipboard()(text);
}
void setClipboardHandler(std::function<void(const std::string&)> h) { clipboard() = std::move(h); }

std::string chooseFolder(const std::string& caption) { return chooser() ? chooser()(caption) : std::string(); }
void setFolderChooser(std::function<std::string(const std::string&)> c) { chooser() = std::move(c); }

}  // namespace plat
