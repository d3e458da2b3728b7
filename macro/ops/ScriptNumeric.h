#pragma once
// Numbers of the macro language's arithmetic and comparison. A value is its
// text: numbers are read from the text on every use and every computed
// number is written back as the canonical number text, so these helpers work
// on texts and doubles only.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Script::ops {

// The number a value text holds: optional blanks, an optional sign, digits
// with at most one ".", an optional exponent, optional blanks. Nothing else
// is a number: no ",", no hexadecimal, no "INF"/"NAN", no overflow.
std::optional<double> readNumber(std::string_view text);
// As readNumber, 0 for a text that holds no number.
double numberOrZero(std::string_view text);
// A whole number in decimal (no blanks around it); none otherwise.
std::optional<std::int64_t> readInteger(std::string_view text);

// The canonical text of a computed number (ten decimals, trailing zeros and
// point cut). A non-finite number has no text that would read back, so it
// raises a standard exception (std::overflow_error for an infinity,
// std::domain_error for an undefined number), which the runner reports.
std::string numberText(double value);
// The number numberText(value) reads back as, found without writing the
// text. Below 2^19 in magnitude the text's ten decimals are the number
// rounded half to even (as the text is written), and the number the text
// reads as is those decimals over 10^10, one exact division. From 2^19 on
// a double's spacing exceeds 10^-10, so the text reads back as the number
// itself. None for a number that is not finite (it has no text).
inline std::optional<double> canonicalNumber(double value);
// 2^19: below it the ten decimals decide the double.
inline constexpr double kCanonicalLimit = 524288.0;
// The same, from the double's bits alone.
std::optional<double> canonicalNumberExact(double value);

std::string integerText(std::int64_t value);

// Mostly without the bits: below 2^51 every half is a double, and the
// product rounds monotonically, so t = value * 10^10 lies on the same side
// of a half as the exact product; only t on a half leaves the tie to the
// bits.
inline std::optional<double> canonicalNumber(double value) {
  const double t = value * 1e10;
  if (!(std::fabs(t) < 0x1p51)) {
    const double size = std::fabs(value);
    return size >= kCanonicalLimit && size <= 0x1.fffffffffffffp+1023 ? std::optional<double>(value)
                                                                       : canonicalNumberExact(value);
  }
  double decimals = static_cast<double>(static_cast<std::int64_t>(t));
  const double part = std::fabs(t - decimals);  // exact
  if (part >= 0.5) {
    if (part == 0.5) return canonicalNumberExact(value);
    decimals += t < 0 ? -1.0 : 1.0;
  }
  return decimals == 0.0 ? 0.0 : decimals / 1e10;
}

// Truncation toward zero to 64 bits; none when the number lies outside the
// 64-bit range (or is not finite).
std::optional<std::int64_t> truncate64(double value);

// Divisors below this magnitude count as zero.
inline constexpr double kMinDivisor = 1e-6;
inline bool isNearZero(double value) { return std::fabs(value) < kMinDivisor; }

// "/": left / right, 0 for a near-zero divisor.
double divide(double left, double right);

enum class IntegerStatus { Ok, DivisionByZero, OutOfRange };
struct IntegerResult {
  IntegerStatus status;
  std::int64_t value;
};
// "\": the quotient truncated toward zero; 0 for a near-zero divisor;
// OutOfRange when the quotient does not fit 64 bits.
IntegerResult divideInteger(double left, double right);
// "%": the remainder of the truncated operands, with the sign of the
// dividend. DivisionByZero for a near-zero divisor and for a divisor that
// truncates to 0; OutOfRange when an operand does not fit 64 bits.
IntegerResult integerRemainder(double left, double right);

// "^": base raised to exponent, computed in extended precision. None (the
// domain error) for a negative base with an exponent that is no 32-bit
// integer, and for 0 ^ 0 (both magnitudes below 1e-6).
std::optional<double> power(double base, double exponent);
// Message of the domain error of "^".
std::string powerDomainMessage(double base, double exponent);

enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
// The comparison of two values of one type by its operators.
template <class T>
inline bool compareWith(Comparison op, const T& left, const T& right) {
  switch (op) {
    case Comparison::Equal: return left == right;
    case Comparison::NotEqual: return left != right;
    case Comparison::Less: return left < right;
    case Comparison::LessOrEqual: return left <= right;
    case Comparison::Greater: return left > right;
    case Comparison::GreaterOrEqual: return left >= right;
  }
  return false;
}
// Exact comparison of two numbers (no tolerance).
inline bool compareNumbers(Comparison op, double left, double right) { return compareWith(op, left, right); }
// Byte-wise comparison of two texts as unsigned bytes, a proper prefix
// sorting first; no locale collation.
bool compareTexts(Comparison op, std::string_view left, std::string_view right);
// The ordering comparisons accept NULL operands unless the debug level text
// asks for the NULL check.
bool allowsNullOperands(std::string_view debugLevel);

}  // namespace Script::ops
