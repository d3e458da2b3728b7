#include "macro/ops/ScriptNumeric.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace Script::ops {

namespace {
// 2^63: the first magnitude a signed 64-bit integer cannot hold.
constexpr double kTwoPow63 = 9223372036854775808.0;

// The texts most values have: a sign, at most 15 digits and at most one
// point, no exponent. Their digits make an exact whole number and the
// power of ten is exact too, so the one rounding of the division gives
// what reading the text gives. False for every other text.
bool readShortDecimal(std::string_view text, double& number) {
  static constexpr double kPowerOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* at = text.data();
  const char* end = at + text.size();
  bool negative = false;
  if (at != end && (*at == '-' || *at == '+')) negative = *at++ == '-';
  std::int64_t digits = 0;
  int count = 0;
  int fraction = -1;  // digits after the point; -1: no point
  for (; at != end; ++at) {
    const char c = *at;
    if (c >= '0' && c <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + (c - '0');
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  double value = static_cast<double>(digits);
  if (fraction > 0) value /= kPowerOfTen[fraction];
  number = negative ? -value : value;
  return true;
}
}  // namespace

std::optional<double> readNumber(std::string_view text) {
  // Blanks only: a line feed or tab around a number is no blank.
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::nullopt;
  std::size_t e = text.find_last_not_of(' ');
  text = text.substr(b, e - b + 1);
  if (double number; readShortDecimal(text, number)) return number;
  return plat::tryStrToFloat(text);
}

double numberOrZero(std::string_view text) { return readNumber(text).value_or(0.0); }

std::optional<std::int64_t> readInteger(std::string_view text) { return plat::tryStrToInt(text); }

std::string numberText(double value) {
  if (std::isnan(value)) throw std::domain_error("the result of a calculation is not a number");
  if (std::isinf(value)) throw std::overflow_error("the result of a calculation is infinite");
  return floatToText(value);
}

std::optional<double> canonicalNumberExact(double value) {
  if (!(value > -kCanonicalLimit && value < kCanonicalLimit)) {
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  }
  // value = mantissa / 2^shift exactly, the mantissa below 2^53 (read from
  // the bits); the decimals stay below 2^19 * 10^10 < 2^53, exact as a
  // double. Zero, subnormals and anything below 2^-34 round to 0.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const int shift = 1075 - biased;
  if (biased == 0 || shift > 87) return 0.0;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 10000000000ULL;  // below 2^87
  // shift is at least 34 here: the quotient fits 64 bits. Half to even:
  // up when the rest passes half, or is half and the quotient odd.
  const unsigned __int128 below = (static_cast<unsigned __int128>(1) << shift) - 1;
  std::uint64_t decimals = static_cast<std::uint64_t>(scaled >> shift);
  const unsigned __int128 rest = scaled & below;
  if (rest + (decimals & 1) > (below >> 1) + 1) ++decimals;
  const double number = static_cast<double>(decimals) / 1e10;
  return (bits >> 63) != 0 && decimals != 0 ? -number : number;
}

std::string integerText(std::int64_t value) { return plat::intToStr(value); }

std::optional<std::int64_t> truncate64(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  double t = std::trunc(value);
  if (t < -kTwoPow63 || t >= kTwoPow63) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

double divide(double left, double right) { return isNearZero(right) ? 0.0 : left / right; }

IntegerResult divideInteger(double left, double right) {
  if (isNearZero(right)) return {IntegerStatus::Ok, 0};
  std::optional<std::int64_t> q = truncate64(left / right);
  if (!q) return {IntegerStatus::OutOfRange, 0};
  return {IntegerStatus::Ok, *q};
}

IntegerResult integerRemainder(double left, double right) {
  if (isNearZero(right)) return {IntegerStatus::DivisionByZero, 0};
  std::optional<std::int64_t> l = truncate64(left);
  std::optional<std::int64_t> r = truncate64(right);
  if (!l || !r) return {IntegerStatus::OutOfRange, 0};
  if (*r == 0) return {IntegerStatus::DivisionByZero, 0};
  // INT64_MIN % -1 overflows in C++; the remainder is 0 anyway.
  if (*r == -1) return {IntegerStatus::Ok, 0};
  return {IntegerStatus::Ok, *l % *r};
}

std::optional<double> power(double base, double exponent) {
  if (base < 0) {
    bool int32Exponent = exponent >= INT32_MIN && exponent <= INT32_MAX && std::trunc(exponent) == exponent;
    if (!int32Exponent) return std::nullopt;
  }
  if (isNearZero(base) && isNearZero(exponent)) return std::nullopt;
  return static_cast<double>(std::pow(static_cast<long double>(base), static_cast<long double>(exponent)));
}

std::string powerDomainMessage(double base, double exponent) {
  return std::string("演算子 ^ : ") + "不正な値が代入されました" + "\n\n左辺値 = " + plat::floatToStr(base) +
         "\n\n右辺値 = " + plat::floatToStr(exponent);
}

bool compareTexts(Comparison op, std::string_view left, std::string_view right) {
  // char_traits<char> compares as unsigned bytes, like memcmp.
  int c = left.compare(right);
  return compareWith(op, c, 0);
}

bool allowsNullOperands(std::string_view debugLevel) {
  return !plat::cp932::contains(debugLevel, "__NULL_CHECK");
}

}  // namespace Script::ops
