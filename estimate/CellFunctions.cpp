// cell, vcell, cellm and kingaku: the cells and amounts of the host's rows.
#include "dataitems/CDataItem.h"
#include "dataitems/CDataListDecorator.h"
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/FieldWriteRule.h"
#include "estimate/DataFunctionObjects.h"
#include "estimate/private/DataFunctionSupport.h"
#include "foundation/CScriptException.h"
#include "foundation/TextUtils.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptParser.h"
#include "platform/cp932.h"

namespace EstimateDataFunctions {

using namespace detail;
using Script::CScriptObject;

namespace {

constexpr const char* kParseLocation = "CScriptFunctionCellMObject::analysisValue()";

// The value of a cell as its field types it: the amount fields are
// numbers, the reference script is the parsed macro (NULL when it holds
// nothing), everything else a string. The field is the one the read
// reached through the label ("*Tanka" and "E" alike), so a value and its
// type never come from two fields.
std::unique_ptr<CScriptObject> typedCell(Script::CScriptCall& c, const std::string& label, const std::string& text) {
  const int id = labels().getReachedFieldID(label);
  if (id == fid::RefScript) {
    // A blank script is no script, as the item's own evaluation takes it.
    std::unique_ptr<CScriptObject> parsed =
        plat::cp932::trim(text).empty() ? nullptr : parseCellText(text, c.line());
    if (!parsed) return std::make_unique<Script::CScriptNullObject>();
    return parsed;
  }
  if (id == fid::Tanka || id == fid::Suuryou || id == fid::TaniSuuryou || id == fid::Kingaku || id == fid::Rate)
    return numberHolding(text);
  return Script::makeString(text);
}

// The addressed cell's text, read with the list's position kept.
struct AddressedText {
  CellAddress address;
  std::string text;
};

AddressedText readAddressed(Script::CScriptCall& c, CDataListDecorator* host, const char* location, CellRead read) {
  HeldDecorator rows(host, c, location);
  SavedPosition saved(rows);
  AddressedText cell{readCellAddress(rows), std::string()};
  cell.text = readCellText(rows.get(), cell.address, read);
  return cell;
}

// cell's and cellm's read: the addressed cell typed by its field.
std::unique_ptr<CScriptObject> readTyped(Script::CScriptCall& c, CDataListDecorator* host, const char* location,
                                         CellRead read) {
  const AddressedText cell = readAddressed(c, host, location, read);
  return typedCell(c, cell.address.label, cell.text);
}

enum class CellWrite { Value, Macro };

// The assignment of cell, vcell and cellm: the held result's text goes into
// the cell when the write rule lets a macro write that field of the row's
// kind; a refused write, or no row or cell, writes nothing.
void writeCell(Script::CScriptCall& c, CDataListDecorator* host, const char* location, CellWrite write) {
  HeldDecorator rows(host, c, location);
  CScriptObject* held = c.held();
  const std::string value = held != nullptr ? held->getValue() : std::string();
  SavedPosition saved(rows);
  const CellAddress address = readCellAddress(rows);
  CDataListDecorator& decorator = rows.get();
  CDataItem* row = rowAt(decorator, address);
  const std::string kind = row != nullptr ? row->getFieldText(fid::Attribute) : std::string();
  if (!isFieldWritable(kind, address.label)) return;
  // The row the write reaches: for the current row, the decorator's row
  // number (its list's cursor may stand elsewhere).
  CDataItem* written = address.by == CellAddress::Row::Current ? decorator.itemAt(decorator.getRow()) : row;
  if (isIdentityOfEstimateItem(written, labels().getReachedFieldID(address.label))) return;
  switch (address.by) {
    case CellAddress::Row::Current:
      if (write == CellWrite::Value)
        decorator.setCell(address.label, value);
      else
        decorator.setCellMacro(address.label, value);
      break;
    case CellAddress::Row::Number:
      if (write == CellWrite::Value)
        decorator.setCellAt(address.index, address.label, value);
      else
        decorator.setCellMacroAt(address.index, address.label, value);
      break;
    case CellAddress::Row::DataType:
      if (write == CellWrite::Value)
        decorator.setCellOfDataType(address.code, address.label, value);
      else
        decorator.setCellMacroOfDataType(address.code, address.label, value);
      break;
  }
}

}  // namespace

std::unique_ptr<CScriptObject> parseCellText(const std::string& text, std::int32_t line) {
  Script::CScriptLex lexer;
  Script::CScriptSentenceNode parser;
  lexer.setSource(text + ":", line);
  if (!lexer.hasMoreTokens()) return nullptr;
  std::unique_ptr<CScriptObject> object = parser.parse(lexer);
  if (!object) throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), kParseLocation);
  return object;
}

// ------------------------------------------------------------------- cell

std::unique_ptr<CScriptObject> CCellFunction::clone() const { return std::make_unique<CCellFunction>(*this); }

CScriptObject* CCellFunction::call(Script::CScriptCall& c) {
  return c.replaceResult(
      readTyped(c, getDataListDecorator(), "CScriptFunctionCellObject::exec()", CellRead::WithRoundings));
}

void CCellFunction::execWrite(Script::CScriptCall& c) {
  writeCell(c, getDataListDecorator(), "CScriptFunctionCellObject::execWrite()", CellWrite::Value);
}

// ------------------------------------------------------------------ vcell

std::unique_ptr<CScriptObject> CVCellFunction::clone() const { return std::make_unique<CVCellFunction>(*this); }

CScriptObject* CVCellFunction::call(Script::CScriptCall& c) {
  const AddressedText cell =
      readAddressed(c, getDataListDecorator(), "CScriptFunctionVCellObject::exec()", CellRead::WithRoundings);
  return c.replaceResult(numberHolding(toHalfWidthAlphanumeric(cell.text)));
}

void CVCellFunction::execWrite(Script::CScriptCall& c) {
  writeCell(c, getDataListDecorator(), "CScriptFunctionVCellObject::execWrite()", CellWrite::Value);
}

// ------------------------------------------------------------------ cellm

std::unique_ptr<CScriptObject> CCellMFunction::clone() const { return std::make_unique<CCellMFunction>(*this); }

CScriptObject* CCellMFunction::call(Script::CScriptCall& c) {
  return c.replaceResult(readTyped(c, getDataListDecorator(), "CScriptFunctionCellMObject::exec()", CellRead::ValueOnly));
}

void CCellMFunction::execWrite(Script::CScriptCall& c) {
  writeCell(c, getDataListDecorator(), "CScriptFunctionCellMObject::execWrite()", CellWrite::Macro);
}

// ---------------------------------------------------------------- kingaku

std::unique_ptr<CScriptObject> CKingakuFunction::clone() const { return std::make_unique<CKingakuFunction>(*this); }

CScriptObject* CKingakuFunction::call(Script::CScriptCall& c) {
  static constexpr const char* kWhere = "CScriptFunctionKingakuObject::exec()";
  HeldDecorator rows(getDataListDecorator(), c, kWhere);
  SavedPosition saved(rows);
  const std::size_t count = c.count();
  if (count == 0) raiseRuntime(*this, kArgumentCount, kWhere);
  // "*" and "!" stand alone; the first selector runs once.
  const ArgumentValue first = rows.run(0);
  if ((first.text == "*" || first.text == "!") && count > 1) raiseRuntime(*this, kNotValue, kWhere);
  double sum = rows.get().sumKingakuOfKey(first.text);
  for (std::size_t i = 1; i < count; ++i) {
    const ArgumentValue key = rows.run(i);
    sum += rows.get().sumKingakuOfKey(key.text);
  }
  auto result = std::make_unique<Script::CScriptNumberObject>();
  result->setValue(sum);
  return c.replaceResult(std::move(result));
}

}  // namespace EstimateDataFunctions
