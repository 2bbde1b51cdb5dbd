#pragma once
// Calendar dates and date-times as the tables hold them. An empty date is all zero, as a blank
// D or T field reads.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xbase {

struct Date {
  int year = 0;  // 0: the empty date
  int month = 0;
  int day = 0;

  bool empty() const { return year == 0; }
  // A real calendar day (the empty date is not).
  bool valid() const {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day <= days[month - 1]) return true;
    // Only February 29 needs the leap year rule (walks check the date of every row).
    return month == 2 && day == 29 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0);
  }
  // Julian day number, the form T fields store (2451545 is 2000-01-01); 0 for the empty date.
  std::int32_t julian() const;
  static Date from_julian(std::int32_t julian);
  // "YYYYMMDD" as D fields and DTOS() hold it; blanks for the empty date.
  std::string dtos() const;
  // Eight digits or eight blanks; nullopt for anything else or an impossible day.
  static std::optional<Date> from_dtos(std::string_view text);
  Date plus_days(std::int32_t days) const;

  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;

 private:
  static Date from_julian_by_calendar(std::int32_t julian);
};

// Inline: a walk turns the day number of every T field of every row into a date.
inline Date Date::from_julian(std::int32_t julian) {
  // Every date a T field can hold (years 1 to 9999), in 32-bit steps (Neri and Schneider's
  // "Euclidean affine functions" form of the calendar); the calendar's own conversion takes
  // the rest.
  if (julian < 1721426 || julian > 5373484) return from_julian_by_calendar(julian);
  constexpr std::uint32_t shift = 82;
  constexpr std::uint32_t day_shift = 719468 + 146097 * shift;
  constexpr std::uint32_t year_shift = 400 * shift;
  // Days since 1970-01-01 (day 2440588), moved to a positive count from a March 1.
  const std::uint32_t n = static_cast<std::uint32_t>(julian - 2440588) + day_shift;
  const std::uint32_t n1 = 4 * n + 3;
  const std::uint32_t century = n1 / 146097;
  const std::uint32_t n2 = n1 % 146097 / 4 * 4 + 3;
  const std::uint64_t p2 = std::uint64_t{2939745} * n2;
  const auto year_of_century = static_cast<std::uint32_t>(p2 >> 32);
  const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745 / 4;
  const std::uint32_t n3 = 2141 * day_of_year + 197913;
  const std::uint32_t month = n3 >> 16;
  const std::uint32_t day = (n3 & 0xFFFF) / 2141 + 1;
  const bool next_year = day_of_year >= 306;  // January and February
  const std::uint32_t year = 100 * century + year_of_century - year_shift + (next_year ? 1 : 0);
  return Date{static_cast<int>(year), static_cast<int>(next_year ? month - 12 : month),
              static_cast<int>(day)};
}

struct DateTime {
  Date date;
  std::int32_t millisecond = 0;  // of the day, 0..86'399'999

  bool empty() const { return date.empty(); }
  int hour() const { return millisecond / 3'600'000; }
  int minute() const { return millisecond / 60'000 % 60; }
  int second() const { return millisecond / 1000 % 60; }
  static DateTime from_parts(Date date, int hour, int minute, int second);

  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

}  // namespace xbase
