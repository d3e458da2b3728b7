#pragma once
// The values of the macro language and the end-of-sentence marker. A value
// is its text: a literal keeps the text it was written with ("1.50"); a
// computed number keeps its number and writes its canonical text when the
// text is asked for. Values run as themselves and keep nothing between
// runs.
#include <memory>
#include <string>
#include <typeinfo>

#include "macro/CScriptObject.h"

namespace Script {

// What every value class shares: it is its own outcome.
class CScriptValueObject : public CScriptObject {
 public:
  CScriptValueObject() { setRunGivesResult(); }
  CScriptObject* run(CScriptState&) override { return this; }
  CScriptObject* resultIn(CScriptState&) override { return this; }
  // Whether the holder becomes a copy of the value by taking its contents:
  // a number, string or truth value of one class (a NULL's or PI's copy
  // starts anew), the holder no parsed code.
  static bool copiesInPlace(const CScriptObject& holder, const CScriptObject& value) {
    const ValueType type = value.valueType();
    return (type == ValueType::number || type == ValueType::string || type == ValueType::truth) &&
           holder.valueType() == type && !holder.isFrozen();
  }
};

class CScriptNullObject : public CScriptValueObject {
 public:
  CScriptNullObject();
  CScriptNullObject(const CScriptNullObject& other) = default;
  // A new NULL, line 0.
  std::unique_ptr<CScriptObject> clone() const override;
  using CScriptObject::setValue;
};

class CScriptNumberObject : public CScriptValueObject {
 public:
  CScriptNumberObject();
  CScriptNumberObject(const CScriptNumberObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  double getNumber() override { return numberOfText(); }
  using CScriptObject::setValue;
};

// The constant PI: its text is fixed.
class CScriptPiNumberObject : public CScriptValueObject {
 public:
  CScriptPiNumberObject();
  CScriptPiNumberObject(const CScriptPiNumberObject& other) = default;
  // A new PI, line 0.
  std::unique_ptr<CScriptObject> clone() const override;
  double getNumber() override { return numberOfText(); }
  void setValue(const std::string&) override {}
  using CScriptObject::setValue;
};

class CScriptBoolObject : public CScriptValueObject {
 public:
  explicit CScriptBoolObject(bool flag = false);
  CScriptBoolObject(const CScriptBoolObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  double getNumber() override { return numberOfText(); }
  using CScriptObject::setValue;
};

// A string never reads as a number ("12" included).
class CScriptStringObject : public CScriptValueObject {
 public:
  CScriptStringObject();
  CScriptStringObject(const CScriptStringObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  using CScriptObject::setValue;
};

// End of a sentence and bottom of the parser's stacks; it has no result.
class CScriptTerminalObject : public CScriptObject {
 public:
  CScriptTerminalObject();
  CScriptTerminalObject(const CScriptTerminalObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  std::string formulaIn(CScriptState&) override { return std::string(); }
};

// Whether `holder` becomes what a copy of `value` would be by taking its
// contents (takeValueOf): both a number, string or truth value of one
// class, the holder no parsed code.
inline bool copiesInPlace(const CScriptObject& holder, const CScriptObject& value) {
  return CScriptValueObject::copiesInPlace(holder, value);
}
// Makes `holder` hold a copy of `value` (what value.clone() gives): a
// number, string or truth value is copied into a holder of its class in
// place, anything else is cloned. For results and values kept between
// runs, which mostly keep the class they had.
inline void keepCopy(std::unique_ptr<CScriptObject>& holder, CScriptObject& value) {
  if (holder && CScriptValueObject::copiesInPlace(*holder, value))
    holder->takeValueOf(value);
  else if (holder.get() != &value)
    holder = value.clone();  // copied before the old one goes: the value may live inside it
}
// keepCopy of an outcome that may be missing (a NULL then).
void keepCopyOrNull(std::unique_ptr<CScriptObject>& holder, CScriptObject* value);

// New value objects with the given text.
std::unique_ptr<CScriptObject> makeNumber(double value);
std::unique_ptr<CScriptObject> makeString(const std::string& text);
std::unique_ptr<CScriptObject> makeBool(bool flag);

}  // namespace Script
