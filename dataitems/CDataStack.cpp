#include "dataitems/CDataStack.h"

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
  return plat::intToStr(static_cast<std::int64_t>(n)) + ": " + std::string(4 * (n - 1), ' ') + text + "　";
}

std::string CDataStack::traceText() const {
  std::string trace;
  std::size_t n = 0;
  for (const Entry& entry : entries_) {
    ++n;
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
