#pragma once
// CP932 (Shift-JIS) byte-string helpers. All program text is CP932 held in
// std::string; every scan that looks for an ASCII byte must step over
// double-byte characters, because trail bytes overlap ASCII ("表" ends in
// 0x5C, "ソ" too).
#include <cstddef>
#include <string>
#include <string_view>

namespace plat::cp932 {

// Byte 0x81-0x9F or 0xE0-0xFC: first byte of a double-byte character.
constexpr bool isLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
constexpr bool isLeadByte(char c) { return isLeadByte(static_cast<unsigned char>(c)); }
// Byte 0x40-0x7E or 0x80-0xFC: second byte of a double-byte character. No
// blank, control byte, quote, comma or "=" is one.
constexpr bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
constexpr bool isTrailByte(char c) { return isTrailByte(static_cast<unsigned char>(c)); }

enum class ByteType { Single, Lead, Trail };

// Type of the byte at `pos`, counted by walking the text from its start.
// A lead byte without a valid trail byte after it counts as Single.
ByteType byteType(std::string_view s, std::size_t pos);

// Length in bytes of the character starting at `pos` (1 or 2). A lead byte
// takes the next byte only when that is a valid trail byte, so a broken
// character never swallows the separator, quote or line end behind it.
inline std::size_t charLen(std::string_view s, std::size_t pos) {
  return (isLeadByte(s[pos]) && pos + 1 < s.size() && isTrailByte(s[pos + 1])) ? 2 : 1;
}

// Number of characters (a double-byte character counts once).
std::size_t charCount(std::string_view s);

// Calls f(std::string_view ch, std::size_t pos) for every character.
template <class F>
void forEachChar(std::string_view s, F&& f) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = charLen(s, i);
    f(s.substr(i, n), i);
    i += n;
  }
}

// Character-boundary aware search: only matches that start and end on a
// character boundary count. Returns npos when absent.
std::size_t find(std::string_view s, std::string_view what, std::size_t from = 0);
std::size_t findChar(std::string_view s, char c, std::size_t from = 0);
// Last match starting on a character boundary.
std::size_t rfindChar(std::string_view s, char c);
bool contains(std::string_view s, std::string_view what);

// Every occurrence of `what` replaced (case-sensitive); an empty pattern
// leaves the text unchanged.
std::string replaceAll(std::string_view s, std::string_view what, std::string_view with);

// Blanks and control characters (bytes <= 0x20) removed at the ends. A
// trail byte never counts as a blank because trail bytes are >= 0x40.
std::string trim(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trimRight(std::string_view s);

// No byte above 0x7F: the text is the same in CP932 and UTF-8.
bool isAscii(std::string_view s);

// ASCII-only case folding; bytes of double-byte characters are untouched.
std::string toUpperAscii(std::string_view s);
std::string toLowerAscii(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// At most `maxBytes` bytes, never cutting a double-byte character in two.
std::string cutAtCharBoundary(std::string_view s, std::size_t maxBytes);
// The first / last `count` characters (a double-byte character counts
// once); the whole text when it is shorter.
std::string firstChars(std::string_view s, std::size_t count);
std::string lastChars(std::string_view s, std::size_t count);

// Conversions at the edges (terminal, GUI, OS file names). Throw
// plat::EConvertError on a sequence that does not convert.
std::string toUtf8(std::string_view cp932);
std::string fromUtf8(std::string_view utf8);
// Lenient form for diagnostics: unconvertible bytes become '?'.
std::string toUtf8Lossy(std::string_view cp932);

}  // namespace plat::cp932
