#pragma once
// Settings of the macro's rounding functions: how their method and position
// arguments read, the rounding codes of the system rounding variables, and
// the rule they build.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/CRound.h"

namespace Script::ops {

// Method argument: "cut" or 0 cut, "45" or 1 half-up, "up" or 2 up, "*" or 3
// up above the threshold, "#" or 4 none; any other text or number up above
// the threshold. Texts compare exactly; a number is truncated first.
std::uint8_t methodOfText(std::string_view text);
std::uint8_t methodOfNumber(double number);
// Position argument: ".#" or 0 decimal position, "#." or 1 integer
// position, "#<" or 2 significant digits; anything else decimal position.
std::uint8_t positionModeOfText(std::string_view text);
std::uint8_t positionModeOfNumber(double number);
// A digit count or threshold argument: truncated toward zero; below 0 is 0
// (the rule caps it at 9).
unsigned settingOfNumber(double number);

// The system variable that a rounding code names ("M" -> "$MRound"); the
// code is trimmed and its case ignored. Empty for a text that is no code.
std::string roundingCodeVariable(std::string_view text);

// What a rounding call collects from its arguments; the defaults are those
// of a call that gives no more than the value.
struct RoundSettings {
  unsigned digits = 0;
  std::uint8_t method = CRound::kCut;
  std::uint8_t positionMode = CRound::kDecimalPosition;
  unsigned threshold = 4;

  // Digits, method, position mode, threshold, in that order.
  void applyTo(CRound& rule) const;
};

}  // namespace Script::ops
