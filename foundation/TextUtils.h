#pragma once
// Free helpers on CP932 byte strings shared by the macro language, the data
// items, the installer and the database layer. Every scan walks by CP932
// characters, so a trail byte is never taken for an ASCII character.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Full-width blank, "．", "－", "＋", digits and Latin letters turned into
// their ASCII forms; everything else unchanged.
std::string toHalfWidthAlphanumeric(std::string_view text);

// As toHalfWidthAlphanumeric, plus the full-width ASCII symbols
// ！”＃＄％＆’（）＝￥＠；：＜＞？／＿［］｛｝＊ ("￥" becomes 0x5C).
// Not converted: the full-width comma, circumflex, grave accent, vertical
// bar and tilde, katakana and kanji.
std::string toHalfWidth(std::string_view text);

// Every occurrence of `what` replaced, case-sensitive, left to right; a match
// never starts on a trail byte and replaced text is not searched again. An
// empty pattern leaves the text unchanged.
std::string replaceAll(std::string_view text, std::string_view what, std::string_view with);

// True when the text holds a control character: a byte below 0x20 or 0x7F
// (neither is ever a trail byte).
bool hasControlChar(std::string_view text);
// The text with every control character replaced by a blank: a value that
// must stay on its one line of a log or list file.
std::string toOneLine(std::string_view text);

// The text without any "," (thousands separators before a number is read).
std::string removeCommas(std::string_view text);

// The canonical number text: fixed notation with ten decimals (rounded as
// printf's "%.10f", locale-independent), trailing zeros and a trailing point
// cut; so 2.5 -> "2.5", 100 -> "100", 1e-11 -> "0", -0.0 -> "0". Non-finite
// values give "NAN", "INF" and "-INF"; no number reader of the program
// accepts those, so they read back as "not a number".
std::string floatToText(double value);

// Reads one line from an open stream, byte by byte, into `line`: LF or NUL
// ends the line and is consumed but not stored, CR is dropped wherever it
// stands. Returns the number of bytes stored, or -1 when the end of the
// stream (or a read error, or a null stream) comes before any byte of the
// line. A last line without a line end is delivered; the next call gives -1.
// Afterwards the stream stands just behind the byte that ended the line.
std::ptrdiff_t readLine(std::FILE* stream, std::string& line);
