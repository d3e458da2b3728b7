#include "macro/ScriptValues.h"

#include <cmath>
#include <typeinfo>

#include "macro/CScriptVariables.h"
#include "platform/numtext.h"

namespace Script {

CScriptNullObject::CScriptNullObject() {
  setValueClass(ValueClass::other);
  static detail::SharedText* const kName = classText("NULL");
  useClassName(kName);
  setKind(kindNull);
  setCategory(categoryNull);
}
CScriptNullObject::CScriptNullObject(const CScriptNullObject& other) : CScriptObject(other) {}
std::unique_ptr<CScriptObject> CScriptNullObject::clone() const { return std::make_unique<CScriptNullObject>(); }

CScriptNumberObject::CScriptNumberObject() {
  setValueClass(ValueClass::numeric);
  static detail::SharedText* const kName = classText("NUMBER");
  useClassName(kName);
  setKind(kindNumber);
  setCategory(categoryOperand);
  setFreshNumberText();
  setNullResult();
}
std::unique_ptr<CScriptObject> CScriptNumberObject::clone() const {
  return std::make_unique<CScriptNumberObject>(*this);
}

CScriptPiNumberObject::CScriptPiNumberObject() {
  setValueClass(ValueClass::numeric);
  static detail::SharedText* const kName = classText("NUMBER");
  useClassName(kName);
  setKind(kindNumber);
  setCategory(categoryOperand);
  setValueText(plat::floatToStr(M_PI));
  setResult(std::make_unique<CScriptNumberObject>());
}
CScriptPiNumberObject::CScriptPiNumberObject(const CScriptPiNumberObject& other) : CScriptObject(other) {
  setResult(std::make_unique<CScriptNumberObject>());
}
std::unique_ptr<CScriptObject> CScriptPiNumberObject::clone() const {
  return std::make_unique<CScriptPiNumberObject>();
}

CScriptBoolObject::CScriptBoolObject(bool flag) {
  setValueClass(ValueClass::numeric);
  static detail::SharedText* const kName = classText("BOOL");
  useClassName(kName);
  setKind(kindBool);
  setCategory(categoryOperand);
  setBool(flag);
  setNullResult();
}
std::unique_ptr<CScriptObject> CScriptBoolObject::clone() const { return std::make_unique<CScriptBoolObject>(*this); }

CScriptStringObject::CScriptStringObject() {
  setValueClass(ValueClass::other);
  static detail::SharedText* const kName = classText("STRING");
  useClassName(kName);
  setKind(kindString);
  setCategory(categoryOperand);
  setNullResult();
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

bool takeValueInPlace(CScriptObject& target, const CScriptObject& value) {
  // One type_info object per class within the program; a class compared
  // across libraries by name merely is not taken in place.
  if (takePlainValueInPlace(target, value)) return true;
  if (&target == &value || &typeid(target) != &typeid(value)) return false;
  if (target.getLeft() || target.getRight() || value.getLeft() || value.getRight()) return false;
  if (value.getKind() == kindVariable) {
    static_cast<CScriptVariableObject&>(target).takeVariableOf(static_cast<const CScriptVariableObject&>(value));
    return true;
  }
  return false;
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
