#pragma once
// Dates of the macro's date functions: texts in the short date format
// "yyyy/mm/dd", counted in whole days.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/datetime.h"

namespace Script::ops {

// A date text: year, month and day separated by "/" (or "-"), one- or
// two-digit month and day, blanks around allowed; a time of day is not part
// of a date. None for anything else, month 13 and 30 February included.
std::optional<plat::DateTime> readDate(std::string_view text);

// Days from first to second: positive when second is later.
std::int64_t daysBetween(const plat::DateTime& first, const plat::DateTime& second);

// Days that the ranges [start1, end1] and [start2, end2] share, both ends
// included; 0 when they share none.
std::int64_t sharedDays(const plat::DateTime& start1, const plat::DateTime& end1, const plat::DateTime& start2,
                        const plat::DateTime& end2);

}  // namespace Script::ops
