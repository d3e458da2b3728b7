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
#include "platform/cp932.h"

namespace EstimateDataFunctions {

using namespace detail;
using Script::CScriptObject;

namespace {

constexpr const char* kParseLocation = "CScriptFunctionCellMObject::analysisValue()";

// The value of a cell as its field types it: the amount fields are
// numbers, the reference script is the parsed macro (NULL when it holds
// nothing), everything else a string.
template <class TypedFunction>
std::unique_ptr<CScriptObject> typedCell(TypedFunction& function, const std::string& label, const std::string& text) {
  const std::string name = labels().resolve(label);
  if (name == "RefScript") {
    // A blank script is no script, as the item's own evaluation takes it.
    std::unique_ptr<CScriptObject> parsed = plat::cp932::trim(text).empty() ? nullptr : function.analysisValue(text);
    if (!parsed) return std::make_unique<Script::CScriptNullObject>();
    return parsed;
  }
  if (name == "Tanka" || name == "Suuryou" || name == "TaniSuuryou" || name == "Kingaku" || name == "Rate")
    return numberHolding(text);
  return Script::makeString(text);
}

// The addressed cell's text, read with the list's position kept.
struct AddressedText {
  CellAddress address;
  std::string text;
};

AddressedText readAddressed(Script::CScriptFunctionObject& function, CDataListDecorator* host, const char* location,
                            CellRead read) {
  HeldDecorator rows(host, function, location);
  SavedPosition saved(rows);
  AddressedText cell{readCellAddress(rows), std::string()};
  cell.text = readCellText(rows.get(), cell.address, read);
  return cell;
}

// cell's and cellm's read: the addressed cell typed by its field.
template <class TypedFunction>
std::unique_ptr<CScriptObject> readTyped(TypedFunction& function, const char* location, CellRead read) {
  const AddressedText cell = readAddressed(function, TypedFunction::getDataListDecorator(), location, read);
  return typedCell(function, cell.address.label, cell.text);
}

enum class CellWrite { Value, Macro };

// The assignment of cell, vcell and cellm: the held result's text goes into
// the cell when the write rule lets a macro write that field of the row's
// kind; a refused write, or no row or cell, writes nothing.
void writeCell(Script::CScriptFunctionObject& function, CDataListDecorator* host, const char* location,
               CellWrite write) {
  HeldDecorator rows(host, function, location);
  CScriptObject* held = function.getResult();
  const std::string value = held != nullptr ? held->getValue() : std::string();
  SavedPosition saved(rows);
  const CellAddress address = readCellAddress(rows);
  CDataListDecorator& decorator = rows.get();
  CDataItem* row = rowAt(decorator, address);
  const std::string kind = row != nullptr ? row->getFieldText(fid::Attribute) : std::string();
  if (!isFieldWritable(kind, address.label)) return;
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

std::unique_ptr<CScriptObject> CCellTextParser::parse(const std::string& text, std::int32_t line) {
  if (!lexer_) lexer_ = std::make_unique<Script::CScriptLex>();
  if (!parser_) parser_ = std::make_unique<Script::CScriptSentenceNode>();
  lexer_->setSource(text + ":", line);
  if (!lexer_->hasMoreTokens()) return nullptr;
  std::unique_ptr<CScriptObject> object = parser_->parse(*lexer_);
  if (!object) throw ScriptSyntaxErrorException(kSyntaxError, lexer_->getLine(), kParseLocation);
  return object;
}

// ------------------------------------------------------------------- cell

std::unique_ptr<CScriptObject> CCellFunction::clone() const { return std::make_unique<CCellFunction>(*this); }

CScriptObject* CCellFunction::exec() {
  return replaceResult(readTyped(*this, "CScriptFunctionCellObject::exec()", CellRead::WithRoundings));
}

void CCellFunction::execWrite() {
  writeCell(*this, getDataListDecorator(), "CScriptFunctionCellObject::execWrite()", CellWrite::Value);
}

// ------------------------------------------------------------------ vcell

std::unique_ptr<CScriptObject> CVCellFunction::clone() const { return std::make_unique<CVCellFunction>(*this); }

CScriptObject* CVCellFunction::exec() {
  const AddressedText cell =
      readAddressed(*this, getDataListDecorator(), "CScriptFunctionVCellObject::exec()", CellRead::WithRoundings);
  return replaceResult(numberHolding(toHalfWidthAlphanumeric(cell.text)));
}

void CVCellFunction::execWrite() {
  writeCell(*this, getDataListDecorator(), "CScriptFunctionVCellObject::execWrite()", CellWrite::Value);
}

// ------------------------------------------------------------------ cellm

std::unique_ptr<CScriptObject> CCellMFunction::clone() const { return std::make_unique<CCellMFunction>(*this); }

CScriptObject* CCellMFunction::exec() {
  return replaceResult(readTyped(*this, "CScriptFunctionCellMObject::exec()", CellRead::ValueOnly));
}

void CCellMFunction::execWrite() {
  writeCell(*this, getDataListDecorator(), "CScriptFunctionCellMObject::execWrite()", CellWrite::Macro);
}

// ---------------------------------------------------------------- kingaku

std::unique_ptr<CScriptObject> CKingakuFunction::clone() const { return std::make_unique<CKingakuFunction>(*this); }

CScriptObject* CKingakuFunction::exec() {
  static constexpr const char* kWhere = "CScriptFunctionKingakuObject::exec()";
  HeldDecorator rows(getDataListDecorator(), *this, kWhere);
  SavedPosition saved(rows);
  createArgumentList();
  const std::size_t count = getCount();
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
  return replaceResult(std::move(result));
}

}  // namespace EstimateDataFunctions
