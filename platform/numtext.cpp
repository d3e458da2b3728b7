#include "platform/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/errors.h"

namespace plat {

namespace {

// from_chars accepts "inf"/"nan" and hex only on request; we also refuse a
// leading '+', which from_chars does not take, by stripping it ourselves.
bool plainNumberSyntax(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; digits = true; }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; digits = true; }
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool expDigits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; expDigits = true; }
    if (!expDigits) return false;
  }
  return i == s.size();
}

// Power of ten of the leading significant digit, plus one ("123" -> 3,
// "0.05" -> -1); syntax already checked. from_chars leaves the value
// untouched when it is out of range, so this tells overflow from underflow.
long decimalMagnitude(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  long intDigits = 0, leadZeros = 0;
  bool seen = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (seen || s[i] != '0') { seen = true; ++intDigits; }
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (seen) continue;
      if (s[i] == '0') ++leadZeros; else seen = true;
    }
  long exp = 0;
  bool negExp = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    for (; i < s.size(); ++i)
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
  }
  return (intDigits > 0 ? intDigits : -leadZeros) + (negExp ? -exp : exp);
}

// The writer's 15-digit text of the largest double, "1.79769313486232E308",
// lies just above it. A text up to that bound reads as the largest double so
// that every text floatToStr makes reads back; anything larger overflows.
bool withinLargestDoubleText(std::string_view s) {
  if (decimalMagnitude(s) != 309) return false;
  std::string digits;
  for (char c : s.substr(0, s.find_first_of("eE")))
    if (c >= '0' && c <= '9') digits += c;
  digits.erase(0, digits.find_first_not_of('0'));
  digits.erase(digits.find_last_not_of('0') + 1);
  // Same magnitude, no trailing zeros: byte order is numeric order.
  return digits <= "179769313486232";
}

std::string quoteForError(std::string_view s) {
  return "'" + std::string(s) + "' is not a valid number";
}

}  // namespace

std::optional<double> tryStrToFloat(std::string_view s) {
  if (!plainNumberSyntax(s)) return std::nullopt;
  if (s[0] == '+') s.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (p != s.data() + s.size()) return std::nullopt;
  // Underflow to zero is fine; overflow is no number we can hold.
  if (ec == std::errc::result_out_of_range && decimalMagnitude(s) > 0) {
    if (!withinLargestDoubleText(s)) return std::nullopt;
    return s[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  return v;
}

double strToFloat(std::string_view s) {
  if (auto v = tryStrToFloat(s)) return *v;
  throw EConvertError(quoteForError(s));
}

std::optional<std::int64_t> tryStrToInt(std::string_view s) {
  // One optional sign: from_chars takes a '-' but no '+', so a '+' is
  // stripped here and must not leave another sign behind.
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::int64_t strToInt(std::string_view s) {
  if (auto v = tryStrToInt(s)) return *v;
  throw EConvertError(quoteForError(s));
}

int strToInt32(std::string_view s) {
  std::int64_t v = strToInt(s);
  if (v < INT32_MIN || v > INT32_MAX) throw EConvertError(quoteForError(s));
  return static_cast<int>(v);
}

static const char* nonFinite(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

std::string floatToStr(double v) {
  if (!std::isfinite(v)) return nonFinite(v);
  if (v == 0) return "0";
  // Shortest fixed form is not wanted: 15 significant digits, then trailing
  // zeros cut, like the platform's general format.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string sci(buf, r.ptr);
  // sci = [-]d.ddddddddddddddE[+-]xx
  std::size_t epos = sci.find('e');
  int exp10 = std::stoi(sci.substr(epos + 1));
  bool neg = sci[0] == '-';
  std::string digits;
  for (std::size_t i = neg ? 1 : 0; i < epos; ++i)
    if (sci[i] != '.') digits += sci[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = neg ? "-" : "";
  if (exp10 >= -5 && exp10 < 15) {
    if (exp10 < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp10 - 1), '0');
      out += digits;
    } else if (static_cast<std::size_t>(exp10) + 1 >= digits.size()) {
      out += digits;
      out.append(exp10 + 1 - digits.size(), '0');
    } else {
      out += digits.substr(0, exp10 + 1);
      out += '.';
      out += digits.substr(exp10 + 1);
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'E';
  if (exp10 < 0) out += '-';
  out += std::to_string(std::abs(exp10));
  return out;
}

std::string formatFixed(double v, int decimals) {
  if (!std::isfinite(v)) return nonFinite(v);
  if (decimals < 0) decimals = 0;
  std::string buf(400 + static_cast<std::size_t>(decimals), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  buf.resize(r.ptr - buf.data());
  // Negative zero after rounding ("-0.00") reads as zero.
  if (buf[0] == '-' && buf.find_first_not_of("-0.") == std::string::npos) buf.erase(0, 1);
  return buf;
}

std::string intToStr(std::int64_t v) { return std::to_string(v); }

}  // namespace plat
