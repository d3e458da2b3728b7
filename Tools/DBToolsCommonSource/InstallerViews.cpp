/*
 * The shared check-list rules and the in-memory list and page forms. An item is pending while it
 * is not grayed and its text lacks the installed tag; the check, bulk-set and install helpers all
 * build on that test. CPageControl owns each page's list.
 */
#include "Tools/DBToolsCommonSource/InstallerViews.h"

#include <algorithm>

#include "platform/cp932.h"

namespace DBTools {

bool isPending(const ICheckList& list, int index) {
  return list.state(index) != CheckState::Grayed && !plat::cp932::contains(list.text(index), kInstalledTag);
}

bool isPendingChecked(const ICheckList& list, int index) {
  return list.state(index) == CheckState::Checked && isPending(list, index);
}

bool hasPendingChecked(const ICheckList& list) {
  for (int i = 0; i < list.count(); ++i)
    if (isPendingChecked(list, i)) return true;
  return false;
}

void setPendingChecked(ICheckList& list, bool checked) {
  for (int i = 0; i < list.count(); ++i)
    if (isPending(list, i)) list.setState(i, checked ? CheckState::Checked : CheckState::Unchecked);
}

void markInstalled(ICheckList& list, int index) {
  list.setState(index, CheckState::Grayed);
  // The mark begins with kInstalledTag, so the item now fails isPending twice over, by state and
  // by text.
  list.setText(index, kInstalledMark + list.text(index));
}

std::string listText(const ICheckList& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) out += list.text(i) + "\r\n";
  return out;
}

int CCheckList::add(const std::string& text, CStdData* object) {
  items_.push_back(Item{text, CheckState::Unchecked, object});
  // The new item is always last. For example, the first add returns 0.
  return count() - 1;
}

ICheckList* CPageControl::addPage(const std::string& name, const std::string& caption) {
  pages_.push_back(Page{name, caption, std::make_unique<CCheckList>()});
  return pages_.back().list.get();
}

void CPageControl::removePage(ICheckList* list) {
  // Cleared before the erase so that activePage never returns a list the erase destroys.
  if (active_ == list) active_ = nullptr;
  std::erase_if(pages_, [&](const Page& p) { return p.list.get() == list; });
}

}  // namespace DBTools
