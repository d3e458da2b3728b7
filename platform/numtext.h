#pragma once
// Locale-independent number texts. Nothing here consults the C locale, so a
// GUI that calls setlocale cannot change how numbers are read or written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Strict readers: the whole text must be the number (no blanks, no commas);
// otherwise EConvertError. Accepts an optional sign, digits, a decimal
// point and an exponent ("1e3", ".5", "5." are fine). Hexadecimal, "inf" and
// "nan" are refused. A text beyond the largest double is refused too, except
// up to floatToStr's own text of it ("1.79769313486232E308"), which reads as
// the largest double: every text floatToStr writes reads back.
double strToFloat(std::string_view s);
std::int64_t strToInt(std::string_view s);
int strToInt32(std::string_view s);

// Non-throwing forms.
std::optional<double> tryStrToFloat(std::string_view s);
std::optional<std::int64_t> tryStrToInt(std::string_view s);

// General format with 15 significant digits: fixed notation for
// 1e-5 <= |x| < 1e15 with trailing zeros cut ("0.1", "1234.5", "100"),
// the E form otherwise ("1E15", "1.5E-6", "-2.25E20"). Zero and negative
// zero give "0". Non-finite values give "NAN", "INF" and "-INF".
std::string floatToStr(double v);

// Fixed notation with exactly `decimals` digits after the point, rounded
// correctly from the binary value as printf's "%.Nf" does; no grouping.
// Non-finite values give the same texts as floatToStr.
std::string formatFixed(double v, int decimals);

// Integer text.
std::string intToStr(std::int64_t v);

}  // namespace plat
