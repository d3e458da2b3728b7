/*
 * Keeps the type table that links each rounding type to its text-form letter and its macro system
 * variable. It routes every rounding through either the holder's own rule or a system rule
 * refreshed from one process-wide lookup. round, roundText and copying all reread the system
 * variable first, so the system rule follows the variable's current value. When no lookup is
 * installed or it finds nothing, the rule last read stays. toText and fromText pair the type's
 * letter with the own rule's five-character form.
 */
#include "foundation/CRoundDecorator.h"

#include "platform/cp932.h"

namespace {

// Letter and system variable of every type, by type number.
struct TypeRow {
  char letter;
  const char* variable;
};

// Row 0 is the own-rule type: its letter R stands for type 0, and its empty variable name means
// nothing is looked up.
const TypeRow kTypes[] = {
    {'R', ""},           {'V', "$VRound"},    {'M', "$MRound"},    {'C', "$VRoundT"},
    {'N', "$MRoundT"},   {'A', "$UVRound"},   {'B', "$UMRound"},   {'F', "$MVRound"},
    {'G', "$MMRound"},   {'K', "$KVRound"},   {'L', "$KMRound"},   {'S', "$SVRound"},
    {'T', "$SMRound"},   {'Z', "$SVRoundT"},  {'E', "$SMRoundT"},  {'X', "$TVRound"},
    {'Y', "$TMRound"},   {'W', "$GMRound"},   {'P', "$DVRound"},   {'Q', "$DVRoundT"},
    {'H', "$SPRound1"},  {'I', "$SPRound2"},  {'J', "$SPRound3"},  {'U', "$SPRound4"},
};
constexpr std::uint8_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

CRoundDecorator::VariableLookup& lookupSlot() {
  static CRoundDecorator::VariableLookup lookup;
  return lookup;
}

}  // namespace

CRoundDecorator::CRoundDecorator(const CRoundDecorator& other)
    : rule_(other.rule_), systemRule_(other.systemRule_), type_(other.type_) {
  reloadSystemRule();
}

CRoundDecorator& CRoundDecorator::operator=(const CRoundDecorator& other) {
  if (&other == this) return *this;
  rule_ = other.rule_;
  systemRule_ = other.systemRule_;
  type_ = other.type_;
  reloadSystemRule();
  return *this;
}

std::string CRoundDecorator::variableName(std::uint8_t type) {
  return type >= 1 && type < kTypeCount ? kTypes[type].variable : "";
}

std::uint8_t CRoundDecorator::typeOfLetter(char letter) {
  for (std::uint8_t t = 1; t < kTypeCount; ++t)
    if (kTypes[t].letter == letter) return t;
  return 0;
}

char CRoundDecorator::letterOfType(std::uint8_t type) {
  // A type past the table is written as R, so its text form reads back as type 0.
  return type < kTypeCount ? kTypes[type].letter : 'R';
}

void CRoundDecorator::setVariableLookup(VariableLookup lookup) { lookupSlot() = std::move(lookup); }

void CRoundDecorator::resetForTest() { lookupSlot() = nullptr; }

void CRoundDecorator::reloadSystemRule() {
  std::string name = variableName(type_);
  if (name.empty() || !lookupSlot()) return;
  // CRound::fromText keeps every field a short value does not reach, so those fields stay as last
  // read.
  if (std::optional<std::string> text = lookupSlot()(name)) systemRule_.fromText(*text);
}

double CRoundDecorator::round(double value) {
  reloadSystemRule();
  return (type_ == 0 ? rule_ : systemRule_).roundValue(value);
}

std::string CRoundDecorator::roundText(const std::string& text) {
  reloadSystemRule();
  return (type_ == 0 ? rule_ : systemRule_).roundText(text);
}

std::string CRoundDecorator::toText() const { return letterOfType(type_) + rule_.toText(); }

void CRoundDecorator::fromText(const std::string& text) {
  if (plat::cp932::trim(text).empty()) return;
  char c = text[0];
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    type_ = typeOfLetter(c);
    rule_.fromText(std::string_view(text).substr(1));
  } else {
    type_ = 0;
    rule_.fromText(text);
  }
}
