/*
 * Shared helpers for the data functions: the one field label map, number wrapping, the
 * `$DebugLevel` check, runtime errors, and the guards that hold a function's host. HeldHost runs
 * each argument through the call and checks `isThere()` after every run, so an argument that
 * released the host raises the fatal error at once. SavedPosition pushes the list's position when
 * built and pops it and restores the row when destroyed, but only while the host is still there.
 * readCellAddress turns one or two arguments into a CellAddress, which readCellText and rowAt then
 * resolve against the decorator.
 */
#include "estimate/private/DataFunctionSupport.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "dataitems/CDataListDecorator.h"
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/FieldIDs.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "foundation/CScriptException.h"
#include "platform/numtext.h"

namespace EstimateDataFunctions::detail {

using Script::CScriptObject;

const CFieldLabelMap& labels() {
  // Built on first use and then shared by every call of every function.
  static const CFieldLabelMap map;
  return map;
}

std::unique_ptr<CScriptObject> numberHolding(const std::string& text) {
  auto number = std::make_unique<Script::CScriptNumberObject>();
  number->setValue(text);
  return number;
}

bool debugLevelHas(const char* word) {
  // A plain substring search, so the word counts wherever it appears in the variable's text, even
  // inside a longer word.
  return Script::getSystemVariableText("$DebugLevel").find(word) != std::string::npos;
}

void raiseRuntime(const CScriptObject& function, const std::string& message, const std::string& location) {
  throw ScriptRuntimeErrorException(message, function.getLine(), location);
}

HeldHost::HeldHost(bool present, CDataItem* life, Script::CScriptCall& call, std::string location, std::string fatal)
    : call_(call),
      location_(std::move(location)),
      fatal_(std::move(fatal)),
      life_(life),
      mortal_(life != nullptr) {
  // An absent host fails here, before any argument has run.
  if (!present) fail();
}

void HeldHost::fail() const { raiseRuntime(call_, fatal_, location_); }

ArgumentValue HeldHost::run(std::size_t index) {
  ArgumentValue value;
  // An index past the argument count runs nothing and gives an empty value.
  if (index >= call_.count()) return value;
  CScriptObject* result = call_.run(index);
  // Checked after the run because running an argument can release the host; the check happens even
  // when the run gave no result.
  if (!isThere()) fail();
  if (result) {
    value.kind = result->getKind();
    value.text = result->getValue();
  }
  return value;
}

HeldDecorator::HeldDecorator(CDataListDecorator* installed, Script::CScriptCall& call, std::string location,
                             std::string fatal)
    : HeldHost(installed != nullptr, installed != nullptr ? installed->getOwner() : nullptr, call,
               std::move(location), std::move(fatal)),
      decorator_(installed) {}

HeldItem::HeldItem(CDataObject* installed, Script::CScriptCall& call, std::string location)
    : HeldItem(dynamic_cast<CDataItem*>(installed), call, std::move(location)) {}

HeldItem::HeldItem(CDataItem* item, Script::CScriptCall& call, std::string location)
    : HeldHost(item != nullptr, item, call, std::move(location), kFatal), item_(item) {}

// The row is taken before the push, so the destructor can put the cursor back on it.
SavedPosition::SavedPosition(const HeldDecorator& rows) : rows_(rows), row_(rows.get().getRow()) {
  rows_.get().pushPosition();
}

SavedPosition::~SavedPosition() {
  // Once the host is gone, the destructor neither pops nor restores anything.
  if (!rows_.isThere()) return;
  rows_.get().popPosition();
  rows_.get().restoreRow(row_);
}

namespace {

// A 1-based row number as a 0-based index: the text as an integer, 1 when
// it is none; indexes out of int's range stay outside every list.
int rowIndexOf(const std::string& numberText) {
  // For example, "3" gives index 2 and unreadable text gives 1, so index 0. "0" gives -1, "-5" is
  // clamped to -1, and a huge number is clamped to INT_MAX.
  const std::int64_t number = plat::tryStrToInt(numberText).value_or(1);
  return static_cast<int>(std::clamp<std::int64_t>(number - 1, -1, INT_MAX));
}

}  // namespace

CellAddress readCellAddress(HeldDecorator& rows) {
  Script::CScriptCall& function = rows.call();
  const std::string& location = rows.location();
  const std::size_t count = function.count();
  // With one argument the address keeps its default row selector; with two, the first argument
  // chooses the row.
  if (count < 1 || count > 2) raiseRuntime(function, kArgumentCount, location);
  CellAddress address;
  if (count == 2) {
    const ArgumentValue row = rows.run(0);
    // A number picks a row by position, a string picks it by DataType code, and any other kind
    // raises kNotValue.
    if (row.kind == Script::kindNumber) {
      address.by = CellAddress::Row::Number;
      address.index = rowIndexOf(row.text);
    } else if (row.kind == Script::kindString) {
      address.by = CellAddress::Row::DataType;
      address.code = row.text;
    } else {
      raiseRuntime(function, kNotValue, location);
    }
  }
  // The label is always the last argument, and it runs after the row argument.
  const ArgumentValue label = rows.run(count - 1);
  if (label.kind != Script::kindString) raiseRuntime(function, kNotValue, location);
  address.label = label.text;
  return address;
}

std::string readCellText(CDataListDecorator& decorator, const CellAddress& address, CellRead read) {
  // WithRoundings reads through the get* calls, and ValueOnly reads through the read* calls.
  const bool roundings = read == CellRead::WithRoundings;
  switch (address.by) {
    case CellAddress::Row::Number:
      return roundings ? decorator.getCellAt(address.index, address.label)
                       : decorator.readCellAt(address.index, address.label);
    case CellAddress::Row::DataType:
      return roundings ? decorator.getCellOfDataType(address.code, address.label)
                       : decorator.readCellOfDataType(address.code, address.label);
    case CellAddress::Row::Current:
      // Current leaves the switch and is read from the decorator's current row below.
      break;
  }
  return roundings ? decorator.getCell(address.label) : decorator.readCell(address.label);
}

CDataItem* rowAt(CDataListDecorator& decorator, const CellAddress& address) {
  switch (address.by) {
    case CellAddress::Row::Number: return decorator.itemAt(address.index);
    // Finds the row whose "DataType" field equals the code.
    case CellAddress::Row::DataType: return decorator.findItemByLabel("DataType", address.code);
    case CellAddress::Row::Current: break;
  }
  return decorator.currentItem();
}

bool isIdentityOfEstimateItem(const CDataObject* item, int id) {
  // Only estimate items are guarded; any other item, or null, gives false.
  if (dynamic_cast<const CSekisanData*>(item) == nullptr && dynamic_cast<const CSekisanNodeData*>(item) == nullptr)
    return false;
  return id == fid::DataCode || id == fid::ChdDataCode || id == fid::Hash;
}

}  // namespace EstimateDataFunctions::detail
