/*
 * Keeps a date as a serial day count in which the fraction is the time of day, and converts
 * between civil dates and serials through daysFromCivil and civilFromDays plus kEpochOffset.
 * fromYmd checks its date before converting it. now adds local wall-clock seconds divided by
 * 86400, while decode and decodeTime split a serial into its whole and fractional parts. tryParse
 * reads Y/M/D or Y-M-D with an optional " h:m" or " h:m:s".
 */
#include "platform/datetime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/errors.h"

namespace plat {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(int y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so a leap day falls at the end of a
  // counted year. For daysFromCivil(1970, 1, 1): y=1969, era=4, yoe=369, doy=306, doe=135080, and
  // 4*146097+135080-719468 gives 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  // Each era of 400 years holds exactly 146097 days; the negative branch makes the division round
  // down for days before the era start.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr long long kEpochOffset = 25569;  // 1970-01-01 as days since 1899-12-30

bool validYmd(int y, int m, int d) {
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= mdays[m - 1] + ((m == 2 && leap) ? 1 : 0);
}

}  // namespace

DateTime DateTime::fromYmd(int year, int month, int day) {
  if (!validYmd(year, month, day)) throw EConvertError("invalid date");
  return DateTime(static_cast<double>(daysFromCivil(year, month, day) + kEpochOffset));
}

DateTime DateTime::now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime d = fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  // The time of day is added as a fraction of a day, so noon adds 0.5.
  return DateTime(d.serial_ + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0);
}

DateTime DateTime::today() { return DateTime(std::floor(now().serial_)); }

int DateTime::daysSince(const DateTime& other) const {
  // Both serials are floored, so the times of day are ignored.
  return static_cast<int>(std::floor(serial_) - std::floor(other.serial_));
}

void DateTime::decode(int& year, int& month, int& day) const {
  civilFromDays(static_cast<long long>(std::floor(serial_)) - kEpochOffset, year, month, day);
}

void DateTime::decodeTime(int& hour, int& minute, int& second) const {
  double frac = serial_ - std::floor(serial_);
  // Rounds to the nearest second, then caps the result: a fraction of 0.999999 gives 86400
  // seconds, which becomes 86399, that is 23:59:59 rather than 24:00:00.
  long secs = std::lround(frac * 86400.0);
  if (secs >= 86400) secs = 86399;
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>(secs / 60 % 60);
  second = static_cast<int>(secs % 60);
}

std::string DateTime::toDateText() const {
  int y, m, d;
  decode(y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
  return buf;
}

std::string DateTime::toDateTimeText() const {
  int h, n, s;
  decodeTime(h, n, s);
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", h, n, s);
  return toDateText() + buf;
}

bool DateTime::tryParse(std::string_view s, DateTime& out) {
  int part[6] = {0, 0, 0, 0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  auto number = [&](int& v) {
    std::size_t start = i;
    v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 4) v = v * 10 + (s[i++] - '0');
    return i > start;
  };
  for (; count < 3; ++count) {
    if (count > 0) {
      if (i >= s.size() || (s[i] != '/' && s[i] != '-')) return false;
      ++i;
    }
    if (!number(part[count])) return false;
  }
  if (i < s.size()) {
    if (s[i] != ' ') return false;
    ++i;
    // After the space, up to three numbers are read: hour, minute, and the optional second, which
    // stays 0 when it is not given.
    for (; count < 6 && i < s.size(); ++count) {
      if (count > 3) {
        if (s[i] != ':') return false;
        ++i;
      }
      if (!number(part[count])) return false;
    }
    // Fails when fewer than hour and minute were read (a trailing space alone gives count 3) or
    // when text is left over after the seconds.
    if (count < 5 || i != s.size()) return false;
  }
  // Digits never make a part negative, so only the upper bounds need checking.
  if (!validYmd(part[0], part[1], part[2]) || part[3] > 23 || part[4] > 59 || part[5] > 59) return false;
  out = DateTime(fromYmd(part[0], part[1], part[2]).serial_ + (part[3] * 3600 + part[4] * 60 + part[5]) / 86400.0);
  return true;
}

DateTime DateTime::parse(std::string_view s) {
  DateTime d;
  if (!tryParse(s, d)) throw EConvertError("'" + std::string(s) + "' is not a valid date");
  return d;
}

}  // namespace plat
