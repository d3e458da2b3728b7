#pragma once
// The initial data of a row's input form: its controls with their current
// values, stored in the item's GUIInitData field as one text, and turned
// into the global macro variables "#" + control name before the row's
// macros run.
//
// Control text: name::type::text::value::choices::flag::number::extra::^^
// (choices as comma text, flag "1"/"0"); form text: every control's text
// followed by "%%", in key order. No field is escaped. Reading never fails:
// missing fields keep what they held, surplus tokens are ignored and
// non-numbers read as 0.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dataitems/CExtDatas.h"

// Control types (the form designer's numbering).
namespace guictl {
inline constexpr int Unknown = 0;
inline constexpr int DesignStage = 1;
inline constexpr int StaticText = 2;
inline constexpr int Button = 3;
inline constexpr int Edit = 4;
inline constexpr int CheckBox = 5;
inline constexpr int ListBox = 6;
inline constexpr int ComboBox = 7;
inline constexpr int RadioGroup = 8;
inline constexpr int EditEx = 9;
inline constexpr int ListBoxEx = 10;
inline constexpr int ComboBoxEx = 11;
inline constexpr int RadioGroupEx = 12;
inline constexpr int DateEdit = 13;
inline constexpr int DateEditEx = 14;
inline constexpr int NumberEdit = 15;  // has no class name

struct TypeInfo {
  const char* className;
  const char* displayName;
  const char* defaultValue;
};
// Class name, display name and default value of types 0..14; null beyond.
const TypeInfo* typeInfo(int type);
}  // namespace guictl

// One control of a form.
class CGUIInitItem {
 public:
  CGUIInitItem() = default;
  CGUIInitItem(const CGUIInitItem& other) { assign(other); }
  CGUIInitItem& operator=(const CGUIInitItem& other) {
    assign(other);
    return *this;
  }
  virtual ~CGUIInitItem() = default;

  // Every field of the other control; the choices through their comma text.
  void assign(const CGUIInitItem& other);
  void clear();

  const std::string& getName() const { return name_; }
  const std::string& getText() const { return text_; }
  const std::string& getValue() const { return value_; }
  const std::string& getExtraText() const { return extra_; }
  std::int8_t getControlType() const { return type_; }
  bool getFlag() const { return flag_; }
  std::int32_t getNumber() const { return number_; }
  std::string getChoicesText() const { return choices_.getText(); }
  std::size_t choiceCount() const { return choices_.entries().size(); }

  void setValue(const std::string& value) { value_ = value; }
  // Types 0..5, 9 and 13..15 take anything; choice controls a choice number
  // 1..number of choices; other types nothing.
  bool isValidValue(const std::string& value) const;
  // Free-text controls: 4, 9, 13, 14, 15.
  bool isEditType() const;

  std::string toText() const;
  // Fills the fields the text reaches; see the header comment.
  void fromText(const std::string& text);

 private:
  CExtDatas choices_;
  std::string name_;
  std::string text_;
  std::string value_;
  bool flag_ = false;
  std::int8_t type_ = 0;
  std::int32_t number_ = 0;
  std::string extra_;
};

// The controls of one form, kept by key (the name without a leading "#"),
// in byte order of the keys, with a cursor.
class CGUIInitData {
 public:
  CGUIInitData();
  CGUIInitData(const CGUIInitData&) = delete;
  CGUIInitData& operator=(const CGUIInitData&) = delete;
  virtual ~CGUIInitData();

  void clear();
  // The control of the name's key, created empty when missing; never null.
  // The cursor is left on it.
  CGUIInitItem* getItem(const std::string& name);
  // Stores a copy under the name's key, or assigns to the control there.
  void setItem(const std::string& name, const CGUIInitItem& item);
  // False for the empty name; the cursor is left on the control or at the
  // end.
  bool contains(const std::string& name);
  int count() const { return static_cast<int>(items_.size()); }

  void first();
  void next();
  bool isEnd() const;
  // The control under the cursor; null at the end.
  CGUIInitItem* current() const;
  // The control at a position in key order, the cursor moved there;
  // GUIListIndexException outside 0..count-1.
  CGUIInitItem* getItem_Ptr(int position);

  std::string toText() const;
  // Replaces the controls by those of the text. One work control reads
  // every segment, so a short segment keeps the previous one's trailing
  // fields.
  void fromText(const std::string& text);

  // The global macro variable of every control, in key order.
  void setAllMacroVariables();
  // Empties the form, then sets the macro variable of every control of the
  // text without keeping any.
  void loadScriptVariables(const std::string& text);
  // Global "#" + name (a name already starting with "#" as it is; an empty
  // name sets nothing). The value, made half-width, is stored as a number
  // when it reads as one and otherwise as text: a form value is data and
  // never runs as a macro. A choice control without a number gets the
  // outcome of the empty macro text.
  static void setMacroVariable(const CGUIInitItem& item);

  // The key of a name: without one leading "#".
  static std::string keyOf(const std::string& name);

 private:
  using Map = std::map<std::string, std::unique_ptr<CGUIInitItem>>;
  // Calls f(work control) after each "%%"-ended segment of the text.
  template <class F>
  static void forEachSegment(const std::string& text, F&& f);

  Map items_;
  Map::iterator cursor_;
};
