/*
 * Checks plat::DateTime, which holds a date as a serial count of days with day 0 at 1899/12/30.
 * Each valid date must agree across fromYmd, serial, toDateText, decode and parse. Invalid dates
 * and malformed texts must raise EConvertError, and a failed tryParse must leave its target alone.
 * The last test covers the time fields, day arithmetic that ignores the time of day, and how today
 * relates to now.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

using plat::DateTime;

TEST(DateTime, SerialDaysFromTheEpoch) {
  // Worked example for 1900/03/01: 1899/12/31 is 1 and 1900/01/01 is 2. Then 02/01 is 33, and with
  // a 28-day February 03/01 is 61.
  struct Case { int y, m, d; double serial; const char* text; } cases[] = {
      {1899, 12, 30, 0, "1899/12/30"},
      {1899, 12, 29, -1, "1899/12/29"},
      {1900, 3, 1, 61, "1900/03/01"},  // 1900 is no leap year
      {1970, 1, 1, 25569, "1970/01/01"},
      {2000, 2, 29, 36585, "2000/02/29"},
      {2024, 12, 31, 45657, "2024/12/31"},
      {1, 1, 1, -693593, "0001/01/01"},
      {9999, 12, 31, 2958465, "9999/12/31"},
  };
  for (const auto& c : cases) {
    const DateTime d = DateTime::fromYmd(c.y, c.m, c.d);
    EXPECT_EQ(d.serial(), c.serial) << c.text;
    EXPECT_EQ(d.toDateText(), c.text);
    int y = 0, m = 0, day = 0;
    d.decode(y, m, day);
    // Packing the parts into one number, such as 20000229, compares all three in one check.
    EXPECT_EQ(y * 10000 + m * 100 + day, c.y * 10000 + c.m * 100 + c.d) << c.text;
    EXPECT_EQ(DateTime::parse(c.text), d);
  }
}

TEST(DateTime, InvalidDatesAreConversionErrors) {
  struct Ymd { int y, m, d; } bad[] = {{1900, 2, 29}, {2023, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                                      {2024, 0, 1},   {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const auto& b : bad) EXPECT_THROW(DateTime::fromYmd(b.y, b.m, b.d), plat::EConvertError) << b.y << "/" << b.m << "/" << b.d;
  for (const char* text : {"", "2024", "2024/01", "2024/1/", "2024/02/30", "2024/01/01 ", "2024/01/01x",
                           "2024/01/01 25:00", "2024/01/01 12", "2024/01/01 12:60", "24/1/1/1", "２０２４/01/01"}) {
    // Starting from serial 7 lets the test see whether a failed tryParse wrote anything.
    DateTime d(7);
    EXPECT_FALSE(DateTime::tryParse(text, d)) << text;
    EXPECT_EQ(d.serial(), 7) << text;  // untouched on failure
    EXPECT_THROW(DateTime::parse(text), plat::EConvertError) << text;
  }
}

TEST(DateTime, TimeOfDayAndDayArithmetic) {
  const DateTime t = DateTime::parse("2024/3/5 06:30:15");
  EXPECT_EQ(t.toDateTimeText(), "2024/03/05 06:30:15");
  EXPECT_EQ(DateTime::parse("2024-03-05 23:59").toDateTimeText(), "2024/03/05 23:59:00");
  int h = 0, n = 0, s = 0;
  t.decodeTime(h, n, s);
  EXPECT_EQ(h * 10000 + n * 100 + s, 63015);

  const DateTime day = DateTime::fromYmd(2024, 2, 28);
  // From 2024/02/28, one day lands on the leap day and two on 03/01, so the same day count gives 6
  // to 2024/03/05.
  EXPECT_EQ(day.addDays(1).toDateText(), "2024/02/29");
  EXPECT_EQ(day.addDays(2).toDateText(), "2024/03/01");
  EXPECT_EQ(t.daysSince(day), 6);  // the time of day does not count
  EXPECT_EQ(day.daysSince(t), -6);
  EXPECT_LT(day, t);

  const DateTime today = DateTime::today();
  EXPECT_EQ(today.serial(), static_cast<double>(static_cast<long long>(today.serial())));
  EXPECT_LE(today, DateTime::now());
  EXPECT_LT(DateTime::now().serial() - today.serial(), 1.0);
}
