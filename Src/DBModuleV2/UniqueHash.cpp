/*
 * Builds a Hash text for a new row that no row of the given list holds yet. It is made from the
 * source's prefix, three digits, a day letter and the number as a suffix. Randomly drawn digits
 * are tried first; if those are all taken, 000 to 999 are tried in order, and when every one is
 * taken it throws. The clock and the random source come from one replaceable pair, and an empty
 * member falls back to the real one.
 */
#include "Src/DBModuleV2/UniqueHash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Src/DBModuleV2/CDatabaseModule.h"
#include "dataitems/CDataList.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "platform/numtext.h"

namespace VantrelDBModuleV2 {

namespace {

UniqueHashSources& sources() {
  static UniqueHashSources s;
  return s;
}

plat::DateTime now() { return sources().now ? sources().now() : plat::DateTime::now(); }

int drawBelow(int bound) { return sources().random ? sources().random(bound) : randomIndex(bound); }

std::string firstChars(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  // Steps by cp932 character length so a double-byte character is never split; the min guards a
  // last character whose length runs past the text's end.
  for (std::size_t i = 0; i < count && end < text.size(); ++i) end += plat::cp932::charLen(text, end);
  return text.substr(0, std::min(end, text.size()));
}

std::string formatInt(const char* format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

char dayLetter(const plat::DateTime& when) {
  const long long days = static_cast<long long>(std::floor(when.serial()));
  // The double modulo keeps a negative day serial in a to z, e.g. days -1 gives (-1 + 26) % 26 =
  // 25, so 'z'.
  return static_cast<char>('a' + ((days % 26) + 26) % 26);
}

// The digits: the last three characters of the value as "%03d".
std::string candidate(const std::string& prefix, int digits, const plat::DateTime& when, const std::string& suffix) {
  const std::string d = formatInt("%03d", digits);
  // A draw can be up to five digits (bound at most 86400), so only its last three are kept, e.g.
  // 86399 gives "86399", then "399".
  return prefix + d.substr(d.size() - 3) + dayLetter(when) + suffix;
}

// Never 0: a bound of 0 would draw 0 forever.
int secondsBound(const plat::DateTime& when) {
  int h = 0, m = 0, s = 0;
  when.decodeTime(h, m, s);
  return h * 3600 + m * 60 + s + 1;
}

}  // namespace

std::string createUniqueHash(CDataList& list, const std::string& source, int number) {
  const std::string prefix = firstChars(source, 2);
  const std::string suffix = formatInt("%02d", number);
  auto taken = [&](const std::string& hash) { return list.findByFieldText(fid::Hash, hash) != nullptr; };

  for (int i = 0; i < kHashRandomTries; ++i) {
    const plat::DateTime when = now();
    // Each try reads the clock again, so both the bound and the day letter can change between
    // tries.
    const std::string hash = candidate(prefix, drawBelow(secondsBound(when)), when, suffix);
    if (!taken(hash)) return hash;
  }
  // One clock reading serves all 1000 fallback candidates, so the day letter is the same for each.
  const plat::DateTime when = now();
  for (int digits = 0; digits < 1000; ++digits) {
    const std::string hash = candidate(prefix, digits, when, suffix);
    if (!taken(hash)) return hash;
  }
  throw RunTimeException("明細の識別コード(Hash)の候補がすべて使用済みのため、作成できません。\n元の文字 : " + source +
                             "\n番号 : " + plat::intToStr(number),
                         "createUniqueHash");
}

// Passing a pair with empty members restores the real clock and random source.
void setUniqueHashSources(UniqueHashSources s) { sources() = std::move(s); }

}  // namespace VantrelDBModuleV2
