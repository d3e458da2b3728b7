// Logic, assignment, list and control operators; user functions and "if".
#include "macro/CScriptVariables.h"
#include "tests/macro_ops/golden_messages.h"
#include "tests/macro_ops/golden_support.h"

namespace {

using namespace golden;

TEST_F(MacroGolden, LogicAndAssignment) {
  const Text cases[] = {
      {"true and false", "0"},
      {"true and true", "1"},
      {"false or true", "1"},
      {"false or false", "0"},
      {"1 < 2 and 3 > 2", "1"},
      // No short circuit: both sides run.
      {"a = 0 : false and (a = 1 : true) : a", "1"},
      {"a = 0 : true or (a = 1 : true) : a", "1"},
      {"x <- (1 > 0) : true and x", "1"},
      {"x <- (1 > 0) : x or false", "1"},
      {"a = 3", "3"},
      {"a = b = 3 : merge[a:b]", "33"},
      {"a = 1 : b = 2 : x <- (a + b) : a = 5 : x + 0", "7"},
      {"a = 0 : x = [a = 1] : a", "1"},
      {"a = 0 : x <- [a = 1] : a", "0"},
      {"a = 0 : x <- [a = 1] : (true) ifTrue x : a", "1"},
      {"a = 1 : a = a + 1 : a", "2"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, ListOperators) {
  const Text cases[] = {
      {"{10: 20: 30} @ 2", "20"},
      {"{10: 20: 30} @ 2.9", "20"},
      {"{10: 20: 30} @ true", "10"},
      {"{a = 1: b = 2} @ \"b\"", "2"},
      {"{10: 20} @ (1 + 1)", "20"},
      {"(({1} @ 1) + 1)", "2"},
      {"(1 @ {1}) catch (2)", "2"},
      {"({1} @ 5) catch (\"none\")", "none"},
      {"2 select {10: 20: 30}", "20"},
      {"a = 0 : 2 select {a = 1 : a = 2 : a = 3} : a", "2"},
      {"5 select {1: 2: 3}", "NULL"},
      {"x select {1: 2}", "NULL"},
      {"(1 + 1) select {1: 2}", "2"},
      // A "select" that finds nothing keeps its previous run's value.
      {"i = 0 : (i < 2) do [ r = (i * 4 + 1) select {7: 8} : i = i + 1 ] : r", "7"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, Conditionals) {
  const Text cases[] = {
      {"(1 > 0) ifTrue [x = 1]", "1"},
      {"(1 > 0) ifTrue [x = 1] : x", "1"},
      {"(1 > 0) ifFalse [x = 1]", "1"},
      {"(1 > 0) ifFalse [x = 1] : isnull[x]", "1"},
      {"(1 < 0) ifFalse [x = 1] : x", "1"},
      // The outcome is the condition's, read after the block: a variable
      // the block changes gives its new value.
      {"c = 1 > 0 : c ifTrue [c = \"x\"]", "x"},
      {"c = 1 > 0 : c ifFalse [c = \"x\"]", "1"},
      {"c = 1 < 0 : c ifFalse [c = 7]", "7"},
      {"(1 < 0) ifTrue [x = 1]", "0"},
      {"i = 0 : (i < 3) do [i = i + 1] : i", "3"},
      {"i = 0 : (i < 3) do [i = i + 1]", "0.0"},
      {"i = 5 : (i < 3) do [i = i + 1] : i", "5"},
      {"x <- (i < 3) : i = 0 : x do [i = i + 1] : i", "3"},
  };
  expectTexts(cases);
}

// A loop's rounds see every value its condition and body give, whatever
// each sentence ends in, and leave no evaluation level open.
TEST_F(MacroGolden, LoopRoundsSeeEveryValue) {
  const Text cases[] = {
      {"b = true : n = 0 : (b) do [b = false : n = n + 1] : n", "1"},
      {"i = 0 : (i < 3 : i < 2) do [i = i + 1] : i", "2"},
      {"x = 0 : (x <= 0.3) do [x = x + 0.1] : x", "0.4"},
      {"s = \"\" : (s < \"aaa\") do [s = s + \"a\"] : s", "aaa"},
      {"x = 1 : (x == 1) do [x = \"a\"] : x", "a"},
      {"i = 0 : (i < 3) do [i = i + 1 : \"a\"] : i", "3"},
      {"i = 0 : (i < 3) do [i = i + 1 : b <- [i]] : b", "[i]"},
      {"i = 0 : b <- [i = i + 1 : i * 2] : (i < 3) do b : b", "[i = i + 1 : i * 2]"},
      {"i = 0 : (i < 3) do (i = i + 1) : i", "3"},
      {"i = 0 : t = 0 : (i < 3) do [t = t + \"ab\" : i = i + 1] : t", "0ababab"},
      {"i = false : n = 0 : (n < 3) do [n = n + 1 : i = i + 1] : i", "3"},
      // More rounds than the nesting limit, each with a caught error.
      {"i = 0 : (i < 1500) do [i = i + 1 : ({1} @ 5) catch (0)] : i", "1500"},
  };
  expectTexts(cases);
  const Failure failures[] = {
      {"i = 0 : (1) do [i = i + 1]", Raised::Runtime, kType, "CScriptDoObject::exec()"},
      {"i = 0 : (\"1\") do [i = i + 1]", Raised::Runtime, kType, "CScriptDoObject::exec()"},
      {"x <- y : y <- x : i = 0 : (i < 1) do [i = i + 1 : x] : i", Raised::Runtime, "",
       "CScriptVariableObject::exec()"},
  };
  expectFailures(failures);
}

TEST_F(MacroGolden, ControlFailures) {
  const Failure cases[] = {
      {"1 and true", Raised::Runtime, "演算子 and : BOOL値以外の値で論理演算しようとしました", "CScriptAndObject::exec()"},
      {"true and 1", Raised::Runtime, "演算子 and : BOOL値以外の値で論理演算しようとしました", "CScriptAndObject::exec()"},
      {"true or 1", Raised::Runtime, kLogic, "CScriptOrObject::exec()"},
      {"x or true", Raised::Runtime, kLogic, "CScriptOrObject::exec()"},
      {"x <- (1 + 1) : true and x", Raised::Runtime, "演算子 and : ", "CScriptAndObject::exec()"},
      {"5 = 3", Raised::Syntax, "演算子 = : 以下の箇所に文法ミスがあります", "CScriptAssignObject::exec()"},
      {"5 <- 3", Raised::Syntax, "演算子 <- : 以下の箇所に文法ミスがあります", "CScriptAssign2Object::exec()"},
      {"x <- a + b", Raised::Runtime, "演算子 <- : 不正な値が代入されました", "CScriptAssign2Object::exec()"},
      {"x <- max[1]", Raised::Runtime, "演算子 <- : 不正な値が代入されました", "CScriptAssign2Object::exec()"},
      {"x = procedure[\"f\":\"r\":{a}:[r = a]]", Raised::Runtime, "演算子 = : 不正な値が代入されました",
       "CScriptAssignObject::exec()"},
      {"{10: 20: 30} @ 0", Raised::Warning,
       "演算に必要な値がありませんでした\n@ 演算子の左辺値のリストに該当する要素がありません。\n\n", "CScriptAtObject::exec()"},
      {"{10: 20: 30} @ 4", Raised::Warning, "演算に必要な値がありませんでした", "CScriptAtObject::exec()"},
      {"{10: 20: 30} @ x", Raised::Warning, "演算に必要な値がありませんでした", "CScriptAtObject::exec()"},
      {"{10: 20} @ \"c\"", Raised::Warning, "演算に必要な値がありませんでした", "CScriptAtObject::exec()"},
      {"\"abc\" @ 1", Raised::Warning, "演算に必要な値がありませんでした\n@ 演算子の左辺値がリストではありません。",
       "CScriptAtObject::exec()"},
      {"@ 1", Raised::Warning, "演算に必要な値がありませんでした\n@ 演算子の左辺値がリストではありません。",
       "CScriptAtObject::exec()"},
      {"{1} @ [1]", Raised::Runtime, kInvalid, "CScriptListObject::getValueObject(CScriptObject*)"},
      {"\"a\" select {1: 2}", Raised::Runtime, "式の左辺に不正な値が代入されました\n左辺値が数値ではありません。",
       "CScriptSelectObject::exec()"},
      {"1 select 5", Raised::Runtime, "式の右辺に不正な値が代入されました\n右辺値がリストではありません。",
       "CScriptSelectObject::exec()"},
      {"1 ifTrue [x = 1]", Raised::Runtime, "ifTrue / ifFalse の左辺はBOOL値でなくてはなりません",
       "CScriptIfTrueObject::exec()"},
      {"ifTrue [x = 1]", Raised::Runtime, "ifTrue / ifFalse の左辺はBOOL値でなくてはなりません",
       "CScriptIfTrueObject::exec()"},
      {"true ifFalse {1}", Raised::Runtime, "ifTrue / ifFalse の右辺はブロック式でなくてはなりません",
       "CScriptIfFalseObject::exec()"},
      {"x <- (1 > 0) : x ifTrue [y = 1]", Raised::Runtime, "ifTrue / ifFalse の左辺はBOOL値でなくてはなりません",
       "CScriptIfTrueObject::exec()"},
      {"x do [y = 1]", Raised::Runtime, kType, "CScriptDoObject::exec()"},
      {"i = 0 : (i) do [i = i + 1]", Raised::Runtime, kType, "CScriptDoObject::exec()"},
      // The guarded expression's syntax errors pass "catch".
      {"(1 @ { }) catch (2)", Raised::Syntax, kSyntax, nullptr},
      {"(1 @ {}) catch (2)", Raised::Syntax, kSyntax, nullptr},
      {"(1 @ {1}) catch (1 + x)", Raised::Syntax, kSyntax, "CScriptPlusObject::exec()"},
  };
  expectFailures(cases);
}

TEST_F(MacroGolden, ExactListMessages) {
  struct Exact {
    const char* macro;
    const char* message;
  } cases[] = {
      {"\"abc\" @ 1", "演算に必要な値がありませんでした\n@ 演算子の左辺値がリストではありません。\n\n左辺値 = [ abc ]"},
      {"{10: 20} @ 3",
       "演算に必要な値がありませんでした\n@ 演算子の左辺値のリストに該当する要素がありません。\n\n左辺値 = [ { 10: 20 } ]\n右辺値 = [ 3 ]"},
      {"\"a\" select {1: 2}", "式の左辺に不正な値が代入されました\n左辺値が数値ではありません。\n\n左辺値(型/値) = (STRING / a)"},
      {"1 select 5", "式の右辺に不正な値が代入されました\n右辺値がリストではありません。"},
  };
  for (const Exact& c : cases) expectMessage(c.macro, c.message);
}

TEST_F(MacroGolden, UserFunctionsAndIf) {
  const Text cases[] = {
      {"procedure[\"twice\":\"r\":{x}:[r = x * 2]] : twice[4]", "8"},
      {"procedure[\"twice\":\"r\":{x}:[r = x * 2]] : twice[4] + twice[5]", "18"},
      {"procedure[\"f\":\"r\":{x}:[y = x]] : f[1]", "NULL"},
      {"x = 5 : procedure[\"f\":\"r\":{x}:[x = x + 1 : r = x]] : f[1] : x", "5"},
      {"x = 5 : procedure[\"f\":\"r\":{x}:[x = x + 1 : r = x]] : f[1]", "2"},
      {"procedure[\"f\":\"r\":{a:b}:[r = a - b]] : f[7:2]", "5"},
      // A name given twice takes the later argument, of either kind.
      {"procedure[\"f\":\"r\":{a:a}:[r = a]] : f[1:2]", "2"},
      {"procedure[\"f\":\"r\":{a:a}:[r = a]] : f[\"s\":2]", "2"},
      // A parameter changed in the body is the call's own.
      {"procedure[\"f\":\"r\":{a}:[a = a + 1 : r = a]] : f[1] + f[5]", "8"},
      {"procedure[\"f\":\"r\":{a}:[r = a]:\"note\"] : f[\"s\"]", "s"},
      {"procedure[\"abs\":\"r\":{a}:[r = 42]] : abs[7]", "42"},
      // Recursion: every call site is its own object.
      {"procedure[\"fact\":\"r\":{n}:[r = 1 : (n > 1) ifTrue [r = n * fact[n - 1]]]] : fact[10]", "3628800"},
      {"procedure[\"fib\":\"r\":{n}:[r = n : (n > 1) ifTrue [r = fib[n - 1] + fib[n - 2]]]] : fib[15]", "610"},
      // A call that leaves the result variable unset keeps the previous result of its call site.
      {"procedure[\"g\":\"r\":{n}:[(n > 0) ifTrue [r = n]]] : i = 1 : (i > 0 - 1) do [ v = g[i] : i = i - 1 ] : v",
       "1"},
      // Arguments run in the caller's scope.
      {"a = 3 : procedure[\"f\":\"r\":{x}:[r = x + 1]] : f[a * 2]", "7"},
      {"if[1 == 1:[a = 1]:[a = 2]] : a", "1"},
      {"a = 0 : if[1 == 2:[a = 1]:[a = 2]] : a", "2"},
      {"b = 0 : if[true:[a = 1]:[b = 2]] : b", "0"},
      {"if[true:2:3]", "2"},
      {"if[false:2:3]", "3"},
      {"a = 5 : if[false:[a = 1]]", "NULL"},
      {"a = 5 : if[false:[a = 1]] : a", "5"},
      {"i = 0 : (i < 2) do [ r = if[i == 0:\"first\"] : i = i + 1 ] : r", "first"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, UserFunctionFailures) {
  const Failure cases[] = {
      {"procedure[\"twice\":\"r\":{x}:[r = x * 2]] : twice[4:5]", Raised::Runtime, kCount,
       "CScriptFunctionUserFuncObject::exec()"},
      {"n = \"f\" : procedure[n:\"r\":{x}:[r = x]]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"f\":\"r\":{x}]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"f\":\"r\":{x}:[r = x]:\"n\":1]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"f\":\"r\":[x]:[r = x]]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"f\":\"r\":{x}:{r = x}]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"f\":\"r\":{x}:[r = x]:5]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      // No definition takes a word of the language itself.
      {"procedure[\"and\":\"r\":{x}:[r = x]]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"PI\":\"r\":{x}:[r = x]]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"$f\":\"r\":{x}:[r = x]]", Raised::Runtime, kCount, "CScriptFunctionFunctionObject::exec()"},
      {"procedure[\"f\":\"r\":{ }:[r = 1]] : f[1]", Raised::Syntax, kSyntax, nullptr},
      {"procedure[\"f\":\"r\":{x}:[r = 1]] : f[ ]", Raised::Syntax, kSyntax, nullptr},
      {"procedure[\"f\":\"r\":{x}:[r = x + y]] : f[1]", Raised::Syntax, kSyntax, "CScriptPlusObject::exec()"},
      {"if[1:2:3]", Raised::Runtime, kLogic, "CScriptFunctionIfObject::exec()"},
      {"if[true]", Raised::Runtime, kCount, "CScriptFunctionIfObject::exec()"},
      {"if[true:1:2:3]", Raised::Runtime, kCount, "CScriptFunctionIfObject::exec()"},
      // Unbounded recursion ends in a macro error, not in a crash.
      {"procedure[\"f\":\"r\":{n}:[r = f[n + 1]]] : f[1]", Raised::Runtime, "", nullptr},
      {"procedure[\"f\":\"r\":{n}:[r = 1 + f[n]]] : f[1]", Raised::Runtime, "", nullptr},
  };
  expectFailures(cases);
}

// What a call site keeps between its calls is its own, however the calls
// nest: held results of an "if" without else and of a call that leaves its
// result unset, an operator's own value in a later error, and parameters
// named in each call's scope. A redefinition reaches the call sites parsed
// after it only.
TEST_F(MacroGolden, EachCallSiteKeepsItsOwnState) {
  const Text cases[] = {
      // Two call sites in one loop body, each run three times, then two new ones.
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : n]]] : i = 0 : s = \"\" : (i < 3) do [ "
       "s = merge[s : f[1 - i] : \",\" : f[i - 1] : \";\"] : i = i + 1 ] : merge[s : \"/\" : f[0] : f[2]]",
       "1,;1,;1,1;/2"},
      // Held results inside a recursion: each level's site is its own.
      {"procedure[\"f\":\"r\":{n}:[(n > 0) ifTrue [r = merge[if[n > 1 : f[n - 1]] : n]]]] : "
       "merge[f[3] : \"/\" : f[1] : \"/\" : f[3] : \"/\" : f[0]]",
       "123/1/123/"},
      {"procedure[\"f\":\"r\":{n}:[(n > 0) ifTrue [r = n]]] : procedure[\"g\":\"r\":{n}:[r = f[n]]] : "
       "merge[g[1] : \"/\" : g[0] : \"/\" : g[0] : \"/\" : g[2] : \"/\" : g[0]]",
       "1///2/"},
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : n]]] : procedure[\"g\":\"r\":{n}:[r = merge[f[n] : \",\" : "
       "f[n - 1]]]] : i = 3 : s = \"\" : (i > 0 - 1) do [ s = s + g[i] + \";\" : i = i - 1 ] : s",
       "3,2;2,1;1,1;1,1;"},
      {"procedure[\"f\":\"r\":{n}:[r = n]] : procedure[\"g\":\"r\":{n}:[r = f[n] + f[n]]] : i = 0 : "
       "(i < 3) do [ x = g[i] : i = i + 1 ] : x",
       "4"},
      // Redefined between calls: the sites parsed before keep the old body.
      {"procedure[\"f\":\"r\":{n}:[r = n]] : i = 0 : s = \"\" : (i < 2) do [ s = s + f[1] + \",\" : "
       "procedure[\"f\":\"r\":{n}:[r = n * 10]] : s = s + f[1] + \";\" : i = i + 1 ] : s + f[1]",
       "1,1;1,1;10"},
      {"procedure[\"f\":\"r\":{n}:[r = n]] : a = f[2] : procedure[\"f\":\"r\":{n : m}:[r = n + m]] : "
       "b = f[2 : 3] : merge[a : \"/\" : b]",
       "2/5"},
      // Parameters and body variables are named in each call's scope.
      {"procedure[\"f\":\"r\":{a : b + c}:[r = merge[a : \"/\" : b : \"/\" : c]]] : "
       "merge[f[1 : 2] : \";\" : f[3 : 4] : \";\" : f[5 : 6]]",
       "1//;3//;5//"},
      {"procedure[\"f\":\"r\":{a}:[r = merge[a : \"/\" : q]]] : q = 7 : merge[f[1] : \";\" : f[2] : \";\" : q]",
       "1/;2/;7"},
      {"procedure[\"f\":\"r\":{a}:[#g = a : r = a]] : merge[f[1] : \"/\" : #g : \"/\" : f[2] : \"/\" : #g]",
       "1/1/2/2"},
      {"procedure[\"f\":\"r\":{n}:[r = 10 % n]] : i = 0 : s = \"\" : (i < 3) do [ "
       "s = merge[s : (f[i]) catch (\"e\") : \",\"] : i = i + 1 ] : s",
       "e,0,0,"},
      // The depth guard allows maxCalls levels.
      {"procedure[\"d\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = d[n - 1] + 1]]] : d[999]", "999"},
  };
  expectTexts(cases);
  const Failure failures[] = {
      {"procedure[\"f\":\"r\":{n}:[r = n]] : procedure[\"f\":\"r\":{n : m}:[r = n + m]] : f[2]", Raised::Runtime,
       kCount, "CScriptFunctionUserFuncObject::exec()"},
      {"procedure[\"d\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = d[n - 1] + 1]]] : d[1000]", Raised::Runtime,
       "マクロの評価の入れ子が深すぎます", "CScriptFunctionUserFuncObject::exec()"},
      {"procedure[\"d\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = d[n - 1] + 1]]] : (d[1000]) catch (5)",
       Raised::Runtime, "マクロの評価の入れ子が深すぎます", "CScriptFunctionUserFuncObject::exec()"},
  };
  expectFailures(failures);
  // The operator's own value: the last run of this very site, or none.
  expectMessage("procedure[\"f\":\"r\":{n}:[r = 1 - n]] : i = 0 : (i < 2) do [ x = f[if[i == 0 : 5 : \"a\"]] : "
                "i = i + 1 ] : x",
                "数値以外での演算を行おうとしました\n\n演算子:-\n自身の値：-4\n左辺値[ NUMBER ]: 1\n右辺値[ n ]: a");
  expectMessage("procedure[\"f\":\"r\":{n}:[r = 1 - n]] : x = f[5] : y = f[\"a\"]",
                "数値以外での演算を行おうとしました\n\n演算子:-\n自身の値：0.0\n左辺値[ NUMBER ]: 1\n右辺値[ n ]: a");
  // The same after a call that left a result of another class.
  expectMessage("procedure[\"f\":\"r\":{n}:[r = n + 1]] : x = f[\"s\"] : y = f[q]",
                "以下の箇所に文法ミスがあります\n\n演算子:+\n自身の値：0.0\n左辺値[ n ]: \n右辺値[ NUMBER ]: 1");
  expectMessage("procedure[\"f\":\"r\":{n}:[r = 1 - n]] : procedure[\"g\":\"r\":{n}:[r = f[n]]] : x = g[5] : "
                "y = g[6] : i = 0 : (i < 2) do [ z = g[if[i == 0 : 5 : \"a\"]] : i = i + 1 ]",
                "数値以外での演算を行おうとしました\n\n演算子:-\n自身の値：-4\n左辺値[ NUMBER ]: 1\n右辺値[ n ]: a");
}

// A call site run again finds what it kept from its own last call, at
// every depth of a recursion and whichever sites of the same function ran
// in between: held results of calls that leave their result unset, of an
// "if" without else, and the operators' own values in later errors. A call
// that fails part-way keeps what it did up to the failure. A redefinition
// reaches the blocks a site first runs after it, even mid-call.
TEST_F(MacroGolden, RepeatedAndRecursiveCallsKeepEachSitesState) {
  const Text cases[] = {
      // Two sites of one function, each run five times.
      {"procedure[\"f\":\"r\":{n}:[(n > 0) ifTrue [r = n]]] : i = 3 : s = \"\" : (i > 0 - 2) do [ "
       "s = s + f[i] + \",\" + f[i - 1] + \";\" : i = i - 1 ] : s",
       "3,2;2,1;1,1;1,1;1,1;"},
      // The sites inside another function's body, per call site of that one.
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : n]]] : procedure[\"g\":\"r\":{n}:[r = f[n] + f[n - 1]]] : "
       "i = 3 : s = \"\" : (i > 0 - 2) do [ s = s + g[i] + \";\" : i = i - 1 ] : s",
       "5;3;2;2;2;"},
      // One site of a recursion run again, deeper each time.
      {"procedure[\"f\":\"r\":{n}:[(n > 0) ifTrue [r = f[n - 1] + n] : (n == 0) ifTrue [r = 0]]] : i = 0 : "
       "s = \"\" : (i < 4) do [ s = s + f[i] + \",\" : i = i + 1 ] : s",
       "0,1,3,6,"},
      {"procedure[\"f\":\"r\":{n}:[(n > 1) ifTrue [r = f[n - 1] * n] : (n < 2) ifTrue [r = 1]]] : "
       "merge[f[5] : \"/\" : f[6] : \"/\" : f[5]]",
       "120/720/120"},
      {"procedure[\"f\":\"r\":{a:b}:[r = a + b : (a > 0) ifTrue [r = f[a - 1 : b] + 1]]] : merge[f[3:4] : \"/\" : f[0:1]]",
       "7/1"},
      {"procedure[\"f\":\"r\":{n}:[r = 1 : (n > 0) ifTrue [r = 1 + f[n - 1]]]] : "
       "procedure[\"g\":\"r\":{n}:[r = f[n] + f[n]]] : merge[g[3] : \"/\" : g[4]]",
       "8/10"},
      {"procedure[\"d\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = d[n - 1] + 1]]] : merge[d[999] : \"/\" : d[3] : \"/\" : d[998]]",
       "999/3/998"},
      {"procedure[\"f\":\"r\":{n}:[r = n : r = r + 1 : (r > 100) ifTrue [r = 0]]] : i = 0 : s = 0 : "
       "(i < 200) do [ s = s + f[i] : i = i + 1 ] : s",
       "5050"},
      {"procedure[\"f\":\"r\":{n}:[(n > 0) ifTrue [r = n] : s = (n == 0) ifTrue [r = 99]]] : i = 2 : s = \"\" : "
       "(i > 0 - 2) do [ s = s + f[i] + \",\" : i = i - 1 ] : s",
       "2,1,99,99,"},
      // Blocks held in the body's variables.
      {"procedure[\"f\":\"r\":{n}:[c = [r = n] : (n > 0) ifTrue c]] : merge[f[1] : \"/\" : f[0] : \"/\" : f[2]]", "1/0/2"},
      {"procedure[\"f\":\"r\":{n}:[c <- [r = n * 3] : (n > 0) ifTrue c]] : merge[f[1] : \"/\" : f[0] : \"/\" : f[2]]",
       "3//6"},
      // Failing part-way, then run again.
      {"procedure[\"f\":\"r\":{n}:[x = 1 : r = 10 % n : y = 2]] : i = 0 : s = \"\" : (i < 4) do [ "
       "s = merge[s : (f[i - 1]) catch (\"e\") : \",\"] : i = i + 1 ] : s",
       "0,e,0,0,"},
      // Redefined after a site's first call, before it first runs the block
      // that names the function.
      {"procedure[\"g\":\"r\":{n}:[r = 5]] : procedure[\"f\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = n + g[n]]]] : "
       "i = 0 : s = \"\" : (i < 3) do [ s = s + f[i] + \",\" : procedure[\"g\":\"r\":{n}:[r = 50]] : i = i + 1 ] : s",
       "0,51,52,"},
      // Redefined by a call inside the body, at every depth.
      {"procedure[\"h\":\"r\":{n}:[procedure[\"g\":\"r\":{n}:[r = 50]] : r = 0]] : procedure[\"g\":\"r\":{n}:[r = 5]] : "
       "procedure[\"f\":\"r\":{n}:[r = h[n] : (n > 0) ifTrue [r = n + g[n]]]] : merge[f[1] : \"/\" : f[2]]",
       "51/52"},
      {"procedure[\"h\":\"r\":{n}:[procedure[\"g\":\"r\":{n}:[r = 50 + n]] : r = 0]] : procedure[\"g\":\"r\":{n}:[r = 5]] : "
       "procedure[\"f\":\"r\":{n}:[r = 0 : (n > 1) ifTrue [x = h[n]] : (n > 0) ifTrue [r = n + g[n]] : "
       "(n > 2) ifTrue [r = r + f[n - 1]]]] : i = 0 : s = \"\" : (i < 5) do [ s = s + f[i] + \",\" : i = i + 1 ] : s",
       "0,6,7,62,119,"},
      {"procedure[\"h\":\"r\":{n}:[procedure[\"g\":\"r\":{n}:[r = 50 + n]] : r = 0]] : procedure[\"g\":\"r\":{n}:[r = 5]] : "
       "procedure[\"f\":\"r\":{n}:[r = 0 : (n > 2) ifTrue [r = f[n - 1]] : (n == 2) ifTrue [x = h[n]] : "
       "(n > 0) ifTrue [r = r + g[n]]]] : i = 5 : s = \"\" : (i > 0) do [ s = s + f[i] + \",\" : i = i - 1 ] : s",
       "214,159,105,52,51,"},
  };
  expectTexts(cases);
  // The operator's own value: the last run of this very site, inside the
  // site of another function run again.
  expectMessage("procedure[\"f\":\"r\":{n}:[r = 1 - n]] : procedure[\"g\":\"r\":{n}:[r = f[n] + f[n + 1]]] : "
                "i = 0 : (i < 3) do [ z = g[if[i < 2 : i : \"a\"]] : i = i + 1 ]",
                "数値以外での演算を行おうとしました\n\n演算子:-\n自身の値：0\n左辺値[ NUMBER ]: 1\n右辺値[ n ]: a");
  expectMessage("procedure[\"f\":\"r\":{n}:[r = n * 2 - 1]] : i = 0 : (i < 3) do [ x = f[if[i == 0 : 5 : \"a\"]] : "
                "i = i + 1 ] : x",
                "数値以外での演算を行おうとしました\n\n演算子:*\n自身の値：10\n左辺値[ n ]: a\n右辺値[ NUMBER ]: 2");
  expectMessage("procedure[\"f\":\"r\":{n}:[r = n * 2 : r = r - \"x\"]] : procedure[\"g\":\"r\":{n}:[r = f[n]]] : "
                "i = 0 : (i < 2) do [ a = (g[i]) catch (0) : i = i + 1 ] : g[3]",
                "数値以外での演算を行おうとしました\n\n演算子:-\n自身の値：0.0\n左辺値[ r ]: 6\n右辺値[ STRING ]: x");
}

// What a call site keeps between its calls is whatever its last call left,
// of any class and length: a number with or without a fraction, a truth
// value, a short or long text, a result whose class changed since the
// site's previous call, each site its own.
TEST_F(MacroGolden, SitesKeepHeldResultsOfEveryClassAndLength) {
  const Text cases[] = {
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : \"s\" + n]]] : i = 2 : s = \"\" : (i > 0 - 2) do [ "
       "s = s + f[i] + \",\" + f[i - 1] + \";\" : i = i - 1 ] : s",
       "s2,s1;s1,s1;s1,s1;s1,s1;"},
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : \"abcdefghijklmnop\" + n]]] : i = 2 : s = \"\" : (i > 0 - 2) do [ "
       "s = s + f[i] + \",\" + f[i - 1] + \";\" : i = i - 1 ] : s",
       "abcdefghijklmnop2,abcdefghijklmnop1;abcdefghijklmnop1,abcdefghijklmnop1;abcdefghijklmnop1,abcdefghijklmnop1;"
       "abcdefghijklmnop1,abcdefghijklmnop1;"},
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : n > 1]]] : i = 2 : s = \"\" : (i > 0 - 2) do [ "
       "s = s + f[i] + \",\" + f[i - 1] + \";\" : i = i - 1 ] : s",
       "1,0;0,0;0,0;0,0;"},
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : 1 / 3 * n]]] : i = 2 : s = \"\" : (i > 0 - 2) do [ "
       "s = s + f[i] + \",\" + f[i - 1] + \";\" : i = i - 1 ] : s",
       "0.6666666666,0.3333333333;0.3333333333,0.3333333333;0.3333333333,0.3333333333;0.3333333333,0.3333333333;"},
  };
  expectTexts(cases);
  // The operator's own value after a call that gave another class.
  const char* const kPlus = "以下の箇所に文法ミスがあります\n\n演算子:+\n自身の値：";
  const char* const kOperands = "\n左辺値[ n ]: { 1 }\n右辺値[ n ]: { 1 }";
  const struct {
    const char* macro;
    const char* held;
  } held[] = {
      {"procedure[\"f\":\"r\":{n}:[r = n + n]] : i = 0 : (i < 3) do [ "
       "x = f[if[i == 0 : \"ab\" : if[i == 1 : 2 : {1}]]] : i = i + 1 ]",
       "4"},
      {"procedure[\"f\":\"r\":{n}:[r = n + n]] : i = 0 : (i < 3) do [ "
       "x = f[if[i == 0 : 2 : if[i == 1 : \"ab\" : {1}]]] : i = i + 1 ]",
       "abab"},
      {"procedure[\"f\":\"r\":{n}:[r = n + n]] : i = 0 : (i < 3) do [ "
       "x = f[if[i == 0 : 2 : if[i == 1 : \"abcdefghij\" : {1}]]] : i = i + 1 ]",
       "abcdefghijabcdefghij"},
      {"procedure[\"f\":\"r\":{n}:[r = n + n]] : i = 0 : (i < 4) do [ x = f[if[i < 3 : i : {1}]] : "
       "y = f[if[i == 0 : \"abcdefghij\" : if[i == 1 : 2.5 : if[i == 2 : \"q\" : {1}]]]] : i = i + 1 ]",
       "4"},
      {"procedure[\"f\":\"r\":{n}:[r = n + n]] : i = 0 : (i < 4) do [ x = f[if[i < 3 : i : 0]] : "
       "y = f[if[i == 0 : \"abcdefghij\" : if[i == 1 : 2.5 : if[i == 2 : \"q\" : {1}]]]] : i = i + 1 ]",
       "qq"},
  };
  for (const auto& c : held) expectMessage(c.macro, (std::string(kPlus) + c.held + kOperands).c_str());
}

// A block a call site has not run yet starts, when the site first runs it,
// from what it held before any run, whatever other sites' calls left in
// it; once run, it keeps its own results.
TEST_F(MacroGolden, SitesKeepHeldResultsOfBlocksRunInSomeCallsOnly) {
  const Text cases[] = {
      {"procedure[\"f\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = if[n > 5 : n]]]] : s = \"\" : i = 0 : (i < 6) do [ "
       "s = merge[s : f[if[i == 0 : 0 : if[i == 1 : 3 : if[i == 2 : 7 : if[i == 3 : 0 : 2]]]]] : \",\"] : "
       "i = i + 1 ] : s",
       "0,,7,0,7,7,"},
      {"procedure[\"f\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = if[n > 5 : n]]]] : s = \"\" : i = 0 : (i < 6) do [ "
       "s = merge[s : f[i - 2] : \"/\" : f[6 - i] : \",\"] : i = i + 1 ] : s",
       "0/6,0/6,0/6,/6,/6,/6,"},
      {"procedure[\"h\":\"r\":{n}:[r = 1 : (n > 0) ifTrue [r = 2 : (n > 3) ifTrue [r = if[n > 4 : n * 10]] : "
       "r = merge[r : if[n == 2 : 5]]]]] : s = \"\" : i = 0 : (i < 8) do [ "
       "s = merge[s : h[i] : \",\" : h[7 - i] : \";\"] : i = i + 1 ] : s",
       "1,70;2,60;25,50;25,50;5,2;505,25;605,25;705,1;"},
      {"procedure[\"d\":\"r\":{n}:[r = if[n % 2 == 0 : n] : (n > 0) ifTrue [r = merge[d[n - 1] : \"|\" : "
       "if[n % 3 == 0 : n]]]]] : d[9] + \"#\" + d[4]",
       "0|||3|||6|||9#0|||3|"},
  };
  expectTexts(cases);
  // The operator's own value in a block first run by the failing call.
  expectMessage("procedure[\"f\":\"r\":{n}:[r = 0 : j = 0 : (n > 2) ifFalse [r = if[n == 1 : 11]] : "
                "(j < n) do [ r = r + j : j = j + 1 ]]] : s = \"\" : i = 0 : (i < 5) do [ "
                "s = merge[s : f[i] : \",\" : f[4 - i] : \";\"] : i = i + 1 ] : s",
                "以下の箇所に文法ミスがあります\n\n演算子:+\n自身の値：3\n左辺値[ r ]: \n右辺値[ j ]: 0");
}

// An operator keeps its own value after a call's parameter or a bracketed
// group took it, whatever the call's frame kept from an earlier call at its
// depth and whatever the body did to the parameter: a later run of it that
// fails shows its own last value (in a body's only call, the value it holds
// before any run).
TEST_F(MacroGolden, OperatorKeepsItsOwnValueAfterAParameterOrGroupTakesIt) {
  const struct {
    const char* macro;
    const char* own;
    const char* right;
  } cases[] = {
      // The parameter.
      {"procedure[\"f\":\"r\":{n}:[n = n * 10 : r = n]] : i = 0 : (i < 3) do [ "
       "x = f[7 - if[i < 2 : i : \"a\"]] : i = i + 1 ]",
       "6", "if ]: i < 2 : i : \"a\""},
      {"procedure[\"f\":\"r\":{n}:[n = n * 10 : r = n]] : procedure[\"g\":\"r\":{n}:[r = f[7 - n]]] : "
       "i = 0 : (i < 3) do [ x = g[if[i < 2 : i : \"a\"]] : i = i + 1 ]",
       "6", "n ]: a"},
      {"procedure[\"f\":\"r\":{n}:[n = n * 10 : r = n]] : procedure[\"g\":\"r\":{n}:[r = f[7 - n]]] : "
       "a = g[0] : b = g[1] : c = g[\"a\"]",
       "0.0", "n ]: a"},
      {"procedure[\"f\":\"r\":{n}:[r = n]] : procedure[\"g\":\"r\":{n}:[k = 1 : j = 0 : (j < 2) do [ "
       "r = f[7 - k] : k = if[n > 0 : \"a\" : 2] : j = j + 1 ]]] : x = g[0] : y = g[1]",
       "6", "k ]: a"},
      // The group's outcome.
      {"k = 1 : i = 0 : (i < 3) do [ x = (7 - k) : k = if[i < 1 : 2 : \"a\"] : i = i + 1 ]", "5", "k ]: a"},
      {"k = 1 : i = 0 : (i < 3) do [ x = merge[(7 - k) : \"\"] : k = if[i < 1 : 2 : \"a\"] : i = i + 1 ]", "5",
       "k ]: a"},
      {"procedure[\"g\":\"r\":{n}:[k = 1 : j = 0 : (j < 3) do [ r = (7 - k) : k = if[j < 1 : 2 : \"a\"] : "
       "j = j + 1 ]]] : x = g[0]",
       "5", "k ]: a"},
      {"procedure[\"g\":\"r\":{n}:[r = (7 - n)]] : i = 0 : (i < 3) do [ x = g[if[i < 2 : i : \"a\"]] : "
       "i = i + 1 ]",
       "6", "n ]: a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    expectMessage(c.macro, (std::string("数値以外での演算を行おうとしました\n\n演算子:-\n自身の値：") + c.own +
                            "\n左辺値[ NUMBER ]: 7\n右辺値[ " + c.right)
                               .c_str());
  }
}

// A sentence runs once, and so does a body per call: a call site in either
// that nothing runs again keeps nothing after its call, while a site that a
// loop runs again (its condition or body, in the sentence or in a body)
// keeps its held results from call to call; a copy of a body run by such a
// call and then by another site's first call starts that one from what it
// held before any run.
TEST_F(MacroGolden, SitesRunAgainKeepHeldResultsInSentencesRunOnce) {
  const Text cases[] = {
      {"procedure[\"t\":\"r\":{n}:[r = if[n != 1 : n < 2]]] : k = 0 : t[k] do [ k = k + 1 ] : k",
       "2"},
      {"procedure[\"t\":\"r\":{n}:[r = if[n != 1 : n < 2]]] : procedure[\"g\":\"r\":{n}:[k = n : "
       "t[k] do [ k = k + 1 ] : r = k]] : g[0] + g[0]",
       "4"},
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 5 : n]]] : procedure[\"g\":\"r\":{n}:[s = \"\" : i = 0 : "
       "(i < n) do [ s = merge[s : f[9 - i * 6] : \",\"] : i = i + 1 ] : r = s]] : g[3] + \"/\" + g[2]",
       "9,9,9,/9,9,"},
      {"procedure[\"f\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = if[n > 5 : n]]]] : a = f[7] : i = 0 : "
       "s = \"\" : (i < 2) do [ s = merge[s : f[3 - i * 3] : \",\"] : i = i + 1 ] : merge[a : \"/\" : s]",
       "7/,0,"},
      {"procedure[\"f\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = if[n > 5 : n]]]] : "
       "procedure[\"g\":\"r\":{n}:[a = f[n] : b = f[n - 4] : r = merge[a : \",\" : b]]] : "
       "g[7] + \"/\" + g[3]",
       "7,/,0"},
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 5 : n]]] : procedure[\"g\":\"r\":{n}:[r = if[n > 0 : f[n]] : "
       "(n > 0) ifTrue [r = merge[r : \",\" : g[n - 3]]]]] : g[9]",
       "9,6,,"},
  };
  expectTexts(cases);
}

// The local scope of a call is left on every way out, the stop of a runaway
// recursion (which no "catch" takes) included.
TEST_F(MacroGolden, FailedCallLeavesTheCallersScope) {
  expectText({"a = 1 : procedure[\"f\":\"r\":{a}:[a = 2 : r = 1 % 0]] : (f[1]) catch (0) : a", "1"});
  expectFailure({"a = 1 : procedure[\"f\":\"r\":{n}:[r = f[n]]] : (f[1]) catch (0) : a", Raised::Runtime, "",
                 "CScriptFunctionUserFuncObject::exec()"});
  EXPECT_EQ(Script::localVariables()->savedScopes(), 0u);
  EXPECT_EQ(Script::localVariables()->get("a")->getValue(), "1");
}

// Every call site, every copy of a block, keeps its own results between
// runs, whoever parsed the same text before it; a redefinition reaches the
// texts parsed after it.
TEST_F(MacroGolden, CopiesOfATextKeepTheirOwnResults) {
  const Text cases[] = {
      // An "if" without else keeps its last result per call site: one
      // site called three times, two more sites called once.
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : n]]] : i = 0 : s = \"\" : "
       "(i < 3) do [ s = s + f[1 - i] : i = i + 1 ] : s + \"/\" + f[2] + f[3]",
       "3/23"},
      {"procedure[\"g\":\"r\":{n}:[r = n + 1]] : procedure[\"h\":\"r\":{n}:[r = g[n]]] : a = h[1] : "
       "b = h[1] : procedure[\"g\":\"r\":{n}:[r = n * 10]] : a + b + h[1] + h[2]",
       "34"},
      {"i = 0 : s = 0 : (i < 4) do [ c <- [(i > 1) ifTrue [s = s + i] : s] : t = c : i = i + 1 ] : s", "5"},
      {"i = 0 : s = 0 : (i < 10) do [ s = s + i / 4 : i = i + 1 ] : s", "11.25"},
      {"i = 0 : (i < 3) do [ i = i + 0.5 ] : i", "3"},
      {"a = 0 - 0 : b = 2 * 0.5 : merge[a : b : 2 ^ 60 : 2 ^ 53 + 1]", "011152921504606846976" "9007199254740992"},
  };
  expectTexts(cases);
}

// Results nothing has set yet read as before on every copy of a parsed text
// (the third call site of a body takes a copy): an "if", a "select" that
// finds nothing, a caught error, a block, a variable never assigned, and
// the operator's own value in an error message.
TEST_F(MacroGolden, UnsetResultsOfCopiesReadAsNull) {
  const Text cases[] = {
      {"procedure[\"f\":\"r\":{n}:[r = if[n > 0 : n]]] : merge[f[0] : \"/\" : f[0] : \"/\" : f[0] : \"/\" : f[1]]",
       "///1"},
      {"procedure[\"f\":\"r\":{n}:[r = ((n) select {1 : 2})]] : "
       "merge[f[5] : \"/\" : f[5] : \"/\" : f[5] : \"/\" : f[1]]",
       "///1"},
      {"procedure[\"f\":\"r\":{n}:[r = ((1 % n) catch (n))]] : "
       "merge[f[0] : \"/\" : f[0] : \"/\" : f[0] : \"/\" : f[1]]",
       "0/0/0/0"},
      {"procedure[\"f\":\"r\":{n}:[r = [n] : r]] : merge[f[0] : \"/\" : f[0] : \"/\" : f[0]]", "[n]/[n]/[n]"},
      {"procedure[\"f\":\"r\":{n}:[r = x]] : merge[f[0] : \"/\" : f[0] : \"/\" : f[0]]", "//"},
      {"i = 0 : s = \"\" : (i < 3) do [ s = s + ((i + 1) select {7 : 8}) + \"/\" : i = i + 1 ] : s", "7/8/8/"},
  };
  expectTexts(cases);
  expectFailure({"procedure[\"f\":\"r\":{n}:[r = (n) ifTrue [1]]] : a = (f[1]) catch (0) : b = (f[1]) catch (0) : f[1]",
                 Raised::Runtime,
                 "ifTrue / ifFalse の左辺はBOOL値でなくてはなりません\n\n演算子:ifTrue\n自身の値：\n"
                 "左辺値[ (PARENTHESIS) ]: (n)\n右辺値[ [CLOSURE] ]: [1]",
                 nullptr});
}

// A group whose last sentence gives a variable holds that variable (read
// when used), whichever variable or scope it is from run to run.
TEST_F(MacroGolden, AGroupHoldsTheVariableItsLastSentenceGives) {
  const Text cases[] = {
      {"a = 1 : b = 2 : #g = 3 : i = 0 : s = \"\" : (i < 4) do [ (i == 0) ifTrue [v <- a] : "
       "(i == 1) ifTrue [v <- b] : (i == 2) ifTrue [v <- #g] : (i == 3) ifTrue [v <- a] : "
       "r = if[true : (v)] : s = s + r : i = i + 1 ] : s",
       "7"},
      {"a = 1 : b = 2 : i = 0 : s = \"\" : (i < 3) do [ (i == 1) ifTrue [v <- b] : (i != 1) ifTrue [v <- a] : "
       "p = (v) : a = a + 10 : s = s + p + \",\" : i = i + 1 ] : s",
       "1,2,21,"},
      {"a = 1 : b = \"x\" : i = 0 : s = \"\" : (i < 4) do [ c = (i > 1) : "
       "p = if[c : [v <- b : v] : [v <- a : v]] : s = s + p : i = i + 1 ] : s",
       "2xx"},
      {"i = 0 : (i < 3) do [ k = (j = i * 2) : i = i + 1 ] : merge[k : j : i]", "443"},
  };
  expectTexts(cases);
}

// A name reads and writes the variable of the scope current when it runs:
// a call's locals hide the caller's of the same name, at every depth.
TEST_F(MacroGolden, ANameFindsTheVariableOfTheCurrentScope) {
  const Text cases[] = {
      {"a = 1 : procedure[\"f\":\"r\":{a}:[a = a + 1 : r = a]] : i = 0 : s = 0 : "
       "(i < 3) do [ s = s + f[i] + a : i = i + 1 ] : s",
       "9"},
      {"procedure[\"g\":\"r\":{n}:[k = n : (n > 0) ifTrue [k = k + g[n - 1]] : r = k]] : k = 100 : "
       "merge[g[4] : \"/\" : k]",
       "10/100"},
      {"x = 1 : i = 0 : (i < 3) do [ x <- (i * 10) : y = x + 1 : i = i + 1 ] : y", "21"},
  };
  expectTexts(cases);
}

}  // namespace
