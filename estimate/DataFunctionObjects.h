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
// Like every function, they are code shared by every run: what one call
// keeps lives in its call (Script::CScriptCall), not in the object.
//
// Each holds its host (decorator or object) across its own arguments and
// fails as without one once an argument let it go (HeldHost,
// private/DataFunctionSupport.h).
#include <memory>
#include <string>

#include "macro/CScriptDataFunctions.h"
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
 protected:
  void assigned(Script::CScriptCall& c, Script::CScriptObject* value) override {
    c.replaceResult(value != nullptr ? value->clone() : std::make_unique<Script::CScriptNullObject>());
    execWrite(c);
  }
  virtual void execWrite(Script::CScriptCall& c) = 0;
};

// A cell's macro text parsed into an object (the parsed first sentence of
// the text, none when the text holds no token; a text that does not parse
// raises the syntax error), with a lexer and parser of its own: the
// runner's are busy with the macro that called it.
std::unique_ptr<Script::CScriptObject> parseCellText(const std::string& text, std::int32_t line);

// cell[label], cell[row number : label], cell[code : label]: reads the
// cell typed by its field (NUMBER for Tanka, Suuryou, TaniSuuryou, Kingaku
// and Rate, the parsed macro or NULL for RefScript, STRING otherwise);
// "VR" and "MR" read the row's roundings. Assigning writes the value.
class CCellFunction : public CWritingFunction<Script::CScriptFunctionCellObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
  void execWrite(Script::CScriptCall& c) override;
};

// vcell[...]: the cell as cell reads it, full-width digits and letters made
// half-width, always a NUMBER. Assigning writes the value as cell does.
class CVCellFunction : public CWritingFunction<Script::CScriptFunctionVCellObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
  void execWrite(Script::CScriptCall& c) override;
};

// cellm[...]: the cell's value typed as cell types it, without the rounding
// labels. Assigning writes the cell's macro text.
class CCellMFunction : public CWritingFunction<Script::CScriptFunctionCellMObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
  void execWrite(Script::CScriptCall& c) override;
};

// kingaku[selector : ...]: the sum of the amounts each selector chooses
// ("*", "!", flag keys, "#" attribute, "%" material, a DataType code).
class CKingakuFunction : public Script::CScriptFunctionKingakuObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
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

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
  void execWrite(Script::CScriptCall& c) override;
};

class CEditFunction : public CWritingFunction<Script::CScriptFunctionEditObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
  void execWrite(Script::CScriptCall& c) override;
};

class CRecEditFunction : public CWritingFunction<Script::CScriptFunctionRecEditObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
  void execWrite(Script::CScriptCall& c) override;
};

// send[index or name : value] writes the value into a control of the
// current row's condition settings (the input form of the sheet a node
// links or the item a breakdown line refers to) and prints its console
// line; the call gives the held result. "$DebugLevel" words: "__NULL_CHECK"
// refuses NULL arguments, "__SEND_CHECK" reports a control not written.
class CSendFunction : public CWritingFunction<Script::CScriptFunctionSendObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
  void execWrite(Script::CScriptCall& c) override;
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

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
};

// reconnect[row : "parent"]: the nodes that link to the list's owner sheet
// link instead to the sheet the row's node links (the row's node is
// unlinked), each through its own list's row refresh; the owner may be
// released. Split 0: a box once per process, nothing else. The call gives
// the held result.
class CReconnectFunction : public Script::CScriptFunctionReconnectObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;

 protected:
  Script::CScriptObject* call(Script::CScriptCall& c) override;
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

 protected:
  void assigned(Script::CScriptCall& c, Script::CScriptObject* value) override;
  Script::CScriptObject* call(Script::CScriptCall& c) override;

 private:
  // What one call reads of its arguments.
  struct Sum {
    std::string flagKey;
    std::string mode;
  };
  // The argument steps run their arguments through the held rows.
  // False, with the fallback as the result, when no container is there.
  bool checkSekisanDataComplex(detail::HeldDecorator& rows);
  // False, with 0 as the result, for an empty key.
  bool checkVar(detail::HeldDecorator& rows, Sum& sum);
  void getOptionVar(detail::HeldDecorator& rows, Sum& sum);
  double calc(const detail::HeldDecorator& rows, const Sum& sum);
  double rowValue(CDataItem* row, const Sum& sum) const;
  [[noreturn]] void raiseSyntax(Script::CScriptCall& c, const char* location);
};

}  // namespace EstimateDataFunctions
