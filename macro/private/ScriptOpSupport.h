#pragma once
// What the operators and built-in functions share: kind tests on values,
// number reading and writing, and the errors they raise.
#include <memory>
#include <string>

#include "foundation/CScriptException.h"
#include "macro/CScriptListInterface.h"
#include "macro/CScriptObject.h"

namespace Script::detail {

// Kind and category codes the operators test.
inline constexpr std::uint8_t kNull = 0, kNumber = 1, kBool = 2, kString = 3, kList = 4, kVariable = 5,
                              kFunction = 6, kClosure = 9, kParenthesis = 10;
inline constexpr std::uint8_t kCategoryNull = 0, kCategoryValue = 1;

inline std::uint8_t kindOf(const CScriptObject* v) { return v ? v->getKind() : 0xFF; }
inline bool isKind(const CScriptObject* v, std::uint8_t kind) { return v && v->getKind() == kind; }
inline bool isCategory(const CScriptObject* v, std::uint8_t category) { return v && v->getCategory() == category; }
// An arithmetic operand: its value text is empty (NULL, an empty string) or
// it is a NUMBER or BOOL. A missing value is none.
bool isNumeric(const CScriptObject* v);
double numberOf(const CScriptObject* v);

// A number written into a result object as the canonical number text; a
// non-finite number raises a standard exception (the runner reports it).
void writeNumber(CScriptObject& result, double value);
void writeInteger(CScriptObject& result, std::int64_t value);

// Head, then "\n\n", then the operator description.
std::string withOperands(const CScriptObject& op, const std::string& head);

[[noreturn]] void raiseRuntime(const CScriptObject& at, const std::string& message, const char* location);
[[noreturn]] void raiseSyntax(const CScriptObject& at, const std::string& message, const char* location);
[[noreturn]] void raiseWarning(const CScriptObject& at, const std::string& message, const char* location);

// Message heads.
inline constexpr const char* kNotNumber = "数値以外での演算を行おうとしました";
inline constexpr const char* kNotValue = "数値又は文字列以外での演算を行おうとしました";
inline constexpr const char* kSyntaxError = "以下の箇所に文法ミスがあります";
inline constexpr const char* kDivisionByZero = "0で除算しようとしました";
inline constexpr const char* kInvalidValue = "不正な値が代入されました";
inline constexpr const char* kNotBool = "BOOL値以外の値で論理演算しようとしました";
inline constexpr const char* kArgumentCount = "関数への引数の数が合いません";

// Evaluates a function's argument i and takes what the functions read of
// its result, so that nothing borrowed is kept while later arguments run.
struct ArgumentValue {
  std::uint8_t kind = 0xFF;  // none: the argument yielded nothing
  std::uint8_t category = 0xFF;
  std::string text;
  double number = 0.0;
};
ArgumentValue evaluateArgument(CScriptFunctionObject& function, std::size_t index);

// A new result object of the function holding the value; returns it.
CScriptObject* numberResult(CScriptFunctionObject& f, double value);
CScriptObject* integerResult(CScriptFunctionObject& f, std::int64_t value);
CScriptObject* textResult(CScriptFunctionObject& f, std::string text);
CScriptObject* boolResult(CScriptFunctionObject& f, bool value);

// Raises the argument-count error unless `ok`; nothing has run yet.
void requireArgumentCount(const CScriptObject& function, bool ok, const char* location);

}  // namespace Script::detail

// Prototype constructor, copy constructor (a fresh result object) and clone
// of an operator class.
#define VT_SCRIPT_OPERATOR_BASICS(Name, symbol, kind, Result)                                     \
  Name::Name() {                                                                                  \
    setName(symbol);                                                                              \
    setKindAndCategory(kind, 9);                                                                  \
    setResult(std::make_unique<Result>());                                                        \
  }                                                                                               \
  Name::Name(const Name& other) : CScriptObject(other) { setResult(std::make_unique<Result>()); } \
  std::unique_ptr<CScriptObject> Name::clone() const { return std::make_unique<Name>(*this); }

// The same for a built-in function class.
#define VT_SCRIPT_FUNCTION_BASICS(Name, keyword)                                                 \
  Name::Name() { setName(keyword); }                                                             \
  Name::Name(const Name& other) : CScriptFunctionObject(other) {}                                \
  std::unique_ptr<CScriptObject> Name::clone() const { return std::make_unique<Name>(*this); }
