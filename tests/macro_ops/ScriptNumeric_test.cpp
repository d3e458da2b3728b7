/*
 * Pins down the script's numeric core: strict reading of number texts, writing with at most ten
 * decimals, and the canonical value a number stands for. It also covers 64-bit truncation,
 * division with and without integer results, power, comparisons and the null-operand switch. The
 * canonical value must equal what the written text reads back as. Tests check this against strtod,
 * numberText round trips and a slower exact path, over fixed edge values plus thousands of seeded
 * values, so a rounding change shows up as a mismatch tagged with the input's hexfloat.
 */
#include "macro/ops/ScriptNumeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <stdexcept>
#include <vector>

namespace {

using namespace Script::ops;

TEST(ScriptNumeric, ReadNumberTakesBlanksSignPointAndExponentOnly) {
  struct Case {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"1.50", 1.5},      {" 1.5e2 ", 150.0}, {"-3", -3.0},       {"+.5", 0.5},
      {"5.", 5.0},        {"", std::nullopt}, {"  ", std::nullopt}, {"1,000", std::nullopt},
      {"abc", std::nullopt}, {"INF", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
      {"1e400", std::nullopt}, {"\t1", std::nullopt}, {"1 2", std::nullopt}, {"--1", std::nullopt},
  };
  // Only spaces count as blanks, so "\t1" is refused while " 1.5e2 " reads. A second sign, an
  // inner blank, a separator, hex, the words INF and nan, and an exponent beyond double range
  // ("1e400") all give nullopt.
  for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.number) << '"' << c.text << '"';
  // numberOrZero turns a refused text into 0, so callers cannot tell "abc" from "0".
  EXPECT_EQ(numberOrZero("abc"), 0.0);
  EXPECT_EQ(numberOrZero("12"), 12.0);
}

// Short decimals take a path of their own: it must round as the general
// reader does, at the edges of its reach and beyond them.
TEST(ScriptNumeric, ReadNumberRoundsShortDecimalsAsStrtod) {
  const char* cases[] = {"0.1",   "0.3",   "-0.7",  "1.15",  "2.675", "0.000000000000001", "999999999999999",
                         "99999999999999.9", "9007199254740993", "1234567890123456", "0.1234567890123456",
                         "123456.789012345", "-.5", "5.", "007.50", "0.0", "-0", "+12.5", "4.35",
                         "1.0000000000000002", "0.30000000000000004"};
  // The two EXPECTs do different work. EXPECT_EQ treats -0 and +0 as equal, so only the signbit
  // check shows that "-0" reads as negative zero, just as strtod gives.
  for (const char* text : cases) {
    std::optional<double> read = readNumber(text);
    ASSERT_TRUE(read.has_value()) << text;
    const double expected = std::strtod(text, nullptr);
    EXPECT_EQ(*read, expected) << text;
    EXPECT_EQ(std::signbit(*read), std::signbit(expected)) << text;
  }
  // Every value of a few digits and places.
  char text[32];
  // Every seventh integer below 200000 is written at 0 to 6 decimal places, covering the short
  // decimals with strtod as the reference.
  for (int digits = 0; digits < 200000; digits += 7)
    for (int places = 0; places <= 6; ++places) {
      std::snprintf(text, sizeof text, "%d", digits);
      std::string s = text;
      if (places > 0) {
        // Pads with leading zeros so the point has a digit before it. For 7 at 3 places, "7"
        // becomes "0007" and then "0.007".
        if (static_cast<int>(s.size()) <= places) s.insert(0, places - s.size() + 1, '0');
        s.insert(s.size() - places, ".");
      }
      ASSERT_EQ(readNumber(s), std::strtod(s.c_str(), nullptr)) << s;
    }
  // Forms with no digits or broken structure: a lone point or sign, two points, two signs, an
  // exponent without digits, and a blank before the point.
  for (const char* text : {".", "+", "-", "1.2.3", "+-1", "1e", "1 .5"})
    EXPECT_EQ(readNumber(text), std::nullopt) << text;
}

TEST(ScriptNumeric, NumberTextIsCanonicalAndRefusesNonFinite) {
  // One third becomes "0.3333333333" at ten places. Whole values lose the point, and negative zero
  // is written as "0".
  EXPECT_EQ(numberText(1.0 / 3.0), "0.3333333333");
  EXPECT_EQ(numberText(2.5), "2.5");
  EXPECT_EQ(numberText(3.0), "3");
  EXPECT_EQ(numberText(-0.0), "0");
  // Infinities of either sign are overflow errors and NaN is a domain error; canonicalNumber
  // refuses the same values.
  EXPECT_THROW(numberText(std::numeric_limits<double>::infinity()), std::overflow_error);
  EXPECT_THROW(numberText(-std::numeric_limits<double>::infinity()), std::overflow_error);
  EXPECT_THROW(numberText(std::nan("")), std::domain_error);
  EXPECT_EQ(integerText(5000000000LL), "5000000000");
}

// A computed number reads back as its text: canonicalNumber is what
// reading numberText gives, across magnitudes, signs, halfway decimals,
// subnormals and the edges of the range it rounds in.
TEST(ScriptNumeric, CanonicalNumberIsWhatItsTextReadsAs) {
  std::vector<double> values = {1.05,   0.1 + 0.2, 1.0 / 3.0, -2.0 / 3.0, 0.00000000005, 0.00000000015,
                                -0.00000000025, 4.9e-324, -2.2e-308, 1e-11, 524287.99999999994,
                                -524287.123456789, 524288.5, 123456.78901234567, 0.5, 2098950.0000000002};
  // A 64-bit linear congruential step makes the stream repeatable. The top 53 bits divided by 2^53
  // give a unit in [0, 1), which is then scaled by a power of two and given a sign from the low
  // bit.
  std::uint64_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
    const int scale = static_cast<int>((seed >> 3) % 40) - 20;  // 2^-20 .. 2^19
    values.push_back((seed & 1 ? -1 : 1) * std::ldexp(unit, scale));
  }
  for (double v : values) {
    const std::optional<double> canonical = canonicalNumber(v);
    ASSERT_TRUE(canonical.has_value()) << v;
    // numberOrZero(numberText(v)) is the reference here. A text that failed to read would show as
    // 0 and mismatch; the hexfloat in the failure message gives the input's exact bits.
    EXPECT_EQ(*canonical, numberOrZero(numberText(v))) << std::hexfloat << v;
  }
  EXPECT_FALSE(canonicalNumber(std::numeric_limits<double>::infinity()).has_value());
  EXPECT_FALSE(canonicalNumber(std::nan("")).has_value());
}

// The number a computed value stands for is found without its text: it must
// be the number its text reads back as, bit for bit, over magnitudes around
// the 2^19 boundary, exact ties of the tenth decimal and seeded random
// doubles.
TEST(ScriptNumeric, CanonicalNumberIsWhatTheTextReadsBackAs) {
  std::vector<double> values = {0.5e-10, 1.5e-10, 2.5e-10, -0.5e-10, 0.1 + 0.2, 1.05 * 3, 524287.99999999995,
                                524288.0, 524288.00000000006, -524287.12345678905, 1e15 + 0.3, 9007199254740993.0,
                                1.0 / 3.0, -2.0 / 3.0, 123456.78901234567, 1e-300, 4503599627370495.5};
  // Exact ties of the tenth decimal: odd multiples of 2^-11 and below.
  for (int k = 1; k < 64; k += 2)
    for (int shift = 11; shift <= 20; ++shift) values.push_back(std::ldexp(k, -shift) + (k % 3));
  // The fixed seed makes std::rand repeat the same values on each run; unit() lies in [0, 1].
  std::srand(20261216);
  auto unit = [] { return static_cast<double>(std::rand()) / RAND_MAX; };
  for (int i = 0; i < 20000; ++i) {
    // The magnitude spans 10^-12 to 10^12 and is then scaled down again by a fresh unit draw, so
    // many values fall well below their decade.
    const double magnitude = std::pow(10.0, unit() * 24.0 - 12.0);
    values.push_back((unit() < 0.5 ? -1 : 1) * magnitude * unit());
    // Sums and products of short decimals, as amounts are.
    values.push_back(std::round(unit() * 1e6) / 100.0 * (std::round(unit() * 1000) / 100.0));
  }
  for (double value : values) {
    const std::optional<double> canonical = canonicalNumber(value);
    // This goes through readNumber rather than numberOrZero, so a text that cannot be read back
    // fails the ASSERT instead of passing as 0.
    const std::optional<double> read = readNumber(numberText(value));
    ASSERT_TRUE(canonical && read) << value;
    EXPECT_EQ(*canonical, *read) << std::hexfloat << value;
  }
  // An empty optional converts to false, so these match the has_value checks used earlier.
  EXPECT_FALSE(canonicalNumber(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(canonicalNumber(std::nan("")));
}

// The quick way to the decimals must agree with the bits bit for bit,
// above all next to halves of the tenth decimal, where it must defer.
TEST(ScriptNumeric, CanonicalNumberAgreesWithTheBitsNearHalves) {
  // Starts with both zeros, plus and minus 2^51/1e10 and a subnormal.
  std::vector<double> values = {0.0, -0.0, 0x1p51 / 1e10, -0x1p51 / 1e10, 524287.99999999995, 1e-320};
  std::uint64_t seed = 777;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Shifting right by 13 and then by up to 49 more bits gives integers below 2^51 of very
    // different sizes. Dividing by 1e10 makes them counts of the tenth decimal.
    const double decimals = static_cast<double>(seed >> 13 >> (seed % 50));  // below 2^51, many sizes
    // Adding 0.5 places the value on the half of the tenth decimal. Its nextafter neighbours and
    // the ±0.01 offsets sit just around that half.
    const double half = (decimals + 0.5) / 1e10;
    for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), -half, decimals / 1e10,
                     (decimals + 0.49) / 1e10, (decimals + 0.51) / 1e10})
      values.push_back(v);
  }
  for (double value : values) {
    const std::optional<double> quick = canonicalNumber(value);
    const std::optional<double> exact = canonicalNumberExact(value);
    ASSERT_TRUE(quick && exact) << value;
    // bit_cast compares the representations, so +0 against -0 fails here where operator== would
    // pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*quick), std::bit_cast<std::uint64_t>(*exact)) << std::hexfloat << value;
  }
}

TEST(ScriptNumeric, Truncate64KeepsAmountsBeyond32Bits) {
  // Cuts toward zero. -2^63 is exactly the int64 minimum and fits, while +2^63 is one past the
  // maximum and is refused, as are -1e19 and NaN.
  EXPECT_EQ(truncate64(-2.7), -2);
  EXPECT_EQ(truncate64(2.7), 2);
  EXPECT_EQ(truncate64(5000000000.9), 5000000000LL);
  EXPECT_EQ(truncate64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(truncate64(9223372036854775808.0), std::nullopt);
  EXPECT_EQ(truncate64(-1e19), std::nullopt);
  EXPECT_EQ(truncate64(std::nan("")), std::nullopt);
}

TEST(ScriptNumeric, DivisionTreatsTinyDivisorsAsZero) {
  // Any divisor whose magnitude is below 1e-6 counts as zero and gives 0. 1e-6 itself divides,
  // giving 1e6.
  EXPECT_EQ(divide(5, 0), 0.0);
  EXPECT_EQ(divide(5, 9.9e-7), 0.0);
  EXPECT_EQ(divide(5, -9.9e-7), 0.0);
  EXPECT_EQ(divide(1, 1e-6), 1e6);
  EXPECT_EQ(divide(2, 4), 0.5);
}

TEST(ScriptNumeric, IntegerDivisionAndRemainder) {
  struct Case {
    double l, r;
    IntegerStatus status;
    std::int64_t value;
  };
  const Case quotients[] = {
      {7, 2, IntegerStatus::Ok, 3},
      {-7, 2, IntegerStatus::Ok, -3},
      {5, 0, IntegerStatus::Ok, 0},
      {5, 1e-7, IntegerStatus::Ok, 0},
      {10000000000.0, 2, IntegerStatus::Ok, 5000000000LL},
      {1e300, 1e-5, IntegerStatus::OutOfRange, 0},
      {-1e19, 1, IntegerStatus::OutOfRange, 0},
  };
  for (const Case& c : quotients) {
    IntegerResult q = divideInteger(c.l, c.r);
    EXPECT_EQ(q.status, c.status) << c.l << " \\ " << c.r;
    if (c.status == IntegerStatus::Ok) {
      EXPECT_EQ(q.value, c.value) << c.l << " \\ " << c.r;
    }
  }
  // Operands are cut to integers first, so 7.9 % 2.9 is 7 % 2 = 1. The result takes the dividend's
  // sign: -7 % 2 is -1 and 7 % -2 is 1. Unlike the quotient, a divisor that cuts to 0 (0.5, -0.9)
  // is DivisionByZero. The int64 minimum % -1 is 0, and either operand outside int64 gives
  // OutOfRange.
  const Case remainders[] = {
      {7, -2, IntegerStatus::Ok, 1},
      {-7, 2, IntegerStatus::Ok, -1},
      {7.9, 2.9, IntegerStatus::Ok, 1},
      {7, -1, IntegerStatus::Ok, 0},
      {-9223372036854775808.0, -1, IntegerStatus::Ok, 0},
      {5000000001.0, 5000000000.0, IntegerStatus::Ok, 1},
      {5, 0, IntegerStatus::DivisionByZero, 0},
      {5, 0.5, IntegerStatus::DivisionByZero, 0},
      {5, -0.9, IntegerStatus::DivisionByZero, 0},
      {1e19, 3, IntegerStatus::OutOfRange, 0},
      {3, 1e19, IntegerStatus::OutOfRange, 0},
  };
  for (const Case& c : remainders) {
    IntegerResult m = integerRemainder(c.l, c.r);
    EXPECT_EQ(m.status, c.status) << c.l << " % " << c.r;
    if (c.status == IntegerStatus::Ok) {
      EXPECT_EQ(m.value, c.value) << c.l << " % " << c.r;
    }
  }
}

TEST(ScriptNumeric, PowerRefusesItsDomainErrors) {
  EXPECT_EQ(power(2, 3), 8.0);
  EXPECT_EQ(power(-8, 3), -512.0);
  EXPECT_EQ(power(-2, -1), -0.5);
  EXPECT_EQ(power(4, 0.5), 2.0);
  EXPECT_EQ(power(0, 2), 0.0);
  // Refused cases: a negative base with a non-integral exponent, a negative base with an exponent
  // too large for a 32-bit integer, 0 to the power 0, and the pair 1e-7, -1e-7.
  EXPECT_EQ(power(-8, 0.5), std::nullopt);
  EXPECT_EQ(power(-2, 4294967296.0), std::nullopt);  // integral, but no 32-bit integer
  EXPECT_EQ(power(0, 0), std::nullopt);
  EXPECT_EQ(power(1e-7, -1e-7), std::nullopt);
  // A zero base with a negative exponent is no domain error; its infinite
  // result is refused when it is written.
  ASSERT_TRUE(power(0, -1).has_value());
  EXPECT_THROW(numberText(*power(0, -1)), std::overflow_error);
  // The message starts with the operator and the fixed head, then gives the left and right
  // operands, each after a blank line.
  EXPECT_EQ(powerDomainMessage(-8, 0.5), "演算子 ^ : 不正な値が代入されました\n\n左辺値 = -8\n\n右辺値 = 0.5");
  EXPECT_EQ(powerDomainMessage(0, 0), "演算子 ^ : 不正な値が代入されました\n\n左辺値 = 0\n\n右辺値 = 0");
}

TEST(ScriptNumeric, ComparisonsOfNumbersAndTexts) {
  using C = Comparison;
  EXPECT_TRUE(compareNumbers(C::Equal, 1, 1.0));
  // 0.1 + 0.2 is 0.30000000000000004, so exact equality with 0.3 fails.
  EXPECT_FALSE(compareNumbers(C::Equal, 0.1 + 0.2, 0.3));  // exact, no tolerance
  EXPECT_FALSE(compareNumbers(C::Greater, 2, 10));
  EXPECT_TRUE(compareNumbers(C::LessOrEqual, 2, 2));
  // Texts compare byte by byte, not by value. "2" is above "10" because '2' > '1', "B" sorts
  // before "a", a prefix sorts first, and the empty text sorts lowest.
  EXPECT_TRUE(compareTexts(C::Greater, "2", "10"));
  EXPECT_TRUE(compareTexts(C::Less, "abc", "abd"));
  EXPECT_TRUE(compareTexts(C::Less, "ab", "abc"));
  EXPECT_TRUE(compareTexts(C::Less, "B", "a"));
  EXPECT_TRUE(compareTexts(C::Less, "", "1"));
  EXPECT_FALSE(compareTexts(C::Equal, "1", "1.0"));
  EXPECT_TRUE(compareTexts(C::NotEqual, "1", "1.0"));
  EXPECT_TRUE(compareTexts(C::GreaterOrEqual, "abc", "abc"));
  // Bytes compare unsigned: a double-byte character sorts after ASCII.
  EXPECT_TRUE(compareTexts(C::Less, "z", "あ"));
  EXPECT_TRUE(compareTexts(C::Greater, "ア", "~"));
}

TEST(ScriptNumeric, NullCheckFollowsTheDebugLevel) {
  // Only the token "__NULL_CHECK" turns null operands off, and it is found among comma-separated
  // entries. "__NULL" on its own and the empty text leave them allowed.
  EXPECT_TRUE(allowsNullOperands(""));
  EXPECT_TRUE(allowsNullOperands("__NULL"));
  EXPECT_FALSE(allowsNullOperands("__NULL_CHECK"));
  EXPECT_FALSE(allowsNullOperands("trace,__NULL_CHECK,more"));
}

}  // namespace
