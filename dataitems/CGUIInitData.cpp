/*
 * Serialises a form's controls to text and back and pushes their values into macro global
 * variables. A control is eight fields, each followed by "::", closed by "^^"; a form is its
 * controls, each followed by "%%". Controls are keyed by name without a leading "#", and a cursor
 * that getItem, contains, first, next and getItem_Ptr move is read by current; clear resets it so
 * it never points into a cleared map.
 */
#include "dataitems/CGUIInitData.h"

#include <iterator>
#include <limits>
#include <optional>

#include "foundation/CException.h"
#include "foundation/TextUtils.h"
#include "macro/CScriptVariables.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

const char kFieldSep[] = "::";
const char kItemEnd[] = "^^";
const char kSegmentEnd[] = "%%";

// Blanks around a number are not part of it; anything else is not a number.
std::optional<std::int32_t> readInt32(const std::string& text) {
  // " 42 " reads as 42; "3000000000" is rejected as beyond int32 range.
  auto v = plat::tryStrToInt(plat::cp932::trim(text));
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<double> readNumber(const std::string& text) {
  return plat::tryStrToFloat(plat::cp932::trim(text));
}

// Plain and captioned choice types form two contiguous ranges of the type values.
bool isChoiceType(int type) {
  return (type >= guictl::ListBox && type <= guictl::RadioGroup) ||
         (type >= guictl::ListBoxEx && type <= guictl::RadioGroupEx);
}

}  // namespace

// ---------------------------------------------------------------- types

const guictl::TypeInfo* guictl::typeInfo(int type) {
  // Indexed directly by type number, so the row order must follow the guictl type values; row 0 is
  // the unknown type.
  static const TypeInfo kTypes[] = {
      {"", "不明", ""},
      {"TDesignStage", "ﾌｫｰﾑ", ""},
      {"TStaticText", "ﾗﾍﾞﾙ", ""},
      {"TButton", "ﾎﾞﾀﾝ", ""},
      {"TEdit", "ｴﾃﾞｨｯﾄ", ""},
      {"TCheckBox", "ﾁｪｯｸﾎﾞｯｸｽ", "0"},
      {"TListBox", "ﾘｽﾄﾎﾞｯｸｽ", "-1"},
      {"TComboBox", "ｺﾝﾎﾞﾎﾞｯｸｽ", "-1"},
      {"TRadioGroup", "ﾗｼﾞｵﾎﾞﾀﾝ", "-1"},
      {"TEditEx", "ｴﾃﾞｨｯﾄ(ｷｬﾌﾟｼｮﾝ付)", ""},
      {"TListBoxEx", "ﾘｽﾄﾎﾞｯｸｽ(ｷｬﾌﾟｼｮﾝ付)", "-1"},
      {"TComboBoxEx", "ｺﾝﾎﾞﾎﾞｯｸｽ(ｷｬﾌﾟｼｮﾝ付)", "-1"},
      {"TRadioGroupEx", "ﾗｼﾞｵﾎﾞﾀﾝ(ｷｬﾌﾟｼｮﾝ付)", "-1"},
      {"TDateEdit", "日付ｴﾃﾞｨｯﾄ", ""},
      {"TDateEditEx", "日付ｴﾃﾞｨｯﾄ(ｷｬﾌﾟｼｮﾝ付)", ""},
  };
  if (type < 0 || type >= static_cast<int>(std::size(kTypes))) return nullptr;
  return &kTypes[type];
}

// -------------------------------------------------------------- control

void CGUIInitItem::assign(const CGUIInitItem& other) {
  if (&other == this) return;
  // Choices are copied by reparsing their comma text.
  choices_.setText(other.choices_.getText());
  name_ = other.name_;
  text_ = other.text_;
  value_ = other.value_;
  flag_ = other.flag_;
  type_ = other.type_;
  number_ = other.number_;
  extra_ = other.extra_;
}

void CGUIInitItem::clear() {
  choices_.setText(std::string());
  name_.clear();
  text_.clear();
  value_.clear();
  flag_ = false;
  type_ = 0;
  number_ = 0;
  extra_.clear();
}

bool CGUIInitItem::isValidValue(const std::string& value) const {
  const int type = type_;
  // A choice value must be an index from 1 to the choice count: with three choices "2" passes, "0"
  // and "4" fail; non-choice types accept any text.
  if (type < 0 || type > guictl::NumberEdit) return false;
  if (!isChoiceType(type)) return true;
  auto n = readInt32(value);
  return n && *n >= 1 && static_cast<std::size_t>(*n) <= choiceCount();
}

bool CGUIInitItem::isEditType() const {
  switch (type_) {
    case guictl::Edit:
    case guictl::EditEx:
    case guictl::DateEdit:
    case guictl::DateEditEx:
    case guictl::NumberEdit: return true;
    default: return false;
  }
}

std::string CGUIInitItem::toText() const {
  std::string out;
  // Fixed order, read back by position in fromText: name, type, text, value, choices, flag,
  // number, extra.
  for (const std::string& field :
       {name_, plat::intToStr(type_), text_, value_, choices_.getText(), std::string(flag_ ? "1" : "0"),
        plat::intToStr(number_), extra_}) {
    out += field;
    out += kFieldSep;
  }
  return out + kItemEnd;
}

void CGUIInitItem::fromText(const std::string& text) {
  // ':' is never a trail byte of a double-byte character, so a plain byte
  // search finds only real separators.
  std::size_t i = 0;
  std::size_t pos = 0;
  // i counts the separators passed and picks the field each token fills.
  for (std::size_t sep; (sep = text.find(kFieldSep, pos)) != std::string::npos; ++i) {
    const std::string token = text.substr(pos, sep - pos);
    pos = sep + 2;
    switch (i) {
      case 0: name_ = token; break;
      // Wraps as the designer's one-byte type field did.
      case 1: type_ = static_cast<std::int8_t>(readInt32(token).value_or(0)); break;
      case 2: text_ = token; break;
      case 3: value_ = token; break;
      case 4: choices_.setText(token); break;
      case 5: flag_ = token != "0"; break;
      case 6: number_ = readInt32(token).value_or(0); break;
      case 7: extra_ = token; break;
      default: break;
    }
  }
  // Older forms end after the choices, the flag, the number or the extra
  // text without a separator; the final "^^" of a full text is dropped.
  const std::string rest = text.substr(pos);
  // "n::5::t::v::a,b" has four separators, so i is 4 and "a,b" becomes the choices.
  switch (i) {
    case 4: choices_.setText(rest); break;
    case 5: flag_ = rest != "0"; break;
    case 6: number_ = readInt32(rest).value_or(0); break;
    case 7: extra_ = plat::cp932::trim(rest); break;
    default: break;
  }
}

// ----------------------------------------------------------------- form

CGUIInitData::CGUIInitData() : cursor_(items_.end()) {}

CGUIInitData::~CGUIInitData() = default;

// "#qty" and "qty" address the same control.
std::string CGUIInitData::keyOf(const std::string& name) {
  return !name.empty() && name[0] == '#' ? name.substr(1) : name;
}

void CGUIInitData::clear() {
  items_.clear();
  cursor_ = items_.end();
}

// Creates an empty control on first use and leaves the cursor on it.
CGUIInitItem* CGUIInitData::getItem(const std::string& name) {
  auto [it, added] = items_.try_emplace(keyOf(name));
  if (added) it->second = std::make_unique<CGUIInitItem>();
  cursor_ = it;
  return it->second.get();
}

// Unlike getItem, leaves the cursor alone; an existing control is overwritten in place.
void CGUIInitData::setItem(const std::string& name, const CGUIInitItem& item) {
  auto [it, added] = items_.try_emplace(keyOf(name));
  if (added)
    it->second = std::make_unique<CGUIInitItem>(item);
  else
    it->second->assign(item);
}

// The cursor ends on the found control, or at the end when absent.
bool CGUIInitData::contains(const std::string& name) {
  if (name.empty()) return false;
  cursor_ = items_.find(keyOf(name));
  return cursor_ != items_.end();
}

void CGUIInitData::first() { cursor_ = items_.begin(); }

void CGUIInitData::next() {
  if (cursor_ != items_.end()) ++cursor_;
}

bool CGUIInitData::isEnd() const { return cursor_ == items_.end(); }

CGUIInitItem* CGUIInitData::current() const { return isEnd() ? nullptr : cursor_->second.get(); }

// Walks from the start, so the cost grows with position; outside 0..count()-1 it throws.
CGUIInitItem* CGUIInitData::getItem_Ptr(int position) {
  if (position < 0 || position >= count())
    throw GUIListIndexException("指定されたインデックスは有効範囲外です。", "CGUIInitData::getItem_Ptr");
  cursor_ = std::next(items_.begin(), position);
  return cursor_->second.get();
}

std::string CGUIInitData::toText() const {
  std::string out;
  for (const auto& [key, item] : items_) out += item->toText() + kSegmentEnd;
  return out;
}

template <class F>
void CGUIInitData::forEachSegment(const std::string& text, F&& f) {
  CGUIInitItem work;
  std::size_t pos = 0;
  // Each "%%"-terminated segment is parsed into the scratch control and handed to f; text after
  // the last "%%" is ignored.
  for (std::size_t end; (end = text.find(kSegmentEnd, pos)) != std::string::npos; pos = end + 2) {
    work.fromText(text.substr(pos, end - pos));
    f(work);
  }
}

void CGUIInitData::fromText(const std::string& text) {
  clear();
  // A later segment with the same key overwrites an earlier one.
  forEachSegment(text, [this](const CGUIInitItem& work) { setItem(work.getName(), work); });
}

void CGUIInitData::setAllMacroVariables() {
  for (const auto& [key, item] : items_) setMacroVariable(*item);
}

// Variables are set straight from the text, so the form stays empty.
void CGUIInitData::loadScriptVariables(const std::string& text) {
  clear();
  forEachSegment(text, [](const CGUIInitItem& work) { setMacroVariable(work); });
}

void CGUIInitData::setMacroVariable(const CGUIInitItem& item) {
  const std::string& name = item.getName();
  if (name.empty()) return;
  // "qty" becomes "#qty"; "#qty" stays.
  const std::string variable = name[0] == '#' ? name : "#" + name;
  const std::string value = toHalfWidthAlphanumeric(item.getValue());
  // A half-width value that reads as a number becomes numeric for any control type; otherwise edit
  // controls get the text and others the outcome of an empty macro.
  if (auto number = readNumber(value)) {
    Script::setGlobalVariableNumber(variable, *number);
  } else if (item.isEditType()) {
    Script::setGlobalVariableText(variable, value);
  } else {
    Script::setGlobalVariableFromScript(variable, std::string());
  }
}
