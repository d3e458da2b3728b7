#pragma once
// What the operators and built-in functions share: result writing, message
// heads and the definitions of their class basics.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CScriptException.h"
#include "macro/CScriptObject.h"

namespace Script::detail {

// An integer result of any size, in decimal.
void writeInteger(CScriptObject& result, std::int64_t value);

// Message heads.
inline constexpr const char* kNotNumber = "数値以外での演算を行おうとしました";
inline constexpr const char* kNotValue = "数値又は文字列以外での演算を行おうとしました";
inline constexpr const char* kSyntaxError = "以下の箇所に文法ミスがあります";
inline constexpr const char* kDivisionByZero = "0で除算しようとしました";
inline constexpr const char* kInvalidValue = "不正な値が代入されました";
inline constexpr const char* kNotBool = "BOOL値以外の値で論理演算しようとしました";
inline constexpr const char* kArgumentCount = "関数への引数の数が合いません";

}  // namespace Script::detail

// Prototype constructor and clone of an operator class whose result object
// is of the kind given.
#define VT_SCRIPT_OPERATOR_BASICS(Name, symbol, kind, resultKind)                            \
  Name::Name() : CScriptBinaryOperator(symbol, kind, resultKind) { setClassName(#Name); } \
  std::unique_ptr<CScriptObject> Name::clone() const { return std::make_unique<Name>(*this); }

// The same for a built-in function class.
#define VT_SCRIPT_FUNCTION_BASICS(Name, keyword) \
  Name::Name() { setName(keyword); }             \
  std::unique_ptr<CScriptObject> Name::clone() const { return std::make_unique<Name>(*this); }
