#pragma once
// The items under evaluation, bottom first, and the trace of them that macro
// error boxes show. Entries are not owned: an item destroyed while on the
// stack is recognised through the liveness registry of the items and traced
// as destroyed data, never read. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataItem;

class CDataStack {
 public:
  static std::shared_ptr<CDataStack> getInstance();

  void push(const CDataItem* item);
  // Removes the top entry; nothing on an empty stack.
  void pop();
  std::size_t depth() const { return entries_.size(); }
  // Per entry from the bottom, n = 1, 2, ...: "\r\n" + traceLine(Meisyou, n)
  // for a live item, traceLine("\r\n*破棄されたデータ*", n) for a destroyed one.
  // A stack deeper than kTraceEntries shows its innermost kTraceEntries
  // only, after a line counting the ones left out: a report stays short
  // however deep the evaluation went.
  std::string traceText() const;
  static constexpr std::size_t kTraceEntries = 32;
  // n, ": ", 4 x (n - 1) blanks (at most 4 x kTraceEntries), the text and
  // a full-width blank.
  static std::string traceLine(const std::string& text, std::size_t n);

  // Test-only: an empty stack.
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    const CDataItem* item;
    std::uint64_t serial;  // the item's registration; a reused address differs
  };
  std::vector<Entry> entries_;
};

// Pushes the item for the guard's scope; popped on every way out.
class CDataStackEntry {
 public:
  explicit CDataStackEntry(const CDataItem* item);
  ~CDataStackEntry();
  CDataStackEntry(const CDataStackEntry&) = delete;
  CDataStackEntry& operator=(const CDataStackEntry&) = delete;

 private:
  std::shared_ptr<CDataStack> stack_;
};
