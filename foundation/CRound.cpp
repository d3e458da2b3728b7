#include "foundation/CRound.h"

#include <cmath>
#include <exception>
#include <optional>

#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/numtext.h"

namespace {

// A non-negative decimal held as its significant digits: value =
// 0.<digits> x 10^point. No leading or trailing zeros in digits; no digits
// means zero. Moving the point is exact, which binary scaling is not.
struct Decimal {
  std::string digits;
  long point = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Plain or exponent form without sign: "12.5", ".0456", "1200.0", "1.5E-6".
// Only texts this unit made itself come here; anything else is a fault.
Decimal parseDecimal(std::string_view s) {
  Decimal d;
  std::size_t i = 0;
  long intDigits = 0;
  bool any = false;
  for (; i < s.size() && isDigit(s[i]); ++i, ++intDigits, any = true) d.digits += s[i];
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isDigit(s[i]); ++i, any = true) d.digits += s[i];
  long exp = 0;
  if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    std::size_t start = i;
    for (; i < s.size() && isDigit(s[i]) && i - start < 6; ++i) exp = exp * 10 + (s[i] - '0');
    if (i == start) any = false;
    if (neg) exp = -exp;
  }
  if (!any || i != s.size()) throw plat::EConvertError("'" + std::string(s) + "' is not a valid number");
  d.point = intDigits + exp;
  std::size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) return Decimal{};
  d.digits.erase(0, lead);
  d.point -= static_cast<long>(lead);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// The general number format's plain texts ("0.012", "1200", "0"), but in
// fixed notation at every magnitude.
std::string writeDecimal(const Decimal& d) {
  if (d.digits.empty()) return "0";
  const long size = static_cast<long>(d.digits.size());
  if (d.point <= 0) return "0." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
  if (d.point >= size) return d.digits + std::string(static_cast<std::size_t>(d.point - size), '0');
  return d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
}

// Text x 10^k.
std::string shift(std::string_view text, long k) {
  Decimal d = parseDecimal(text);
  if (!d.digits.empty()) d.point += k;
  return writeDecimal(d);
}

// |value| with 15 significant digits in fixed notation.
std::string magnitudeText(double value) { return writeDecimal(parseDecimal(plat::floatToStr(std::fabs(value)))); }

// Digits only, no sign: "999" -> "1000".
std::string increment(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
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

// "1234567.8" -> "1,234,567.8"; a sign stops the grouping.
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

// "<integer part>.0", the integer part raised by one when the method says so.
std::string CRound::roundAtPoint(std::string text) const {
  std::size_t dot = text.find('.');
  if (dot == std::string::npos) {
    dot = text.size();
    text += ".0";
  }
  std::string intPart = dot == 0 ? std::string("0") : text.substr(0, dot);
  const std::string_view fraction = std::string_view(text).substr(dot + 1);
  bool up = false;
  switch (method_) {
    case kUp:
      up = fraction.find_first_not_of('0') != std::string_view::npos;
      break;
    case kHalfUp:
      up = !fraction.empty() && fraction[0] > '4';
      break;
    case kAboveThreshold:
      up = !fraction.empty() && fraction[0] > static_cast<char>('0' + threshold_);
      break;
    default:
      break;
  }
  if (up) intPart = increment(intPart);
  return intPart + ".0";
}

std::string CRound::roundSignificant(const std::string& text, double value) const {
  const long n = digits_;
  if (n == 0) return text;
  std::string t = magnitudeText(value);
  if (t.find('.') == std::string::npos) t += ".0";
  t.erase(0, t.find_first_not_of('0'));  // "0.0456" -> ".0456"
  const long c = static_cast<long>(t.find('.')) + 1;
  long f = n;
  if (c == 1) {
    // Below 1: the zeros that open the fraction are not significant.
    const std::size_t first = t.find_first_not_of('0', 1);
    if (first != std::string::npos) f += static_cast<long>(first) - 1;
  }
  t = shift(roundAtPoint(shift(t, f - c + 1)), c - f - 1);
  long have = 0;
  for (char ch : t)
    if (isDigit(ch)) ++have;
  if (have < n) {
    if (t.find('.') == std::string::npos) t += '.';
    t.append(static_cast<std::size_t>(n - have), '0');
  }
  return value < 0 ? "-" + t : t;
}

std::string CRound::roundPosition(double value) const {
  const long n = digits_;
  const long k = positionMode_ == kIntegerPosition ? n : -(n > 1 ? n - 1 : 0);
  std::string t = shift(roundAtPoint(shift(magnitudeText(value), -k)), k);
  if (k < 0) {
    std::size_t dot = t.find('.');
    if (dot == std::string::npos) {
      dot = t.size();
      t += '.';
    }
    const std::size_t decimals = t.size() - dot - 1;
    if (decimals < static_cast<std::size_t>(-k)) t.append(static_cast<std::size_t>(-k) - decimals, '0');
  }
  return value < 0 ? "-" + t : t;
}

std::string CRound::roundText(const std::string& text) const {
  if (method_ == kNone) return text;
  try {
    const bool grouped = text.find(',') != std::string::npos;
    std::string s = removeCommas(text);
    if (!hasNumberCharacters(s)) return std::string();
    const std::optional<double> value = plat::tryStrToFloat(s);
    if (!value) return std::string();
    std::string out;
    switch (positionMode_) {
      case kSignificant:
        out = roundSignificant(s, *value);
        break;
      case kIntegerPosition:
      case kDecimalPosition:
        out = roundPosition(*value);
        break;
      default:
        out = std::move(s);
        break;
    }
    return grouped ? groupThousands(out) : out;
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
