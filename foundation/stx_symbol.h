#pragma once
// Interned texts. One process-wide set per text type holds a single copy of
// every text ever interned; a symbol is a reference to that copy, so equal
// texts give equal symbols and comparing two symbols is a pointer compare.
// Symbols order by the identity of the stored copy: stable for the run, not
// alphabetical. The set only grows.
//
// Header-only and free of any other project dependency: the field registry
// and the macro language's keyword and variable tables share it.
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace stx {

template <class Text, class Compare = std::less<Text>>
class basic_symbol {
 public:
  using text_type = Text;

  // The symbol of the empty text (interned once).
  basic_symbol() : text_(emptyText()) {}
  basic_symbol(const Text& text) : text_(intern(text)) {}  // NOLINT: implicit by design
  basic_symbol(const typename Text::value_type* text) : text_(intern(Text(text))) {}  // NOLINT

  const Text& str() const { return *text_; }
  operator const Text&() const { return *text_; }  // NOLINT
  bool empty() const { return text_->empty(); }
  std::size_t size() const { return text_->size(); }
  // Identity of the stored copy; equal for equal texts.
  const void* id() const { return text_; }

  friend bool operator==(const basic_symbol& a, const basic_symbol& b) { return a.text_ == b.text_; }
  friend bool operator!=(const basic_symbol& a, const basic_symbol& b) { return a.text_ != b.text_; }
  friend bool operator<(const basic_symbol& a, const basic_symbol& b) {
    return std::less<const Text*>()(a.text_, b.text_);
  }

  // The symbol of a text already interned, without interning it; none when
  // the text was never interned (so lookups of unknown texts do not grow
  // the set).
  static std::optional<basic_symbol> lookup(const Text& text) {
    auto it = pool().find(text);
    if (it == pool().end()) return std::nullopt;
    return basic_symbol(&*it);
  }

  // Number of distinct texts interned so far.
  static std::size_t poolSize() { return pool().size(); }

 private:
  using Pool = std::set<Text, Compare>;

  static Pool& pool() {
    // Never destroyed: symbols held by other statics may outlive any
    // ordinary static and must still point at valid text.
    static Pool* p = new Pool();
    return *p;
  }
  static const Text* intern(const Text& text) { return &*pool().insert(text).first; }
  static const Text* emptyText() {
    static const Text* const empty = intern(Text());
    return empty;
  }
  explicit basic_symbol(const Text* stored) : text_(stored) {}

  const Text* text_;
};

using ansistring_symbol = basic_symbol<std::string, std::less<std::string>>;

}  // namespace stx

template <class Text, class Compare>
struct std::hash<stx::basic_symbol<Text, Compare>> {
  std::size_t operator()(const stx::basic_symbol<Text, Compare>& s) const noexcept {
    return std::hash<const void*>()(s.id());
  }
};
