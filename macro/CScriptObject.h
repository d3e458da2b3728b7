#pragma once
// The node of every parsed macro: values, variables, bracket groups,
// operators, functions and the end-of-sentence marker. Each node keeps its
// outcome in a result object that getResult hands out (borrowed: valid until
// the node runs again or dies; whoever keeps it clones it).
#include <cstdint>
#include <memory>
#include <string>

namespace Script {

// What an object is (decided on by operators and functions).
enum ScriptKind : std::uint8_t {
  kindNull = 0,
  kindNumber = 1,
  kindBool = 2,
  kindString = 3,
  kindList = 4,
  kindVariable = 5,
  kindFunction = 6,
  kindClosure = 9,
  kindParenthesis = 10,
  kindAssign = 12,
  kindAssign2 = 13,
  kindEqual = 15,
  kindNotEqual = 16,
  kindLess = 17,
  kindLessOrEqual = 18,
  kindGreater = 19,
  kindGreaterOrEqual = 20,
  kindPlus = 21,
  kindMinus = 22,
  kindMultiply = 23,
  kindDivide = 24,
  kindDivideInteger = 25,
  kindQuoteInt = 26,
  kindPower = 27,
  kindOr = 28,
  kindAnd = 29,
  kindAt = 30,
  kindSelect = 31,
  kindIfTrue = 32,
  kindIfFalse = 33,
  kindDo = 35,
  kindCatch = 36,
  kindTerminal = 37,
};

// How the parser treats an object.
enum ScriptCategory : std::uint8_t {
  categoryNull = 0,
  categoryOperand = 1,
  categoryFunction = 4,
  categoryUserFunction = 5,
  categoryOperator = 9,
  categoryTerminal = 12,
};

// Kind of a value that may be missing (an operator whose operand is the
// end-of-sentence marker has no value): a code no object has, so every kind
// test fails.
constexpr std::uint8_t kindMissing = 0xFF;

class CScriptObject {
 public:
  CScriptObject();
  CScriptObject(const CScriptObject& other);
  virtual ~CScriptObject();

  // Virtual operations in their fixed order.
  virtual void assign(CScriptObject& other);
  virtual bool isList() const { return false; }
  virtual void prepare();
  virtual std::string getFormula();
  virtual void clear();
  CScriptObject& operator=(CScriptObject& other) {
    if (&other != this) assign(other);
    return *this;
  }
  virtual std::unique_ptr<CScriptObject> clone() const = 0;
  virtual void setName(const std::string& name) { name_ = name; }
  virtual std::string getValue() { return value_; }
  virtual double getNumber() { return 0.0; }
  virtual void setValue(const std::string& text) { value_ = text; }
  virtual void setValue(double value);
  virtual void setValue(long value);
  virtual void setValue(int value);
  void setValue(const char* text) { setValue(std::string(text)); }
  virtual CScriptObject* getResult() { return result_.get(); }
  virtual void write(CScriptObject* /*object*/) {}
  virtual void store(CScriptObject* /*object*/) {}
  virtual CScriptObject* exec() { return getResult(); }
  virtual void setBool(bool flag) { value_ = flag ? "1" : "0"; }
  virtual bool getBool() { return value_ == "1"; }

  const std::string& getName() const { return name_; }
  std::int32_t getLine() const { return line_; }
  void setLine(std::int32_t line) { line_ = line; }
  const std::string& getNote() const { return note_; }
  void setNote(const std::string& note) { note_ = note; }
  std::uint8_t getKind() const { return kind_; }
  std::uint8_t getCategory() const { return category_; }
  CScriptObject* getLeft() const { return left_.get(); }
  CScriptObject* getRight() const { return right_.get(); }
  CScriptObject* getParent() const { return parent_; }
  void setOperands(std::unique_ptr<CScriptObject> left, std::unique_ptr<CScriptObject> right);
  void setRight(std::unique_ptr<CScriptObject> right);
  void setParent(CScriptObject* parent) { parent_ = parent; }

  // Operator name, own value and both operands, for error messages.
  std::string dumpOperands();

  static void resetCounters();
  static std::int32_t getLiveCount();
  static std::int32_t getCreatedCount();

 protected:
  void setKind(std::uint8_t kind) { kind_ = kind; }
  void setCategory(std::uint8_t category) { category_ = category; }
  void setResult(std::unique_ptr<CScriptObject> result) { result_ = std::move(result); }
  CScriptObject* heldResult() const { return result_.get(); }
  void setValueText(const std::string& text) { value_ = text; }
  const std::string& valueText() const { return value_; }

 private:
  void installChild(std::unique_ptr<CScriptObject>& slot, std::unique_ptr<CScriptObject> child);

  std::string name_;
  std::int32_t line_ = 0;
  std::string value_;
  std::string note_;
  std::uint8_t kind_ = kindNull;
  std::uint8_t category_ = categoryNull;
  std::unique_ptr<CScriptObject> left_;
  std::unique_ptr<CScriptObject> right_;
  std::unique_ptr<CScriptObject> result_;
  CScriptObject* parent_ = nullptr;
};

// The operand description of an object; "" for none.
std::string dumpOperands(CScriptObject* object);

// Kind of a possibly missing value.
inline std::uint8_t kindOf(const CScriptObject* value) { return value ? value->getKind() : kindMissing; }
inline std::uint8_t categoryOf(const CScriptObject* value) {
  return value ? value->getCategory() : kindMissing;
}

// Reads a value text as a number: blanks around an optional sign, digits
// with at most one point and an optional exponent; 0 for anything else.
double readNumberText(const std::string& text);

// Bounds the nesting of evaluation (variables, bracket groups, element loops,
// operators) so that a macro that refers to itself ends in a macro error
// rather than in a stack overflow. Counted levels are limited in number;
// every guard also bounds the stack the evaluation has used.
class CScriptDepthGuard {
 public:
  CScriptDepthGuard(std::int32_t line, const char* location, bool counted = true);
  ~CScriptDepthGuard();
  CScriptDepthGuard(const CScriptDepthGuard&) = delete;
  CScriptDepthGuard& operator=(const CScriptDepthGuard&) = delete;

  static int depth();
  static constexpr int maxDepth = 1000;

 private:
  bool counted_;
  bool outermost_;
};

}  // namespace Script
