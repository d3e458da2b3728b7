#pragma once
// Text computations of the macro's text functions. Texts are CP932 bytes;
// positions and counts are in characters (a double-byte character counts
// once), and every scan steps over double-byte characters.
#include <cstdint>
#include <string>
#include <string_view>

namespace Script::ops {

// "strings": the field at the 1-based index of the text split at any
// character of the delimiter set, '"' quoting delimiters (the quotes stay).
// The text is trimmed first; an empty field between two delimiters counts,
// a delimiter at the very end starts no further field. An index that is no
// integer, below 1 or beyond the fields, and an empty text give "".
std::string field(std::string_view text, std::string_view indexText, std::string_view delimiters);

// "substring": count characters from the start-th (1-based). Each position
// text that is no integer counts as -1 on its own. A start below 1 counts as
// 1; a start beyond the end and a negative count give ""; a count reaching
// beyond the end is cut there.
std::string substring(std::string_view text, std::string_view startText, std::string_view countText);

// "strpos": 1-based character position of the first occurrence of search in
// text; 0 when it does not occur or either text is empty.
std::int64_t position(std::string_view text, std::string_view search);

}  // namespace Script::ops
