#pragma once
// The working environment of one set of open tables: what the table operations and the
// expressions evaluated over them take from it.
#include <string>

#include "xbase/date.h"

namespace xbase {

enum class DateOrder { dmy, mdy, ymd };

// Defaults are the platform's own; working() is what the system's classes apply to every set.
struct Environment {
  bool deleted_hidden = false;  // rows marked deleted are skipped by every walk
  bool exact = false;           // false: "=" on texts is a prefix comparison
  bool exclusive = true;        // tables opened without a mode are opened exclusively
  bool century = false;         // four-digit years in date texts
  DateOrder date_order = DateOrder::mdy;
  char date_mark = '/';
  bool hours24 = false;
  std::string collation = "MACHINE";  // collation of new index tags
  bool multilocks = false;            // several records of one table locked at once
  int lock_retries = 0;               // further tries when a lock is refused
  int lock_retry_ms = 100;            // pause between two tries
  int decimals = 2;                   // decimals of computed results
  bool autoinc_error = true;          // writing into an autoincrementing column is an error
  bool safety = true;                 // overwrite confirmations (the engine never asks)
  bool currency_left = true;

  // Deleted rows hidden, shared opens, four-digit day/month/year dates, 24-hour clock,
  // SPANISH collation, multiple locks with 10 retries, two decimals, prefix comparison,
  // writes into autoincrementing columns allowed, no confirmations.
  static Environment working();
};

// Date texts in the environment's form: "31/12/2026"; blanks for the empty date.
std::string format_date(const Date& date, const Environment& env);
// "31/12/2026 23:59:58" (24-hour clock) or with AM/PM; blanks for the empty date-time.
std::string format_datetime(const DateTime& datetime, const Environment& env);

}  // namespace xbase
