#pragma once
// Date-time values as days since 1899-12-30 (the fractional part is the time
// of day), the epoch the stored texts and day arithmetic of the program use.
#include <string>
#include <string_view>

namespace plat {

class DateTime {
 public:
  DateTime() = default;
  explicit DateTime(double serial) : serial_(serial) {}
  static DateTime fromYmd(int year, int month, int day);  // EConvertError if invalid
  static DateTime now();
  static DateTime today();

  double serial() const { return serial_; }
  DateTime addDays(int days) const { return DateTime(serial_ + days); }
  int daysSince(const DateTime& other) const;  // whole days (date parts only)

  void decode(int& year, int& month, int& day) const;
  void decodeTime(int& hour, int& minute, int& second) const;

  // "yyyy/mm/dd"
  std::string toDateText() const;
  // "yyyy/mm/dd hh:nn:ss"
  std::string toDateTimeText() const;
  // Reads "yyyy/mm/dd" (also "yyyy/m/d", "yyyy-mm-dd"); optional time
  // "hh:nn[:ss]" after a blank. EConvertError otherwise.
  static DateTime parse(std::string_view s);
  static bool tryParse(std::string_view s, DateTime& out);

  auto operator<=>(const DateTime&) const = default;

 private:
  double serial_ = 0.0;
};

}  // namespace plat
