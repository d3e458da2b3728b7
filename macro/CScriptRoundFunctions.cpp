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

std::string CScriptRoundingFunction::getFormula() {
  std::string formula = CScriptFunctionObject::getFormula();
  // The base form is the keyword followed by the bracket part.
  return formula.substr(getName().size());
}

// "round" keeps one NUMBER result for its whole life.
CScriptFunctionRoundObject::CScriptFunctionRoundObject() {
  setName("round");
  replaceResult(std::make_unique<CScriptNumberObject>());
}
CScriptFunctionRoundObject::CScriptFunctionRoundObject(const CScriptFunctionRoundObject& other)
    : CScriptRoundingFunction(other) {
  replaceResult(std::make_unique<CScriptNumberObject>());
}
std::unique_ptr<CScriptObject> CScriptFunctionRoundObject::clone() const {
  return std::make_unique<CScriptFunctionRoundObject>(*this);
}

VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRound45Object, "round45")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRoundDObject, "roundd")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRoundUObject, "roundu")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionRoundEObject, "rounde")

namespace {

// A digit count or threshold argument: a NUMBER.
unsigned settingArgument(CScriptBuiltinFunction& f, std::size_t i, const char* location) {
  return ops::settingOfNumber(f.evaluateNumber(i, location));
}

// A method or position argument: a STRING or a NUMBER read by its table.
std::uint8_t tableArgument(CScriptBuiltinFunction& f, std::size_t i, bool method, const char* location) {
  CScriptBuiltinFunction::Argument v = f.evaluate(i);
  if (v.kind == kindString) return method ? ops::methodOfText(v.text) : ops::positionModeOfText(v.text);
  if (v.kind == kindNumber) return method ? ops::methodOfNumber(v.number) : ops::positionModeOfNumber(v.number);
  f.raise(kInvalidValue, location);
}

// "rounde" rounds to significant digits and takes its method as the third
// argument.
constexpr std::uint8_t kSignificantForm = kindMissing;

// The short forms: value, digits, and a third argument read as a position
// mode, or for "rounde" as a method.
CScriptObject* roundShort(CScriptBuiltinFunction& f, CRound& rule, std::uint8_t method, const char* location) {
  f.createArgumentList();
  std::size_t n = f.getCount();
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

CScriptObject* CScriptFunctionRoundObject::exec() {
  static const char* const kWhere = "CScriptFunctionRoundObject::exec()";
  createArgumentList();
  std::size_t n = getCount();
  requireCount(n >= 1 && n <= 5, kWhere);
  std::string value = evaluate(0).text;
  ops::RoundSettings s;
  std::string rounded;
  if (n == 2) {
    CScriptBuiltinFunction::Argument second = evaluate(1);
    if (second.kind == kindString) {
      std::string trimmed = plat::cp932::trim(second.text);
      std::string variable = ops::roundingCodeVariable(trimmed);
      if (!variable.empty()) {
        // A missing variable leaves the rule as an earlier run left it.
        if (CScriptObject* stored = getSystemVariable(variable)) {
          CScriptObject* held = stored->getResult();
          rule_.fromText(held ? held->getValue() : std::string());
        }
        rounded = rule_.roundText(value);
      } else {
        CRoundDecorator holder;
        holder.fromText(trimmed);
        rounded = holder.roundText(value);
      }
    } else if (second.kind == kindNumber) {
      // A digit count, with the defaults of the longer forms.
      s.digits = ops::settingOfNumber(second.number);
      s.applyTo(rule_);
      rounded = rule_.roundText(value);
    } else if (second.kind == kindVariable) {
      // A fresh holder with no text: the value stays as it is.
      rounded = CRoundDecorator().roundText(value);
    } else {
      raise(kNotNumber, kWhere);
    }
  } else {
    if (n >= 2) s.digits = settingArgument(*this, 1, kWhere);
    if (n >= 3) s.method = tableArgument(*this, 2, true, kWhere);
    if (n >= 4) s.positionMode = tableArgument(*this, 3, false, kWhere);
    if (n >= 5) s.threshold = settingArgument(*this, 4, kWhere);
    s.applyTo(rule_);
    rounded = rule_.roundText(value);
  }
  getResult()->setValue(rounded);
  return getResult();
}

CScriptObject* CScriptFunctionRound45Object::exec() {
  return roundShort(*this, rule_, CRound::kHalfUp, "CScriptFunctionRound45Object::exec()");
}
CScriptObject* CScriptFunctionRoundDObject::exec() {
  return roundShort(*this, rule_, CRound::kCut, "CScriptFunctionRoundDObject::exec()");
}
CScriptObject* CScriptFunctionRoundUObject::exec() {
  return roundShort(*this, rule_, CRound::kUp, "CScriptFunctionRoundUObject::exec()");
}
CScriptObject* CScriptFunctionRoundEObject::exec() {
  return roundShort(*this, rule_, kSignificantForm, "CScriptFunctionRoundEObject::exec()");
}

}  // namespace Script
