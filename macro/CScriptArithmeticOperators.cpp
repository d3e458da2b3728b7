#include "macro/CScriptArithmeticOperators.h"

#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;

namespace {

// The answer of nullOperandsAllowed, kept while the system scope's map has
// the stamp seen (no map has stamp 0).
std::uint64_t nullAnswerSeen = 0;
bool nullAnswer = false;

// Whether nullOperandsAllowed would give its kept answer: reading it then
// reads and changes nothing.
inline bool nullAnswerKept() {
  CScriptVariableScope* scope = detail::variableScopes[detail::scopeSystem];
  return scope && scope->currentMap()->stamp() == nullAnswerSeen;
}

// Whether "$DebugLevel" lets the orderings take NULL. Its answer is kept
// while the system scope is unchanged and the stored value is a plain one
// (whose text is its own); any other value is read at each use.
bool nullOperandsAllowed() {
  if (nullAnswerKept()) return nullAnswer;
  CScriptVariableManager* system = systemVariables();
  CScriptObject* stored = system ? system->get("$DebugLevel") : nullptr;
  nullAnswer = ops::allowsNullOperands(stored ? stored->getValue() : std::string());
  nullAnswerSeen = system && (!stored || stored->hasPlainText()) ? system->stamp() : 0;
  return nullAnswer;
}

}  // namespace

void CScriptBinaryOperator::raise(const std::string& head) {
  throw ScriptRuntimeErrorException(describedError(head), getLine(), location());
}

void CScriptBinaryOperator::raiseNotNumber() { raise(kNotNumber); }

// Inline in each comparison: the comparison is known there.
[[gnu::always_inline]] inline CScriptObject* CScriptBinaryOperator::compare(ops::Comparison how) {
  bool ordering = how != ops::Comparison::Equal && how != ops::Comparison::NotEqual;
  // Two numbers: the NULL answer cannot matter, and one kept is read
  // without a trace.
  double l, r;
  if (plainNumbers(l, r, false) && (!ordering || nullAnswerKept()))
    if (CScriptObject* result = plainResultOf(kindBool)) {
      result->CScriptObject::setBool(ops::compareNumbers(how, l, r));
      return result;
    }
  // Any other case out of line: the numbers' path keeps a small frame.
  return [](CScriptBinaryOperator& self, ops::Comparison how, bool ordering) __attribute__((noinline)) {
    Operands v = self.evaluateOperands();
    bool nullAllowed = ordering && nullOperandsAllowed();
    auto accepted = [&](CScriptObject* x) {
      return categoryOf(x) == categoryOperand || (nullAllowed && categoryOf(x) == categoryNull);
    };
    if (!accepted(v.left) || !accepted(v.right)) self.raise(kNotValue);
    bool answer;
    if (kindOf(v.left) == kindNumber && kindOf(v.right) == kindNumber) {
      answer = ops::compareNumbers(how, v.left->numberValue(), v.right->numberValue());
    } else {
      std::string leftScratch, rightScratch;
      answer = ops::compareTexts(how, textOf(*v.left, leftScratch), textOf(*v.right, rightScratch));
    }
    self.resultObject()->setBool(answer);
    return self.resultObject();
  }(*this, how, ordering);
}

VT_SCRIPT_OPERATOR_BASICS(CScriptMinusObject, "-", kindMinus, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptMultiplyObject, "*", kindMultiply, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptDivideObject, "/", kindDivide, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptDivideIntegerObject, "\\", kindDivideInteger, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptQuoteIntObject, "%", kindQuoteInt, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptPowerObject, "^", kindPower, CScriptNumberObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptEqualObject, "==", kindEqual, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptNotEqualObject, "!=", kindNotEqual, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptLessObject, "<", kindLess, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptLessOrEqualObject, "<=", kindLessOrEqual, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptGreaterObject, ">", kindGreater, CScriptBoolObject)
VT_SCRIPT_OPERATOR_BASICS(CScriptGreaterOrEqualObject, ">=", kindGreaterOrEqual, CScriptBoolObject)

CScriptObject* CScriptMinusObject::exec() {
  Operands v = numericOperands();
  setNumberOf(*resultObject(), v.left->numberValue() - v.right->numberValue());
  return resultObject();
}

CScriptObject* CScriptMultiplyObject::exec() {
  double left, right;
  if (plainNumbers(left, right, true))
    if (CScriptObject* result = plainResultOf(kindNumber)) {
      result->setNumberValue(left * right);
      return result;
    }
  Operands v = numericOperands();
  setNumberOf(*resultObject(), v.left->numberValue() * v.right->numberValue());
  return resultObject();
}

CScriptObject* CScriptDivideObject::exec() {
  Operands v = numericOperands();
  setNumberOf(*resultObject(), ops::divide(v.left->numberValue(), v.right->numberValue()));
  return resultObject();
}

CScriptObject* CScriptDivideIntegerObject::exec() {
  Operands v = numericOperands();
  ops::IntegerResult q = ops::divideInteger(v.left->getNumber(), v.right->getNumber());
  // A quotient beyond 64 bits is a value "\" cannot take.
  if (q.status != ops::IntegerStatus::Ok) raise(kNotNumber);
  writeInteger(*resultObject(), q.value);
  return resultObject();
}

CScriptObject* CScriptQuoteIntObject::exec() {
  Operands v = evaluateOperands();
  // The divisor test comes before the kind test.
  if (v.right && ops::isNearZero(v.right->getNumber())) raise(kDivisionByZero);
  auto integral = [](CScriptObject* x) { return kindOf(x) == kindNumber || kindOf(x) == kindBool; };
  if (!integral(v.left) || !integral(v.right)) raise(kNotNumber);
  ops::IntegerResult m = ops::integerRemainder(v.left->getNumber(), v.right->getNumber());
  if (m.status == ops::IntegerStatus::DivisionByZero) raise(kDivisionByZero);
  if (m.status == ops::IntegerStatus::OutOfRange) raise(kNotNumber);
  writeInteger(*resultObject(), m.value);
  return resultObject();
}

CScriptObject* CScriptPowerObject::exec() {
  Operands v = numericOperands();
  double b = v.left->getNumber(), e = v.right->getNumber();
  std::optional<double> p = ops::power(b, e);
  if (!p) throw ScriptRuntimeErrorException(ops::powerDomainMessage(b, e), getLine(), location());
  resultObject()->setValue(*p);
  return resultObject();
}

CScriptObject* CScriptEqualObject::exec() { return compare(ops::Comparison::Equal); }
CScriptObject* CScriptNotEqualObject::exec() { return compare(ops::Comparison::NotEqual); }
CScriptObject* CScriptLessObject::exec() { return compare(ops::Comparison::Less); }
CScriptObject* CScriptLessOrEqualObject::exec() { return compare(ops::Comparison::LessOrEqual); }
CScriptObject* CScriptGreaterObject::exec() { return compare(ops::Comparison::Greater); }
CScriptObject* CScriptGreaterOrEqualObject::exec() { return compare(ops::Comparison::GreaterOrEqual); }

}  // namespace Script
