#pragma once
// The working data functions: subclasses of the macro registry's plain
// prototypes, registered under the same keywords by
// installEstimateDataFunctions (DataFunctions.h). Each keeps its plain
// class's static host setters, so the host interface and a sheet's
// calculation reach them unchanged. Their errors name the plain class
// ("CScriptFunctionCellObject::exec()").
//
// Assignment: cell, vcell, cellm, parent, edit, rec_edit and send keep a
// copy of the assigned value as their result and then write it (execWrite);
// rsum keeps the copy and writes nothing; kingaku, update and reconnect
// ignore it. "<-" with any function on its left does nothing.
//
// Each holds its host (decorator or object) across its own arguments and
// fails as without one once an argument let it go (HeldHost,
// private/DataFunctionSupport.h).
#include <memory>
#include <string>

#include "macro/CScriptDataFunctions.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptParser.h"
#include "macro/ScriptValues.h"

class CDataItem;

namespace EstimateDataFunctions {

namespace detail {
class HeldDecorator;
}

// A function whose assignment writes: the value's copy becomes the result,
// then execWrite writes the result's text where the arguments point.
template <class Prototype>
class CWritingFunction : public Prototype {
 public:
  void write(Script::CScriptObject* value) override {
    this->replaceResult(value != nullptr ? value->clone() : std::make_unique<Script::CScriptNullObject>());
    execWrite();
  }
  virtual void execWrite() = 0;
};

// A cell's macro text parsed into an object, by a lexer and parser of the
// function's own (the runner's are busy with the macro that called it).
class CCellTextParser {
 public:
  CCellTextParser() = default;
  // A copy starts without a lexer and parser of its own.
  CCellTextParser(const CCellTextParser&) {}
  CCellTextParser& operator=(const CCellTextParser&) { return *this; }
  // The parsed first sentence of the text; none when the text holds no
  // token. A text that does not parse raises the syntax error.
  std::unique_ptr<Script::CScriptObject> parse(const std::string& text, std::int32_t line);

 private:
  std::unique_ptr<Script::CScriptLex> lexer_;
  std::unique_ptr<Script::CScriptSentenceNode> parser_;
};

// The functions that type a cell by its field and parse a reference
// script into the object it gives.
template <class Prototype>
class CTypedCellFunction : public CWritingFunction<Prototype> {
 public:
  std::unique_ptr<Script::CScriptObject> analysisValue(const std::string& text) {
    return parser_.parse(text, this->getLine());
  }

 private:
  CCellTextParser parser_;
};

// cell[label], cell[row number : label], cell[code : label]: reads the
// cell typed by its field (NUMBER for Tanka, Suuryou, TaniSuuryou, Kingaku
// and Rate, the parsed macro or NULL for RefScript, STRING otherwise);
// "VR" and "MR" read the row's roundings. Assigning writes the value.
class CCellFunction : public CTypedCellFunction<Script::CScriptFunctionCellObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
  void execWrite() override;
};

// vcell[...]: the cell as cell reads it, full-width digits and letters made
// half-width, always a NUMBER. Assigning writes the value as cell does.
class CVCellFunction : public CWritingFunction<Script::CScriptFunctionVCellObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
  void execWrite() override;
};

// cellm[...]: the cell's value typed as cell types it, without the rounding
// labels. Assigning writes the cell's macro text.
class CCellMFunction : public CTypedCellFunction<Script::CScriptFunctionCellMObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
  void execWrite() override;
};

// kingaku[selector : ...]: the sum of the amounts each selector chooses
// ("*", "!", flag keys, "#" attribute, "%" material, a DataType code).
class CKingakuFunction : public Script::CScriptFunctionKingakuObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
};

// parent[label] reads a field of the host's current object: NUMBER for the
// labels Tanka, Suuryou, TaniSuuryou, Kingaku and Rate, STRING otherwise;
// "VR" and "MR" its roundings. parent[label] = v writes the field through
// the object's own edit guards; parent["GUI" : name] = v writes the entry
// of that name in the object's input-form data (nothing when it has no
// such entry). edit and rec_edit do the same on objects of their own;
// rec_edit's entry write also reaches every item below its object (a
// sheet's rows, the items breakdown lines refer to, the sheets nodes link).
class CParentFunction : public CWritingFunction<Script::CScriptFunctionParentObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
  void execWrite() override;
};

class CEditFunction : public CWritingFunction<Script::CScriptFunctionEditObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
  void execWrite() override;
};

class CRecEditFunction : public CWritingFunction<Script::CScriptFunctionRecEditObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
  void execWrite() override;
};

// send[index or name : value] writes the value into a control of the
// current row's condition settings (the input form of the sheet a node
// links or the item a breakdown line refers to) and prints its console
// line; the call gives the held result. "$DebugLevel" words: "__NULL_CHECK"
// refuses NULL arguments, "__SEND_CHECK" reports a control not written.
class CSendFunction : public CWritingFunction<Script::CScriptFunctionSendObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
  void execWrite() override;
};

// update[row : attribute : group code : data code (: locate code)]
// refreshes a row of the current list (a row number or a DataType code)
// with the item the accessor reads, and prints its console line. Nothing
// on split 0 or in simulation mode ("$SysCalcMode" "1": a box once per
// process); a row cleared of its reference, a fixed row, or one that
// already refers to that item is left alone. A missing item raises
// ScriptDatabaseRecordNotFound. The call gives the held result.
class CUpdateFunction : public Script::CScriptFunctionUpdateObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
};

// reconnect[row : "parent"]: the nodes that link to the list's owner sheet
// link instead to the sheet the row's node links (the row's node is
// unlinked), each through its own list's row refresh; the owner may be
// released. Split 0: a box once per process, nothing else. The call gives
// the held result.
class CReconnectFunction : public Script::CScriptFunctionReconnectObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  Script::CScriptObject* exec() override;
};

// rsum[flag key : fallback : mode]: the amount the rows above the current
// one draw from the line nodes carrying the key's flag, traced down the
// estimate tree of the installed container (its box shows the sum), also
// one without a construction record. No container: the fallback number (0
// without one). An empty key gives 0.
// Assigning keeps the value as the result and writes nothing.
class CRSumFunction : public Script::CScriptFunctionRSumObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  void write(Script::CScriptObject* value) override;
  Script::CScriptObject* exec() override;

  // The key and mode of the last run; a clone keeps its own.
  const std::string& getFlagKey() const { return flagKey_; }
  const std::string& getMode() const { return mode_; }

 private:
  // The argument steps run their arguments through the held rows.
  // False, with the fallback as the result, when no container is there.
  bool checkSekisanDataComplex(detail::HeldDecorator& rows);
  // False, with 0 as the result, for an empty key.
  bool checkVar(detail::HeldDecorator& rows);
  void getOptionVar(detail::HeldDecorator& rows);
  double calc(const detail::HeldDecorator& rows);
  double rowValue(CDataItem* row) const;
  [[noreturn]] void raiseSyntax(const char* location);

  std::string flagKey_;
  std::string mode_;
};

}  // namespace EstimateDataFunctions
