#pragma once
// The few widgets and services the tool's logic drives, as small interfaces:
// the GUI implements them with real controls, tests and runs without a
// person with the in-memory forms below. All texts are CP932.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// A list of texts (a list box's items).
class IStringList {
 public:
  virtual ~IStringList() = default;
  virtual int count() const = 0;
  virtual std::string text(int i) const = 0;
  virtual void setText(int i, const std::string& text) = 0;
  virtual int add(const std::string& text) = 0;  // index of the new item
  virtual void clear() = 0;
  bool empty() const { return count() == 0; }
  std::vector<std::string> texts() const;
};

enum class CheckState { Unchecked, Checked, Grayed };

// A check list box: every item has a check state, an attached object that the
// list does not own, and one item may be selected.
class ICheckList : public IStringList {
 public:
  virtual CheckState state(int i) const = 0;
  virtual void setState(int i, CheckState s) = 0;
  virtual void* object(int i) const = 0;
  virtual void setObject(int i, void* object) = 0;
  virtual int selected() const = 0;  // -1 when none
  virtual void setSelected(int i) = 0;
  bool checked(int i) const { return state(i) == CheckState::Checked; }
  void setChecked(int i, bool on) { setState(i, on ? CheckState::Checked : CheckState::Unchecked); }
};

class MemoryStringList : public IStringList {
 public:
  int count() const override { return static_cast<int>(items_.size()); }
  std::string text(int i) const override { return items_.at(i); }
  void setText(int i, const std::string& t) override { items_.at(i) = t; }
  int add(const std::string& t) override;
  void clear() override { items_.clear(); }

 private:
  std::vector<std::string> items_;
};

class MemoryCheckList : public ICheckList {
 public:
  int count() const override { return static_cast<int>(items_.size()); }
  std::string text(int i) const override { return items_.at(i).text; }
  void setText(int i, const std::string& t) override { items_.at(i).text = t; }
  int add(const std::string& t) override;
  void clear() override;
  CheckState state(int i) const override { return items_.at(i).state; }
  void setState(int i, CheckState s) override { items_.at(i).state = s; }
  void* object(int i) const override { return items_.at(i).object; }
  void setObject(int i, void* o) override { items_.at(i).object = o; }
  int selected() const override { return selected_; }
  void setSelected(int i) override { selected_ = i; }

 private:
  struct Item {
    std::string text;
    CheckState state = CheckState::Unchecked;
    void* object = nullptr;
  };
  std::vector<Item> items_;
  int selected_ = -1;
};

// A page control whose pages each hold one check list (the other-file
// groups): pages are made and dropped at run time by name.
class IPageControl {
 public:
  virtual ~IPageControl() = default;
  // A new page with its list; plat::EInvalidOperation when the name is no
  // component name (letters, digits, "_", not starting with a digit) or is
  // taken already.
  virtual ICheckList& addCheckListPage(const std::string& name, const std::string& caption) = 0;
  virtual void removePage(const std::string& name) = 0;
  virtual void setActivePage(const std::string& name) = 0;
  virtual int pageCount() const = 0;
  virtual std::string pageName(int i) const = 0;
  virtual ICheckList* pageList(int i) = 0;

 protected:
  // The refusal addCheckListPage gives for a bad or taken name.
  void checkNewPageName(const std::string& name) const;
};

// The rule addCheckListPage applies to names.
bool isComponentName(const std::string& name);

class MemoryPageControl : public IPageControl {
 public:
  ICheckList& addCheckListPage(const std::string& name, const std::string& caption) override;
  void removePage(const std::string& name) override;
  void setActivePage(const std::string& name) override { active_ = name; }
  int pageCount() const override { return static_cast<int>(pages_.size()); }
  std::string pageName(int i) const override { return pages_.at(i).name; }
  ICheckList* pageList(int i) override { return pages_.at(i).list.get(); }
  std::string pageCaption(int i) const { return pages_.at(i).caption; }
  const std::string& activePage() const { return active_; }

 private:
  struct Page {
    std::string name, caption;
    std::unique_ptr<MemoryCheckList> list;
  };
  std::vector<Page> pages_;
  std::string active_;
};

// Pending: an item that is neither grayed nor marked installed ("[済]").
bool isPendingItem(const ICheckList& list, int i);
// Every pending item checked or unchecked; the others are left alone.
void setPendingChecked(ICheckList& list, bool checked);
// Every item's text followed by CR LF (what Ctrl+C on a list copies).
std::string listCopyText(const IStringList& list);

// Lets the message queue run (long work on the GUI thread calls it between
// items). Without a GUI it does nothing.
void processMessages();
void setMessagePump(std::function<void()> pump);  // empty restores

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
