/*
 * Implements the CP932 byte-string helpers. Every walk starts at the beginning of the text and
 * advances by charLen, so bytes are only tested at character boundaries, and searches, case
 * folding and cuts never split or misread a double-byte character. Conversions to and from UTF-8
 * go through iconv and are skipped for pure-ASCII text. They either throw EConvertError or, in the
 * lossy form, write '?' for each byte that does not convert.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/errors.h"

namespace plat::cp932 {

// A byte's role depends on every byte before it, so the walk starts at 0. For a lead byte, a trail
// byte and then 'a', pos 1 falls inside the two-byte character at 0 and is Trail. A pos past the
// end gives Single.
ByteType byteType(std::string_view s, std::size_t pos) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = charLen(s, i);
    if (pos < i + n) return (n == 2) ? (pos == i ? ByteType::Lead : ByteType::Trail) : ByteType::Single;
    i += n;
  }
  return ByteType::Single;
}

std::size_t charCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += charLen(s, i)) ++count;
  return count;
}

namespace {

// `what` stands at the character boundary i and ends on one too: a pattern
// whose last byte is a lone lead byte must not take half a character.
bool matchesAt(std::string_view s, std::size_t i, std::string_view what) {
  // Compares the raw bytes first; a match running past the end of s compares unequal.
  if (s.compare(i, what.size(), what) != 0) return false;
  const std::size_t end = i + what.size();
  std::size_t j = i;
  while (j < end) j += charLen(s, j);
  // j overshoots end when the pattern's last byte is a lead byte whose trail lies just beyond it,
  // so half a character never matches.
  return j == end;
}

}  // namespace

std::size_t find(std::string_view s, std::string_view what, std::size_t from) {
  // An empty pattern matches at from itself, as long as from is within the text.
  if (what.empty()) return from <= s.size() ? from : std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); i += charLen(s, i)) {
    // Positions below from are stepped over rather than jumped to, so i stays on boundaries; a
    // from inside a character starts the search at the next boundary.
    if (i < from) continue;
    if (matchesAt(s, i, what)) return i;
  }
  return std::string_view::npos;
}

std::size_t findChar(std::string_view s, char c, std::size_t from) {
  return find(s, std::string_view(&c, 1), from);
}

std::size_t rfindChar(std::string_view s, char c) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); i += charLen(s, i))
    if (s[i] == c && charLen(s, i) == 1) found = i;
  return found;
}

bool contains(std::string_view s, std::string_view what) {
  return find(s, what) != std::string_view::npos;
}

std::string replaceAll(std::string_view s, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (matchesAt(s, i, what)) {
      out.append(with);
      // Jumping the whole pattern keeps matches from overlapping: replacing "aa" with "b" in "aaa"
      // gives "ba".
      i += what.size();
    } else {
      std::size_t n = charLen(s, i);
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// Trail bytes are at least 0x40, so this only ever matches a whole single-byte character.
static bool isBlank(unsigned char c) { return c <= 0x20; }

std::string trimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && isBlank(static_cast<unsigned char>(s[b]))) ++b;
  return std::string(s.substr(b));
}

std::string trimRight(std::string_view s) {
  // Trail bytes are >= 0x40, so a byte <= 0x20 is always a whole character.
  std::size_t e = s.size();
  while (e > 0 && isBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(0, e));
}

std::string trim(std::string_view s) { return trimLeft(trimRight(s)); }

template <class F>
static std::string mapAscii(std::string_view s, F f) {
  std::string out(s);
  // Only single-byte characters are folded; both cases of an ASCII letter are valid trail bytes,
  // so folding leaves the character boundaries unchanged.
  for (std::size_t i = 0; i < out.size(); i += charLen(out, i))
    if (charLen(out, i) == 1) out[i] = f(out[i]);
  return out;
}

std::string toUpperAscii(std::string_view s) {
  return mapAscii(s, [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; });
}

std::string toLowerAscii(std::string_view s) {
  return mapAscii(s, [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // Unequal sizes fail before any folding is done.
  return a.size() == b.size() && toUpperAscii(a) == toUpperAscii(b);
}

std::string cutAtCharBoundary(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return std::string(s);
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = charLen(s, i);
    // For 'a' followed by two double-byte characters (5 bytes) and maxBytes 4: i goes 1, then 3,
    // then 5 > 4 stops, giving 3 bytes rather than half a character.
    if (i + n > maxBytes) break;
    i += n;
  }
  return std::string(s.substr(0, i));
}

std::string firstChars(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  for (; i < s.size() && count > 0; --count) i += charLen(s, i);
  return std::string(s.substr(0, i));
}

std::string lastChars(std::string_view s, std::size_t count) {
  // Boundaries can only be found by walking forward, so the character count comes first and the
  // walk then skips chars - count characters from the front.
  const std::size_t chars = charCount(s);
  if (chars <= count) return std::string(s);
  std::size_t i = 0;
  for (std::size_t skip = chars - count; skip > 0; --skip) i += charLen(s, i);
  return std::string(s.substr(i));
}

namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};

// Converts through iconv; on an invalid sequence either throws or writes '?'.
std::string convert(const char* to, const char* from, std::string_view in, bool lossy) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw EConvertError("character conversion is not available");
  std::unique_ptr<void, IconvCloser> guard(cd);
  std::string out;
  // The first guess at the output size is twice the input plus 16; it is doubled whenever iconv
  // runs out of room.
  out.resize(in.size() * 2 + 16);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Anything other than -1 means iconv consumed all the input.
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      std::size_t used = outPtr - out.data();
      out.resize(out.size() * 2);
      // resize may move the buffer, so the write pointer is rebuilt from the written offset.
      outPtr = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    if (!lossy) throw EConvertError("text does not convert between character sets");
    // EILSEQ or EINVAL (truncated sequence): replace one byte and go on.
    if (outLeft == 0) {
      std::size_t used = outPtr - out.data();
      out.resize(out.size() * 2);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
    }
    *outPtr++ = '?';
    --outLeft;
    // Skips exactly one input byte and goes on converting from the next one.
    ++inPtr;
    --inLeft;
  }
  // Drops the unused tail of the buffer.
  out.resize(outPtr - out.data());
  return out;
}

}  // namespace

bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string toUtf8(std::string_view s) {
  // ASCII bytes read the same in both encodings, so they are returned as they are.
  if (isAscii(s)) return std::string(s);
  return convert("UTF-8", "CP932", s, false);
}

std::string fromUtf8(std::string_view s) {
  if (isAscii(s)) return std::string(s);
  return convert("CP932", "UTF-8", s, false);
}

std::string toUtf8Lossy(std::string_view s) {
  if (isAscii(s)) return std::string(s);
  return convert("UTF-8", "CP932", s, true);
}

}  // namespace plat::cp932
