/*
 * Maps each math enumerator onto its <cmath> function, reads the number in a "val" text, and
 * decodes the band operator of "pos".
 */
#include "macro/ops/ScriptMath.h"

#include <cmath>

#include "foundation/TextUtils.h"
#include "macro/ops/ScriptNumeric.h"

namespace Script::ops {

double applyMath(MathFunction function, double x) {
  switch (function) {
    case MathFunction::Abs: return std::fabs(x);
    case MathFunction::Sqrt: return std::sqrt(x);
    case MathFunction::Sin: return std::sin(x);
    case MathFunction::Cos: return std::cos(x);
    case MathFunction::Tan: return std::tan(x);
    case MathFunction::ATan: return std::atan(x);
    case MathFunction::Log10: return std::log10(x);
    case MathFunction::Ln: return std::log(x);
  }
  // Reached only for a value outside the listed enumerators; the argument comes back unchanged.
  return x;
}

// Full-width characters become ASCII first, then numberOrZero trims the blanks and gives 0 for
// non-numbers.
double numberInText(std::string_view text) { return numberOrZero(toHalfWidthAlphanumeric(text)); }

std::optional<bool> bandInclusive(std::string_view operatorText) {
  // Matching is exact, so "< " with a blank gives none.
  if (operatorText == "<") return false;
  if (operatorText == "<=") return true;
  return std::nullopt;
}

}  // namespace Script::ops
