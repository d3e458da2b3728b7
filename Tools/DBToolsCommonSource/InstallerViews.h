#pragma once
// What the installer core asks of the user interface: check lists (kind
// lists, other-file lists), plain text lists (skip, error and reason lists)
// and the page control that holds one page per other-file group. The forms
// implement them over their widgets; CCheckList, CTextList and CPageControl
// are plain in-memory forms for runs without windows and for tests.
#include <memory>
#include <string>
#include <vector>

class CStdData;

namespace DBTools {

// Prefixes of result entries.
inline constexpr char kInstalledMark[] = "[済]　";
inline constexpr char kInstalledTag[] = "[済]";
inline constexpr char kSkipMark[] = "[スキップ]　";
inline constexpr char kErrorMark[] = "≪エラー≫　";

enum class CheckState { Unchecked, Checked, Grayed };

class ICheckList {
 public:
  virtual ~ICheckList() = default;
  virtual int count() const = 0;
  virtual std::string text(int index) const = 0;
  virtual void setText(int index, const std::string& text) = 0;
  virtual CheckState state(int index) const = 0;
  virtual void setState(int index, CheckState state) = 0;
  // The borrowed object of a kind-list item (its catalogue entry); null
  // elsewhere.
  virtual CStdData* object(int index) const = 0;
  // Appends an unchecked item; returns its index.
  virtual int add(const std::string& text, CStdData* object = nullptr) = 0;
  virtual void clear() = 0;
  // Makes the item the selected (current) one.
  virtual void select(int index) = 0;
};

class ITextList {
 public:
  virtual ~ITextList() = default;
  virtual void add(const std::string& text) = 0;
  virtual int count() const = 0;
  virtual std::string at(int index) const = 0;
  virtual void clear() = 0;
};

// The other-file groups' pages. A page is named by its check list.
class IPageControl {
 public:
  virtual ~IPageControl() = default;
  // A new page (component name, caption) with a check list filling it; the
  // control owns both until removePage.
  virtual ICheckList* addPage(const std::string& name, const std::string& caption) = 0;
  virtual void removePage(ICheckList* list) = 0;
  // Brings the page of the list to the front.
  virtual void showPage(ICheckList* list) = 0;
};

// ---- rules shared by every check list ----

// Not grayed and not marked installed.
bool isPending(const ICheckList& list, int index);
// Checked and pending.
bool isPendingChecked(const ICheckList& list, int index);
bool hasPendingChecked(const ICheckList& list);
// Sets the state of every pending item.
void setPendingChecked(ICheckList& list, bool checked);
// Unchecked, grayed, text prefixed with "[済]　".
void markInstalled(ICheckList& list, int index);
// Every item's text followed by CR LF (what Ctrl+C puts on the clipboard).
std::string listText(const ICheckList& list);

// ---- in-memory forms ----

class CCheckList : public ICheckList {
 public:
  int count() const override { return static_cast<int>(items_.size()); }
  std::string text(int index) const override { return items_.at(index).text; }
  void setText(int index, const std::string& text) override { items_.at(index).text = text; }
  CheckState state(int index) const override { return items_.at(index).state; }
  void setState(int index, CheckState state) override { items_.at(index).state = state; }
  CStdData* object(int index) const override { return items_.at(index).object; }
  int add(const std::string& text, CStdData* object = nullptr) override;
  void clear() override { items_.clear(); }
  void select(int index) override { selected_ = index; }
  int selected() const { return selected_; }

 private:
  struct Item {
    std::string text;
    CheckState state = CheckState::Unchecked;
    CStdData* object = nullptr;
  };
  std::vector<Item> items_;
  int selected_ = -1;
};

class CTextList : public ITextList {
 public:
  void add(const std::string& text) override { lines_.push_back(text); }
  int count() const override { return static_cast<int>(lines_.size()); }
  std::string at(int index) const override { return lines_.at(index); }
  void clear() override { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

class CPageControl : public IPageControl {
 public:
  struct Page {
    std::string name;
    std::string caption;
    std::unique_ptr<CCheckList> list;
  };
  ICheckList* addPage(const std::string& name, const std::string& caption) override;
  void removePage(ICheckList* list) override;
  void showPage(ICheckList* list) override { active_ = list; }
  const std::vector<Page>& pages() const { return pages_; }
  ICheckList* activePage() const { return active_; }

 private:
  std::vector<Page> pages_;
  ICheckList* active_ = nullptr;
};

}  // namespace DBTools
