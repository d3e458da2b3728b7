#pragma once
// Column labels of the estimate sheets ("A" the name column, "D" the
// quantity, "0A" the database code ...) and the field names they stand
// for, in both directions: a label gives its field name, "*" + a field name
// gives its label.
#include <map>
#include <string>

class CFieldLabelMap {
 public:
  CFieldLabelMap();

  // Label -> field name, "*" + field name -> label; any other text starting
  // with "*" loses that "*"; anything else comes back unchanged.
  std::string resolve(const std::string& text) const;
  // Field id of a label or a field name (any letter case); 0 for neither.
  int getFieldID(const std::string& text) const;
  // The field a cell read or write through the text finally reaches: the
  // text resolved, then taken once more as a label or field name
  // ("*DataCode" -> "0C" -> DataCode, "*0C" -> "0C" -> DataCode); 0 for
  // none. Whatever checks a cell write asks this, as the write does.
  int getReachedFieldID(const std::string& text) const;

 private:
  std::map<std::string, std::string> map_;
};
