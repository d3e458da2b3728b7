/*
 * Checks the script's math, number-reading, band, date and message-box helpers. Each test runs a
 * table of inputs against fixed outputs. Math results go through numberText, so a result outside
 * the domain surfaces as an exception in that call chain. Dates come from the local date helper.
 * When readDate refuses a text, the helper records a failure and then carries on with a default
 * DateTime, so the later checks still run.
 */
#include <gtest/gtest.h>

#include "macro/ops/ScriptDate.h"
#include "macro/ops/ScriptMath.h"
#include "macro/ops/ScriptMessage.h"
#include "macro/ops/ScriptNumeric.h"

namespace {

using namespace Script::ops;

TEST(ScriptMath, FunctionsWrittenAsNumberTexts) {
  struct Case {
    MathFunction f;
    double x;
    const char* text;
  } cases[] = {
      {MathFunction::Abs, -3, "3"},         {MathFunction::Sqrt, 2, "1.4142135624"},
      {MathFunction::ATan, 1, "0.7853981634"}, {MathFunction::Log10, 2, "0.3010299957"},
      {MathFunction::Ln, 10, "2.302585093"},   {MathFunction::Sin, 0, "0"},
      {MathFunction::Cos, 0, "1"},             {MathFunction::Tan, 0, "0"},
  };
  // numberText keeps ten decimals and drops trailing zeros. So sqrt 2 = 1.41421356237… gives
  // "1.4142135624", and ln 10 = 2.3025850929940… rounds to 2.3025850930, which is written as
  // "2.302585093".
  for (const Case& c : cases) EXPECT_EQ(numberText(applyMath(c.f, c.x)), c.text) << c.x;
}

TEST(ScriptMath, ResultsOutsideTheDomainAreRefusedWhenWritten) {
  EXPECT_THROW(numberText(applyMath(MathFunction::Sqrt, -1)), std::domain_error);
  // The classes match those numberText raises on its own: a NaN result is a domain error, and
  // log10 of 0 is minus infinity, which is an overflow error.
  EXPECT_THROW(numberText(applyMath(MathFunction::Log10, 0)), std::overflow_error);
  EXPECT_THROW(numberText(applyMath(MathFunction::Ln, -1)), std::domain_error);
}

TEST(ScriptMath, NumberInText) {
  struct Case {
    const char* text;
    double number;
  } cases[] = {
      {"１２．５", 12.5}, {" 1.5e2 ", 150}, {"abc", 0}, {"1,000", 0}, {"", 0}, {"3", 3}, {"－２", -2},
  };
  // numberInText reads full-width digits, point and minus as well as ASCII, and allows surrounding
  // blanks. Any text it cannot read gives 0, including a thousands separator and the empty text.
  for (const Case& c : cases) EXPECT_EQ(numberInText(c.text), c.number) << c.text;
}

TEST(ScriptMath, Bands) {
  // Only the exact texts "<" and "<=" are bands; any other text, even one with a single leading
  // blank, gives nullopt.
  EXPECT_EQ(bandInclusive("<"), false);
  EXPECT_EQ(bandInclusive("<="), true);
  EXPECT_EQ(bandInclusive("<>"), std::nullopt);
  EXPECT_EQ(bandInclusive(" <"), std::nullopt);
  // When value and bound are equal, the inclusive flag decides the result; 75 against 100 stops
  // even for an exclusive band.
  EXPECT_FALSE(boundStops(false, 100, 100));
  EXPECT_TRUE(boundStops(true, 100, 100));
  EXPECT_TRUE(boundStops(false, 75, 100));
}

// Returns the parsed date, or a default DateTime after a recorded failure, so one bad text does
// not abort the rest of the test.
plat::DateTime date(const char* text) {
  std::optional<plat::DateTime> d = readDate(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(plat::DateTime());
}

TEST(ScriptDate, ReadsDatesOnly) {
  for (const char* text : {"2024/04/01", "2024/4/1", " 2024/04/01 ", "2024-04-01", "2024/02/29"})
    EXPECT_TRUE(readDate(text).has_value()) << text;
  // Refuses month 13, February 29 in the non-leap year 2023, April 31, a time part, compact
  // digits, a missing day and a trailing separator.
  for (const char* text : {"2024/13/01", "2023/02/29", "2024/04/01 10:00", "abc", "", "20240401", "2024/04",
                           "2024/04/01/", "2024/04/31"})
    EXPECT_FALSE(readDate(text).has_value()) << text;
}

TEST(ScriptDate, DaysBetweenAndShared) {
  // The result is end minus start, so swapping the dates flips the sign. Across February the gap
  // is 1 day in 2023 and 2 days in 2024 because of the leap day.
  EXPECT_EQ(daysBetween(date("2024/04/01"), date("2024/04/30")), 29);
  EXPECT_EQ(daysBetween(date("2024/04/30"), date("2024/04/01")), -29);
  EXPECT_EQ(daysBetween(date("2023/02/28"), date("2023/03/01")), 1);
  EXPECT_EQ(daysBetween(date("2024/02/28"), date("2024/03/01")), 2);
  struct Case {
    const char *s1, *e1, *s2, *e2;
    std::int64_t days;
  } cases[] = {
      {"2024/04/01", "2024/04/30", "2024/04/10", "2024/05/10", 21},
      {"2024/04/10", "2024/05/10", "2024/04/01", "2024/04/30", 21},
      {"2024/04/01", "2024/04/10", "2024/04/10", "2024/04/20", 1},
      {"2024/04/01", "2024/04/09", "2024/04/10", "2024/04/20", 0},
      {"2024/04/01", "2024/04/05", "2024/04/10", "2024/04/20", 0},
      {"2024/04/01", "2024/04/30", "2024/04/05", "2024/04/06", 2},
  };
  // The shared count includes both ends: April 10..30 gives 21 days. Ranges that meet on April 10
  // share 1 day, ranges ending on the 9th and starting on the 10th share 0, and April 5..6 inside
  // April gives 2. Swapping the two ranges does not change the count.
  for (const Case& c : cases)
    EXPECT_EQ(sharedDays(date(c.s1), date(c.e1), date(c.s2), date(c.e2)), c.days) << c.s1 << ' ' << c.s2;
}

TEST(ScriptMessage, ButtonSetsAndAnswers) {
  EXPECT_EQ(buttonsOfText("MB_YESNO"), plat::MsgButtons::YesNo);
  EXPECT_EQ(buttonsOfText("MB_OKCANCEL"), plat::MsgButtons::OkCancel);
  EXPECT_EQ(buttonsOfText("MB_ABORTRETRYIGNORE"), plat::MsgButtons::AbortRetryIgnore);
  EXPECT_EQ(buttonsOfText("MB_YESNOCANCEL"), plat::MsgButtons::YesNoCancel);
  EXPECT_EQ(buttonsOfText("MB_RETRYCANCEL"), plat::MsgButtons::RetryCancel);
  // Names match only in upper case; lower-case or plain "MB_OK" text falls back to Ok.
  EXPECT_EQ(buttonsOfText("mb_yesno"), plat::MsgButtons::Ok);
  EXPECT_EQ(buttonsOfText("MB_OK"), plat::MsgButtons::Ok);
  // The identifiers run Ok 1, Cancel 2, Abort 3, Retry 4, Ignore 5, Yes 6, No 7.
  EXPECT_EQ(buttonIdentifier(plat::MsgResult::Yes), 6);
  EXPECT_EQ(buttonIdentifier(plat::MsgResult::No), 7);
  EXPECT_EQ(buttonIdentifier(plat::MsgResult::Ok), 1);
  EXPECT_EQ(buttonIdentifier(plat::MsgResult::Cancel), 2);
  EXPECT_EQ(buttonIdentifier(plat::MsgResult::Abort), 3);
  EXPECT_EQ(buttonIdentifier(plat::MsgResult::Retry), 4);
  EXPECT_EQ(buttonIdentifier(plat::MsgResult::Ignore), 5);
}

}  // namespace
