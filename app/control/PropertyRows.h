#pragma once
// The rows of the database property dialog for one catalogue entry.
#include <string>
#include <utility>
#include <vector>

class CDataItem;

// (label, value) for 名称, ProductID, DBVersion, ExeVersion, リリース日 and
// インストール日; the two dates as "yyyy年mm月dd日" (empty stays empty). A date
// text that is no date raises plat::EConvertError.
std::vector<std::pair<std::string, std::string>> propertyRows(const CDataItem& entry);
