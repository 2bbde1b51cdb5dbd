#include "host/clock.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace host {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days(year(y) / month(static_cast<unsigned>(m)) / day(static_cast<unsigned>(d)))
      .time_since_epoch()
      .count();
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days(days(z))};
  y = static_cast<int>(ymd.year());
  m = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

}  // namespace

DateTime SystemClock::now() const {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,       local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

void FixedClock::advance_seconds(std::int64_t seconds) {
  std::int64_t total = days_from_civil(at_.year, at_.month, at_.day) * 86400 + at_.hour * 3600 +
                       at_.minute * 60 + at_.second + seconds;
  std::int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  std::int64_t rest = total - days * 86400;
  civil_from_days(days, at_.year, at_.month, at_.day);
  at_.hour = static_cast<int>(rest / 3600);
  at_.minute = static_cast<int>(rest / 60 % 60);
  at_.second = static_cast<int>(rest % 60);
}

std::string format_yyyymmdd(const DateTime& t) {
  return fmt::format("{:04}{:02}{:02}", t.year, t.month, t.day);
}
std::string format_hhmmss(const DateTime& t) {
  return fmt::format("{:02}{:02}{:02}", t.hour, t.minute, t.second);
}

std::string UniqueNames::next() {
  // Milliseconds since 2000 in base 36 over nine places, bumped past the last value handed out,
  // so names sort by time and never repeat within a run even when the clock stands still.
  DateTime t = clock_.now();
  std::uint64_t ms =
      static_cast<std::uint64_t>(days_from_civil(t.year, t.month, t.day) -
                                 days_from_civil(2000, 1, 1)) *
          86'400'000ULL +
      static_cast<std::uint64_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
  std::uint64_t value = ms > last_ ? ms : last_ + 1;
  last_ = value;
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out(10, '0');
  out[0] = '_';
  for (int i = 9; i >= 1; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value % 36];
    value /= 36;
  }
  return out;
}

}  // namespace host
