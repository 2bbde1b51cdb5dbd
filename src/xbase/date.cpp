/*
 * Converts dates to and from day numbers and eight-character text, leaning on the chrono calendar
 * for the day numbers. An empty date is day number 0 and eight blanks, and both turn back into an
 * empty date.
 */
#include "xbase/date.h"

#include <chrono>
#include <cstdio>

namespace xbase {

namespace {

constexpr std::int32_t unix_epoch_julian = 2440588;  // 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return sys_days(year(static_cast<int>(y)) / month(m) / day(d)).time_since_epoch().count();
}

}  // namespace

std::int32_t Date::julian() const {
  if (empty()) return 0;
  return static_cast<std::int32_t>(
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      unix_epoch_julian);
}

// Day numbers outside years 1 to 9999 (from_julian takes the rest inline).
Date Date::from_julian_by_calendar(std::int32_t julian) {
  if (julian <= 0) return {};
  using namespace std::chrono;
  // Day number 2440589 is one day past the epoch and gives 1970-01-02.
  const year_month_day ymd{sys_days(days(std::int64_t{julian} - unix_epoch_julian))};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string Date::dtos() const {
  // A blank sorts below the digits, so empty dates come before dated ones when the texts are
  // compared bytewise.
  if (empty()) return std::string(8, ' ');
  // Index keys and walks build this for every row: digits by hand rather than through printf.
  if (year < 0 || year > 9999 || month < 0 || month > 99 || day < 0 || day > 99) {
    // Parts out of range can make the text longer than eight characters: year 12345 alone takes
    // five.
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
  }
  std::string text(8, '0');
  int y = year;
  // The year is filled from its last digit backwards, so year 987 keeps its leading zero as 0987.
  for (int i = 3; i >= 0; --i, y /= 10)
    text[static_cast<std::size_t>(i)] = static_cast<char>('0' + y % 10);
  text[4] = static_cast<char>('0' + month / 10);
  text[5] = static_cast<char>('0' + month % 10);
  text[6] = static_cast<char>('0' + day / 10);
  text[7] = static_cast<char>('0' + day % 10);
  return text;
}

// Eight blanks are a valid empty date, while a wrong length, a non-digit or a date that valid()
// refuses gives nullopt.
std::optional<Date> Date::from_dtos(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  if (text.find_first_not_of(' ') == std::string_view::npos) return Date{};
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < widths[p]; ++i, ++at) {
      char c = text[at];
      if (c < '0' || c > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  Date date{parts[0], parts[1], parts[2]};
  if (!date.valid()) return std::nullopt;
  return date;
}

// Going through the day number carries over month ends: 2024-02-28 plus 2 is 2024-03-01. An empty
// date stays empty.
Date Date::plus_days(std::int32_t days) const {
  if (empty()) return {};
  return from_julian(julian() + days);
}

DateTime DateTime::from_parts(Date date, int hour, int minute, int second) {
  // The time is held as milliseconds since midnight: 01:02:03 becomes 3,723,000.
  return DateTime{date, ((hour * 60 + minute) * 60 + second) * 1000};
}

}  // namespace xbase
