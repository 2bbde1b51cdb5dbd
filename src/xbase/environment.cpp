/*
 * Supplies the preset working environment and renders dates and times as texts whose width depends
 * on the environment alone, so that empty values come out as blanks just as wide as filled ones.
 */
#include "xbase/environment.h"

#include <cstdio>

namespace xbase {

Environment Environment::working() {
  Environment env;
  env.deleted_hidden = true;
  env.exact = false;
  env.exclusive = false;
  env.century = true;
  env.date_order = DateOrder::dmy;
  env.date_mark = '/';
  env.hours24 = true;
  env.collation = "SPANISH";
  env.multilocks = true;
  env.lock_retries = 10;
  env.decimals = 2;
  env.autoinc_error = false;
  env.safety = false;
  env.currency_left = true;
  return env;
}

std::string format_date(const Date& date, const Environment& env) {
  int year_digits = env.century ? 4 : 2;
  // Six covers two digits each for day and month plus the two marks, giving 8 or 10 blanks.
  if (date.empty()) return std::string(static_cast<std::size_t>(6 + year_digits), ' ');
  int year = env.century ? date.year : date.year % 100;
  int first, second, third;
  int w1 = 2, w3 = 2;
  switch (env.date_order) {
    case DateOrder::dmy:
      first = date.day, second = date.month, third = year, w3 = year_digits;
      break;
    case DateOrder::mdy:
      first = date.month, second = date.day, third = year, w3 = year_digits;
      break;
    case DateOrder::ymd:
    default:
      // The year leads here, so the variable width moves from the last number to the first.
      first = year, second = date.month, third = date.day, w1 = year_digits;
      break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%c%02d%c%0*d", w1, first, env.date_mark, second,
                env.date_mark, w3, third);
  return text;
}

std::string format_datetime(const DateTime& datetime, const Environment& env) {
  std::string date = format_date(datetime.date, env);
  // Matches the time part below: a space and 23:59:58 take 9 characters, and AM or PM with its
  // space makes 12.
  if (datetime.empty()) return date + std::string(env.hours24 ? 9 : 12, ' ');
  char text[32];
  if (env.hours24) {
    std::snprintf(text, sizeof text, " %02d:%02d:%02d", datetime.hour(), datetime.minute(),
                  datetime.second());
  } else {
    // Hours 0 and 12 both leave 0 and are shown as 12; 13 becomes 1.
    int hour = datetime.hour() % 12;
    std::snprintf(text, sizeof text, " %02d:%02d:%02d %s", hour == 0 ? 12 : hour, datetime.minute(),
                  datetime.second(), datetime.hour() < 12 ? "AM" : "PM");
  }
  return date + text;
}

}  // namespace xbase
