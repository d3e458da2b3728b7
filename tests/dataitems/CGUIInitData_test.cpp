/*
 * Exercises input-form controls and the form that holds them. A control reads and writes a text of
 * fields separated by "::" and closed by "^^": name, type, text, value, comma-text choices, flag,
 * number and extra text. A form is a run of such texts, each followed by "%%", kept by the control
 * name without a leading '#' and walked in byte order through first, next, isEnd and current. The
 * static setMacroVariable turns a control's value into a global script variable whose name starts
 * with '#', and loadScriptVariables reads a form text straight into such variables.
 */
#include "dataitems/CGUIInitData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CException.h"
#include "macro/CScriptVariables.h"
#include "tests/dataitems/item_test_support.h"

namespace {

// The text is read over a new control, so fields it leaves out keep their defaults.
CGUIInitItem control(const std::string& text) {
  CGUIInitItem item;
  item.fromText(text);
  return item;
}

// Walks with the form's own cursor, so current() is left at the end afterwards.
std::vector<std::string> keysOf(CGUIInitData& form) {
  std::vector<std::string> keys;
  for (form.first(); !form.isEnd(); form.next()) keys.push_back(form.current()->getName());
  return keys;
}

// ---------------------------------------------------------------- control

TEST(GUIInitItem, NewControlAndCheckBoxText) {
  CGUIInitItem item;
  // A new control has an empty name, type 0, empty texts, flag 0 (false), number 0 and the "^^"
  // end mark.
  EXPECT_EQ(item.toText(), "::0::::::::0::0::::^^");
  EXPECT_FALSE(item.getFlag());
  // A short text fills only the leading fields; the rest come out as in a new control.
  item = control("Check1::5::::1::");
  EXPECT_EQ(item.toText(), "Check1::5::::1::::0::0::::^^");
}

TEST(GUIInitItem, FullTextRoundTrip) {
  // Choices that need quoting in their comma text, double-byte texts and
  // negative numbers all survive writing and reading.
  CGUIInitItem src = control("#種別::-7::見出し::２::\"a b\",\"c,d\",\"q\"\"\",表::1::-42::補足::^^");
  // The choices text holds four entries: a quoted one with a blank, a quoted one with a comma, one
  // with a doubled quote, and a double-byte one. A flag token of "1" reads as true.
  EXPECT_EQ(src.getName(), "#種別");
  EXPECT_EQ(src.getControlType(), -7);
  EXPECT_EQ(src.getText(), "見出し");
  EXPECT_EQ(src.getValue(), "２");
  EXPECT_EQ(src.choiceCount(), 4u);
  EXPECT_TRUE(src.getFlag());
  EXPECT_EQ(src.getNumber(), -42);
  EXPECT_EQ(src.getExtraText(), "補足");
  CGUIInitItem back = control(src.toText());
  EXPECT_EQ(back.toText(), src.toText());
  CGUIInitItem copy(src);
  EXPECT_EQ(copy.getChoicesText(), src.getChoicesText());
  // Assigning a control to itself must leave it whole.
  copy.assign(copy);
  EXPECT_EQ(copy.toText(), src.toText());
  copy.clear();
  EXPECT_EQ(copy.toText(), CGUIInitItem().toText());
}

TEST(GUIInitItem, ShortAndMalformedTexts) {
  struct Case {
    const char* text;
    const char* expected;  // toText after reading over a filled control
  };
  // Every case is read over this filled control, so each expected text shows which fields a short
  // or broken text overwrites and which it leaves alone.
  const std::string filled = "old::7::ot::ov::x,y::1::9::oe::^^";
  const Case cases[] = {
      // choices taken from the end without a separator
      {"n::6::t::2::a,b", "n::6::t::2::a,b::1::9::oe::^^"},
      // a value without a separator after it is dropped
      {"n::6::t::2", "n::6::t::ov::x,y::1::9::oe::^^"},
      {"n::6::t::2::::0", "n::6::t::2::::0::9::oe::^^"},
      {"n::6::t::2::::", "n::6::t::2::::1::9::oe::^^"},  // empty flag token: true
      {"n::6::t::2::::0::", "n::6::t::2::::0::0::oe::^^"},  // empty number: 0
      {"n::6::t::2::::0::12", "n::6::t::2::::0::12::oe::^^"},
      {"n::6::t::2::::0::12::  e  ", "n::6::t::2::::0::12::e::^^"},  // last extra text trimmed
      {"n::6::t::2::::0::12::e::^^::more::", "n::6::t::2::::0::12::e::^^"},
      {"n::x::t::2::::0::zz::e::", "n::0::t::2::::0::0::e::^^"},  // non-numbers read as 0
      {"n::300::t::2::", "n::44::t::2::::1::9::oe::^^"},       // one-byte type wraps
      {"n::1::t::2::::0::99999999999::", "n::1::t::2::::0::0::::^^"},
      {"", filled.c_str()},
  };
  // Most fields are replaced only when their closing "::" is present, so a trailing value keeps
  // "ov". The choices and the fields after them are also taken from the end of the text. An empty
  // flag reads as true and an empty number as 0. The type wraps to one byte (300 - 256 = 44), a
  // number too large reads as 0, text after "^^" is ignored, and empty text changes nothing.
  for (const Case& c : cases) {
    CGUIInitItem item = control(filled);
    item.fromText(c.text);
    EXPECT_EQ(item.toText(), c.expected) << c.text;
  }
}

// For list type 6 with three choices, only the whole numbers 1 to 3 are valid. Types 7, 8, 10, 11
// and 12 reject "1" when they have no choices. Types 0-5, 9 and 13-15 accept any text, and types
// outside 0..15 reject even empty text.
TEST(GUIInitItem, ValueCheckByType) {
  CGUIInitItem list = control("L::6::::-1::a,b,c::");
  for (const char* ok : {"1", "2", "3"}) EXPECT_TRUE(list.isValidValue(ok)) << ok;
  for (const char* bad : {"0", "4", "-1", "abc", "", "1.5"}) EXPECT_FALSE(list.isValidValue(bad)) << bad;
  for (int type : {7, 8, 10, 11, 12})
    EXPECT_FALSE(control("c::" + std::to_string(type) + "::").isValidValue("1")) << type;  // no choices
  for (int type : {0, 1, 2, 3, 4, 5, 9, 13, 14, 15})
    EXPECT_TRUE(control("c::" + std::to_string(type) + "::").isValidValue("abc")) << type;
  for (int type : {-1, 16, 100}) EXPECT_FALSE(control("c::" + std::to_string(type) + "::").isValidValue("")) << type;
  std::vector<int> edits;
  // Among -1..16, only 4, 9, 13, 14 and 15 count as edit types.
  for (int type = -1; type <= 16; ++type)
    if (control("c::" + std::to_string(type) + "::").isEditType()) edits.push_back(type);
  EXPECT_EQ(edits, (std::vector<int>{4, 9, 13, 14, 15}));
}

TEST(GUIInitItem, TypeTable) {
  std::string defaults;
  // The type table gives a default value for each type from 0 to 14. typeInfo returns null for a
  // type without an entry, such as NumberEdit or -1.
  for (int type = 0; type <= 14; ++type) defaults += std::string(guictl::typeInfo(type)->defaultValue) + "|";
  EXPECT_EQ(defaults, "|||||0|-1|-1|-1||-1|-1|-1|||");
  EXPECT_STREQ(guictl::typeInfo(guictl::ComboBoxEx)->className, "TComboBoxEx");
  EXPECT_STREQ(guictl::typeInfo(guictl::DateEditEx)->displayName, "日付ｴﾃﾞｨｯﾄ(ｷｬﾌﾟｼｮﾝ付)");
  EXPECT_EQ(guictl::typeInfo(guictl::NumberEdit), nullptr);
  EXPECT_EQ(guictl::typeInfo(-1), nullptr);
}

// ------------------------------------------------------------------- form

TEST(GUIInitData, KeysInByteOrder) {
  // "#a" is kept under "a", so in byte order it falls between "A" and "ab". The non-ASCII key
  // sorts last. toText writes the controls in that key order.
  CGUIInitData form;
  form.setItem("b", control("b::4::"));
  form.setItem("#a", control("#a::4::"));
  form.setItem("A", control("A::4::"));
  form.setItem("ab", control("ab::4::"));
  form.setItem("ｶ", control("ｶ::4::"));
  EXPECT_EQ(keysOf(form), (std::vector<std::string>{"A", "#a", "ab", "b", "ｶ"}));
  EXPECT_EQ(form.toText(),
            "A::4::::::::0::0::::^^%%#a::4::::::::0::0::::^^%%ab::4::::::::0::0::::^^%%"
            "b::4::::::::0::0::::^^%%ｶ::4::::::::0::0::::^^%%");
  // getItem_Ptr also moves the cursor to the index it returns, as the current() that follows
  // shows.
  EXPECT_EQ(form.getItem_Ptr(1)->getName(), "#a");
  EXPECT_EQ(form.current()->getName(), "#a");
  form.next();
  EXPECT_EQ(form.current()->getName(), "ab");
  CGUIInitData empty;
  EXPECT_EQ(empty.toText(), "");
  EXPECT_EQ(empty.current(), nullptr);
}

TEST(GUIInitData, LookupAndIndexErrors) {
  CGUIInitData form;
  // After a contains that succeeds, current() is the control found; after one that fails, the
  // cursor is at the end. Keys are case-sensitive and the empty key is never found.
  form.fromText("Qty::4::::5::%%");
  EXPECT_FALSE(form.contains(""));
  EXPECT_TRUE(form.contains("#Qty"));
  EXPECT_EQ(form.current()->getValue(), "5");
  EXPECT_FALSE(form.contains("qty"));
  EXPECT_TRUE(form.isEnd());
  EXPECT_EQ(form.getItem("Qty"), form.getItem("#Qty"));

  // getItem with an absent key adds an empty control under that key, so a lookup can grow the
  // form; contains tests without adding.
  CGUIInitItem* added = form.getItem("New");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(form.count(), 2);
  EXPECT_EQ(added->getName(), "");  // an empty control under the key

  // Valid indexes are 0..count-1. Outside that range a GUIListIndexException carries a fixed
  // message and the method name as its location.
  for (int bad : {-1, 2}) {
    try {
      form.getItem_Ptr(bad);
      ADD_FAILURE() << bad;
    } catch (const GUIListIndexException& e) {
      EXPECT_EQ(e.getMessage(), "指定されたインデックスは有効範囲外です。");
      EXPECT_EQ(e.getLocation(), "CGUIInitData::getItem_Ptr");
    }
  }

  // setItem on an existing key assigns into the control already there. The count stays 2, and a
  // lookup by the plain key sees the new value.
  form.setItem("#Qty", control("Other::4::::9::"));  // assigned to the control there
  EXPECT_EQ(form.count(), 2);
  EXPECT_EQ(form.getItem("Qty")->getValue(), "9");
  form.clear();
  EXPECT_EQ(form.count(), 0);
  EXPECT_TRUE(form.isEnd());
}

TEST(GUIInitData, ReadingForms) {
  CGUIInitData form;
  form.getItem("stale");
  // fromText drops the old controls before reading. Text without "%%" holds no whole segment, so
  // the form ends up empty.
  form.fromText("a::4::::1::");  // no "%%": nothing read, old controls gone
  EXPECT_EQ(form.count(), 0);

  // The second segment is short and keeps the first one's trailing fields;
  // text after the last "%%" is ignored.
  form.fromText("x::6::tx::1::p,q::1::3::ex::^^%%y::5::%%z::4::::7::%%rest::4::::8::");
  // Segments are read over one reused control, so the short "y" keeps the text, choices, flag,
  // number and extra text of "x".
  ASSERT_EQ(form.count(), 3);
  EXPECT_EQ(form.getItem("y")->toText(), "y::5::tx::1::p,q::1::3::ex::^^");
  EXPECT_FALSE(form.contains("rest"));

  // A repeated key: the later segment wins, one control.
  form.fromText("k::4::::1::%%#k::4::::2::%%");
  // "k" and "#k" share the key "k". The later segment replaces the control, which is why the name
  // is "#k".
  ASSERT_EQ(form.count(), 1);
  EXPECT_EQ(form.getItem("k")->getName(), "#k");
  EXPECT_EQ(form.getItem("k")->getValue(), "2");

  const std::string text = "b::7::::2::x,y::0::0::::^^%%a::4::::hi::::0::0::::^^%%";
  form.fromText(text);
  // toText writes the controls in key order, not in the order they were read.
  EXPECT_EQ(form.toText(), "a::4::::hi::::0::0::::^^%%b::7::::2::x,y::0::0::::^^%%");
}

// ---------------------------------------------------------- macro variables

class GUIInitVariables : public dataitems_test::MacroEngineTest {
 protected:
  // Reads the global table, which gives null for a variable never set.
  static Script::CScriptObject* var(const std::string& name) { return Script::globalVariables()->get(name); }
  static void expectNumber(const std::string& name, double value) {
    Script::CScriptObject* v = var(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->getKind(), Script::kindNumber) << name;
    EXPECT_DOUBLE_EQ(v->getNumber(), value) << name;
  }
  static void expectText(const std::string& name, const std::string& text) {
    Script::CScriptObject* v = var(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->getKind(), Script::kindString) << name;
    EXPECT_EQ(v->getValue(), text) << name;
  }
};

TEST_F(GUIInitVariables, ValuesBecomeGlobals) {
  // A missing '#' is added to the name. Type 4 turns the full-width "１２" into the number 12, type
  // 9 keeps text, type 13 converts full-width letters to half-width, a valid list index gives a
  // number, and type 5 reads -1.5.
  CGUIInitData::setMacroVariable(control("Qty::4::::１２::"));
  expectNumber("#Qty", 12);
  CGUIInitData::setMacroVariable(control("#Name::9::::abc::"));
  expectText("#Name", "abc");
  CGUIInitData::setMacroVariable(control("Day::13::::ＡＢ 1::"));
  expectText("#Day", "AB 1");
  CGUIInitData::setMacroVariable(control("Pick::6::::2::a,b::"));
  expectNumber("#Pick", 2);
  CGUIInitData::setMacroVariable(control("Chk::5::::-1.5::"));
  expectNumber("#Chk", -1.5);
  CGUIInitData::setMacroVariable(control("Bad::6::::x::a,b::"));
  expectText("#Bad", "");  // the empty macro text's outcome
  // A control without a name sets nothing, not even "#".
  CGUIInitData::setMacroVariable(control("::4::::1::"));  // no name: nothing
  EXPECT_EQ(var("#"), nullptr);
  // Scripts run afterwards see the variables that were set.
  EXPECT_EQ(run("#Qty + 1"), "13");
}

// A value that does not read as a number stays text as written. No other variable is created or
// changed.
TEST_F(GUIInitVariables, FormValuesAreNeverRun) {
  // Macro-looking values are kept as they are and have no effect.
  CGUIInitData::setMacroVariable(control("Expr::4::::2*3::"));
  expectText("#Expr", "2*3");
  CGUIInitData::setMacroVariable(control("Inj::4::::\" & #Qty = 99 & \"::"));
  expectText("#Inj", "\" & #Qty = 99 & \"");
  EXPECT_EQ(var("#Qty"), nullptr);
  CGUIInitData::setMacroVariable(control("Sel::7::::#Qty = 5::a::"));
  EXPECT_EQ(var("#Qty"), nullptr);
}

TEST_F(GUIInitVariables, LoadAndSetAll) {
  CGUIInitData form;
  form.getItem("stale");
  // The variables are set while the form itself is left empty. C's segment has no "::" after its
  // type, so its value comes from the control read before it.
  form.loadScriptVariables("A::4::::1::%%B::9::::two::%%C::5%%");
  EXPECT_EQ(form.count(), 0);
  expectNumber("#A", 1);
  expectText("#B", "two");
  // C is short and keeps B's value from the reused work control.
  expectText("#C", "two");

  form.fromText("X::4::::7::%%#Y::4::::y::%%");
  // One variable is set for each control, and the form keeps its controls.
  form.setAllMacroVariables();
  expectNumber("#X", 7);
  expectText("#Y", "y");
  EXPECT_EQ(form.count(), 2);
}

}  // namespace
