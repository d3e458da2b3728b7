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
#include <memory>
#include <string>

#include "macro/CScriptDataFunctions.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptParser.h"
#include "macro/ScriptValues.h"

namespace EstimateDataFunctions {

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

// The functions on the host object, the row list's databases and the
// estimate tree. Until they read and write (they need the estimate sheets,
// line nodes and the item accessor) a call yields the held result and a
// write writes nothing; the assignment rule already holds.
class CParentFunction : public CWritingFunction<Script::CScriptFunctionParentObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  void execWrite() override {}
};

class CEditFunction : public CWritingFunction<Script::CScriptFunctionEditObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  void execWrite() override {}
};

class CRecEditFunction : public CWritingFunction<Script::CScriptFunctionRecEditObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  void execWrite() override {}
};

class CSendFunction : public CWritingFunction<Script::CScriptFunctionSendObject> {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  void execWrite() override {}
};

class CUpdateFunction : public Script::CScriptFunctionUpdateObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
};

class CReconnectFunction : public Script::CScriptFunctionReconnectObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
};

// rsum keeps an assigned value as its result and writes nothing.
class CRSumFunction : public Script::CScriptFunctionRSumObject {
 public:
  std::unique_ptr<Script::CScriptObject> clone() const override;
  void write(Script::CScriptObject* value) override;
};

}  // namespace EstimateDataFunctions
