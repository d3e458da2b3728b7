#pragma once
// The kit ProductIDs installed under another ProductID in the current
// install into one target, and the rewriting of "key=value" lines of
// installed other files that still name an old one.
#include <map>
#include <memory>
#include <string>

namespace DBTools {

class CChangedProductIDList {
 public:
  // The process-wide list, created on the first call.
  static std::shared_ptr<CChangedProductIDList> getInstance();

  CChangedProductIDList() = default;

  void clear();
  // The first change of an old ID stays; a later one is ignored.
  void add(const std::string& oldID, const std::string& newID);
  // Cursor to the old ID's pair; false (cursor at the end) when none.
  bool find(const std::string& oldID);
  // New ID of the pair at the cursor; empty at the end.
  std::string currentNewID() const;
  bool isEmpty() const { return changes_.empty(); }
  const std::map<std::string, std::string>& changes() const { return changes_; }

  // Key part up to and including the first "=", and the value after it;
  // both empty for a line without "=".
  static void splitLine(const std::string& line, std::string& keyPart, std::string& value);
  // A line whose value (trimmed of blanks and control characters) is an old
  // ID becomes key part + new ID; any other line stays. True when changed.
  bool rewriteLine(std::string& line);

 private:
  std::map<std::string, std::string> changes_;
  std::map<std::string, std::string>::const_iterator cursor_ = changes_.end();
};

}  // namespace DBTools
