#include "macro/ops/ScriptText.h"

#include "foundation/CStringTokenizer.h"
#include "macro/ops/ScriptNumeric.h"
#include "platform/cp932.h"

namespace Script::ops {

namespace cp = plat::cp932;

std::string field(std::string_view text, std::string_view indexText, std::string_view delimiters) {
  std::int64_t index = readInteger(indexText).value_or(0) - 1;
  if (text.empty() || index < 0) return "";
  CStringTokenizer tokens{std::string(text), std::string(delimiters), '"', '"'};
  // At least one field is read from a text that is not empty.
  std::int64_t i = 0;
  do {
    std::string token = tokens.nextToken();
    if (i == index) return token;
    ++i;
  } while (tokens.hasMoreTokens());
  return "";
}

namespace {
// Byte offset of the character with the 0-based number n; the text's size
// when the text has no more characters.
std::size_t offsetOfChar(std::string_view s, std::int64_t n) {
  std::size_t pos = 0;
  for (; n > 0 && pos < s.size(); --n) pos += cp::charLen(s, pos);
  return pos;
}
}  // namespace

std::string substring(std::string_view text, std::string_view startText, std::string_view countText) {
  std::int64_t start = readInteger(startText).value_or(-1);
  std::int64_t count = readInteger(countText).value_or(-1);
  if (start < 1) start = 1;
  if (count < 0) return "";
  std::size_t from = offsetOfChar(text, start - 1);
  if (from >= text.size()) return "";
  std::size_t to = from + offsetOfChar(text.substr(from), count);
  return std::string(text.substr(from, to - from));
}

std::int64_t position(std::string_view text, std::string_view search) {
  if (text.empty() || search.empty()) return 0;
  std::size_t at = cp::find(text, search);
  if (at == std::string_view::npos) return 0;
  return static_cast<std::int64_t>(cp::charCount(text.substr(0, at))) + 1;
}

}  // namespace Script::ops
