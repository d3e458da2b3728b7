#pragma once
// Free functions shared by the item kinds and the estimate classes: the
// texts naming a sheet row in macro contexts and error reports, and the
// flag keys ("#" + Attribute code, "%" + Material, "=M", "=S", "=E1".."=E6")
// by which macros select rows.
#include <cstdint>
#include <string>

class CDataItem;
class CException;

struct ST_FlagPair {
  std::string fieldName;  // "MarkupFlag", "ExtFlag" or empty
  std::uint32_t bit = 0;  // 0, 1, 2, 4, 8, 16 or 32
};

namespace DataItemFunctions {

// "表題[ sheet ]:明細[ n : row ]"; empty without sheet or row.
std::string rowContextText(const CDataItem* sheet, const CDataItem* row, int n);
// "表題:sheet\r\n行番号[n]:row\r\n" + the exception's location; empty without
// sheet or row.
std::string rowErrorText(const CDataItem* sheet, const CDataItem* row, int n, const CException& e);
// The report of an error in a sheet's "&Finally" macro, with the trace of
// the items under evaluation; empty without a sheet.
std::string finallyErrorText(const CDataItem* sheet, const std::string& macroText);
// Byte-for-byte comparison; "=E4" to "=E6" and unknown keys match nothing.
bool matchesFlagKey(const CDataItem* item, const std::string& key);
ST_FlagPair flagPairOf(const std::string& key);

}  // namespace DataItemFunctions
