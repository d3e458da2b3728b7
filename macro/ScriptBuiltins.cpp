/*
 * Holds the keyword tables the macro registry is built from: each row pairs a keyword's text with
 * a factory that makes that keyword's prototype object. There are three tables, for value
 * keywords, operators and functions. They are visible only in this file and are handed out as
 * read-only spans over the arrays, in row order, which ScriptBuiltins.h calls registration order.
 * A new keyword takes effect once its class exists and its row is added to the matching table
 * here.
 */
#include "macro/ScriptBuiltins.h"

#include "macro/CScriptDataFunctions.h"
#include "macro/CScriptArithmeticOperators.h"
#include "macro/CScriptFunctions.h"
#include "macro/CScriptOperators.h"
#include "macro/CScriptParser.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"

namespace Script {

namespace {

// Builds the prototype of the keyword true as a bool object constructed with true; the false row
// instead uses the class's default constructor through makePrototype, so these two rows differ
// only in how the object is made.
std::unique_ptr<CScriptObject> makeTrue() { return std::make_unique<CScriptBoolObject>(true); }

// Value keywords cover the terminal, NULL and the literal classes, then the five variable classes
// (local, global, system, module, job), the list, closure and parenthesis groups, and the
// constants true, false and PI.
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

// Operator symbols and word operators (and, or, select, ifTrue, ifFalse, do, catch) share this
// table; the "\\" row is a single backslash in the source text and maps to the integer-division
// class.
const PrototypeEntry operatorTable[] = {
    {"=", makePrototype<CScriptAssignObject>},
    {"<-", makePrototype<CScriptAssign2Object>},
    {"+", makePrototype<CScriptPlusObject>},
    {"-", makePrototype<CScriptMinusObject>},
    {"*", makePrototype<CScriptMultiplyObject>},
    {"/", makePrototype<CScriptDivideObject>},
    {"\\", makePrototype<CScriptDivideIntegerObject>},
    {"^", makePrototype<CScriptPowerObject>},
    {"%", makePrototype<CScriptQuoteIntObject>},
    {"==", makePrototype<CScriptEqualObject>},
    {"!=", makePrototype<CScriptNotEqualObject>},
    {"<", makePrototype<CScriptLessObject>},
    {"<=", makePrototype<CScriptLessOrEqualObject>},
    {">", makePrototype<CScriptGreaterObject>},
    {">=", makePrototype<CScriptGreaterOrEqualObject>},
    {"and", makePrototype<CScriptAndObject>},
    {"or", makePrototype<CScriptOrObject>},
    {"@", makePrototype<CScriptAtObject>},
    {"select", makePrototype<CScriptSelectObject>},
    {"ifTrue", makePrototype<CScriptIfTrueObject>},
    {"ifFalse", makePrototype<CScriptIfFalseObject>},
    {"do", makePrototype<CScriptDoObject>},
    {"catch", makePrototype<CScriptCatchObject>},
};

// Function keywords map to their classes; a function added per ScriptBuiltins.h gets its row here
// under the keyword it names itself with. The regist row makes the function that stores its value
// object itself, unevaluated, as a system variable.
const PrototypeEntry functionTable[] = {
    {"sqr", makePrototype<CScriptFunctionSqrtObject>},
    {"abs", makePrototype<CScriptFunctionAbsObject>},
    {"sin", makePrototype<CScriptFunctionSinObject>},
    {"cos", makePrototype<CScriptFunctionCosObject>},
    {"tan", makePrototype<CScriptFunctionTanObject>},
    {"atan", makePrototype<CScriptFunctionATanObject>},
    {"log", makePrototype<CScriptFunctionLogObject>},
    {"ln", makePrototype<CScriptFunctionLnObject>},
    {"max", makePrototype<CScriptFunctionMaxObject>},
    {"min", makePrototype<CScriptFunctionMinObject>},
    {"avr", makePrototype<CScriptFunctionAvrObject>},
    {"int", makePrototype<CScriptFunctionIntObject>},
    {"pos", makePrototype<CScriptFunctionPosObject>},
    {"sum", makePrototype<CScriptFunctionSumObject>},
    {"val", makePrototype<CScriptFunctionValObject>},
    {"round", makePrototype<CScriptFunctionRoundObject>},
    {"round45", makePrototype<CScriptFunctionRound45Object>},
    {"roundu", makePrototype<CScriptFunctionRoundUObject>},
    {"roundd", makePrototype<CScriptFunctionRoundDObject>},
    {"rounde", makePrototype<CScriptFunctionRoundEObject>},
    {"procedure", makePrototype<CScriptFunctionFunctionObject>},
    {"if", makePrototype<CScriptFunctionIfObject>},
    {"merge", makePrototype<CScriptFunctionMergeObject>},
    {"rsum", makePrototype<CScriptFunctionRSumObject>},
    {"datediff", makePrototype<CScriptFunctionDateDiffObject>},
    {"dateovlp", makePrototype<CScriptFunctionDateOvlpObject>},
    {"isdate", makePrototype<CScriptFunctionIsDateObject>},
    {"isnull", makePrototype<CScriptFunctionIsNullObject>},
    {"strings", makePrototype<CScriptFunctionStringsObject>},
    {"substring", makePrototype<CScriptFunctionSubStringObject>},
    {"strpos", makePrototype<CScriptFunctionStringPosObject>},
    {"upper", makePrototype<CScriptFunctionUpperStringObject>},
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
    {"message", makePrototype<CScriptFunctionMessageObject>},
    {"messagebox", makePrototype<CScriptFunctionMessageBoxObject>},
    {"replacestr", makePrototype<CScriptFunctionStringReplaceObject>},
    {"visualize", makePrototype<CScriptFunctionVisualizeObject>},
};

}  // namespace

// The span covers the whole array, whose storage is static, so it stays valid for the program's
// life; callers can read the rows but not change them.
std::span<const PrototypeEntry> valuePrototypes() { return valueTable; }
// The operator table is handed out in the same way, with its rows in the order they are written
// above.
std::span<const PrototypeEntry> operatorPrototypes() { return operatorTable; }
// The function table is handed out in the same way; a caller sees its keywords in the order of the
// rows above.
std::span<const PrototypeEntry> functionPrototypes() { return functionTable; }

}  // namespace Script
