#include "macro/ScriptValues.h"

#include <cmath>
#include <typeinfo>

#include "platform/numtext.h"

namespace Script {

CScriptNullObject::CScriptNullObject() {
  setValueClass(ValueClass::other);
  setName("NULL");
  setKind(kindNull);
  setCategory(categoryNull);
}
std::unique_ptr<CScriptObject> CScriptNullObject::clone() const { return std::make_unique<CScriptNullObject>(); }

CScriptNumberObject::CScriptNumberObject() {
  setValueClass(ValueClass::numeric);
  setName("NUMBER");
  setKind(kindNumber);
  setCategory(categoryOperand);
  setFreshNumberText();
}
std::unique_ptr<CScriptObject> CScriptNumberObject::clone() const {
  return std::make_unique<CScriptNumberObject>(*this);
}

CScriptPiNumberObject::CScriptPiNumberObject() {
  setValueClass(ValueClass::numeric);
  setName("NUMBER");
  setKind(kindNumber);
  setCategory(categoryOperand);
  setValueText(plat::floatToStr(M_PI));
}
std::unique_ptr<CScriptObject> CScriptPiNumberObject::clone() const {
  return std::make_unique<CScriptPiNumberObject>();
}

CScriptBoolObject::CScriptBoolObject(bool flag) {
  setValueClass(ValueClass::numeric);
  setName("BOOL");
  setKind(kindBool);
  setCategory(categoryOperand);
  setBool(flag);
}
std::unique_ptr<CScriptObject> CScriptBoolObject::clone() const { return std::make_unique<CScriptBoolObject>(*this); }

CScriptStringObject::CScriptStringObject() {
  setValueClass(ValueClass::other);
  setName("STRING");
  setKind(kindString);
  setCategory(categoryOperand);
}
std::unique_ptr<CScriptObject> CScriptStringObject::clone() const {
  return std::make_unique<CScriptStringObject>(*this);
}

CScriptTerminalObject::CScriptTerminalObject() {
  setKind(kindTerminal);
  setCategory(categoryTerminal);
}
std::unique_ptr<CScriptObject> CScriptTerminalObject::clone() const {
  return std::make_unique<CScriptTerminalObject>(*this);
}

namespace {
// A value whose object is all a copy of it would be: one of these classes
// (a NULL's or PI's copy starts anew) and not a kept parse's code.
bool copiedByContents(const CScriptObject& value) {
  const std::type_info& type = typeid(value);
  return type == typeid(CScriptNumberObject) || type == typeid(CScriptStringObject) ||
         type == typeid(CScriptBoolObject);
}
}  // namespace

bool copiesInPlace(const CScriptObject& holder, const CScriptObject& value) {
  return !holder.isFrozen() && copiedByContents(value) && typeid(holder) == typeid(value);
}

void keepCopy(std::unique_ptr<CScriptObject>& holder, CScriptObject& value) {
  if (holder.get() == &value) return;
  if (holder && copiesInPlace(*holder, value)) {
    holder->takeValueOf(value);
    return;
  }
  // Copied before the old one goes: the value may live inside it.
  std::unique_ptr<CScriptObject> copy = value.clone();
  holder = std::move(copy);
}

void keepCopyOrNull(std::unique_ptr<CScriptObject>& holder, CScriptObject* value) {
  if (value) {
    keepCopy(holder, *value);
    return;
  }
  holder = std::make_unique<CScriptNullObject>();
}

std::unique_ptr<CScriptObject> makeNumber(double value) {
  auto number = std::make_unique<CScriptNumberObject>();
  number->setValue(value);
  return number;
}

std::unique_ptr<CScriptObject> makeString(const std::string& text) {
  auto string = std::make_unique<CScriptStringObject>();
  string->setValue(text);
  return string;
}

std::unique_ptr<CScriptObject> makeBool(bool flag) { return std::make_unique<CScriptBoolObject>(flag); }

}  // namespace Script
