/*
 * Keeps one process-wide stack of the items under evaluation, each with the live serial it had
 * when pushed, and renders it as an error trace. CDataStackEntry pushes in its constructor and
 * pops in its destructor, holding the shared stack so it stays alive for the pop.
 */
#include "dataitems/CDataStack.h"

#include <algorithm>

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"
#include "platform/numtext.h"

std::shared_ptr<CDataStack> CDataStack::getInstance() {
  static std::shared_ptr<CDataStack> instance = std::make_shared<CDataStack>();
  return instance;
}

void CDataStack::push(const CDataItem* item) { entries_.push_back({item, CDataItem::liveSerial(item)}); }

void CDataStack::pop() {
  if (!entries_.empty()) entries_.pop_back();
}

std::string CDataStack::traceLine(const std::string& text, std::size_t n) {
  // n = 1 gets no indent, n = 3 gets 8 blanks, and any n above 33 stays at 4 x 32 = 128.
  const std::size_t indent = n > 0 ? std::min(n - 1, kTraceEntries) : 0;
  return plat::intToStr(static_cast<std::int64_t>(n)) + ": " + std::string(4 * indent, ' ') + text + "　";
}

std::string CDataStack::traceText() const {
  std::string trace;
  // With 40 entries left is 8: one line counts the 8 outer ones and numbering resumes at 9.
  const std::size_t left = entries_.size() > kTraceEntries ? entries_.size() - kTraceEntries : 0;
  if (left > 0) trace = "\r\n（外側の" + plat::intToStr(static_cast<std::int64_t>(left)) + "件は省略）";
  std::size_t n = left;
  for (auto it = entries_.begin() + static_cast<std::ptrdiff_t>(left); it != entries_.end(); ++it) {
    const Entry& entry = *it;
    ++n;
    // A zero serial, or one differing from the address's current registration, means the item is
    // gone, so it is not dereferenced.
    const bool sameItem = entry.serial != 0 && CDataItem::liveSerial(entry.item) == entry.serial;
    if (sameItem && CDataItem::isAlive(entry.item))
      trace += "\r\n" + traceLine(entry.item->getFieldText(fid::Meisyou), n);
    else
      trace += traceLine("\r\n*破棄されたデータ*", n);
  }
  return trace;
}

CDataStackEntry::CDataStackEntry(const CDataItem* item) : stack_(CDataStack::getInstance()) { stack_->push(item); }

CDataStackEntry::~CDataStackEntry() { stack_->pop(); }
