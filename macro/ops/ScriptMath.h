#pragma once
// Computations of the macro's math and conversion functions.
#include <optional>
#include <string_view>

namespace Script::ops {

enum class MathFunction { Abs, Sqrt, Sin, Cos, Tan, ATan, Log10, Ln };
// The math library's function (angles in radians). Arguments outside the
// domain are passed on unchecked; writing the result with numberText
// refuses what is not finite.
double applyMath(MathFunction function, double x);

// "val": the number written in a text after full-width digits, signs and
// points have become ASCII; 0 when the text holds no number.
double numberInText(std::string_view text);

// The band test of "pos": its operator text "<" (false) or "<=" (true);
// none for any other text.
std::optional<bool> bandInclusive(std::string_view operatorText);
// True when the bound ends the scan for the value.
inline bool boundStops(bool inclusive, double value, double bound) {
  return inclusive ? bound >= value : bound > value;
}

}  // namespace Script::ops
