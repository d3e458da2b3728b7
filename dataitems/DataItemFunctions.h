#pragma once
// Free functions shared by the item kinds and the estimate classes: the
// texts naming a sheet row in macro contexts and error reports, and the
// flag keys ("#" + Attribute code, "%" + Material, "=M", "=S", "=E1".."=E6")
// by which macros select rows, and the flagged-amount sum over the estimate
// tree.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/CException.h"

class CDataItem;
class CDataList;
class CDataListDecorator;
class CException;
class CScriptException;

struct ST_FlagPair {
  std::string fieldName;  // "MarkupFlag", "ExtFlag" or empty
  std::uint32_t bit = 0;  // 0, 1, 2, 4, 8, 16 or 32
};

// A sheet calculation nested too deep, raised where the next level would
// begin. It passes the row loops of the levels above unchanged: the caller
// of the outermost calculation gets this one error.
class SheetTooDeepException : public RunTimeException {
 public:
  using RunTimeException::RunTimeException;
};

namespace DataItemFunctions {

// The caption of the macro error box and the sentence that ends its text.
extern const char kMacroErrorTitle[];
extern const char kMacroErrorTail[];

// A macro error of an item's evaluation: the box with the caller's message,
// then the exception's own box (where the user may choose to skip every
// later one); nothing while skipping or silent. Never raises.
void reportMacroError(CScriptException& e, const std::string& message);

// "表題[ sheet ]:明細[ n : row ]"; empty without sheet or row.
std::string rowContextText(const CDataItem* sheet, const CDataItem* row, int n);
// "表題:sheet\r\n行番号[n]:row\r\n" + the exception's location; empty without
// sheet or row.
std::string rowErrorText(const CDataItem* sheet, const CDataItem* row, int n, const CException& e);
// The report of an error in a sheet's "&Finally" macro, with the trace of
// the items under evaluation; empty without a sheet.
std::string finallyErrorText(const CDataItem* sheet, const std::string& macroText);
// The row loop of a sheet calculation: one calculation level deeper and
// the sheet on the data stack for the loop, the rows walked with the
// decorator, each held by a share while its step runs (a macro may take it
// off the list) and given its context text. The step gives the row's
// amount; the sum is the result. A row that raises one of the program's
// exceptions ends the loop with a RunTimeException of its title and message
// located at the sheet, the row number and the row (a SheetTooDeepException
// passes as it is); whatever way the loop
// ends, the level, the stack and the list's cursor are back.
double runSheetRows(CDataItem* sheet, CDataList& rows, CDataListDecorator& decorator,
                    const std::function<double(CDataItem& row, const std::string& rowText)>& step);
// Byte-for-byte comparison; "=E4" to "=E6" and unknown keys match nothing.
bool matchesFlagKey(const CDataItem* item, const std::string& key);
ST_FlagPair flagPairOf(const std::string& key);
// The amount of the target sheet that comes from the line nodes of the list
// (each distinct node traced once) whose flag field carries the bit: the
// registered flagged-sum service traces the nodes up to the target and sums
// the trace tree; 0 when no path reached it. Raises RunTimeException when
// no service is registered, since a sum would be silently wrong.
double sumKingakuOnFlag(CDataItem* topNode, CDataItem* dustBox, CDataItem* targetSheet, const CDataList* items,
                        const std::string& fieldName, std::uint32_t flagBit, const std::string& mode);

}  // namespace DataItemFunctions
