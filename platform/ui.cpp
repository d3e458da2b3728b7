#include "platform/ui.h"

#include "platform/cp932.h"
#include "platform/errors.h"

namespace plat {

std::vector<std::string> IStringList::texts() const {
  std::vector<std::string> out;
  for (int i = 0; i < count(); ++i) out.push_back(text(i));
  return out;
}

int MemoryStringList::add(const std::string& t) {
  items_.push_back(t);
  return count() - 1;
}

int MemoryCheckList::add(const std::string& t) {
  items_.push_back(Item{t});
  return count() - 1;
}

void MemoryCheckList::clear() {
  items_.clear();
  selected_ = -1;
}

bool isComponentName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

void IPageControl::checkNewPageName(const std::string& name) const {
  if (!isComponentName(name)) throw EInvalidOperation("\"" + name + "\" は有効なコンポーネント名ではありません");
  for (int i = 0; i < pageCount(); ++i)
    if (cp932::equalsIgnoreCase(pageName(i), name))
      throw EInvalidOperation(name + " という名前のコンポーネントは既に存在します");
}

ICheckList& MemoryPageControl::addCheckListPage(const std::string& name, const std::string& caption) {
  checkNewPageName(name);
  pages_.push_back(Page{name, caption, std::make_unique<MemoryCheckList>()});
  return *pages_.back().list;
}

void MemoryPageControl::removePage(const std::string& name) {
  for (auto it = pages_.begin(); it != pages_.end(); ++it)
    if (it->name == name) {
      pages_.erase(it);
      return;
    }
}

bool isPendingItem(const ICheckList& list, int i) {
  return list.state(i) != CheckState::Grayed && !cp932::contains(list.text(i), "[済]");
}

void setPendingChecked(ICheckList& list, bool checked) {
  for (int i = 0; i < list.count(); ++i)
    if (isPendingItem(list, i)) list.setChecked(i, checked);
}

std::string listCopyText(const IStringList& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) out += list.text(i) + "\r\n";
  return out;
}

namespace {
std::function<void()>& pump() {
  static std::function<void()> p;
  return p;
}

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

void processMessages() {
  if (pump()) pump()();
}
void setMessagePump(std::function<void()> p) { pump() = std::move(p); }

std::unique_ptr<IBusyIndicator> createBusyIndicator(bool lockOwner) {
  if (busyFactory()) return busyFactory()(lockOwner);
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
