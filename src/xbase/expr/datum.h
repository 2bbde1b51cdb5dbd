#pragma once
// A value inside the evaluator. Texts are code page 1252 bytes, as the tables store them, so
// that keys and filters work on the bytes without converting every field they read.
#include <cstdint>
#include <string>

#include "xbase/date.h"
#include "xbase/decimal.h"

namespace xbase::expr {

// Result types of expressions, with the letters the index layer reports.
enum class Type : char { text = 'C', number = 'N', date = 'D', datetime = 'T', logical = 'L' };

struct Datum {
  Type type = Type::logical;
  std::string text;
  Decimal number;
  Date date;
  DateTime datetime;
  bool logical = false;

  static Datum of_text(std::string bytes) {
    Datum d;
    d.type = Type::text;
    d.text = std::move(bytes);
    return d;
  }
  static Datum of_number(Decimal value) {
    Datum d;
    d.type = Type::number;
    d.number = value;
    return d;
  }
  static Datum of_date(Date value) {
    Datum d;
    d.type = Type::date;
    d.date = value;
    return d;
  }
  static Datum of_datetime(DateTime value) {
    Datum d;
    d.type = Type::datetime;
    d.datetime = value;
    return d;
  }
  static Datum of_logical(bool value) {
    Datum d;
    d.logical = value;
    return d;
  }
};

std::string_view type_name(Type type);

}  // namespace xbase::expr
