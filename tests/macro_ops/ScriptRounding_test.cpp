/*
 * Checks how the settings of the rounding calls map onto a CRound rule: the method and position
 * codes given as text or number, digit settings, rounding-code variable names, and the texts the
 * finished rule produces. Settings go through RoundSettings::applyTo onto a default CRound, and
 * roundText then turns a value text into its rounded text.
 */
#include "macro/ops/ScriptRounding.h"

#include <gtest/gtest.h>

namespace {

using namespace Script::ops;

TEST(ScriptRounding, MethodAndPositionTables) {
  // Method texts match exactly. Upper case or a leading blank does not match and gives
  // kAboveThreshold, the same result as the code "*".
  EXPECT_EQ(methodOfText("cut"), CRound::kCut);
  EXPECT_EQ(methodOfText("45"), CRound::kHalfUp);
  EXPECT_EQ(methodOfText("up"), CRound::kUp);
  EXPECT_EQ(methodOfText("*"), CRound::kAboveThreshold);
  EXPECT_EQ(methodOfText("#"), CRound::kNone);
  EXPECT_EQ(methodOfText("CUT"), CRound::kAboveThreshold);
  EXPECT_EQ(methodOfText(" 45"), CRound::kAboveThreshold);
  // Numbers are cut toward zero: 1.9 acts as 1 (kHalfUp) and -0.5 as 0 (kCut). 3, 5 and a value
  // past 32 bits all give kAboveThreshold.
  EXPECT_EQ(methodOfNumber(0), CRound::kCut);
  EXPECT_EQ(methodOfNumber(1.9), CRound::kHalfUp);
  EXPECT_EQ(methodOfNumber(2), CRound::kUp);
  EXPECT_EQ(methodOfNumber(3), CRound::kAboveThreshold);
  EXPECT_EQ(methodOfNumber(4), CRound::kNone);
  EXPECT_EQ(methodOfNumber(-0.5), CRound::kCut);
  EXPECT_EQ(methodOfNumber(5), CRound::kAboveThreshold);
  EXPECT_EQ(methodOfNumber(4294967297.0), CRound::kAboveThreshold);

  // An unknown position text falls back to kDecimalPosition. As a number, 2.5 cuts to 2
  // (kSignificant), and -1 gives decimal.
  EXPECT_EQ(positionModeOfText(".#"), CRound::kDecimalPosition);
  EXPECT_EQ(positionModeOfText("#."), CRound::kIntegerPosition);
  EXPECT_EQ(positionModeOfText("#<"), CRound::kSignificant);
  EXPECT_EQ(positionModeOfText("x"), CRound::kDecimalPosition);
  EXPECT_EQ(positionModeOfNumber(0), CRound::kDecimalPosition);
  EXPECT_EQ(positionModeOfNumber(1), CRound::kIntegerPosition);
  EXPECT_EQ(positionModeOfNumber(2.5), CRound::kSignificant);
  EXPECT_EQ(positionModeOfNumber(-1), CRound::kDecimalPosition);
}

TEST(ScriptRounding, SettingsAreTruncatedAndNeverNegative) {
  // Cuts toward zero and clamps negatives to 0.
  EXPECT_EQ(settingOfNumber(2.9), 2u);
  EXPECT_EQ(settingOfNumber(0), 0u);
  EXPECT_EQ(settingOfNumber(-3), 0u);
  CRound rule;
  RoundSettings{settingOfNumber(12), CRound::kHalfUp, CRound::kIntegerPosition, settingOfNumber(12)}.applyTo(rule);
  // Asked for 12 digits and a threshold of 12, the rule reports 9 for both.
  EXPECT_EQ(rule.getDigits(), 9u);
  EXPECT_EQ(rule.getThreshold(), 9u);
  EXPECT_EQ(rule.getMethod(), CRound::kHalfUp);
  EXPECT_EQ(rule.getPositionMode(), CRound::kIntegerPosition);
}

TEST(ScriptRounding, RoundingCodes) {
  // Surrounding blanks, including a tab, are trimmed and the code is upper-cased before it is
  // wrapped as "$" + code + "Round". Unknown codes and the empty text give "".
  EXPECT_EQ(roundingCodeVariable("M"), "$MRound");
  EXPECT_EQ(roundingCodeVariable(" m "), "$MRound");
  EXPECT_EQ(roundingCodeVariable("uv"), "$UVRound");
  EXPECT_EQ(roundingCodeVariable("Tv\t"), "$TVRound");
  EXPECT_EQ(roundingCodeVariable("R"), "");
  EXPECT_EQ(roundingCodeVariable("V02413"), "");
  EXPECT_EQ(roundingCodeVariable(""), "");
}

// The rule the calls build, applied to value texts.
TEST(ScriptRounding, RulesOfTheCalls) {
  struct Case {
    RoundSettings settings;
    const char* in;
    const char* out;
  } cases[] = {
      {{}, "2.7", "2"},                                                                   // round[2.7]
      {{0, CRound::kHalfUp}, "2.5", "3"},                                                 // round45[2.5]
      {{2, CRound::kHalfUp}, "1.25", "1.3"},                                              // round45[1.25:2]
      {{3, CRound::kHalfUp}, "1234.567", "1234.57"},                                      // round[1234.567:3:"45"]
      {{2, CRound::kCut, CRound::kIntegerPosition}, "1234.5", "1200"},                    // roundd[1234.5:2:"#."]
      {{2, CRound::kUp}, "1.201", "1.3"},                                                 // roundu[1.201:2]
      {{2, CRound::kHalfUp, CRound::kSignificant}, "123.456", "120"},                     // rounde[123.456:2:"45"]
      {{3, CRound::kCut, CRound::kSignificant}, "123.456", "123"},                        // rounde[x:3]
  };
  // Each case builds a fresh CRound so no setting carries over. The digit count names the decimal
  // place that is rounded away: with 2, "1.25" half-up becomes "1.3". In integer position, 2
  // digits cut 1234.5 to 1200.
  for (const Case& c : cases) {
    CRound rule;
    c.settings.applyTo(rule);
    EXPECT_EQ(rule.roundText(c.in), c.out) << c.in;
  }
}

}  // namespace
