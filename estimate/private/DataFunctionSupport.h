#pragma once
// What the data functions share: their error texts, argument runs, the
// saved list position and the row a cell function's arguments choose.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataItem.h"
#include "macro/CScriptListInterface.h"

class CDataListDecorator;
class CFieldLabelMap;

namespace EstimateDataFunctions::detail {

inline constexpr const char* kFatal = "致命的な問題が発生しました";
inline constexpr const char* kArgumentCount = "関数への引数の数が合いません";
inline constexpr const char* kNotValue = "数値又は文字列以外での演算を行おうとしました";
inline constexpr const char* kSyntaxError = "以下の箇所に文法ミスがあります";

// The column labels and field names the data functions read.
const CFieldLabelMap& labels();
// A NUMBER holding the text as it is.
std::unique_ptr<Script::CScriptObject> numberHolding(const std::string& text);
// Whether "$DebugLevel" holds the word anywhere; read at each use.
bool debugLevelHas(const char* word);

[[noreturn]] void raiseRuntime(const Script::CScriptObject& function, const std::string& message,
                               const std::string& location);

// What an argument gave, read right after it ran (a later argument's run
// may replace what an earlier one left).
struct ArgumentValue {
  std::uint8_t kind = Script::kindMissing;
  std::string text;
};
ArgumentValue runArgument(Script::CScriptFunctionObject& function, std::size_t index);

// The decorator's list cursor and current row, saved for the scope and put
// back on every way out (a function that moves the row must not disturb
// the row a running sheet calculation stands on).
class SavedPosition {
 public:
  explicit SavedPosition(CDataListDecorator& decorator);
  ~SavedPosition();
  SavedPosition(const SavedPosition&) = delete;
  SavedPosition& operator=(const SavedPosition&) = delete;

  // From now on the position goes back only while the item lives: the
  // decorator and its list are the item's, and a function may release it.
  void onlyWhileAlive(CDataItem* owner);

 private:
  CDataListDecorator& decorator_;
  int row_;
  bool watched_ = false;
  CItemRef owner_;
};

// The row and label of cell, vcell and cellm: [label] the current row,
// [row number : label] a 1-based row, [code : label] the first row of that
// DataType.
struct CellAddress {
  enum class Row { Current, Number, DataType } by = Row::Current;
  int index = 0;  // 0-based, for Row::Number
  std::string code;
  std::string label;
};

// Parses and runs the arguments (one or two), with the count and kind
// errors at the location.
CellAddress readCellAddress(Script::CScriptFunctionObject& function, const std::string& location);

// The cell's text: through the rounding-aware reads ("VR", "MR") or the
// plain value reads.
enum class CellRead { WithRoundings, ValueOnly };
std::string readCellText(CDataListDecorator& decorator, const CellAddress& address, CellRead read);

// The row the address names, for the write rule; moves the list's cursor
// for a row number (callers hold a SavedPosition).
CDataItem* rowAt(CDataListDecorator& decorator, const CellAddress& address);

}  // namespace EstimateDataFunctions::detail
