#include "macro/CScriptArithmeticOperators.h"

#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/ops/ScriptNumeric.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;
namespace ops = Script::ops;

OperandValues evaluateOperands(CScriptObject& op) {
  CScriptObject* l = op.getLeft();
  CScriptObject* r = op.getRight();
  if (l) l->exec();
  if (r) r->exec();
  OperandValues v{l ? l->getResult() : nullptr, r ? r->getResult() : nullptr};
  if (isKind(v.left, kParenthesis)) v.left = v.left->getResult();
  if (isKind(v.right, kParenthesis)) v.right = v.right->getResult();
  return v;
}

namespace {

// Both numeric, else the type error of the operator.
void requireNumeric(const CScriptObject& op, const OperandValues& v, const char* location) {
  if (!isNumeric(v.left) || !isNumeric(v.right)) raiseRuntime(op, withOperands(op, kNotNumber), location);
}

}  // namespace


VT_SCRIPT_OPERATOR_BASICS(CScriptPlusObject, "+", 21, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptMinusObject, "-", 22, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptMultiplyObject, "*", 23, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptDivideObject, "/", 24, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptDivideIntegerObject, "\\", 25, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptQuoteIntObject, "%", 26, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptPowerObject, "^", 27, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptEqualObject, "==", 15, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptNotEqualObject, "!=", 16, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptLessObject, "<", 17, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptLessOrEqualObject, "<=", 18, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptGreaterObject, ">", 19, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptGreaterOrEqualObject, ">=", 20, CScriptBoolObject)


CScriptObject* CScriptPlusObject::exec() {
  static const char* const kWhere = "CScriptPlusObject::exec()";
  OperandValues v = evaluateOperands(*this);
  auto textual = [](const CScriptObject* x) {
    return isKind(x, kNumber) || isKind(x, kString) || isKind(x, kBool);
  };
  if (!textual(v.left) || !textual(v.right)) raiseSyntax(*this, withOperands(*this, kSyntaxError), kWhere);
  if (isNumeric(v.left) && isNumeric(v.right)) {
    double sum = numberOf(v.left) + numberOf(v.right);
    // An earlier run of this node may have concatenated.
    if (!isKind(getResult(), kNumber)) setResult(std::make_unique<CScriptNumberObject>());
    writeNumber(*getResult(), sum);
  } else {
    auto text = std::make_unique<CScriptStringObject>();
    text->setValue(v.left->getValue() + v.right->getValue());
    setResult(std::move(text));
  }
  return getResult();
}

CScriptObject* CScriptMinusObject::exec() {
  OperandValues v = evaluateOperands(*this);
  requireNumeric(*this, v, "CScriptMinusObject::exec()");
  writeNumber(*getResult(), numberOf(v.left) - numberOf(v.right));
  return getResult();
}

CScriptObject* CScriptMultiplyObject::exec() {
  OperandValues v = evaluateOperands(*this);
  requireNumeric(*this, v, "CScriptMultiplyObject::exec()");
  writeNumber(*getResult(), numberOf(v.left) * numberOf(v.right));
  return getResult();
}

CScriptObject* CScriptDivideObject::exec() {
  OperandValues v = evaluateOperands(*this);
  requireNumeric(*this, v, "CScriptDivideObject::exec()");
  writeNumber(*getResult(), ops::divide(numberOf(v.left), numberOf(v.right)));
  return getResult();
}

CScriptObject* CScriptDivideIntegerObject::exec() {
  static const char* const kWhere = "CScriptDivideIntegerObject::exec()";
  OperandValues v = evaluateOperands(*this);
  requireNumeric(*this, v, kWhere);
  ops::IntegerResult q = ops::divideInteger(numberOf(v.left), numberOf(v.right));
  if (q.status != ops::IntegerStatus::Ok) raiseRuntime(*this, withOperands(*this, kNotNumber), kWhere);
  writeInteger(*getResult(), q.value);
  return getResult();
}

CScriptObject* CScriptQuoteIntObject::exec() {
  static const char* const kWhere = "CScriptQuoteIntObject::exec()";
  OperandValues v = evaluateOperands(*this);
  // The divisor test comes before the kind test.
  if (v.right && ops::isNearZero(numberOf(v.right)))
    raiseRuntime(*this, withOperands(*this, kDivisionByZero), kWhere);
  auto integral = [](const CScriptObject* x) { return isKind(x, kNumber) || isKind(x, kBool); };
  if (!integral(v.left) || !integral(v.right)) raiseRuntime(*this, withOperands(*this, kNotNumber), kWhere);
  ops::IntegerResult m = ops::integerRemainder(numberOf(v.left), numberOf(v.right));
  if (m.status == ops::IntegerStatus::DivisionByZero)
    raiseRuntime(*this, withOperands(*this, kDivisionByZero), kWhere);
  if (m.status == ops::IntegerStatus::OutOfRange) raiseRuntime(*this, withOperands(*this, kNotNumber), kWhere);
  writeInteger(*getResult(), m.value);
  return getResult();
}

CScriptObject* CScriptPowerObject::exec() {
  static const char* const kWhere = "CScriptPowerObject::exec()";
  OperandValues v = evaluateOperands(*this);
  requireNumeric(*this, v, kWhere);
  double b = numberOf(v.left), e = numberOf(v.right);
  std::optional<double> p = ops::power(b, e);
  if (!p) raiseRuntime(*this, ops::powerDomainMessage(b, e), kWhere);
  writeNumber(*getResult(), *p);
  return getResult();
}

namespace {

// Values on both sides (NULL too for an ordering, unless the debug level
// asks for the NULL check); numbers when both are NUMBER, else the texts.
CScriptObject* compare(CScriptObject& op, ops::Comparison how, const char* location) {
  OperandValues v = evaluateOperands(op);
  bool ordering = how != ops::Comparison::Equal && how != ops::Comparison::NotEqual;
  bool nullAllowed = ordering && ops::allowsNullOperands(getSystemVariableText("$DebugLevel"));
  auto accepted = [&](const CScriptObject* x) {
    return isCategory(x, kCategoryValue) || (nullAllowed && isCategory(x, kCategoryNull));
  };
  if (!accepted(v.left) || !accepted(v.right)) raiseRuntime(op, withOperands(op, kNotValue), location);
  bool answer = isKind(v.left, kNumber) && isKind(v.right, kNumber)
                    ? ops::compareNumbers(how, numberOf(v.left), numberOf(v.right))
                    : ops::compareTexts(how, v.left->getValue(), v.right->getValue());
  op.getResult()->setBool(answer);
  return op.getResult();
}

}  // namespace

CScriptObject* CScriptEqualObject::exec() {
  return compare(*this, ops::Comparison::Equal, "CScriptEqualObject::exec()");
}
CScriptObject* CScriptNotEqualObject::exec() {
  return compare(*this, ops::Comparison::NotEqual, "CScriptNotEqualObject::exec()");
}
CScriptObject* CScriptLessObject::exec() {
  return compare(*this, ops::Comparison::Less, "CScriptLessObject::exec()");
}
CScriptObject* CScriptLessOrEqualObject::exec() {
  return compare(*this, ops::Comparison::LessOrEqual, "CScriptLessOrEqualObject::exec()");
}
CScriptObject* CScriptGreaterObject::exec() {
  return compare(*this, ops::Comparison::Greater, "CScriptGreaterObject::exec()");
}
CScriptObject* CScriptGreaterOrEqualObject::exec() {
  return compare(*this, ops::Comparison::GreaterOrEqual, "CScriptGreaterOrEqualObject::exec()");
}

}  // namespace Script
