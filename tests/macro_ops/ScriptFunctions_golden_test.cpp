// Built-in text, math, rounding, date and message functions.
#include "platform/msgbox.h"
#include "tests/macro_ops/golden_messages.h"
#include "tests/macro_ops/golden_support.h"

namespace {

using namespace golden;

// Each Text case pairs a script with the exact text its result must print. For strings, fields
// count from 1, and an index of 0, past the end or not an integer gives empty text. Empty fields
// still count: in "a,,c" index 2 is "" and index 3 is "c". A third argument replaces the comma as
// separator.
TEST_F(MacroGolden, TextFunctions) {
  // Positions count characters, not bytes: substring of "あいう" at 2 for 1 gives "い", and strpos
  // finds "い" in "aあbい" at 4. Start 0 reads like start 1 ("ab"), and a too-long length is cut at
  // the end ("ef"). strpos gives 0 for a missing or empty needle. replacestr is case-sensitive and
  // does not overlap matches: "aaa" with "aa" becomes "ba". merge reads arguments left to right,
  // so x is 3 before x = 5 runs, giving "35".
  const Text cases[] = {
      {"strings[\"a,b,c\":2]", "b"},
      {"strings[\"a,b,c\":4]", ""},
      {"strings[\"a,b,c\":0]", ""},
      {"strings[\"a,b,c\":1.5]", ""},
      {"strings[\"a;b\":2:\";\"]", "b"},
      {"strings[\"a,,c\":2]", ""},
      {"strings[\"a,,c\":3]", "c"},
      {"strings[\"ポ|a\":1:\"|\"]", "ポ"},
      // A quoted field keeps its quotes and its comma.
      {"strings[\"a,\\\"b,c\\\",d\":2]", "\"b,c\""},
      {"substring[\"あいう\":2:1]", "い"},
      {"substring[\"abcdef\":0:2]", "ab"},
      {"substring[\"abcdef\":2:-5]", ""},
      {"substring[\"abcdef\":5:10]", "ef"},
      {"substring[\"abcdef\":7:1]", ""},
      // Each position that is no integer counts as -1 on its own.
      {"substring[\"abcdef\":1.5:2]", "ab"},
      {"substring[\"abcdef\":2:2.5]", ""},
      {"strpos[\"abc\":\"abc\"]", "1"},
      {"strpos[\"abc\":\"x\"]", "0"},
      {"strpos[\"abc\":\"\"]", "0"},
      {"strpos[\"aあbい\":\"い\"]", "4"},
      {"upper[\"abcあz\"]", "ABCあZ"},
      // Only single-byte letters change: the trail byte of "ビ" is 'r'.
      {"upper[\"ビ\"]", "ビ"},
      {"replacestr[\"aaa\":\"aa\":\"b\"]", "ba"},
      {"replacestr[\"AbA\":\"a\":\"x\"]", "AbA"},
      {"merge[\"a\":1]", "a1"},
      {"merge[\"a\":1.50:true]", "a1.501"},
      {"x = 3 : merge[x:x = 5]", "35"},
      {"merge[{1}:[2]]", "{ 1 }[2]"},
      {"merge[x:\"b\"]", "b"},
      {"x = 3 : visualize[x * 2]", "3×2"},
      {"visualize[6 / 3]", "6÷3"},
      {"a = 2 : b = 3 : visualize[a - b]", "2-3"},
      {"visualize[max[1:2]]", "max(1:2)"},
      {"a = 3.14159 : visualize[round[a:2]]", "(3.14159:2)"},
      {"isnull[x]", "1"},
      {"isnull[\"\"]", "0"},
      {"isnull[0]", "0"},
  };
  // The visualize cases print the expression with variables replaced by their values and × or ÷
  // for the operators. isnull is 1 only for the unset x, not for "" or 0.
  expectTexts(cases);
}

// Each Failure names the kind raised, the expected message and the origin text. Syntax errors
// carry nullptr as origin.
TEST_F(MacroGolden, TextFunctionFailures) {
  // Origins must match character for character: the upper, strings, substring, strpos and
  // replacestr origins have no "()", but visualize and isnull have one. An empty merge is a syntax
  // error, not a count error.
  const Failure cases[] = {
      {"upper[1]", Raised::Runtime, kNoValue, "CScriptFunctionUpperStringObject::exec"},
      {"upper[\"a\":\"b\"]", Raised::Runtime, kCount, "CScriptFunctionUpperStringObject::exec"},
      {"strings[1:2]", Raised::Runtime, kNoValue, "CScriptFunctionStringsObject::exec"},
      {"strings[\"a\":\"1\"]", Raised::Runtime, kNoValue, "CScriptFunctionStringsObject::exec"},
      {"strings[\"a\"]", Raised::Runtime, kCount, "CScriptFunctionStringsObject::exec"},
      {"substring[\"abc\":1]", Raised::Runtime, kCount, "CScriptFunctionSubStringObject::exec"},
      {"substring[\"abc\":\"1\":1]", Raised::Runtime, kNoValue, "CScriptFunctionSubStringObject::exec"},
      {"strpos[\"a\":1]", Raised::Runtime, kNoValue, "CScriptFunctionStringPosObject::exec"},
      {"replacestr[\"a\":\"b\"]", Raised::Runtime, kCount, "CScriptFunctionStringReplaceObject::exec"},
      {"replacestr[\"a\":\"b\":x]", Raised::Runtime, kNoValue, "CScriptFunctionStringReplaceObject::exec"},
      {"merge[ ]", Raised::Syntax, kSyntax, nullptr},
      {"visualize[1:2]", Raised::Runtime, kCount, "CScriptFunctionVisualizeObject::exec()"},
      {"isnull[1:2]", Raised::Runtime, kCount, "CScriptFunctionIsNullObject::exec()"},
  };
  expectFailures(cases);
}

// Fractional results print with ten decimals and trailing zeros trimmed: ln[10] gives
// "2.302585093", not "2.3025850930". int cuts toward zero (-2.7 gives -2) and keeps 5000000000,
// which is above the 32-bit range.
TEST_F(MacroGolden, MathFunctions) {
  // pos returns the 1-based index of the first boundary that satisfies value-op-boundary, or the
  // boundary count plus one. For example, 75 "<" 50:100:150 first holds at 100, giving 2, and 200
  // holds nowhere, giving 4. It stops at that match, so a later "x" is never checked and (y = 1)
  // is never run. val reads full-width digits and exponents, and gives 0 for "1,000", for other
  // text and for an unset variable.
  const Text cases[] = {
      {"abs[-3]", "3"},
      {"a = 0 - 4 : abs[a]", "4"},
      {"sqr[2]", "1.4142135624"},
      {"int[-2.7]", "-2"},
      {"int[2.7]", "2"},
      {"int[5000000000.7]", "5000000000"},
      {"atan[1]", "0.7853981634"},
      {"log[2]", "0.3010299957"},
      {"ln[10]", "2.302585093"},
      {"sin[0]", "0"},
      {"cos[0]", "1"},
      {"tan[0]", "0"},
      {"max[3:7:5]", "7"},
      {"min[3:7:5]", "3"},
      {"max[-1]", "-1"},
      {"sum[1:2:3]", "6"},
      {"avr[1:2]", "1.5"},
      {"avr[1:2:2]", "1.6666666667"},
      {"pos[75:\"<\":50:100:150]", "2"},
      {"pos[100:\"<\":50:100:150]", "3"},
      {"pos[100:\"<=\":50:100:150]", "2"},
      {"pos[200:\"<\":50:100:150]", "4"},
      {"pos[10:\"<\":50:\"x\"]", "1"},
      {"pos[10:\"<\":50:(y = 1)] : isnull[y]", "1"},
      {"val[\"１２．５\"]", "12.5"},
      {"val[\" 1.5e2 \"]", "150"},
      {"val[\"abc\"]", "0"},
      {"val[\"1,000\"]", "0"},
      {"val[x]", "0"},
      {"val[3]", "3"},
      // Arguments after a failing one are not evaluated.
      {"(max[1:\"a\":(y = 2)]) catch (0) : isnull[y]", "1"},
      {"(abs[(y = 1):2]) catch (0) : isnull[y]", "1"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, MathFunctionFailures) {
  // Text, boolean, unset and list arguments raise kType, not kCount, in the numeric functions.
  const Failure cases[] = {
      {"abs[\"3\"]", Raised::Runtime, kType, "CScriptFunctionAbsObject::exec()"},
      {"abs[true]", Raised::Runtime, kType, "CScriptFunctionAbsObject::exec()"},
      {"abs[1:2]", Raised::Runtime, kCount, "CScriptFunctionAbsObject::exec()"},
      {"sqr[x]", Raised::Runtime, kType, "CScriptFunctionSqrtObject::exec()"},
      {"max[1:\"a\":2]", Raised::Runtime, kType, "CScriptFunctionMaxObject::exec()"},
      {"min[{1}]", Raised::Runtime, kType, "CScriptFunctionMinObject::exec()"},
      {"sum[1:x]", Raised::Runtime, kType, "CScriptFunctionSumObject::exec()"},
      {"avr[\"\"]", Raised::Runtime, kType, "CScriptFunctionAvrObject::exec()"},
      {"max[ ]", Raised::Syntax, kSyntax, nullptr},
      {"pos[5:\"<>\":1]", Raised::Runtime, kType, "CScriptFunctionPosObject::exec()"},
      {"pos[5:1:1]", Raised::Runtime, kType, "CScriptFunctionPosObject::exec()"},
      {"pos[\"5\":\"<\":1]", Raised::Runtime, kType, "CScriptFunctionPosObject::exec()"},
      {"pos[10:\"<\":\"x\"]", Raised::Runtime, kType, "CScriptFunctionPosObject::exec()"},
      {"pos[5:\"<\"]", Raised::Runtime, kCount, "CScriptFunctionPosObject::exec()"},
      {"int[10 ^ 19]", Raised::Runtime, kType, "CScriptFunctionIntObject::exec()"},
      {"val[1:2]", Raised::Runtime, kCount, "CScriptFunctionValObject::exec()"},
      // Results that are no finite number.
      {"sqr[0 - 1]", Raised::Runtime, kForeign, "CScript::exec()"},
      {"ln[0]", Raised::Runtime, kForeign, "CScript::exec()"},
      {"log[0 - 1]", Raised::Runtime, kForeign, "CScript::exec()"},
      {"sum[10 ^ 308:10 ^ 308]", Raised::Runtime, kForeign, "CScript::exec()"},
  };
  // int rejects 10 ^ 19, which is above the signed 64-bit maximum of about 9.22e18. A result that
  // is not finite, such as sqr of -1, ln of 0 or 2e308 past the double limit, is raised from
  // CScript::exec() and not from the function. A "x" boundary fails here because it is the first
  // one compared, unlike the MathFunctions case where 50 already matched.
  expectFailures(cases);
}

// A digit count n keeps n-1 decimals: round45 of 1.25 at 2 gives 1.3, and 1234.567 at 3 gives
// 1234.57. With "#." the count applies to integer digits, so roundd of 1234.5 at 2 gives 1200.
// rounde counts significant digits: 123.456 at 2 gives 120. The plain two-argument round cuts, so
// 1.25 gives 1.2, and a count of 2.9 acts as 2.
TEST_F(MacroGolden, RoundingFunctions) {
  // Rounding texts are case-sensitive ("CUT" gives 1.3, "cut" gives the default 1.2), while a
  // variable code such as " m " is trimmed and matched case-insensitively. Text values pass
  // through only when a format is given. "V00000" takes the rounding from $VRound.
  const Text cases[] = {
      {"round[2.7]", "2"},
      {"round45[2.5]", "3"},
      {"round45[1.25:2]", "1.3"},
      {"round[1234.567:3:\"45\"]", "1234.57"},
      {"roundd[1234.5:2:\"#.\"]", "1200"},
      {"roundu[1.201:2]", "1.3"},
      {"rounde[123.456:2:\"45\"]", "120"},
      {"rounde[123.456:3]", "123"},
      {"round[1250:2:\"45\":\"#.\"]", "1300"},
      {"round[1250:2:1:1]", "1300"},
      {"round[1.25:2:\"CUT\"]", "1.3"},
      {"round[1.25:2:\"cut\"]", "1.2"},
      {"round[1.29:2:\"*\":\".#\"]", "1.3"},
      {"round[1.29:2:\"*\":\".#\":12]", "1.2"},
      {"round[\"abc\":2:\"#\"]", "abc"},
      {"round[\"abc\":2]", ""},
      // Two arguments: a NUMBER is the digit count ...
      {"round[1.25:2]", "1.2"},
      {"round[1.25:2.9]", "1.2"},
      // ... a rounding code names a system rounding variable ...
      {"round[2.567:\"M\"]", "2.567"},
      {"$MRound = \"32412\" : round[2.5:\" m \"]", "3"},
      {"$MRound = \"32412\" : round[2.5:\"MM\"]", "2.5"},
      // ... any other text is a rounding holder's text.
      {"round[1.25:\"R32423\"]", "1.3"},
      {"round[1.25:\"32423\"]", "1.3"},
      {"round[1.25:\"V02413\"]", "1.25"},
      {"$VRound = \"32423\" : round[1.25:\"V00000\"]", "1.3"},
      {"round[1.25:\"\"]", "1.25"},
      {"a = 1.5 : round45[a]", "2"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, RoundingFunctionFailures) {
  // A text digit count is a type error when a method argument follows, though alone it is a
  // rounding code. A list or unset value in the method or format slot raises kInvalid, not kType.
  const Failure cases[] = {
      {"round[1:2:3:4:5:6]", Raised::Runtime, kCount, "CScriptFunctionRoundObject::exec()"},
      {"round45[1:2:3:4]", Raised::Runtime, kCount, "CScriptFunctionRound45Object::exec()"},
      {"round45[2:\"2\"]", Raised::Runtime, kType, "CScriptFunctionRound45Object::exec()"},
      {"roundd[2:0:{1}]", Raised::Runtime, kInvalid, "CScriptFunctionRoundDObject::exec()"},
      {"roundu[2:x]", Raised::Runtime, kType, "CScriptFunctionRoundUObject::exec()"},
      {"rounde[2:1:{1}]", Raised::Runtime, kInvalid, "CScriptFunctionRoundEObject::exec()"},
      {"round[2:\"2\":\"45\"]", Raised::Runtime, kType, "CScriptFunctionRoundObject::exec()"},
      {"round[2:{1}]", Raised::Runtime, kType, "CScriptFunctionRoundObject::exec()"},
      {"round[2:true]", Raised::Runtime, kType, "CScriptFunctionRoundObject::exec()"},
      {"round[2:1:{1}]", Raised::Runtime, kInvalid, "CScriptFunctionRoundObject::exec()"},
      {"round[2:1:1:x]", Raised::Runtime, kInvalid, "CScriptFunctionRoundObject::exec()"},
      {"round[2:1:1:1:\"9\"]", Raised::Runtime, kType, "CScriptFunctionRoundObject::exec()"},
  };
  expectFailures(cases);
}

TEST_F(MacroGolden, DateFunctions) {
  // datediff is the second date minus the first, in days, so it can be negative, and it accepts
  // unpadded months. dateovlp counts shared days inclusively: 04/10 to 04/30 gives 21, sharing
  // only 04/10 gives 1, and adjacent ranges give 0. An invalid second date gives 0 without
  // evaluating the rest, so y stays null. isdate accepts only valid date text, and it also accepts
  // that text from a variable or a merge result.
  const Text cases[] = {
      {"datediff[\"2024/04/01\":\"2024/04/30\"]", "29"},
      {"datediff[\"2024/04/30\":\"2024/04/01\"]", "-29"},
      {"datediff[\"2023/02/28\":\"2023/03/01\"]", "1"},
      {"datediff[\"2024/4/1\":\"2024/04/01\"]", "0"},
      {"dateovlp[\"2024/04/01\":\"2024/04/30\":\"2024/04/10\":\"2024/05/10\"]", "21"},
      {"dateovlp[\"2024/04/01\":\"2024/04/10\":\"2024/04/10\":\"2024/04/20\"]", "1"},
      {"dateovlp[\"2024/04/01\":\"2024/04/09\":\"2024/04/10\":\"2024/04/20\"]", "0"},
      {"dateovlp[\"2024/04/01\":\"2024/04/05\":\"2024/04/10\":\"2024/04/20\"]", "0"},
      {"dateovlp[\"2024/04/01\":\"x\":1:2]", "0"},
      {"dateovlp[\"2024/04/01\":\"x\":(y = 1):(y = 2)] : isnull[y]", "1"},
      {"isdate[\"2024/04/01\"]", "1"},
      {"isdate[\"2024/13/01\"]", "0"},
      {"isdate[\"abc\"]", "0"},
      {"isdate[20240401]", "0"},
      {"isdate[x]", "0"},
      {"x = \"2024/04/01\" : isdate[x]", "1"},
      {"isdate[merge[\"2024/\":\"04/01\"]]", "1"},
  };
  expectTexts(cases);
}

TEST_F(MacroGolden, DateFunctionFailures) {
  // datediff raises where dateovlp returns 0: a number raises kInvalid, and non-date text raises
  // its own literal message instead of a shared constant. dateovlp raises kInvalid for numeric
  // later dates only once the first pair is valid.
  const Failure cases[] = {
      {"datediff[\"2024/04/01\":1]", Raised::Runtime, kInvalid, "CScriptFunctionDateDiffObject::exec()"},
      {"datediff[\"2024/04/01\":\"x\"]", Raised::Runtime, "日付形式の文字列ではありません",
       "CScriptFunctionDateDiffObject::exec()"},
      {"datediff[\"2024/04/01\"]", Raised::Runtime, kCount, "CScriptFunctionDateDiffObject::exec()"},
      {"dateovlp[\"2024/04/01\":\"2024/04/02\":1:2]", Raised::Runtime, kInvalid,
       "CScriptFunctionDateOvlpObject::exec()"},
      {"dateovlp[\"2024/04/01\":\"2024/04/02\":\"2024/04/01\"]", Raised::Runtime, kCount,
       "CScriptFunctionDateOvlpObject::exec()"},
      {"isdate[\"a\":\"b\"]", Raised::Runtime, kCount, "CScriptFunctionIsDateObject::exec()"},
  };
  expectFailures(cases);
}

TEST_F(MacroGolden, MessageFunctions) {
  // box records every dialog the scripts open, in order, for the asserts below to read.
  plat::ScopedRecordingMessageBox box;
  expectText({"message[\"a\":\"b\"]", "NULL"});
  // message evaluates to NULL, and a number is shown as its text "100".
  expectText({"message[100:\"b\"]", "NULL"});
  ASSERT_EQ(box->shown().size(), 2u);
  EXPECT_EQ(box->shown()[0].text, "a");
  EXPECT_EQ(box->shown()[0].caption, "b");
  // message always uses a plain Ok button.
  EXPECT_EQ(box->shown()[0].buttons, plat::MsgButtons::Ok);
  EXPECT_EQ(box->shown()[1].text, "100");

  box->clear();
  // The queued answers are used one dialog at a time, in order. The results 6, 7 and 2 are the
  // usual Yes, No and Cancel result codes.
  box->script(plat::MsgResult::Yes);
  box->script(plat::MsgResult::No);
  box->script(plat::MsgResult::Cancel);
  expectText({"messagebox[\"q\":\"c\":\"MB_YESNO\"]", "6"});
  expectText({"messagebox[\"q\":\"c\":\"MB_YESNO\"]", "7"});
  expectText({"messagebox[\"q\":\"c\":\"MB_OKCANCEL\"]", "2"});
  // Button names are case-sensitive: "mb_yesno" falls back to an Ok box that returns 1.
  expectText({"messagebox[\"q\":\"c\":\"mb_yesno\"]", "1"});
  ASSERT_EQ(box->shown().size(), 4u);
  EXPECT_EQ(box->shown()[0].buttons, plat::MsgButtons::YesNo);
  EXPECT_EQ(box->shown()[2].buttons, plat::MsgButtons::OkCancel);
  EXPECT_EQ(box->shown()[3].buttons, plat::MsgButtons::Ok);

  const Failure failures[] = {
      {"message[\"a\"]", Raised::Runtime, kCount, "CScriptFunctionMessageObject::exec()"},
      {"message[\"a\":{1}]", Raised::Runtime, kType, "CScriptFunctionMessageObject::exec()"},
      {"messagebox[\"a\":\"b\":4]", Raised::Runtime, kType, "CScriptFunctionMessageBoxObject::exec()"},
      {"messagebox[\"a\":\"b\"]", Raised::Runtime, kCount, "CScriptFunctionMessageBoxObject::exec()"},
  };
  // Clearing first makes the empty check below prove that every argument error is raised before
  // any dialog appears.
  box->clear();
  expectFailures(failures);
  EXPECT_TRUE(box->shown().empty());

  // Switched off, "message" shows nothing and evaluates nothing; "messagebox"
  // still asks.
  setScriptMessageEnabled(false);
  // The arguments are skipped, so y stays unset and x + 1 on an unset x raises nothing.
  expectText({"message[(y = 1):x + 1] : isnull[y]", "1"});
  expectText({"message[\"a\"]", "NULL"});
  EXPECT_TRUE(box->shown().empty());
  expectText({"messagebox[\"a\":\"b\":\"MB_OK\"]", "1"});
  EXPECT_EQ(box->shown().size(), 1u);
  // Messages are switched back on so that later tests in the fixture see the default.
  setScriptMessageEnabled(true);
}

}  // namespace
