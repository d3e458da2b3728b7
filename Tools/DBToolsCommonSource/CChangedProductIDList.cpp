/*
 * Keeps a map from old ProductID to new ProductID, with a cursor that find sets and currentNewID
 * reads. rewriteLine uses this map to rewrite "key=value" lines: it splits the line, trims the
 * value, looks it up, and rebuilds the line with the new ID.
 */
#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"

#include "foundation/CException.h"
#include "platform/cp932.h"
#include "platform/errors.h"

namespace DBTools {

std::shared_ptr<CChangedProductIDList> CChangedProductIDList::getInstance() {
  static std::shared_ptr<CChangedProductIDList> inst;
  if (!inst) {
    try {
      inst = std::make_shared<CChangedProductIDList>();
    } catch (const std::exception&) {
      // A failed allocation reaches the caller as OtherFileException, not as the standard
      // exception.
      throw OtherFileException("オブジェクトの生成に失敗しました。", "CChangedProductIDList::getInstance");
    }
  }
  return inst;
}

void CChangedProductIDList::clear() {
  changes_.clear();
  // Clearing the map invalidates every iterator, so the cursor is reset to end() instead of left
  // dangling.
  cursor_ = changes_.end();
}

void CChangedProductIDList::add(const std::string& oldID, const std::string& newID) {
  changes_.emplace(oldID, newID);
}

bool CChangedProductIDList::find(const std::string& oldID) {
  cursor_ = changes_.find(oldID);
  return cursor_ != changes_.end();
}

std::string CChangedProductIDList::currentNewID() const {
  return cursor_ == changes_.end() ? std::string() : cursor_->second;
}

void CChangedProductIDList::splitLine(const std::string& line, std::string& keyPart, std::string& value) {
  keyPart.clear();
  value.clear();
  const std::size_t eq = plat::cp932::findChar(line, '=');
  if (eq == std::string::npos) return;
  // The key part keeps its "=", so a rewrite only appends the new ID, e.g. "Kit=ABC" becomes
  // "Kit=" + new ID.
  keyPart = line.substr(0, eq + 1);
  value = line.substr(eq + 1);
}

bool CChangedProductIDList::rewriteLine(std::string& line) {
  if (changes_.empty()) return false;
  std::string keyPart, value;
  splitLine(line, keyPart, value);
  if (keyPart.empty() || value.empty()) return false;
  // find leaves the cursor on the matched pair, and currentNewID reads it on the next line.
  if (!find(plat::cp932::trim(value))) return false;
  const std::string before = line;
  line = keyPart + currentNewID();
  // A line whose rebuilt text equals the old one, such as an ID mapped to itself without blanks
  // around it, counts as unchanged.
  return line != before;
}

}  // namespace DBTools
