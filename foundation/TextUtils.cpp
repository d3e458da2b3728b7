/*
 * Converts full-width CP932 characters to ASCII and provides small byte-level helpers:
 * control-byte tests and replacement, comma removal, canonical number text and line reading. Both
 * half-width conversions run through convert, which steps by CP932 character length, so a trail
 * byte is never looked up or copied on its own. The lookup tables are built at compile time, and
 * the full table is the alphanumeric table plus the symbols.
 */
#include "foundation/TextUtils.h"

#include <array>
#include <cstdint>

#include "platform/cp932.h"
#include "platform/numtext.h"

namespace {

// Every full-width character converted here has lead byte 0x81 or 0x82, so
// one table over those two lead bytes covers both conversions; 0 = none.
struct HalfWidthTable {
  std::array<unsigned char, 2 * 256> half{};

  constexpr void add(std::uint16_t full, unsigned char ascii) {
    // Callers must pass a code with lead byte 0x81 or 0x82. Example: 0x8260 lands at
    // (0x82-0x81)*256 + 0x60 = 352.
    half[static_cast<std::size_t>((full >> 8) - 0x81) * 256 + (full & 0xFF)] = ascii;
  }
  constexpr unsigned char lookup(unsigned char lead, unsigned char trail) const {
    // Any other lead byte has no entry, so that character is copied unchanged.
    if (lead != 0x81 && lead != 0x82) return 0;
    return half[static_cast<std::size_t>(lead - 0x81) * 256 + trail];
  }
};

// Blank, "．", "＋", digits and both alphabets: common to both conversions.
constexpr void addAlphanumeric(HalfWidthTable& t) {
  t.add(0x8140, ' ');
  t.add(0x8144, '.');
  t.add(0x817B, '+');
  t.add(0x817C, '-');
  for (int i = 0; i < 10; ++i) t.add(static_cast<std::uint16_t>(0x824F + i), static_cast<unsigned char>('0' + i));
  for (int i = 0; i < 26; ++i) {
    t.add(static_cast<std::uint16_t>(0x8260 + i), static_cast<unsigned char>('A' + i));
    t.add(static_cast<std::uint16_t>(0x8281 + i), static_cast<unsigned char>('a' + i));
  }
}

constexpr HalfWidthTable makeAlphanumericTable() {
  HalfWidthTable t;
  addAlphanumeric(t);
  return t;
}

constexpr HalfWidthTable makeFullTable() {
  HalfWidthTable t;
  addAlphanumeric(t);
  constexpr struct {
    std::uint16_t full;
    char ascii;
  } symbols[] = {
      {0x8149, '!'}, {0x8168, '"'}, {0x8194, '#'}, {0x8190, '$'}, {0x8193, '%'},
      {0x8195, '&'}, {0x8166, '\''}, {0x8169, '('}, {0x816A, ')'}, {0x8181, '='},
      {0x818F, '\\'}, {0x8197, '@'}, {0x8147, ';'}, {0x8146, ':'}, {0x8183, '<'},
      {0x8184, '>'}, {0x8148, '?'}, {0x815E, '/'}, {0x8151, '_'}, {0x816D, '['},
      {0x816E, ']'}, {0x816F, '{'}, {0x8170, '}'}, {0x8196, '*'},
  };
  for (const auto& s : symbols) t.add(s.full, static_cast<unsigned char>(s.ascii));
  return t;
}

constexpr HalfWidthTable kAlphanumeric = makeAlphanumericTable();
constexpr HalfWidthTable kFull = makeFullTable();

std::string convert(std::string_view text, const HalfWidthTable& table) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = plat::cp932::charLen(text, i);
    // Only a two-byte character can be in the table; single bytes and any other lengths are copied
    // as they stand.
    if (n == 2) {
      unsigned char half = table.lookup(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
      if (half != 0) {
        out += static_cast<char>(half);
        i += 2;
        continue;
      }
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

std::string toHalfWidthAlphanumeric(std::string_view text) { return convert(text, kAlphanumeric); }

std::string toHalfWidth(std::string_view text) { return convert(text, kFull); }

std::string replaceAll(std::string_view text, std::string_view what, std::string_view with) {
  return plat::cp932::replaceAll(text, what, with);
}

namespace {
// 0x7F counts as a control byte as well as everything below 0x20.
constexpr bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
}  // namespace

bool hasControlChar(std::string_view text) {
  for (char c : text)
    if (isControlByte(c)) return true;
  return false;
}

std::string toOneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (isControlByte(c)) c = ' ';
  return out;
}

std::string removeCommas(std::string_view text) {
  // 0x2C is never a trail byte (those are >= 0x40), so a byte scan is safe.
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ',') out += c;
  return out;
}

std::string floatToText(double value) {
  std::string s = plat::formatFixed(value, 10);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative value such as -1e-11 formats as "-0.0000000000", which is cut to "-0" and
  // given as "0".
  if (s == "-0") return "0";
  return s;
}

std::ptrdiff_t readLine(std::FILE* stream, std::string& line) {
  line.clear();
  if (stream == nullptr) return -1;
  bool readAny = false;
  for (;;) {
    int c = std::fgetc(stream);
    // Reaching the end after some bytes returns the length of the unterminated last line, and the
    // next call then gets -1.
    if (c == EOF) return readAny ? static_cast<std::ptrdiff_t>(line.size()) : -1;
    // Set on any byte, even CR, so a line holding only "\r" returns 0 rather than -1.
    readAny = true;
    if (c == '\n' || c == '\0') break;
    if (c != '\r') line += static_cast<char>(c);
  }
  return static_cast<std::ptrdiff_t>(line.size());
}
