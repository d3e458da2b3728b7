#pragma once
// What the data functions share: their error texts, argument runs, the
// saved list position and the row a cell function's arguments choose.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataItem.h"
#include "macro/CScriptListInterface.h"

class CDataListDecorator;
class CDataObject;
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
[[noreturn]] inline void raiseRuntime(const Script::CScriptCall& call, const std::string& message,
                                      const std::string& location) {
  raiseRuntime(call.function(), message, location);
}

// What an argument gave, read right after it ran (a later argument's run
// may replace what an earlier one left).
struct ArgumentValue {
  std::uint8_t kind = Script::kindMissing;
  std::string text;
};

// What a data function works on (the installed decorator, or the object of
// parent, edit or rec_edit), held across the function's own arguments: an
// argument may run a nested reconnect that releases the sheet the host
// belongs to. Every data function runs its arguments through its hold,
// which looks after each run whether the host is still there; once it is
// gone the function fails as it does without one, before it uses any of it.
class HeldHost {
 public:
  HeldHost(const HeldHost&) = delete;
  HeldHost& operator=(const HeldHost&) = delete;

  // Runs the argument; the host must still be there afterwards.
  ArgumentValue run(std::size_t index);
  // False once the item whose death takes the host has died.
  bool isThere() const { return !mortal_ || life_.get() != nullptr; }
  Script::CScriptCall& call() const { return call_; }
  const std::string& location() const { return location_; }

 protected:
  // life: the item whose death takes the host with it; none for a host no
  // item owns (the host's own list, which no macro frees). No host fails.
  HeldHost(bool present, CDataItem* life, Script::CScriptCall& call, std::string location, std::string fatal);

 private:
  [[noreturn]] void fail() const;

  Script::CScriptCall& call_;
  std::string location_;
  std::string fatal_;
  CItemRef life_;
  bool mortal_;
};

// The decorator installed for the function; its list's owner is its life.
class HeldDecorator : public HeldHost {
 public:
  HeldDecorator(CDataListDecorator* installed, Script::CScriptCall& call, std::string location,
                std::string fatal = kFatal);
  CDataListDecorator& get() const { return *decorator_; }

 private:
  CDataListDecorator* decorator_;
};

// The object of parent, edit or rec_edit: an item (any other object is as
// good as none), alive itself.
class HeldItem : public HeldHost {
 public:
  HeldItem(CDataObject* installed, Script::CScriptCall& call, std::string location);
  CDataItem& get() const { return *item_; }

 private:
  HeldItem(CDataItem* item, Script::CScriptCall& call, std::string location);

  CDataItem* item_;
};

// The decorator's list cursor and current row, saved for the scope and put
// back on every way out while the decorator is there (a function that
// moves the row must not disturb the row a running sheet calculation
// stands on; a released owner took the decorator with it).
class SavedPosition {
 public:
  explicit SavedPosition(const HeldDecorator& rows);
  ~SavedPosition();
  SavedPosition(const SavedPosition&) = delete;
  SavedPosition& operator=(const SavedPosition&) = delete;

 private:
  const HeldDecorator& rows_;
  int row_;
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
// errors at the hold's location.
CellAddress readCellAddress(HeldDecorator& rows);

// The cell's text: through the rounding-aware reads ("VR", "MR") or the
// plain value reads.
enum class CellRead { WithRoundings, ValueOnly };
std::string readCellText(CDataListDecorator& decorator, const CellAddress& address, CellRead read);

// The row the address names, for the write rule; moves the list's cursor
// for a row number (callers hold a SavedPosition).
CDataItem* rowAt(CDataListDecorator& decorator, const CellAddress& address);

// Whether a macro write of the field to the item is refused as the write
// rule refuses one: the fields the container's books are keyed by
// (DataCode, ChdDataCode, Hash) of an estimate sheet or line node. The id
// is the one the write itself goes to. The host's own writes are not asked.
bool isIdentityOfEstimateItem(const CDataObject* item, int fieldId);

}  // namespace EstimateDataFunctions::detail
