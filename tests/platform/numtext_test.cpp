/*
 * Checks plat's number texts. The strict readers reject surrounding spaces, misplaced signs, hex,
 * inf, nan and out-of-range values. The general format prints at most 15 significant digits and
 * switches to exponent form outside a range. The checks also cover fixed-point output and texts
 * near the largest double, which must read back.
 */
#include "platform/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/errors.h"

using namespace plat;

TEST(NumText, StrictReaders) {
  EXPECT_DOUBLE_EQ(strToFloat("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(strToFloat("-.5"), -0.5);
  EXPECT_DOUBLE_EQ(strToFloat("+1e3"), 1000);
  for (const char* bad : {"", " 1", "1 ", "1,000", "abc", "inf", "nan", "0x10", "1e", ".", "--1", "1e400", "-1.8e308"})
    EXPECT_THROW(strToFloat(bad), EConvertError) << bad;
  // Underflow is accepted and reads as zero, while overflow such as 1e400 throws.
  EXPECT_EQ(strToFloat("1e-400"), 0.0);
  EXPECT_EQ(strToInt("-42"), -42);
  EXPECT_THROW(strToInt("4.2"), EConvertError);
  EXPECT_EQ(strToInt("+7"), 7);
  // 9223372036854775808 is one more than the largest 64-bit signed value.
  for (const char* bad : {"", "+", "-", "+-5", "-+5", "++5", " 5", "5 ", "0x1F", "9223372036854775808"})
    EXPECT_FALSE(tryStrToInt(bad).has_value()) << bad;
  EXPECT_THROW(strToInt32("99999999999"), EConvertError);
}

TEST(NumText, GeneralFormat) {
  struct Case { double v; const char* text; } cases[] = {
      {0.0, "0"}, {-0.0, "0"}, {1.0, "1"}, {0.1, "0.1"}, {1234.5, "1234.5"},
      {100, "100"}, {1.005, "1.005"}, {0.00001, "0.00001"}, {0.000045, "0.000045"},
      {0.000001, "1E-6"}, {1e15, "1E15"}, {999999999999999.0, "999999999999999"},
      {-2.25e20, "-2.25E20"}, {1.0 / 3, "0.333333333333333"},
      {std::numeric_limits<double>::infinity(), "INF"}, {std::nan(""), "NAN"}};
  // Exponent form starts at 1E-6 and at 1E15: 0.00001 and 999999999999999 still print plainly.
  for (const auto& c : cases) EXPECT_EQ(floatToStr(c.v), c.text) << c.text;
}

TEST(NumText, FixedFormat) {
  EXPECT_EQ(formatFixed(1.5, 10), "1.5000000000");
  EXPECT_EQ(formatFixed(-0.0000000000001, 2), "0.00");
  EXPECT_EQ(formatFixed(2.5, 0), "2");  // binary value, round half even as printf
  EXPECT_EQ(formatFixed(1e20, 1), "100000000000000000000.0");
}

TEST(NumText, TextsNearTheLargestDoubleReadBack) {
  const double max = std::numeric_limits<double>::max();
  // 15 digits round the largest double up past it; that text must still read.
  EXPECT_EQ(floatToStr(max), "1.79769313486232E308");
  EXPECT_EQ(strToFloat(floatToStr(max)), max);
  EXPECT_EQ(strToFloat(floatToStr(-max)), -max);
  // Fifteen digits and 294 zeros make a 309-digit integer with the same value as
  // 1.79769313486232E308, so it must also read as the largest double.
  EXPECT_EQ(strToFloat("179769313486232" + std::string(294, '0') + ".000"), max);
  EXPECT_EQ(strToFloat("0.179769313486232E309"), max);
  for (double v : {std::nextafter(max, 0.0), 1.797693134862315e308, -1.79769313486231e308, 1e308})
    EXPECT_NEAR(strToFloat(floatToStr(v)) / v, 1.0, 1e-14) << v;
  // Texts above 1.79769313486232E308 count as overflow and give no value.
  for (const char* beyond : {"1.79769313486233E308", "1.797693134862321E308", "1.8E308", "-1.8E308", "1E309"})
    EXPECT_FALSE(tryStrToFloat(beyond).has_value()) << beyond;
}
