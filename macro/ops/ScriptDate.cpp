/*
 * Reads date texts and counts whole days between dates using the differences of their serial()
 * values.
 */
#include "macro/ops/ScriptDate.h"

#include <cmath>

#include "platform/cp932.h"

namespace Script::ops {

std::optional<plat::DateTime> readDate(std::string_view text) {
  // After trimming, any inner blank (such as a time of day after the date) makes the text no date.
  std::string t = plat::cp932::trim(text);
  if (t.find(' ') != std::string::npos) return std::nullopt;
  plat::DateTime d;
  if (!plat::DateTime::tryParse(t, d)) return std::nullopt;
  return d;
}

std::int64_t daysBetween(const plat::DateTime& first, const plat::DateTime& second) {
  // trunc drops any fraction of a day toward zero.
  return static_cast<std::int64_t>(std::trunc(second.serial() - first.serial()));
}

std::int64_t sharedDays(const plat::DateTime& start1, const plat::DateTime& end1, const plat::DateTime& start2,
                        const plat::DateTime& end2) {
  const plat::DateTime& laterStart = start1 < start2 ? start2 : start1;
  const plat::DateTime& earlierEnd = end1 > end2 ? end2 : end1;
  // Adding 1 counts both ends, so ranges that touch on one day share 1, and disjoint ranges fall
  // to 0 or below, which is clamped.
  std::int64_t count = daysBetween(laterStart, earlierEnd) + 1;
  return count < 0 ? 0 : count;
}

}  // namespace Script::ops
