// CP932 helpers: the character walk, byte types and counts agree; searching
// and replacing never split a character; conversions to UTF-8 and back are
// stable after one pass. Input: text, optionally NUL and a pattern.
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"
#include "platform/errors.h"

namespace cp = plat::cp932;

namespace {

void checkWalk(std::string_view s) {
  std::size_t chars = 0, next = 0;
  cp::forEachChar(s, [&](std::string_view ch, std::size_t pos) {
    FUZZ_CHECK(pos == next);
    next += ch.size();
    ++chars;
    if (ch.size() == 2) FUZZ_CHECK(cp::isLeadByte(ch[0]) && cp::isTrailByte(ch[1]));
    // byteType walks from the start: asked near the start and at the end
    // only, so a long input stays linear.
    if (pos >= 256 && pos + ch.size() < s.size()) return;
    if (ch.size() == 2) {
      FUZZ_CHECK(cp::byteType(s, pos) == cp::ByteType::Lead);
      FUZZ_CHECK(cp::byteType(s, pos + 1) == cp::ByteType::Trail);
    } else {
      FUZZ_CHECK(cp::byteType(s, pos) == cp::ByteType::Single);
    }
  });
  FUZZ_CHECK(next == s.size());
  FUZZ_CHECK(chars == cp::charCount(s));
}

bool onBoundary(std::string_view s, std::size_t pos) {
  return pos == s.size() || cp::byteType(s, pos) != cp::ByteType::Trail;
}

void checkSearch(std::string_view s, std::string_view what) {
  FUZZ_CHECK(cp::replaceAll(s, what, what) == s);
  const std::size_t at = cp::find(s, what);
  if (at != std::string_view::npos) {
    FUZZ_CHECK(s.substr(at, what.size()) == what);
    FUZZ_CHECK(onBoundary(s, at) && onBoundary(s, at + what.size()));
    FUZZ_CHECK(cp::contains(s, what));
  }
  const std::size_t cut = cp::cutAtCharBoundary(s, what.size()).size();
  FUZZ_CHECK(cut <= what.size() && onBoundary(s, cut));
}

void checkConversions(std::string_view s) {
  cp::toUtf8Lossy(s);
  try {
    const std::string utf8 = cp::toUtf8(s);
    const std::string back = cp::fromUtf8(utf8);
    FUZZ_CHECK(cp::toUtf8(back) == utf8);
  } catch (const plat::EConvertError&) {
  }
  try {
    const std::string fromUtf8 = cp::fromUtf8(s);
    FUZZ_CHECK(cp::fromUtf8(cp::toUtf8(fromUtf8)) == fromUtf8);
  } catch (const plat::EConvertError&) {
  }
}

}  // namespace

void fuzzOne(std::string_view data) {
  const std::size_t nul = data.find('\0');
  const std::string_view text = data.substr(0, nul);
  const std::string_view what = nul == std::string_view::npos ? text.substr(0, 2) : data.substr(nul + 1);
  checkWalk(text);
  checkSearch(text, what);
  checkConversions(text);
  const std::string trimmed = cp::trim(text);
  FUZZ_CHECK(cp::trim(trimmed) == trimmed);
  FUZZ_CHECK(cp::equalsIgnoreCase(cp::toUpperAscii(text), cp::toLowerAscii(text)));
}
