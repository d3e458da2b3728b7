#pragma once
// The values of the macro language and the end-of-sentence marker. A value
// is its text: numbers are read from the text on every use, so a literal
// keeps the text it was written with ("1.50").
#include <typeinfo>

#include "macro/CScriptObject.h"

namespace Script {

class CScriptNullObject : public CScriptObject {
 public:
  CScriptNullObject();
  CScriptNullObject(const CScriptNullObject& other);
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* getResult() override { return this; }
  using CScriptObject::setValue;
};

class CScriptNumberObject : public CScriptObject {
 public:
  CScriptNumberObject();
  // The source reads its number first: copies of a literal in a kept
  // parse then share the one reading.
  CScriptNumberObject(const CScriptNumberObject& other)
      : CScriptObject((other.numberOfText(), other), PlainCopy{}) {}
  std::unique_ptr<CScriptObject> clone() const override;
  double getNumber() override { return numberOfText(); }
  CScriptObject* getResult() override { return this; }
  using CScriptObject::setValue;
};

// The constant PI: its text is fixed.
class CScriptPiNumberObject : public CScriptObject {
 public:
  CScriptPiNumberObject();
  CScriptPiNumberObject(const CScriptPiNumberObject& other);
  std::unique_ptr<CScriptObject> clone() const override;
  double getNumber() override { return numberOfText(); }
  void setValue(const std::string&) override {}
  using CScriptObject::setValue;
  CScriptObject* getResult() override { return this; }
};

class CScriptBoolObject : public CScriptObject {
 public:
  explicit CScriptBoolObject(bool flag = false);
  CScriptBoolObject(const CScriptBoolObject& other) : CScriptObject(other, PlainCopy{}) {}
  std::unique_ptr<CScriptObject> clone() const override;
  double getNumber() override { return numberOfText(); }
  CScriptObject* getResult() override { return this; }
  using CScriptObject::setValue;
};

// A string never reads as a number ("12" included).
class CScriptStringObject : public CScriptObject {
 public:
  CScriptStringObject();
  CScriptStringObject(const CScriptStringObject& other) : CScriptObject(other, PlainCopy{}) {}
  std::unique_ptr<CScriptObject> clone() const override;
  CScriptObject* getResult() override { return this; }
  using CScriptObject::setValue;
};

// End of a sentence and bottom of the parser's stacks; it has no result.
class CScriptTerminalObject : public CScriptObject {
 public:
  CScriptTerminalObject();
  CScriptTerminalObject(const CScriptTerminalObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  std::string getFormula() override { return std::string(); }
};

// Gives `target` the contents of `value` in place when both are the same
// plain value class (number, string, truth value, whose copy is exactly
// their contents) or the same variable class, without operands: what
// replacing target by a clone of value would give. False (nothing done)
// otherwise.
bool takeValueInPlace(CScriptObject& target, const CScriptObject& value);
// A value whose object is all a copy of it would be (no operands, no state
// of its own): one of the plain classes takeValueInPlace copies in place.
inline bool isSameAsCopy(const CScriptObject& value) {
  const std::type_info& type = typeid(value);
  return (&type == &typeid(CScriptNumberObject) || &type == &typeid(CScriptStringObject) ||
          &type == &typeid(CScriptBoolObject)) &&
         !value.getLeft() && !value.getRight();
}
// takeValueInPlace for such a value: inline, for the writes that mostly are.
inline bool takePlainValueInPlace(CScriptObject& target, const CScriptObject& value) {
  if (!isSameAsCopy(value) || &typeid(target) != &typeid(value) || &target == &value || target.getLeft() ||
      target.getRight())
    return false;
  target.takeSameNamedValueOf(value);
  return true;
}

// value.clone() without the call for a number or truth value (what their
// clone makes).
inline std::unique_ptr<CScriptObject> cloneValue(const CScriptObject& value) {
  const std::type_info& type = typeid(value);
  if (&type == &typeid(CScriptNumberObject))
    return std::make_unique<CScriptNumberObject>(static_cast<const CScriptNumberObject&>(value));
  if (&type == &typeid(CScriptBoolObject))
    return std::make_unique<CScriptBoolObject>(static_cast<const CScriptBoolObject&>(value));
  return value.clone();
}

// New value objects with the given text.
std::unique_ptr<CScriptObject> makeNumber(double value);
std::unique_ptr<CScriptObject> makeString(const std::string& text);
std::unique_ptr<CScriptObject> makeBool(bool flag);

}  // namespace Script
