/*
 * Reads the method and position arguments of the macro's rounding functions from text or from
 * numbers, clamps digit-count and threshold numbers, maps rounding codes to system variable names,
 * and copies the collected settings into a CRound rule. Text arguments compare exactly, while
 * numbers go through tableIndex first, so both forms land on the same CRound constants.
 */
#include "macro/ops/ScriptRounding.h"

#include <cmath>

#include "platform/cp932.h"

namespace Script::ops {

namespace {
// Truncated toward zero; anything outside the tables' small range maps to a
// value no table holds.
int tableIndex(double number) {
  // NaN fails this comparison as well, so it gets -1 like any large value. Truncation sends -0.5
  // to 0, so methodOfNumber(-0.5) reads as kCut.
  if (!(std::fabs(number) < 1000.0)) return -1;
  return static_cast<int>(std::trunc(number));
}
}  // namespace

std::uint8_t methodOfText(std::string_view text) {
  if (text == "cut") return CRound::kCut;
  if (text == "45") return CRound::kHalfUp;
  if (text == "up") return CRound::kUp;
  if (text == "#") return CRound::kNone;
  // "*" and every unlisted text end here, as 3 and any other number do in methodOfNumber.
  return CRound::kAboveThreshold;
}

std::uint8_t methodOfNumber(double number) {
  switch (tableIndex(number)) {
    case 0: return CRound::kCut;
    case 1: return CRound::kHalfUp;
    case 2: return CRound::kUp;
    case 4: return CRound::kNone;
    default: return CRound::kAboveThreshold;
  }
}

std::uint8_t positionModeOfText(std::string_view text) {
  if (text == "#.") return CRound::kIntegerPosition;
  if (text == "#<") return CRound::kSignificant;
  return CRound::kDecimalPosition;
}

std::uint8_t positionModeOfNumber(double number) {
  switch (tableIndex(number)) {
    case 1: return CRound::kIntegerPosition;
    case 2: return CRound::kSignificant;
    default: return CRound::kDecimalPosition;
  }
}

unsigned settingOfNumber(double number) {
  if (!(number >= 1.0)) return 0;  // NaN and everything below 1
  if (number >= 1000.0) return 1000;
  // Between 1 and 1000 the value is truncated: 2.7 gives 2.
  return static_cast<unsigned>(number);
}

std::string roundingCodeVariable(std::string_view text) {
  static const char* const kCodes[] = {"M", "V", "UM", "UV", "MM", "MV", "KM", "KV", "SM", "SV", "TM", "TV"};
  // The code is trimmed and upper-cased before it is compared, so " um " becomes "UM" and yields
  // "$UMRound".
  std::string code = plat::cp932::toUpperAscii(plat::cp932::trim(text));
  for (const char* c : kCodes)
    if (code == c) return "$" + code + "Round";
  return "";
}

void RoundSettings::applyTo(CRound& rule) const {
  rule.setDigits(digits);
  rule.setMethod(method);
  rule.setPositionMode(positionMode);
  rule.setThreshold(threshold);
}

}  // namespace Script::ops
