// Arithmetic and comparison operators, macro text to result.
#include "tests/macro_ops/golden_messages.h"
#include "tests/macro_ops/golden_support.h"

namespace {

using namespace golden;

TEST_F(MacroGolden, ArithmeticResults) {
  const Text cases[] = {
      {"7 \\ 2", "3"},
      {"-7 \\ 2", "-3"},
      {"7 % (0 - 2)", "1"},
      {"-7 % 2", "-1"},
      {"7 % (0 - 1)", "0"},
      {"5 / 0", "0"},
      {"5 \\ 0", "0"},
      {"5 / 0.0000009", "0"},
      {"1 / 3", "0.3333333333"},
      {"2 / 4", "0.5"},
      {"2.5 * 2", "5"},
      {"1.50", "1.50"},
      {"1.50 + 0", "1.5"},
      {"x - 1", "-1"},
      {"true + 1", "2"},
      {"true * 3", "3"},
      {"\"\" + 2", "2"},
      {"\"a\" + 1", "a1"},
      {"\"1\" + 2", "12"},
      {"1.50 + \"x\"", "1.50x"},
      {"\"a\" + true", "a1"},
      {"2 ^ 3", "8"},
      {"-8 ^ 3", "-512"},
      {"2 ^ (0 - 1)", "0.5"},
      {"4 ^ 0.5", "2"},
      {"0 ^ 2", "0"},
      // 64-bit integer division and remainder: yen totals above 2^31.
      {"10000000000 \\ 2", "5000000000"},
      {"5000000000 \\ 1", "5000000000"},
      {"-5000000000 \\ 1", "-5000000000"},
      {"5000000001 % 5000000000", "1"},
      {"5000000000 % 3", "2"},
      // Whole numbers up to 2^53 and beyond; zero of either sign.
      {"9007199254740991 + 0", "9007199254740991"},
      {"-9007199254740991 - 1", "-9007199254740992"},
      {"9007199254740993 * 1", "9007199254740992"},
      {"2 ^ 60", "1152921504606846976"},
      {"a = 123456789 : a * a", "15241578750190520"},
      {"0 - 0", "0"},
      {"-0 * 1", "0"},
      {"0.5 * 3", "1.5"},
      {"(1 < 2) + 0", "1"},
      {"merge[1 < 2 : 2 < 1 : 1 == 1 : 1 != 1]", "1010"},
      // A "+" that concatenated once adds numbers on its next run.
      {"v = \"a\" : n = 0 : (n < 2) do [ r = v + 1 : v = 2 : n = n + 1 ] : r + 1", "4"},
      // An operand bound with "<-" to a bracketed expression takes the kind
      // of its fresh value, on either side.
      {"a = 1 : x <- (a + 1) : a = 5 : x * 2", "12"},
      {"a = 1 : x <- (a + 1) : a = 5 : 2 * x", "12"},
      {"x <- (\"s\") : 1 + x", "1s"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, ComparisonResults) {
  const Text cases[] = {
      {"1 == 1.0", "1"},
      {"\"1\" == 1", "1"},
      {"\"1\" == \"1.0\"", "0"},
      {"1 != 1.0", "0"},
      {"\"1\" != \"1.0\"", "1"},
      {"true == 1", "1"},
      {"\"abc\" < \"abd\"", "1"},
      {"\"ab\" < \"abc\"", "1"},
      {"\"B\" < \"a\"", "1"},
      {"\"2\" > \"10\"", "1"},
      {"2 > 10", "0"},
      {"2 >= 2", "1"},
      {"2 <= 1.5", "0"},
      {"x < 1", "1"},
      {"x <= x", "1"},
      {"x > \"\"", "0"},
      {"\"z\" < \"あ\"", "1"},
      {"{1} == \"{ 1 }\"", "1"},
      {"$DebugLevel = \"trace\" : x < 1", "1"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, ArithmeticFailures) {
  const Failure cases[] = {
      {"5 % 0", Raised::Runtime, kDivZero, "CScriptQuoteIntObject::exec()"},
      {"5 % 0.5", Raised::Runtime, kDivZero, "CScriptQuoteIntObject::exec()"},
      {"\"a\" % 0", Raised::Runtime, kDivZero, "CScriptQuoteIntObject::exec()"},
      {"\"a\" % 2", Raised::Runtime, kType, "CScriptQuoteIntObject::exec()"},
      {"x % 2", Raised::Runtime, kType, "CScriptQuoteIntObject::exec()"},
      {"\"\" % 2", Raised::Runtime, kType, "CScriptQuoteIntObject::exec()"},
      {"{1} - 1", Raised::Runtime, kType, "CScriptMinusObject::exec()"},
      {"\"a\" * 2", Raised::Runtime, kType, "CScriptMultiplyObject::exec()"},
      {"\"12\" * 2", Raised::Runtime, kType, "CScriptMultiplyObject::exec()"},
      {"[1] / 2", Raised::Runtime, kType, "CScriptDivideObject::exec()"},
      {"2 \\ \"a\"", Raised::Runtime, kType, "CScriptDivideIntegerObject::exec()"},
      {"\"a\" ^ 2", Raised::Runtime, kType, "CScriptPowerObject::exec()"},
      // Beyond 64 bits "\" and "%" cannot take the value.
      {"10000000000000000000 \\ 1", Raised::Runtime, kType, "CScriptDivideIntegerObject::exec()"},
      {"10000000000000000000 % 7", Raised::Runtime, kType, "CScriptQuoteIntObject::exec()"},
      // "+" refuses NULL, lists, closures and parentheses as a syntax error.
      {"x + 1", Raised::Syntax, kSyntax, "CScriptPlusObject::exec()"},
      {"1 + x", Raised::Syntax, kSyntax, "CScriptPlusObject::exec()"},
      {"{1} + 1", Raised::Syntax, kSyntax, "CScriptPlusObject::exec()"},
      {"1 + [2]", Raised::Syntax, kSyntax, "CScriptPlusObject::exec()"},
      // ... which "catch" does not catch.
      {"(x + 1) catch (2)", Raised::Syntax, kSyntax, "CScriptPlusObject::exec()"},
      {"-8 ^ 0.5", Raised::Runtime, "演算子 ^ : 不正な値が代入されました", "CScriptPowerObject::exec()"},
      {"0 ^ 0", Raised::Runtime, "演算子 ^ : 不正な値が代入されました", "CScriptPowerObject::exec()"},
      // A missing operand fails the kind test.
      {"3 * -2", Raised::Runtime, kType, "CScriptMultiplyObject::exec()"},
      {"= 5", Raised::Syntax, "演算子 = : 以下の箇所に文法ミスがあります", "CScriptAssignObject::exec()"},
      // Comparisons.
      {"x == 0", Raised::Runtime, kNoValue, "CScriptEqualObject::exec()"},
      {"0 != x", Raised::Runtime, kNoValue, "CScriptNotEqualObject::exec()"},
      {"$DebugLevel = \"__NULL_CHECK\" : x < 1", Raised::Runtime, kNoValue, "CScriptLessObject::exec()"},
      {"$DebugLevel = \"a __NULL_CHECK\" : 1 >= x", Raised::Runtime, kNoValue,
       "CScriptGreaterOrEqualObject::exec()"},
      {"procedure[\"f\":\"r\":{a}:[r = a]] == 1", Raised::Runtime, kNoValue, "CScriptEqualObject::exec()"},
  };
  expectFailures(cases);
}

// Variables holding numbers (or truth values, or texts that read as numbers)
// compare and multiply as the values they hold: exact limits, negative zero,
// fractions, truth values compared by their texts.
TEST_F(MacroGolden, VariablesHoldingNumbersCompareAndMultiplyByTheirValues) {
  const Text texts[] = {
      {"b = 2 > 1 : y = 1.0 : b >= y", "0"},
      {"b = 2 > 1 : y = 1.0 : y <= b", "0"},
      {"b = 2 > 1 : y = 0 : b > y", "1"},
      {"b = 2 > 1 : c = 1 : b == c", "1"},
      {"x = 1.50 : y = 1.5 : x > y", "0"},
      {"x = 1.50 : y = 1.5 : x >= y", "1"},
      {"t = \"12\" : n = 9 : t > n", "0"},
      {"t = \"12\" : n = 9 : t < n", "1"},
      {"n = 9007199254740993 : m = 9007199254740992 : n > m", "0"},
      {"n = 9007199254740993 : m = 9007199254740992 : n == m", "1"},
      {"n = 0 - 1 : z = n * 0 : z", "0"},
      {"n = 0 - 1 : z = n * 0 : y = 0 : z < y", "0"},
      {"n = 0 - 1 : z = n * 0 : y = 0 : z == y", "1"},
      {"x = 0.1 : y = 3 : x * y", "0.3"},
      {"x = 1.25 : y = 1.0 : x * y", "1.25"},
      {"n = 9007199254740993 : m = 1 : n * m", "9007199254740992"},
      {"n = 4503599627370497 : m = 2 : n * m", "9007199254740994"},
      {"b = 2 > 1 : m = 3 : b * m", "3"},
      {"t = \"\" : m = 3 : t * m", "0"},
      {"n = 3 : x * n", "0"},
      {"x = 2 : x > y", "1"},
  };
  expectTexts(texts);
  const Failure failures[] = {
      {"t = \"12\" : m = 2 : t * m", Raised::Runtime, kType, "CScriptMultiplyObject::exec()"},
      {"$DebugLevel = \"\" : n = 1 : m = 2 : a = (n < m) : $DebugLevel = \"__NULL_CHECK\" : x < n", Raised::Runtime,
       kNoValue, "CScriptLessObject::exec()"},
      // A value stored unevaluated is read at every ordering, numbers' too.
      {"c = 0 : $DebugLevel <- c : n = 2 : a = n > 0 : c = \"__NULL_CHECK\" : x > n", Raised::Runtime, kNoValue,
       "CScriptGreaterObject::exec()"},
      // Reading it fails: so does an ordering of two numbers.
      {"$DebugLevel <- d : d <- d : n = 2 : m = 1 : n > m", Raised::Runtime,
       "マクロの評価の入れ子が深すぎます（自分自身を参照していませんか）", "CScriptVariableObject::getValue()"},
  };
  expectFailures(failures);
}

// The orderings see every change of "$DebugLevel" made since their last
// run: in place, by another class of value, through a variable it holds.
TEST_F(MacroGolden, TheNullCheckFollowsEveryChangeOfTheDebugLevel) {
  const Failure failures[] = {
      {"$DebugLevel = \"\" : a = (x < 1) : $DebugLevel = \"__NULL_CHECK\" : x < 1", Raised::Runtime, kNoValue,
       "CScriptLessObject::exec()"},
      {"$DebugLevel = 1 : a = (x < 1) : $DebugLevel = \"__NULL_CHECK\" : x < 1", Raised::Runtime, kNoValue,
       "CScriptLessObject::exec()"},
      {"regist[\"$DebugLevel\" : d] : d = \"\" : a = (x < 1) : d = \"__NULL_CHECK\" : x < 1", Raised::Runtime,
       kNoValue, "CScriptLessObject::exec()"},
  };
  expectFailures(failures);
  const Text texts[] = {
      {"$DebugLevel = \"__NULL_CHECK\" : a = (1 < 2) : $DebugLevel = \"\" : x < 1", "1"},
      {"i = 0 : s = \"\" : (i < 3) do [ $DebugLevel = if[i == 1 : \"__NULL_CHECK\" : \"\"] : "
       "s = s + ((x < 1) catch (\"e\")) : i = i + 1 ] : s",
       "1e1"},
  };
  expectTexts(texts);
}

// Non-finite results are no number text: a standard exception that the
// runner reports as a foreign exception.
TEST_F(MacroGolden, NonFiniteResultsAreReported) {
  const Failure cases[] = {
      {"0 ^ (0 - 1)", Raised::Runtime, kForeign, "CScript::exec()"},
      {"10 ^ 200 * 10 ^ 200", Raised::Runtime, kForeign, "CScript::exec()"},
      {"10 ^ 400", Raised::Runtime, kForeign, "CScript::exec()"},
  };
  expectFailures(cases);
}

TEST_F(MacroGolden, ExactOperatorMessages) {
  struct Exact {
    const char* macro;
    const char* message;
  } cases[] = {
      {"5 % 0", "0で除算しようとしました\n\n演算子:%\n自身の値：0.0\n左辺値[ NUMBER ]: 5\n右辺値[ NUMBER ]: 0"},
      {"x + 1", "以下の箇所に文法ミスがあります\n\n演算子:+\n自身の値：0.0\n左辺値[ x ]: \n右辺値[ NUMBER ]: 1"},
      {"{1} + 1", "以下の箇所に文法ミスがあります\n\n演算子:+\n自身の値：0.0\n左辺値[ {LIST} ]: { 1 }\n右辺値[ NUMBER ]: 1"},
      {"\"a\" * 2", "数値以外での演算を行おうとしました\n\n演算子:*\n自身の値：0.0\n左辺値[ STRING ]: a\n右辺値[ NUMBER ]: 2"},
      {"-8 ^ 0.5", "演算子 ^ : 不正な値が代入されました\n\n左辺値 = -8\n\n右辺値 = 0.5"},
      {"0 ^ 0", "演算子 ^ : 不正な値が代入されました\n\n左辺値 = 0\n\n右辺値 = 0"},
  };
  for (const Exact& c : cases) expectMessage(c.macro, c.message);
}

}  // namespace
