#include "foundation/CRound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/errors.h"
#include "platform/numtext.h"

namespace {

CRound rule(std::uint8_t method, unsigned digits, std::uint8_t mode, unsigned threshold = 4) {
  CRound r;
  r.setMethod(method);
  r.setDigits(digits);
  r.setPositionMode(mode);
  r.setThreshold(threshold);
  return r;
}

constexpr std::uint8_t kSig = CRound::kSignificant;
constexpr std::uint8_t kInt = CRound::kIntegerPosition;
constexpr std::uint8_t kDec = CRound::kDecimalPosition;

struct Case {
  std::uint8_t method;
  unsigned digits;
  std::uint8_t mode;
  unsigned threshold;
  const char* in;
  const char* out;
};

void expectCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(rule(c->method, c->digits, c->mode, c->threshold).roundText(c->in), c->out)
        << "method " << int(c->method) << " digits " << c->digits << " mode " << int(c->mode)
        << " threshold " << c->threshold << " input \"" << c->in << "\"";
  }
}

}  // namespace

TEST(CRound, WorkedResults) {
  const Case cases[] = {
      // significant digits
      {3, 2, kSig, 4, "123.456", "120"},
      {3, 2, kSig, 4, "0.012345", "0.012"},
      {3, 2, kSig, 4, "-0.0456", "-0.046"},
      {3, 3, kSig, 4, "999.5", "1000"},
      {3, 3, kSig, 4, "0.1", "0.10"},  // the leading 0 counts as a digit
      {3, 2, kSig, 4, "123.456", "120"},
      {2, 3, kSig, 4, "123.456", "123"},
      // integer position
      {2, 2, kInt, 4, "1234.5", "1200"},
      {3, 2, kInt, 4, "-1234.5", "-1200"},
      {1, 2, kInt, 4, "1201", "1300"},
      // decimal position
      {1, 2, kDec, 4, "1.201", "1.3"},
      {3, 1, kDec, 4, "2.5", "3"},
      {3, 1, kDec, 4, "-2.5", "-3"},
      {4, 1, kDec, 6, "2.7", "3"},
      {4, 1, kDec, 6, "2.6", "2"},
      {3, 3, kDec, 4, "12", "12.00"},
      {3, 3, kDec, 4, "1.005", "1.01"},  // binary scaling would see 100.4999...
      {3, 3, kDec, 4, "-1234.567", "-1234.57"},
      {3, 2, kDec, 4, "1.25", "1.3"},
      {3, 3, kDec, 4, "1234.567", "1234.57"},
      {2, 0, kDec, 4, "2.7", "2"},
      {3, 0, kDec, 4, "2.5", "3"},
      // separators
      {3, 2, kSig, 4, "1,234,567", "1,200,000"},
      {3, 1, kInt, 4, "1,234,567.8", "1,234,570"},
      // digit count 0
      {3, 0, kSig, 4, "12.34", "12.34"},
      {3, 0, kInt, 4, "12.34", "12"},
      {3, 0, kDec, 4, "12.34", "12"},
      // below 1e-4 stays in fixed notation
      {3, 1, kSig, 4, "0.000045", "0.00005"},
      // not a number
      {1, 1, kDec, 4, "abc", ""},
      {2, 1, kDec, 4, "abc", ""},
      {3, 1, kDec, 4, "abc", ""},
      {4, 1, kDec, 4, "abc", ""},
      {0, 1, kDec, 4, "abc", "abc"},
      {3, 1, kDec, 4, " 12", ""},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(CRound, EveryMethodAndThreshold) {
  const Case cases[] = {
      {0, 3, kDec, 4, "12.3456", "12.3456"},
      {1, 3, kDec, 4, "12.341", "12.35"},
      {1, 3, kDec, 4, "12.3400000001", "12.35"},
      {1, 3, kDec, 4, "12.34", "12.34"},  // nothing dropped, nothing raised
      {1, 3, kDec, 4, "12.3400", "12.34"},
      {2, 3, kDec, 4, "12.349", "12.34"},
      {3, 3, kDec, 4, "12.344", "12.34"},
      {3, 3, kDec, 4, "12.345", "12.35"},
      {3, 3, kDec, 4, "2.675", "2.68"},
      {3, 3, kDec, 4, "0.995", "1.00"},
      {3, 3, kDec, 4, "9.995", "10.00"},
      {4, 3, kDec, 0, "12.341", "12.35"},
      {4, 3, kDec, 0, "12.340", "12.34"},
      {4, 3, kDec, 4, "12.345", "12.35"},
      {4, 3, kDec, 5, "12.345", "12.34"},
      {4, 3, kDec, 5, "12.346", "12.35"},
      {4, 3, kDec, 9, "12.349", "12.34"},  // threshold 9: never up
      // methods above 4 cut
      {5, 3, kDec, 4, "12.349", "12.34"},
      {9, 3, kDec, 4, "12.349", "12.34"},
      {255, 3, kDec, 4, "12.349", "12.34"},
      // the magnitude is rounded, the sign put back
      {1, 1, kDec, 4, "-2.1", "-3"},
      {2, 1, kDec, 4, "-2.9", "-2"},
      {4, 1, kDec, 6, "-2.7", "-3"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(CRound, PositionModes) {
  const Case cases[] = {
      // integer position: a multiple of 10^n
      {3, 0, kInt, 4, "1234.5", "1235"},
      {3, 1, kInt, 4, "1234.5", "1230"},
      {3, 3, kInt, 4, "1500", "2000"},
      {3, 4, kInt, 4, "1500", "0"},
      {1, 4, kInt, 4, "1500", "10000"},
      {1, 9, kInt, 4, "1", "1000000000"},
      // decimal position: n - 1 decimals, padded
      {3, 1, kDec, 4, "0.5", "1"},
      {3, 2, kDec, 4, "7", "7.0"},
      {2, 9, kDec, 4, "1.123456789", "1.12345678"},
      {3, 9, kDec, 4, "0.1", "0.10000000"},
      {3, 5, kDec, 4, "-0.00004", "-0.0000"},
      // significant digits: padded to n digit characters
      {3, 5, kSig, 4, "120", "120.00"},
      {3, 3, kSig, 4, "0.5", "0.50"},
      {3, 1, kSig, 4, "9.6", "10"},
      {3, 2, kSig, 4, "9.96", "10"},
      {2, 4, kSig, 4, "1234567", "1234000"},
      {1, 2, kSig, 4, "0.00101", "0.0011"},
      {2, 9, kSig, 4, "3.14159265358979", "3.14159265"},
      // any other mode keeps the number as written
      {3, 2, 3, 4, "00012.50", "00012.50"},
      {3, 2, 255, 4, "1,234.5678", "1,234.5678"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(CRound, ZeroSignsAndLooseNumberTexts) {
  const Case cases[] = {
      // zero rounds like any other number
      {3, 3, kDec, 4, "0", "0.00"},
      {3, 1, kDec, 4, "0", "0"},
      {1, 2, kInt, 4, "000", "0"},
      {3, 2, kSig, 4, "0", "0.0"},
      {3, 2, kDec, 4, "-0", "0.0"},
      // a magnitude that rounds to zero keeps its sign
      {3, 1, kDec, 4, "-0.4", "-0"},
      // a text is read by its value, whatever its spelling
      {3, 1, kDec, 4, "+5.5", "6"},
      {3, 2, kSig, 4, "+123.4", "120"},
      {3, 2, kSig, 4, "00123.4", "120"},
      {3, 2, kSig, 4, ".0456", "0.046"},
      {3, 2, kDec, 4, "5.", "5.0"},
      {3, 1, kSig, 4, "1.5E3", "2000"},
      {3, 2, kSig, 4, "1.23e2", "120"},
      // more than 15 significant digits are read as 15
      {3, 3, kDec, 4, "0.30000000000000004", "0.30"},
      {2, 9, kDec, 4, "1.0000000000000001", "1.00000000"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

// Magnitudes whose general-format text would be an exponent form still come
// back in fixed notation and read as the rounded number.
TEST(CRound, TinyAndHugeMagnitudesStayFixed) {
  const Case cases[] = {
      {3, 1, kSig, 4, "0.0000045", "0.000005"},
      {3, 1, kSig, 4, "4.5e-6", "0.000005"},
      {3, 2, kSig, 4, "-1.2345E-8", "-0.000000012"},
      {3, 3, kDec, 4, "0.0000001", "0.00"},
      {1, 3, kDec, 4, "0.0000001", "0.01"},
      {1, 1, kInt, 4, "999999999999999", "1000000000000000"},
      {3, 1, kDec, 4, "999999999999999.5", "1000000000000000"},
      {3, 3, kDec, 4, "1.23E20", "123000000000000000000.00"},
      {2, 2, kSig, 4, "-98765432109876543210", "-98000000000000000000"},
      {3, 2, kInt, 4, "1234567890123.45", "1234567890100"},
  };
  expectCases(std::begin(cases), std::end(cases));
  const std::string tiny = rule(2, 2, kSig).roundText("1.234e-300");
  EXPECT_EQ(tiny, "0." + std::string(299, '0') + "12");
  EXPECT_DOUBLE_EQ(plat::strToFloat(tiny), 1.2e-300);
  const std::string huge = rule(3, 1, kDec).roundText("1e300");
  EXPECT_EQ(huge, "1" + std::string(300, '0'));
  EXPECT_DOUBLE_EQ(plat::strToFloat(huge), 1e300);
}

TEST(CRound, NotANumberGivesEmptyTextUnlessMethodZero) {
  const char* bad[] = {"",     " ",   "12 ",  " 12", "1.2.3", "1-2",  "--1", "+-1",   "e5",  "1e",
                       "1e+",  ".",   "-",    "inf", "nan",   "NAN",  "0x10", "1e400", "12円", "１２",
                       "1 000", "1;2", "\t1", ",",   ",,,",   "-,"};
  for (std::uint8_t method = 1; method <= 4; ++method) {
    for (std::uint8_t mode : {kSig, kInt, kDec, std::uint8_t{7}}) {
      for (unsigned digits : {0u, 2u}) {
        const CRound r = rule(method, digits, mode);
        for (const char* text : bad)
          EXPECT_EQ(r.roundText(text), "") << "method " << int(method) << " mode " << int(mode) << " \"" << text << "\"";
      }
    }
  }
  const CRound none = rule(0, 2, kDec);
  for (const char* text : bad) EXPECT_EQ(none.roundText(text), text);
  EXPECT_EQ(none.roundText("1,234.5678"), "1,234.5678");
}

TEST(CRound, ThousandsSeparatorsComeBackOnlyWhenGiven) {
  const Case cases[] = {
      {3, 2, kSig, 4, "1234567", "1200000"},
      {3, 2, kSig, 4, "-1,234,567", "-1,200,000"},
      {3, 2, kSig, 4, "1,2,3,4,5,6,7", "1,200,000"},
      {2, 3, kDec, 4, "-1234,567.891", "-1,234,567.89"},
      {2, 3, kDec, 4, "-123,4", "-1,234.00"},
      {2, 3, kDec, 4, "+1,234", "1,234.00"},
      {3, 2, kDec, 4, "999,999.96", "1,000,000.0"},
      {3, 2, kDec, 4, "1,5", "15.0"},
      {3, 0, kSig, 4, "+1234.5", "+1234.5"},
      {3, 0, kSig, 4, "+1234,.5", "+1,234.5"},
      {3, 2, 9, 4, "-12345,6", "-123,456"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(CRound, RoundValueGoesThroughTenDecimalText) {
  EXPECT_EQ(rule(3, 3, kDec).roundValue(1.005), 1.01);
  EXPECT_EQ(rule(3, 3, kDec).roundValue(2.675), 2.68);
  EXPECT_EQ(rule(3, 2, kSig).roundValue(-0.0456), -0.046);
  EXPECT_EQ(rule(1, 2, kInt).roundValue(1201), 1300);
  EXPECT_EQ(rule(3, 1, kSig).roundValue(0.000045), 0.00005);
  EXPECT_EQ(rule(3, 2, kSig).roundValue(1.5e20), 1.5e20);
  // Method 0 still takes the value to ten decimals.
  EXPECT_EQ(rule(0, 2, kDec).roundValue(0.1 + 0.2), 0.3);
  EXPECT_EQ(rule(0, 2, kDec).roundValue(1e-11), 0.0);
  EXPECT_EQ(rule(3, 2, kSig).roundValue(1e-11), 0.0);

  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(rule(3, 2, kDec).roundValue(v), plat::EConvertError);
    EXPECT_THROW(rule(0, 2, kDec).roundValue(v), plat::EConvertError);
  }
}

TEST(CRound, LargestDoubleRoundsAndReadsBack) {
  const double max = std::numeric_limits<double>::max();
  for (const CRound& r : {rule(3, 3, kDec), rule(2, 2, kInt), rule(1, 0, kSig), rule(0, 2, kDec)})
    EXPECT_EQ(r.roundValue(max), max) << r.toText();
  EXPECT_EQ(rule(3, 3, kDec).roundValue(-max), -max);
  const std::string text = rule(3, 3, kDec).roundText("1.79769313486232E308");
  EXPECT_EQ(text, "179769313486232" + std::string(294, '0') + ".00");
  EXPECT_EQ(plat::strToFloat(text), max);
  // Rounded up past it there is no double to read.
  EXPECT_THROW(rule(1, 1, kSig).roundValue(max), plat::EConvertError);
}

TEST(CRound, DefaultsSettersAndCopies) {
  CRound r;
  EXPECT_EQ(r.getMethod(), 0);
  EXPECT_EQ(r.getDigits(), 1u);
  EXPECT_EQ(r.getThreshold(), 4u);
  EXPECT_EQ(r.getPositionMode(), 2);
  EXPECT_EQ(r.getFifthSetting(), 3u);
  EXPECT_EQ(r.toText(), "02413");

  r.setDigits(12);
  r.setThreshold(10);
  EXPECT_EQ(r.getDigits(), 9u);
  EXPECT_EQ(r.getThreshold(), 9u);
  r.setMethod(200);
  r.setPositionMode(77);
  EXPECT_EQ(r.getMethod(), 200);
  EXPECT_EQ(r.getPositionMode(), 77);

  r.fromText("31257");
  CRound copy(r);
  EXPECT_EQ(copy.toText(), "31257");
  CRound assigned;
  assigned = r;
  EXPECT_EQ(assigned, r);
  EXPECT_EQ(assigned.getFifthSetting(), 7u);
  assigned = assigned;
  EXPECT_EQ(assigned.toText(), "31257");
}

TEST(CRound, TextFormReadsFieldByField) {
  const CRound start = [] {
    CRound r;
    r.fromText("41768");  // every field away from its default
    return r;
  }();
  struct FromCase {
    const char* text;
    const char* result;
  } cases[] = {
      {"02413", "02413"},
      {"32425", "32425"},
      {"3", "31768"},       // method only
      {"31", "31768"},      // method and position mode
      {"312", "31213"},     // digit count and fifth setting fall back to 1 and 3
      {"3124", "31243"},
      {"312 5", "31215"},   // a blank digit count reads as 1
      {"3124x", "31243"},
      {"32425999", "32425"},  // characters after the fifth are ignored
      {"x2425", "41768"},     // method must be a digit
      {"3x425", "31768"},
      {"32x25", "32768"},
      {" 2425", "41768"},
      {"-2425", "41768"},
      {"", "41768"},
      {"   ", "41768"},
      {"表2425", "41768"},
      {"324表5", "32415"},   // characters, not bytes: the fifth character is 5
      {"３2425", "41768"},    // full-width digits are no digits
  };
  for (const auto& c : cases) {
    CRound r = start;
    r.fromText(c.text);
    EXPECT_EQ(r.toText(), c.result) << "\"" << c.text << "\"";
  }

  CRound back;
  back.fromText(CRound().toText());
  EXPECT_EQ(back, CRound());
}

// The five-character form has one digit per field; values that do not fit
// are written as 9, which rounds the same way.
TEST(CRound, OversizedMethodAndModeKeepFiveCharacters) {
  CRound r = rule(12, 3, 40);
  EXPECT_EQ(r.toText(), "99433");
  CRound back;
  back.fromText(r.toText());
  for (const char* text : {"12.349", "1,234.5678", "-7"}) EXPECT_EQ(back.roundText(text), r.roundText(text)) << text;
  r.setPositionMode(kDec);
  back.setPositionMode(kDec);
  EXPECT_EQ(r.roundText("12.349"), "12.34");
  EXPECT_EQ(back.roundText("12.349"), "12.34");
}

namespace {

using u128 = unsigned __int128;

u128 pow10(int k) {
  u128 p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

std::string digitsOf(u128 v) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

// N x 10^q in fixed notation without trailing zeros in the fraction.
std::string plainText(u128 n, int q) {
  if (n == 0) return "0";
  std::string d = digitsOf(n);
  if (q >= 0) return d + std::string(static_cast<std::size_t>(q), '0');
  const auto decimals = static_cast<std::size_t>(-q);
  if (d.size() <= decimals) d.insert(0, decimals - d.size() + 1, '0');
  std::string text = d.substr(0, d.size() - decimals) + "." + d.substr(d.size() - decimals);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string grouped(const std::string& text) {
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  const std::size_t end = std::min(text.find('.'), text.size());
  std::string out = text.substr(0, sign);
  for (std::size_t i = sign; i < end; ++i) {
    if (i > sign && (end - i) % 3 == 0) out += ',';
    out += text[i];
  }
  return out + text.substr(end);
}

// Exact decimal rounding of (-1)^negative x m x 10^e by integer arithmetic,
// written the way the rule writes its results.
std::string reference(const CRound& r, bool negative, std::uint64_t m, int e, bool group) {
  const int n = static_cast<int>(r.getDigits());
  int q;  // the result is a multiple of 10^q
  if (r.getPositionMode() == CRound::kSignificant) {
    q = m == 0 ? e : static_cast<int>(digitsOf(m).size()) + e - n;
  } else {
    q = r.getPositionMode() == CRound::kIntegerPosition ? n : -(n > 1 ? n - 1 : 0);
  }
  u128 result;
  int scale;
  if (q <= e || m == 0) {
    result = m;
    scale = e;
  } else {
    const int drop = q - e;  // digits dropped from m
    const u128 quotient = drop > 38 ? 0 : m / pow10(drop);
    const u128 rest = drop > 38 ? m : m % pow10(drop);
    const int first = drop - 1 > 38 ? 0 : static_cast<int>((m / pow10(drop - 1)) % 10);
    bool up = false;
    const unsigned method = r.getMethod();
    if (method == CRound::kUp) up = rest != 0;
    if (method == CRound::kHalfUp) up = first >= 5;
    if (method == CRound::kAboveThreshold) up = first > static_cast<int>(r.getThreshold());
    result = quotient + (up ? 1 : 0);
    scale = q;
  }
  std::string text = plainText(result, scale);
  std::size_t dot = text.find('.');
  const std::size_t decimals = dot == std::string::npos ? 0 : text.size() - dot - 1;
  std::size_t wanted = decimals;
  if (r.getPositionMode() == CRound::kDecimalPosition && n > 1) wanted = std::max<std::size_t>(decimals, n - 1);
  if (r.getPositionMode() == CRound::kSignificant) {
    const std::size_t have = text.size() - (dot == std::string::npos ? 0 : 1);
    if (have < static_cast<std::size_t>(n)) wanted = decimals + (n - have);
  }
  if (wanted > decimals) {
    if (dot == std::string::npos) text += '.';
    text.append(wanted - decimals, '0');
  }
  if (negative && m != 0) text.insert(0, "-");
  return group ? grouped(text) : text;
}

// m x 10^e spelt one of several ways that all read as the same number.
std::string spell(std::mt19937_64& rng, bool negative, std::uint64_t m, int e, bool group) {
  std::string digits = std::to_string(m);
  std::string text;
  switch (rng() % 3) {
    case 0:  // exponent form, the point after the first digit
      text = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") +
             (rng() % 2 ? "e" : "E") + std::to_string(e + static_cast<int>(digits.size()) - 1);
      break;
    case 1:  // plain, with zeros ahead and trailing zeros behind a point
      text = std::string(rng() % 3, '0') + plainText(m, e);
      if (text.find('.') != std::string::npos) text.append(rng() % 3, '0');
      break;
    default:
      text = plainText(m, e);
      break;
  }
  if (group) text = grouped(text);
  if (negative) text.insert(0, "-");
  else if (rng() % 4 == 0) text.insert(0, "+");
  return text;
}

}  // namespace

// Random numbers of up to 15 significant digits over a wide range of
// magnitudes, random rules: the text rounding agrees with exact decimal
// rounding done in integers.
TEST(CRound, AgreesWithExactDecimalRounding) {
  std::mt19937_64 rng(20240501);
  for (int i = 0; i < 20000; ++i) {
    const auto mode = static_cast<std::uint8_t>(rng() % 3);
    // Significant digits 0 keeps the text as written (tested above).
    const auto digits = static_cast<unsigned>(mode == kSig ? 1 + rng() % 9 : rng() % 10);
    const CRound r = rule(static_cast<std::uint8_t>(1 + rng() % 5), digits, mode, static_cast<unsigned>(rng() % 10));
    const int length = 1 + static_cast<int>(rng() % 15);
    std::uint64_t m = 0;
    for (int d = 0; d < length; ++d) m = m * 10 + rng() % 10;
    if (rng() % 8 == 0) m = (m / 1000) * 1000 + 500;  // a tie behind the cut
    const int e = static_cast<int>(rng() % 46) - 28;
    const bool negative = rng() % 2 == 0, group = rng() % 6 == 0;
    const std::string in = spell(rng, negative, m, e, group);
    const bool hasCommas = in.find(',') != std::string::npos;  // short or exponent forms get none
    ASSERT_EQ(r.roundText(in), reference(r, negative, m, e, hasCommas)) << "rule " << r.toText() << " input \"" << in << "\"";
  }
}
