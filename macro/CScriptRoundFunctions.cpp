// Rounding functions.
#include "foundation/CRoundDecorator.h"
#include "macro/CScriptFunctions.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptRounding.h"
#include "macro/private/ScriptOpSupport.h"
#include "platform/cp932.h"

namespace Script {

using namespace detail;

namespace {
// A call site's rounding rule.
struct RoundingRule : CScriptSlotExtra {
  CRound rule;
  void makeNew() override { rule = CRound(); }
};
}  // namespace

CRound& CScriptRoundingFunction::ruleOf(CScriptCall& c) { return c.extra<RoundingRule>().rule; }

std::string CScriptRoundingFunction::formulaIn(CScriptState& state) {
  std::string formula = CScriptFunctionObject::formulaIn(state);
  // The base form is the keyword followed by the bracket part.
  return formula.substr(getName().size());
}

// "round" holds a NUMBER from its first run on, written in place.
CScriptFunctionRoundObject::CScriptFunctionRoundObject() { setName("round"); }
std::unique_ptr<CScriptObject> CScriptFunctionRoundObject::clone() const {
  return std::make_unique<CScriptFunctionRoundObject>(*this);
}
std::unique_ptr<CScriptObject> CScriptFunctionRoundObject::freshResult() const {
  return std::make_unique<CScriptNumberObject>();
}

VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRound45Object, "round45")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRoundDObject, "roundd")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRoundUObject, "roundu")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRoundEObject, "rounde")

namespace {

// A digit count or threshold argument: a NUMBER.
unsigned settingArgument(CScriptCall& f, std::size_t i, const char* location) {
  return ops::settingOfNumber(f.evaluateNumber(i, location));
}

// A method or position argument: a STRING or a NUMBER read by its table.
std::uint8_t tableArgument(CScriptCall& f, std::size_t i, bool method, const char* location) {
  CScriptCall::Argument v = f.evaluate(i);
  if (v.kind == kindString) return method ? ops::methodOfText(v.text) : ops::positionModeOfText(v.text);
  if (v.kind == kindNumber) return method ? ops::methodOfNumber(v.number) : ops::positionModeOfNumber(v.number);
  f.raise(kInvalidValue, location);
}

// "rounde" rounds to significant digits and takes its method as the third
// argument.
constexpr std::uint8_t kSignificantForm = kindMissing;

// The short forms: value, digits, and a third argument read as a position
// mode, or for "rounde" as a method.
CScriptObject* roundShort(CScriptCall& f, CRound& rule, std::uint8_t method, const char* location) {
  std::size_t n = f.count();
  f.requireCount(n >= 1 && n <= 3, location);
  bool significant = method == kSignificantForm;
  ops::RoundSettings s;
  s.method = significant ? CRound::kCut : method;
  s.positionMode = significant ? CRound::kSignificant : CRound::kDecimalPosition;
  std::string value = f.evaluate(0).text;
  if (n >= 2) s.digits = settingArgument(f, 1, location);
  if (n >= 3) {
    std::uint8_t third = tableArgument(f, 2, significant, location);
    (significant ? s.method : s.positionMode) = third;
  }
  s.applyTo(rule);
  auto result = std::make_unique<CScriptNumberObject>();
  result->setValue(rule.roundText(value));
  return f.replaceResult(std::move(result));
}

}  // namespace

CScriptObject* CScriptFunctionRoundObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionRoundObject::exec()";
  std::size_t n = c.count();
  c.requireCount(n >= 1 && n <= 5, kWhere);
  std::string value = c.evaluate(0).text;
  ops::RoundSettings s;
  std::string rounded;
  if (n == 2) {
    CScriptCall::Argument second = c.evaluate(1);
    if (second.kind == kindString) {
      std::string trimmed = plat::cp932::trim(second.text);
      std::string variable = ops::roundingCodeVariable(trimmed);
      if (!variable.empty()) {
        // A missing variable leaves the rule as an earlier run left it.
        if (CScriptObject* stored = getSystemVariable(variable)) {
          CScriptObject* held = stored->getResult();
          ruleOf(c).fromText(held ? held->getValue() : std::string());
        }
        rounded = ruleOf(c).roundText(value);
      } else {
        CRoundDecorator holder;
        holder.fromText(trimmed);
        rounded = holder.roundText(value);
      }
    } else if (second.kind == kindNumber) {
      // A digit count, with the defaults of the longer forms.
      s.digits = ops::settingOfNumber(second.number);
      s.applyTo(ruleOf(c));
      rounded = ruleOf(c).roundText(value);
    } else if (second.kind == kindVariable) {
      // A fresh holder with no text: the value stays as it is.
      rounded = CRoundDecorator().roundText(value);
    } else {
      c.raise(kNotNumber, kWhere);
    }
  } else {
    if (n >= 2) s.digits = settingArgument(c, 1, kWhere);
    if (n >= 3) s.method = tableArgument(c, 2, true, kWhere);
    if (n >= 4) s.positionMode = tableArgument(c, 3, false, kWhere);
    if (n >= 5) s.threshold = settingArgument(c, 4, kWhere);
    s.applyTo(ruleOf(c));
    rounded = ruleOf(c).roundText(value);
  }
  CScriptObject* result = c.held();
  result->setValue(rounded);
  return result;
}

CScriptObject* CScriptFunctionRound45Object::call(CScriptCall& c) {
  return roundShort(c, ruleOf(c), CRound::kHalfUp, "CScriptFunctionRound45Object::exec()");
}
CScriptObject* CScriptFunctionRoundDObject::call(CScriptCall& c) {
  return roundShort(c, ruleOf(c), CRound::kCut, "CScriptFunctionRoundDObject::exec()");
}
CScriptObject* CScriptFunctionRoundUObject::call(CScriptCall& c) {
  return roundShort(c, ruleOf(c), CRound::kUp, "CScriptFunctionRoundUObject::exec()");
}
CScriptObject* CScriptFunctionRoundEObject::call(CScriptCall& c) {
  return roundShort(c, ruleOf(c), kSignificantForm, "CScriptFunctionRoundEObject::exec()");
}

}  // namespace Script
