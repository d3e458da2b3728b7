/*
 * Builds the macro language's value objects. Each constructor stamps a value type, class name,
 * kind and category onto the shared CScriptObject state. Number, bool, string and terminal objects
 * clone through their copy constructors and so keep their contents, while NULL and PI clone to a
 * freshly built object. The free helpers create new values or store a copy of an outcome into a
 * holder.
 */
#include "macro/ScriptValues.h"

#include <cmath>
#include <typeinfo>

#include "platform/numtext.h"

namespace Script {

CScriptNullObject::CScriptNullObject() {
  // The symbol is built once, on the first construction, and every NULL then shares it.
  static const stx::ansistring_symbol kName("NULL");
  setValueType(ValueType::null);
  setClassName(kName);
  setKind(kindNull);
  setCategory(categoryNull);
}
std::unique_ptr<CScriptObject> CScriptNullObject::clone() const { return std::make_unique<CScriptNullObject>(); }

CScriptNumberObject::CScriptNumberObject() {
  static const stx::ansistring_symbol kName("NUMBER");
  setValueType(ValueType::number);
  setClassName(kName);
  setKind(kindNumber);
  setCategory(categoryOperand);
  setFreshNumberText();
}
std::unique_ptr<CScriptObject> CScriptNumberObject::clone() const {
  return std::make_unique<CScriptNumberObject>(*this);
}

CScriptPiNumberObject::CScriptPiNumberObject() {
  static const stx::ansistring_symbol kName("NUMBER");
  // The type is pi, not number, so copiesInPlace never matches a PI and keepCopy always clones it.
  setValueType(ValueType::pi);
  setClassName(kName);
  setKind(kindNumber);
  setCategory(categoryOperand);
  // The text comes from M_PI through floatToStr, and the empty setValue(string) override keeps it
  // from changing.
  setValueText(plat::floatToStr(M_PI));
}
std::unique_ptr<CScriptObject> CScriptPiNumberObject::clone() const {
  return std::make_unique<CScriptPiNumberObject>();
}

CScriptBoolObject::CScriptBoolObject(bool flag) {
  static const stx::ansistring_symbol kName("BOOL");
  setValueType(ValueType::truth);
  setClassName(kName);
  setKind(kindBool);
  setCategory(categoryOperand);
  setBool(flag);
}
std::unique_ptr<CScriptObject> CScriptBoolObject::clone() const { return std::make_unique<CScriptBoolObject>(*this); }

CScriptStringObject::CScriptStringObject() {
  static const stx::ansistring_symbol kName("STRING");
  setValueType(ValueType::string);
  setClassName(kName);
  setKind(kindString);
  setCategory(categoryOperand);
}
std::unique_ptr<CScriptObject> CScriptStringObject::clone() const {
  return std::make_unique<CScriptStringObject>(*this);
}

// Only kind and category are set, and no value type or class name.
CScriptTerminalObject::CScriptTerminalObject() {
  setKind(kindTerminal);
  setCategory(categoryTerminal);
}
std::unique_ptr<CScriptObject> CScriptTerminalObject::clone() const {
  return std::make_unique<CScriptTerminalObject>(*this);
}

// Without a value, the holder's old object is replaced by a fresh NULL, whatever its class was.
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
