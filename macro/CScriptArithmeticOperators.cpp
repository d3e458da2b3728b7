/*
 * Runs the macro language's arithmetic and comparison operators. Each run evaluates both operands,
 * checks their kinds, computes through the ops helpers, and writes the answer into the result
 * object it takes from the state, which it then returns. Errors leave as
 * ScriptRuntimeErrorException with the operator's line and location. Comparisons take a fast path
 * when both sides are NUMBER; otherwise compareOther decides, and for orderings it reads
 * "$DebugLevel" to learn whether NULL is accepted. The VT_SCRIPT_OPERATOR_BASICS lines give each
 * class its symbol text and kinds.
 */
#include "macro/CScriptArithmeticOperators.h"

#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;

namespace {
// Whether "$DebugLevel" lets the orderings take NULL.
bool nullOperandsAllowed() {
  // Built once per process, so later evaluations only look the symbol up.
  static const stx::ansistring_symbol kDebugLevel("$DebugLevel");
  CScriptVariableManager* system = systemVariables();
  // With no system manager, or no "$DebugLevel" stored, NULL operands are allowed; otherwise
  // ops::allowsNullOperands decides from the stored value's text.
  CScriptObject* stored = system ? system->current().find(kDebugLevel) : nullptr;
  return !stored || ops::allowsNullOperands(stored->getValue());
}
}  // namespace

// The message comes from describedError, which gets the state and the given head.
void CScriptBinaryOperator::raise(CScriptState& state, const std::string& head) {
  throw ScriptRuntimeErrorException(describedError(state, head), getLine(), location());
}

void CScriptBinaryOperator::raiseNotNumber(CScriptState& state) { raise(state, kNotNumber); }

CScriptObject* CScriptBinaryOperator::compare(CScriptState& state, ops::Comparison how) {
  Operands v = evaluateOperands(state);
  // Only the four orderings count as ordering, so "==" and "!=" never read "$DebugLevel" and never
  // accept NULL.
  const bool ordering = how != ops::Comparison::Equal && how != ops::Comparison::NotEqual;
  // "$DebugLevel" is read at every evaluation of an ordering.
  const bool nullAllowed = ordering && nullOperandsAllowed();
  // Two NUMBERs skip the category check and compareOther entirely.
  if (kindOf(v.left) == kindNumber && kindOf(v.right) == kindNumber) {
    CScriptObject& result = resultObject(state);
    result.setBool(ops::compareNumbers(how, v.left->numberValue(), v.right->numberValue()));
    return &result;
  }
  return compareOther(state, v, how, nullAllowed);
}

CScriptObject* CScriptBinaryOperator::compareOther(CScriptState& state, Operands v, ops::Comparison how,
                                                   bool nullAllowed) {
  auto accepted = [&](CScriptObject* x) {
    return categoryOf(x) == categoryOperand || (nullAllowed && categoryOf(x) == categoryNull);
  };
  // NULL is rejected for "==" and "!=" because compare passes nullAllowed false for them.
  if (!accepted(v.left) || !accepted(v.right)) raise(state, kNotValue);
  bool answer;
  // A NUMBER against any other kind falls to the text comparison, byte by byte.
  if (kindOf(v.left) == kindNumber && kindOf(v.right) == kindNumber) {
    answer = ops::compareNumbers(how, v.left->numberValue(), v.right->numberValue());
  } else {
    // Each side gets its own scratch string, so both texts are still there when compareTexts reads
    // them together.
    std::string leftScratch, rightScratch;
    answer = ops::compareTexts(how, textOf(*v.left, leftScratch), textOf(*v.right, rightScratch));
  }
  CScriptObject& result = resultObject(state);
  result.setBool(answer);
  return &result;
}

VT_SCRIPT_OPERATOR_BASICS(CScriptMinusObject, "-", kindMinus, kindNumber)
VT_SCRIPT_OPERATOR_BASICS(CScriptMultiplyObject, "*", kindMultiply, kindNumber)
VT_SCRIPT_OPERATOR_BASICS(CScriptDivideObject, "/", kindDivide, kindNumber)
VT_SCRIPT_OPERATOR_BASICS(CScriptDivideIntegerObject, "\\", kindDivideInteger, kindNumber)
VT_SCRIPT_OPERATOR_BASICS(CScriptQuoteIntObject, "%", kindQuoteInt, kindNumber)
VT_SCRIPT_OPERATOR_BASICS(CScriptPowerObject, "^", kindPower, kindNumber)
VT_SCRIPT_OPERATOR_BASICS(CScriptEqualObject, "==", kindEqual, kindBool)
VT_SCRIPT_OPERATOR_BASICS(CScriptNotEqualObject, "!=", kindNotEqual, kindBool)
VT_SCRIPT_OPERATOR_BASICS(CScriptLessObject, "<", kindLess, kindBool)
VT_SCRIPT_OPERATOR_BASICS(CScriptLessOrEqualObject, "<=", kindLessOrEqual, kindBool)
VT_SCRIPT_OPERATOR_BASICS(CScriptGreaterObject, ">", kindGreater, kindBool)
VT_SCRIPT_OPERATOR_BASICS(CScriptGreaterOrEqualObject, ">=", kindGreaterOrEqual, kindBool)

CScriptObject* CScriptMinusObject::run(CScriptState& state) {
  Operands v = numericOperands(state);
  CScriptObject& result = resultObject(state);
  setNumberOf(result, v.left->numberValue() - v.right->numberValue());
  return &result;
}

CScriptObject* CScriptMultiplyObject::run(CScriptState& state) {
  Operands v = numericOperands(state);
  CScriptObject& result = resultObject(state);
  setNumberOf(result, v.left->numberValue() * v.right->numberValue());
  return &result;
}

CScriptObject* CScriptDivideObject::run(CScriptState& state) {
  Operands v = numericOperands(state);
  CScriptObject& result = resultObject(state);
  setNumberOf(result, ops::divide(v.left->numberValue(), v.right->numberValue()));
  return &result;
}

CScriptObject* CScriptDivideIntegerObject::run(CScriptState& state) {
  Operands v = numericOperands(state);
  // The operands are read through getNumber, and the ops helper reports its status instead of
  // throwing.
  ops::IntegerResult q = ops::divideInteger(v.left->getNumber(), v.right->getNumber());
  // A quotient beyond 64 bits is a value "\" cannot take.
  if (q.status != ops::IntegerStatus::Ok) raise(state, kNotNumber);
  CScriptObject& result = resultObject(state);
  writeInteger(result, q.value);
  return &result;
}

CScriptObject* CScriptQuoteIntObject::run(CScriptState& state) {
  // Only NUMBER and BOOL pass the kind test below, so unlike the operators that use
  // numericOperands, "%" refuses an empty text.
  Operands v = evaluateOperands(state);
  // The divisor test comes before the kind test.
  if (v.right && ops::isNearZero(v.right->getNumber())) raise(state, kDivisionByZero);
  auto integral = [](CScriptObject* x) { return kindOf(x) == kindNumber || kindOf(x) == kindBool; };
  if (!integral(v.left) || !integral(v.right)) raise(state, kNotNumber);
  ops::IntegerResult m = ops::integerRemainder(v.left->getNumber(), v.right->getNumber());
  // integerRemainder can also report division by zero, and it is raised with the same head.
  if (m.status == ops::IntegerStatus::DivisionByZero) raise(state, kDivisionByZero);
  if (m.status == ops::IntegerStatus::OutOfRange) raise(state, kNotNumber);
  CScriptObject& result = resultObject(state);
  writeInteger(result, m.value);
  return &result;
}

CScriptObject* CScriptPowerObject::run(CScriptState& state) {
  Operands v = numericOperands(state);
  double b = v.left->getNumber(), e = v.right->getNumber();
  std::optional<double> p = ops::power(b, e);
  // A base and exponent that ops::power refuses raise an error whose message is built from both
  // operands.
  if (!p) throw ScriptRuntimeErrorException(ops::powerDomainMessage(b, e), getLine(), location());
  CScriptObject& result = resultObject(state);
  result.setValue(*p);
  return &result;
}

// The six comparison operators differ only in the Comparison they pass to compare.
CScriptObject* CScriptEqualObject::run(CScriptState& state) { return compare(state, ops::Comparison::Equal); }
CScriptObject* CScriptNotEqualObject::run(CScriptState& state) { return compare(state, ops::Comparison::NotEqual); }
CScriptObject* CScriptLessObject::run(CScriptState& state) { return compare(state, ops::Comparison::Less); }
CScriptObject* CScriptLessOrEqualObject::run(CScriptState& state) {
  return compare(state, ops::Comparison::LessOrEqual);
}
CScriptObject* CScriptGreaterObject::run(CScriptState& state) { return compare(state, ops::Comparison::Greater); }
CScriptObject* CScriptGreaterOrEqualObject::run(CScriptState& state) {
  return compare(state, ops::Comparison::GreaterOrEqual);
}

}  // namespace Script
