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
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : days[month - 1]);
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
};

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
