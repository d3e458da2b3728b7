/*
 * Tests CRoundDecorator's six-character text form: a type letter followed by a five-digit rule.
 * They also cover the mapping between types, letters and variable names, and how rounding picks a
 * rule. Type 0 rounds with its own rule. Other types round with a system rule fetched through a
 * static lookup callback, and the last rule they loaded stays in effect. The fixture backs that
 * callback with a map and counts every call, hits and misses alike.
 */
#include "foundation/CRoundDecorator.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "tests/dataitems/item_test_support.h"

namespace {

// The fixture holds the variable map and a lookup counter, so tests can change variables between
// roundings and check how often a lookup happened.
class RoundDecorator : public dataitems_test::ItemStateTest {
 protected:
  void installVariables() {
    CRoundDecorator::setVariableLookup([this](const std::string& name) -> std::optional<std::string> {
      ++lookups;
      auto it = variables.find(name);
      if (it == variables.end()) return std::nullopt;
      return it->second;
    });
  }
  std::map<std::string, std::string> variables;
  int lookups = 0;
};

// Tracing "V32425": the letter gives type 1, and the digits give method 3, position mode 2,
// threshold 4, digits 2 and a fifth setting of 5.
TEST_F(RoundDecorator, TextForm) {
  CRoundDecorator h;
  EXPECT_EQ(h.toText(), "R02413");
  h.fromText("V32425");
  EXPECT_EQ(h.getType(), 1);
  CRound r = h.getRule();
  EXPECT_EQ(r.getMethod(), 3);
  EXPECT_EQ(r.getPositionMode(), 2);
  EXPECT_EQ(r.getThreshold(), 4u);
  EXPECT_EQ(r.getDigits(), 2u);
  EXPECT_EQ(r.getFifthSetting(), 5u);
  EXPECT_EQ(h.toText(), "V32425");
}

// The letter's index in the string is the type, so types run from 0 to 23. Setting type 99 first
// proves that fromText really sets the type.
TEST_F(RoundDecorator, EveryTypeHasItsOwnLetter) {
  const std::string letters = "RVMCNABFGKLSTZEXYWPQHIJU";
  for (std::size_t t = 0; t < letters.size(); ++t) {
    CRoundDecorator h(static_cast<std::uint8_t>(t));
    EXPECT_EQ(h.toText()[0], letters[t]) << t;
    CRoundDecorator back;
    back.setType(99);
    back.fromText(h.toText());
    EXPECT_EQ(back.getType(), t) << t;
  }
  // Type 0 and the out-of-range type 24 have no variable name.
  EXPECT_EQ(CRoundDecorator::typeOfLetter('W'), 17);
  EXPECT_EQ(CRoundDecorator::variableName(17), "$GMRound");
  EXPECT_EQ(CRoundDecorator::variableName(0), "");
  EXPECT_EQ(CRoundDecorator::variableName(24), "");
}

TEST_F(RoundDecorator, ReadingTypes) {
  struct Case {
    const char* text;
    int type;
    int method;
  };
  // A lowercase, unknown or missing letter falls back to type 0, but the five digits are still
  // read. Starting from type 5 makes that change visible.
  const Case cases[] = {
      {"W12413", 17, 1}, {"v32413", 0, 3}, {"D32413", 0, 3},
      {"32413", 0, 3},   {"R12413", 0, 1},
  };
  for (const Case& c : cases) {
    CRoundDecorator h(5);
    h.fromText(c.text);
    EXPECT_EQ(h.getType(), c.type) << c.text;
    EXPECT_EQ(h.getRule().getMethod(), c.method) << c.text;
  }
}

TEST_F(RoundDecorator, BlankTextChangesNothing) {
  for (const char* text : {"", "   ", "\t"}) {
    CRoundDecorator h(1);
    h.setMethod(3);
    h.fromText(text);
    EXPECT_EQ(h.getType(), 1);
    EXPECT_EQ(h.toText(), "V32413");
  }
}

// Each roundText on type 1 makes one lookup, and a miss keeps the current system rule.
TEST_F(RoundDecorator, WithoutTheVariableTheLastSystemRuleHolds) {
  CRoundDecorator h(1);
  h.setMethod(3);
  h.setDigits(1);  // own rule would round to a whole number
  EXPECT_EQ(h.roundText("2.5"), "2.5");  // the default system rule does nothing
  installVariables();
  EXPECT_EQ(h.roundText("2.5"), "2.5");  // still no "$VRound"
  EXPECT_EQ(lookups, 1);
}

TEST_F(RoundDecorator, SystemVariableRulesEveryRoundingOfItsType) {
  installVariables();
  CRoundDecorator quantity(1), own(0);
  quantity.fromText("V00000");
  own.fromText("R32413");
  variables["$VRound"] = "32413";  // half-up, whole numbers
  EXPECT_EQ(quantity.roundText("2.5"), "3");
  EXPECT_DOUBLE_EQ(quantity.round(2.4), 2.0);
  EXPECT_EQ(own.roundText("2.5"), "3");
  // The two quantity roundings account for both lookups.
  EXPECT_EQ(lookups, 2);  // type 0 never looks

  // The other four digits are kept from the rule loaded before.
  variables["$VRound"] = "2";  // broken: only the method changes
  EXPECT_EQ(quantity.roundText("2.5"), "2");
  EXPECT_EQ(quantity.getSystemRule().toText(), "22413");

  variables.erase("$VRound");
  EXPECT_EQ(quantity.roundText("2.5"), "2");  // last loaded rule
}

// Copy construction and assignment each look up the variable when they run, and the type is copied
// with them.
TEST_F(RoundDecorator, CopiesReloadTheSystemRule) {
  CRoundDecorator h(2);
  installVariables();
  variables["$MRound"] = "31413";
  CRoundDecorator copy(h);
  EXPECT_EQ(copy.getSystemRule().toText(), "31413");
  CRoundDecorator assigned;
  variables["$MRound"] = "21413";
  assigned = h;
  EXPECT_EQ(assigned.getSystemRule().toText(), "21413");
  EXPECT_EQ(assigned.getType(), 2);
}

// Round does not catch the conversion error raised for infinity.
TEST_F(RoundDecorator, RoundPassesOnTheConversionError) {
  CRoundDecorator h;
  h.setMethod(3);
  EXPECT_THROW(h.round(std::numeric_limits<double>::infinity()), plat::EConvertError);
}

}  // namespace
