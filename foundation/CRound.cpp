#include "foundation/CRound.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/numtext.h"

namespace {

// A non-negative decimal held as its significant digits: value =
// 0.<d[0..n)> x 10^point, no leading or trailing zeros, n == 0 for zero.
// Rounding moves the point on the digits themselves, which binary scaling
// cannot do exactly. 15 digits and a carry fit.
struct Decimal {
  char d[20];
  int n = 0;
  long point = 0;
};

constexpr int kExactDigits = 15;  // every decimal of this many digits survives a double
// Magnitudes beyond these are read by value: there the double's range and
// its own digits (subnormals, the largest double) decide.
constexpr long kPlainPointLimit = 300;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class Reading { Exact, ByValue, NotANumber };

// Reads a number text with its ',' separators ignored wherever they stand,
// under the strict grammar of plat::strToFloat: optional sign, digits with
// at most one point, optional exponent. Exact when the digits fit and the
// magnitude is ordinary; ByValue asks for the one conversion through double.
Reading readDigits(std::string_view text, Decimal& x, bool& negative) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  auto peek = [&]() -> char {
    while (i < size && text[i] == ',') ++i;
    return i < size ? text[i] : '\0';
  };
  char c = peek();
  negative = c == '-';
  if (c == '+' || c == '-') {
    ++i;
    c = peek();
  }
  bool any = false, fraction = false, wide = false;
  long intCount = 0, position = 0, firstSignificant = -1;
  x.n = 0;
  int stored = 0;
  for (;; c = peek()) {
    if (isDigit(c)) {
      any = true;
      if (!fraction) ++intCount;
      if (firstSignificant < 0 && c != '0') firstSignificant = position;
      if (firstSignificant >= 0) {
        if (stored < kExactDigits) {
          x.d[stored++] = c;
          if (c != '0') x.n = stored;
        } else if (c != '0') {
          wide = true;
        }
      }
      ++position;
    } else if (c == '.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
    ++i;
  }
  if (!any) return Reading::NotANumber;
  long exp = 0;
  if (c == 'e' || c == 'E') {
    ++i;
    c = peek();
    const bool negExp = c == '-';
    if (c == '+' || c == '-') {
      ++i;
      c = peek();
    }
    if (!isDigit(c)) return Reading::NotANumber;
    for (; isDigit(c); ++i, c = peek())
      if (exp < 100000) exp = exp * 10 + (c - '0');
    if (negExp) exp = -exp;
  }
  if (peek() != '\0' || i != size) return Reading::NotANumber;
  if (x.n == 0) {
    negative = false;  // "-0" is zero
    x.point = 0;
    return Reading::Exact;
  }
  x.point = intCount - firstSignificant + exp;
  if (wide || x.point > kPlainPointLimit || x.point < -kPlainPointLimit) return Reading::ByValue;
  return Reading::Exact;
}

// |value| with 15 significant digits.
Decimal decimalOf(double value) {
  Decimal x;
  if (value == 0) return x;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                               kExactDigits - 1);
  // d.dddddddddddddde[+-]xx
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (isDigit(*p)) x.d[x.n++] = *p;
  while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
  long exp = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exp);
  x.point = exp + 1;
  return x;
}

// Drops every digit behind the first `keep` ones (none when keep <= 0) and
// raises what is kept by one unit of its last place when the method says so.
void roundAt(Decimal& x, long keep, std::uint8_t method, unsigned threshold) {
  if (x.n == 0 || keep >= x.n) return;  // nothing behind the point
  // What is dropped is not zero: the digits end on a non-zero one.
  const char first = keep >= 0 ? x.d[keep] : '0';
  bool up = false;
  switch (method) {
    case CRound::kUp:
      up = true;
      break;
    case CRound::kHalfUp:
      up = first > '4';
      break;
    case CRound::kAboveThreshold:
      up = first > static_cast<char>('0' + threshold);
      break;
    default:
      break;
  }
  const long unitPlace = x.point - keep;  // 10^unitPlace is the last kept digit's unit
  x.n = keep > 0 ? static_cast<int>(keep) : 0;
  if (up) {
    int i = x.n;
    while (i > 0 && x.d[i - 1] == '9') --i;
    if (i == 0) {  // 999 -> 1000, or nothing kept -> one unit
      x.point = unitPlace + x.n + 1;
      x.d[0] = '1';
      x.n = 1;
      return;
    }
    ++x.d[i - 1];
    x.n = i;
    return;
  }
  while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
}

// Fixed notation at every magnitude: the general number format's plain
// texts ("0.012", "1200", "0") with at least `minFraction` decimals and
// `minDigits` digit characters (zeros added behind), "-" ahead when
// negative, and with `group` the integer digits in threes.
std::string writeFixed(const Decimal& x, bool negative, long minFraction, long minDigits, bool group) {
  const long n = x.n;
  const long intDigits = (n == 0 || x.point <= 0) ? 1 : x.point;
  long frac = n == 0 ? 0 : (x.point <= 0 ? n - x.point : (n > x.point ? n - x.point : 0));
  if (frac < minFraction) frac = minFraction;
  if (intDigits + frac < minDigits) frac = minDigits - intDigits;
  const long commas = group ? (intDigits - 1) / 3 : 0;
  std::string out(static_cast<std::size_t>((negative ? 1 : 0) + intDigits + commas + (frac > 0 ? frac + 1 : 0)), '0');
  char* p = out.data();
  if (negative) *p++ = '-';
  // Digit of index k (0-based from the first significant one), '0' outside.
  auto digit = [&](long k) { return k >= 0 && k < n ? x.d[k] : '0'; };
  const long intStart = x.point > 0 ? 0 : n;  // below 1 the integer part is "0"
  for (long i = 0; i < intDigits; ++i) {
    if (group && i > 0 && (intDigits - i) % 3 == 0) *p++ = ',';
    *p++ = digit(intStart + i);
  }
  if (frac > 0) {
    *p++ = '.';
    for (long j = 0; j < frac; ++j) *p++ = digit(x.point + j);
  }
  return out;
}

// Characters a number text may hold; an exponent form is a number too.
bool hasNumberCharacters(std::string_view s) {
  if (s.empty()) return false;
  int points = 0;
  for (char c : s) {
    if (c == '.') ++points;
    else if (!isDigit(c) && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
  }
  return points <= 1;
}

// "1234567.8" -> "1,234,567.8"; a sign stops the grouping. For texts kept
// as they were written.
std::string groupThousands(const std::string& text) {
  const std::string s = removeCommas(text);
  if (!hasNumberCharacters(s)) return text;
  const std::size_t dot = s.find('.');
  const std::string intPart = s.substr(0, dot);
  const std::string rest = dot == std::string::npos ? std::string() : s.substr(dot);
  std::string groups;
  std::size_t i = intPart.size();
  while (i > 3 && intPart[i - 4] != '-') {
    groups.insert(0, "," + intPart.substr(i - 3, 3));
    i -= 3;
  }
  return intPart.substr(0, i) + groups + rest;
}

unsigned digitValue(std::string_view ch) {
  return ch.size() == 1 && isDigit(ch[0]) ? static_cast<unsigned>(ch[0] - '0') : 10u;
}

}  // namespace

std::string CRound::roundText(const std::string& text) const {
  if (method_ == kNone) return text;
  try {
    const bool grouped = text.find(',') != std::string::npos;
    Decimal x;
    bool negative = false;
    switch (readDigits(text, x, negative)) {
      case Reading::NotANumber:
        return std::string();
      case Reading::ByValue: {
        const std::optional<double> value = plat::tryStrToFloat(removeCommas(text));
        if (!value) return std::string();
        x = decimalOf(*value);
        negative = *value < 0;
        break;
      }
      case Reading::Exact:
        break;
    }
    const long n = digits_;
    if (positionMode_ == kSignificant && n > 0) {
      roundAt(x, n, method_, threshold_);
      return writeFixed(x, negative, 0, n, grouped);
    }
    if (positionMode_ == kIntegerPosition || positionMode_ == kDecimalPosition) {
      // A whole multiple of 10^k; k < 0 keeps -k decimals.
      const long k = positionMode_ == kIntegerPosition ? n : -(n > 1 ? n - 1 : 0);
      roundAt(x, x.point - k, method_, threshold_);
      return writeFixed(x, negative, k < 0 ? -k : 0, 0, grouped);
    }
    // Kept as written: significant digits 0, or a mode we do not know.
    return grouped ? groupThousands(removeCommas(text)) : text;
  } catch (const std::exception&) {
    return std::string();
  }
}

double CRound::roundValue(double value) const {
  return plat::strToFloat(roundText(plat::formatFixed(value, 10)));
}

std::string CRound::toText() const {
  auto digit = [](unsigned v) { return static_cast<char>('0' + (v > 9 ? 9 : v)); };
  return std::string{digit(method_), digit(positionMode_), digit(threshold_), digit(digits_), digit(fifth_)};
}

void CRound::fromText(std::string_view text) {
  if (plat::cp932::trim(text).empty()) return;
  std::string_view ch[5];
  std::size_t count = 0;
  plat::cp932::forEachChar(text, [&](std::string_view c, std::size_t) {
    if (count < 5) ch[count++] = c;
  });
  const unsigned method = digitValue(ch[0]);
  if (method > 9) return;
  method_ = static_cast<std::uint8_t>(method);
  const unsigned mode = digitValue(ch[1]);
  if (mode > 9) return;
  positionMode_ = static_cast<std::uint8_t>(mode);
  const unsigned threshold = digitValue(ch[2]);
  if (threshold > 9) return;
  setThreshold(threshold);
  const unsigned digits = digitValue(plat::cp932::trim(ch[3]));
  setDigits(digits > 9 ? 1 : digits);
  const unsigned fifth = digitValue(plat::cp932::trim(ch[4]));
  fifth_ = fifth > 9 ? 3 : fifth;
}
