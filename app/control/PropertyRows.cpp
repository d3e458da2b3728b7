/*
 * Builds the property dialog's label and value rows from one catalogue entry's fields, rewriting
 * the two date fields as Japanese year-month-day text.
 */
#include "app/control/PropertyRows.h"

#include <cstdio>

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"
#include "platform/datetime.h"

namespace {
// Empty text returns before parsing; otherwise parse and decode give the year, month and day,
// zero-padded to four, two and two digits.
std::string japaneseDate(const std::string& text) {
  if (text.empty()) return text;
  int y = 0, m = 0, d = 0;
  plat::DateTime::parse(text).decode(y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d年%02d月%02d日", y, m, d);
  return buf;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> propertyRows(const CDataItem& e) {
  return {{"名称", e.getFieldText(fid::Name)},
          {"ProductID", e.getFieldText(fid::ProductID)},
          {"DBVersion", e.getFieldText(fid::DBVersion)},
          {"ExeVersion", e.getFieldText(fid::ExeVersion)},
          {"リリース日", japaneseDate(e.getFieldText(fid::BuildDate))},
          {"インストール日", japaneseDate(e.getFieldText(fid::InstallDate))}};
}
