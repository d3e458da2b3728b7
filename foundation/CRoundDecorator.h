#pragma once
// The rounding setting of one quantity of an item (its quantity, amount and
// unit-price roundings) or of a macro rounding call: an own rule and a
// rounding type. Type 0 rounds with the own rule; types 1 to 23 round with
// the rule that the macro system variable of that type holds, so one
// setting of the estimate is shared by every item that names it.
//
// Text form (the record fields VRound, MRound and PRound): the type's
// letter followed by the own rule's five-character form; a new holder
// reads "R02413".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/CRound.h"

class CRoundDecorator {
 public:
  // Looks a macro system variable up: its value text, or none when the
  // variable does not exist.
  using VariableLookup = std::function<std::optional<std::string>(const std::string& name)>;

  CRoundDecorator() = default;
  explicit CRoundDecorator(std::uint8_t type) : type_(type) {}
  // Takes both rules and the type, then reloads the system rule.
  CRoundDecorator(const CRoundDecorator& other);
  CRoundDecorator& operator=(const CRoundDecorator& other);

  void setMethod(std::uint8_t method) { rule_.setMethod(method); }
  void setDigits(unsigned digits) { rule_.setDigits(digits); }
  void setPositionMode(std::uint8_t mode) { rule_.setPositionMode(mode); }
  void setType(std::uint8_t type) { type_ = type; }
  std::uint8_t getType() const { return type_; }
  void setRule(const CRound& rule) { rule_ = rule; }
  CRound getRule() const { return rule_; }
  // The rule last read from the type's system variable.
  CRound getSystemRule() const { return systemRule_; }

  // Reloads the system rule, then rounds with the own rule (type 0) or the
  // system rule. round() passes on the rule's conversion error.
  double round(double value);
  std::string roundText(const std::string& text);

  std::string toText() const;
  // A blank text changes nothing. A leading ASCII letter selects the type
  // (a letter of no type, a lower-case letter and "R" give 0) and is taken
  // off; otherwise the type becomes 0. The rest is read into the own rule.
  void fromText(const std::string& text);

  // Macro system variable of a type; empty for 0 and types outside 1..23.
  static std::string variableName(std::uint8_t type);
  // Type of a text-form letter; 0 for anything else.
  static std::uint8_t typeOfLetter(char letter);
  static char letterOfType(std::uint8_t type);

  // Where system variables are read; the macro language installs it. With
  // none installed no variable exists and the system rule keeps its
  // settings.
  static void setVariableLookup(VariableLookup lookup);
  static void resetForTest();

 private:
  void reloadSystemRule();

  CRound rule_;
  CRound systemRule_;
  std::uint8_t type_ = 0;
};
