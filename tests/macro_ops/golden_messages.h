#pragma once
// Message heads of the macro errors that the golden tables expect.
namespace golden {
inline constexpr const char* kType = "数値以外での演算を行おうとしました";
inline constexpr const char* kCount = "関数への引数の数が合いません";
inline constexpr const char* kNoValue = "数値又は文字列以外での演算を行おうとしました";
inline constexpr const char* kSyntax = "以下の箇所に文法ミスがあります";
inline constexpr const char* kDivZero = "0で除算しようとしました";
inline constexpr const char* kInvalid = "不正な値が代入されました";
inline constexpr const char* kLogic = "BOOL値以外の値で論理演算しようとしました";
inline constexpr const char* kForeign = "C++例外が発生しました。\n\n例外メッセージ：";
}  // namespace golden
