#pragma once
// A list of name="value" pairs kept as one comma text, the stored form of
// several record fields (a split block's Datas, a kit database's SysData).
// The comma-text and quoting rules are a stored format: do not change them.
#include <string>
#include <vector>

class CExtDatas {
 public:
  CExtDatas() = default;

  // Replaces the list by the entries of a comma text.
  void setText(const std::string& text);
  // The list as comma text.
  std::string getText() const;

  // Removes the first entry named `name` (ASCII case ignored), then appends
  // name="value" with every double quote of the value doubled.
  void setValue(const std::string& name, const std::string& value);
  // Unquoted value of the first entry named `name`; empty when absent or
  // when the stored value is not quoted.
  std::string getValue(const std::string& name) const;

  const std::vector<std::string>& entries() const { return entries_; }

 private:
  int indexOfName(const std::string& name) const;

  std::vector<std::string> entries_;
};
