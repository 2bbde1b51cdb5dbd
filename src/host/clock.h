#pragma once
// The one clock of the run, injectable so tests can fix the time, and the unique-name source
// that time stamps, work folders, aliases and batch names draw from.
#include <cstdint>
#include <string>

namespace host {

struct DateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;  // local time
};

class SystemClock final : public Clock {
 public:
  DateTime now() const override;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(DateTime at) : at_(at) {}
  DateTime now() const override { return at_; }
  void set(DateTime at) { at_ = at; }
  void advance_seconds(std::int64_t seconds);

 private:
  DateTime at_;
};

// "YYYYMMDD", "hhmmss".
std::string format_yyyymmdd(const DateTime& t);
std::string format_hhmmss(const DateTime& t);

// Unique names within a run, derived from the clock and strictly increasing.
class UniqueNames {
 public:
  explicit UniqueNames(const Clock& clock) : clock_(clock) {}
  // The platform's unique name: "_" followed by nine letters and digits.
  std::string next();

 private:
  const Clock& clock_;
  std::uint64_t last_ = 0;
};

}  // namespace host
