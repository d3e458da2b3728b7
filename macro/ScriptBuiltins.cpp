#include "macro/ScriptBuiltins.h"

#include "foundation/CScriptException.h"
#include "macro/CScriptDataFunctions.h"
#include "macro/CScriptOperators.h"
#include "macro/CScriptParser.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"

namespace Script {

CScriptPendingFunctionObject::CScriptPendingFunctionObject(const char* keyword) { CScriptObject::setName(keyword); }

std::unique_ptr<CScriptObject> CScriptPendingFunctionObject::clone() const {
  return std::make_unique<CScriptPendingFunctionObject>(*this);
}

CScriptObject* CScriptPendingFunctionObject::exec() {
  throw ScriptRuntimeErrorException("関数 " + getName() + " はまだ使えません", getLine(), getName() + "::exec()");
}

namespace {

std::unique_ptr<CScriptObject> makeTrue() { return std::make_unique<CScriptBoolObject>(true); }

#define VT_PENDING_OPERATOR(symbol, kind, resultKind) \
  { symbol, [] { return makePendingOperator(symbol, kind, resultKind); } }
#define VT_PENDING_FUNCTION(keyword) \
  { keyword, []() -> std::unique_ptr<CScriptObject> { return std::make_unique<CScriptPendingFunctionObject>(keyword); } }

const PrototypeEntry valueTable[] = {
    {"$$$", makePrototype<CScriptTerminalObject>},
    {"NULL", makePrototype<CScriptNullObject>},
    {"BOOL", makePrototype<CScriptBoolObject>},
    {"NUMBER", makePrototype<CScriptNumberObject>},
    {"STRING", makePrototype<CScriptStringObject>},
    {"VARIABLE", makePrototype<CScriptVariableObject>},
    {"GLOBALVAR", makePrototype<CScriptGlobalVariableObject>},
    {"SYSTEMVAR", makePrototype<CScriptSystemVariableObject>},
    {"MODULEVAR", makePrototype<CScriptModuleVariableObject>},
    {"JOBVAR", makePrototype<CScriptJobVariableObject>},
    {"{LIST}", makePrototype<CScriptListObject>},
    {"[CLOSURE]", makePrototype<CScriptClosureObject>},
    {"(PARENTHESIS)", makePrototype<CScriptParenthesisObject>},
    {"true", makeTrue},
    {"false", makePrototype<CScriptBoolObject>},
    {"PI", makePrototype<CScriptPiNumberObject>},
};

const PrototypeEntry operatorTable[] = {
    {"=", makePrototype<CScriptAssignObject>},
    {"<-", makePrototype<CScriptAssign2Object>},
    {"+", makePrototype<CScriptPlusObject>},
    VT_PENDING_OPERATOR("-", kindMinus, kindNumber),
    VT_PENDING_OPERATOR("*", kindMultiply, kindNumber),
    VT_PENDING_OPERATOR("/", kindDivide, kindNumber),
    VT_PENDING_OPERATOR("\\", kindDivideInteger, kindNumber),
    VT_PENDING_OPERATOR("^", kindPower, kindNumber),
    VT_PENDING_OPERATOR("%", kindQuoteInt, kindNumber),
    VT_PENDING_OPERATOR("==", kindEqual, kindBool),
    VT_PENDING_OPERATOR("!=", kindNotEqual, kindBool),
    VT_PENDING_OPERATOR("<", kindLess, kindBool),
    VT_PENDING_OPERATOR("<=", kindLessOrEqual, kindBool),
    VT_PENDING_OPERATOR(">", kindGreater, kindBool),
    VT_PENDING_OPERATOR(">=", kindGreaterOrEqual, kindBool),
    VT_PENDING_OPERATOR("and", kindAnd, kindBool),
    VT_PENDING_OPERATOR("or", kindOr, kindBool),
    VT_PENDING_OPERATOR("@", kindAt, kindNull),
    VT_PENDING_OPERATOR("select", kindSelect, kindNull),
    VT_PENDING_OPERATOR("ifTrue", kindIfTrue, kindNull),
    VT_PENDING_OPERATOR("ifFalse", kindIfFalse, kindNull),
    VT_PENDING_OPERATOR("do", kindDo, kindNumber),
    VT_PENDING_OPERATOR("catch", kindCatch, kindNull),
};

const PrototypeEntry functionTable[] = {
    VT_PENDING_FUNCTION("sqr"),
    VT_PENDING_FUNCTION("abs"),
    VT_PENDING_FUNCTION("sin"),
    VT_PENDING_FUNCTION("cos"),
    VT_PENDING_FUNCTION("tan"),
    VT_PENDING_FUNCTION("atan"),
    VT_PENDING_FUNCTION("log"),
    VT_PENDING_FUNCTION("ln"),
    VT_PENDING_FUNCTION("max"),
    VT_PENDING_FUNCTION("min"),
    VT_PENDING_FUNCTION("avr"),
    VT_PENDING_FUNCTION("int"),
    VT_PENDING_FUNCTION("pos"),
    VT_PENDING_FUNCTION("sum"),
    VT_PENDING_FUNCTION("val"),
    VT_PENDING_FUNCTION("round"),
    VT_PENDING_FUNCTION("round45"),
    VT_PENDING_FUNCTION("roundu"),
    VT_PENDING_FUNCTION("roundd"),
    VT_PENDING_FUNCTION("rounde"),
    VT_PENDING_FUNCTION("procedure"),
    VT_PENDING_FUNCTION("if"),
    VT_PENDING_FUNCTION("merge"),
    {"rsum", makePrototype<CScriptFunctionRSumObject>},
    VT_PENDING_FUNCTION("datediff"),
    VT_PENDING_FUNCTION("dateovlp"),
    VT_PENDING_FUNCTION("isdate"),
    VT_PENDING_FUNCTION("isnull"),
    VT_PENDING_FUNCTION("strings"),
    VT_PENDING_FUNCTION("substring"),
    VT_PENDING_FUNCTION("strpos"),
    VT_PENDING_FUNCTION("upper"),
    {"cell", makePrototype<CScriptFunctionCellObject>},
    {"vcell", makePrototype<CScriptFunctionVCellObject>},
    {"parent", makePrototype<CScriptFunctionParentObject>},
    {"kingaku", makePrototype<CScriptFunctionKingakuObject>},
    {"update", makePrototype<CScriptFunctionUpdateObject>},
    {"send", makePrototype<CScriptFunctionSendObject>},
    {"cellm", makePrototype<CScriptFunctionCellMObject>},
    {"edit", makePrototype<CScriptFunctionEditObject>},
    {"rec_edit", makePrototype<CScriptFunctionRecEditObject>},
    {"regist", makePrototype<CScriptFunctionRegistObject>},
    {"reconnect", makePrototype<CScriptFunctionReconnectObject>},
    VT_PENDING_FUNCTION("message"),
    VT_PENDING_FUNCTION("messagebox"),
    VT_PENDING_FUNCTION("replacestr"),
    VT_PENDING_FUNCTION("visualize"),
};

#undef VT_PENDING_OPERATOR
#undef VT_PENDING_FUNCTION

}  // namespace

std::span<const PrototypeEntry> valuePrototypes() { return valueTable; }
std::span<const PrototypeEntry> operatorPrototypes() { return operatorTable; }
std::span<const PrototypeEntry> functionPrototypes() { return functionTable; }

}  // namespace Script
