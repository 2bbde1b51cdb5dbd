/*
 * Computes an expression for one record by walking its tree recursively, with a Datum returned
 * from each node. Fields are turned into plain values first, nulls included, so the operators and
 * functions above them have no null case. Operators choose their work mainly by the left operand's
 * type and rely on the tree having been checked for matching types. Failures such as overflow or
 * division by zero leave as Error exceptions.
 */
#include "xbase/expr/evaluator.h"

#include <algorithm>
#include <cmath>

#include "host/codepage.h"
#include "xbase/error.h"
#include "xbase/expr/text.h"
#include "xbase/text_compare.h"

namespace xbase::expr {

namespace {

// Stands in for a null field or an absent record. Text gets the field's full width in blanks, so a
// key built from it keeps its length.
Datum blank_of(const Field& field, Type type) {
  switch (type) {
    case Type::text:
      return Datum::of_text(std::string(static_cast<std::size_t>(field.width), ' '));
    case Type::number:
      return Datum::of_number(Decimal{});
    case Type::date:
      return Datum::of_date(Date{});
    case Type::datetime:
      return Datum::of_datetime(DateTime{});
    case Type::logical:
      return Datum::of_logical(false);
  }
  return {};
}

Datum read_field(const Node& node, const Context& context) {
  const RecordView& row = context.row;
  const Field& field = row.structure()[node.field];
  if (!row.has_record() || row.is_null(node.field)) return blank_of(field, node.type);
  switch (field.type) {
    case FieldType::character:
      // The raw bytes are taken with their trailing blanks and without any conversion, as the
      // evaluator works in the table's code page.
      return Datum::of_text(std::string(row.raw(node.field)));
    case FieldType::varchar:
    case FieldType::memo: {
      const Value v = row.get(node.field);
      if (v.is_null()) return Datum::of_text({});
      if (v.kind() == ValueKind::binary) return Datum::of_text(v.bytes());
      // Text values arrive as UTF-8 and are brought to code page 1252 here, so they compare with
      // the raw bytes of character fields. Fields marked binary keep their bytes.
      return Datum::of_text(field.binary ? v.text() : host::cp1252::from_utf8(v.text()));
    }
    case FieldType::general:
    case FieldType::varbinary:
    case FieldType::blob: {
      const Value v = row.get(node.field);
      return Datum::of_text(v.is_null() ? std::string() : v.bytes());
    }
    case FieldType::date: {
      const Value v = row.get(node.field);
      return Datum::of_date(v.is_null() ? Date{} : v.date());
    }
    case FieldType::datetime: {
      const Value v = row.get(node.field);
      return Datum::of_datetime(v.is_null() ? DateTime{} : v.datetime());
    }
    case FieldType::logical: {
      const Value v = row.get(node.field);
      return Datum::of_logical(!v.is_null() && v.logical());
    }
    // The field types not named above are read as numbers.
    default: {
      const Value v = row.get(node.field);
      return Datum::of_number(v.is_null() ? Decimal{} : v.as_decimal());
    }
  }
}

// Gives a negative, zero or positive order. Only a's type is looked at, so both sides must have
// the same one; for logicals, false sorts before true.
int compare(const Datum& a, const Datum& b) {
  switch (a.type) {
    case Type::text:
      return text_compare(a.text, b.text);
    case Type::number: {
      const auto order = a.number <=> b.number;
      return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    case Type::date:
      return a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
    case Type::datetime:
      return a.datetime < b.datetime ? -1 : a.datetime > b.datetime ? 1 : 0;
    case Type::logical:
      return static_cast<int>(a.logical) - static_cast<int>(b.logical);
  }
  return 0;
}

// The match mode affects texts only; other types are equal when compare() finds no order between
// them.
bool equal(const Datum& a, const Datum& b, TextMatch match) {
  if (a.type == Type::text) return text_equal(a.text, b.text, match);
  return compare(a, b) == 0;
}

Decimal whole(const Decimal& days) {
  return days.rounded(0);
}

std::int32_t day_count(const Decimal& days) {
  const auto n = whole(days).to_int64();
  // The limit keeps the count, and its product with the sign in shift(), within 32 bits.
  if (!n || *n > 3'000'000 || *n < -3'000'000)
    throw Error(condition::numeric_overflow, "Numeric overflow. Data was lost.");
  return static_cast<std::int32_t>(*n);
}

Datum shift(const Datum& when, const Decimal& amount, int sign) {
  if (when.type == Type::date) {
    // An empty date stays empty whatever is added. The return comes before day_count(), so even an
    // excessive amount raises no error here.
    if (when.date.empty()) return when;
    return Datum::of_date(when.date.plus_days(sign * day_count(amount)));
  }
  if (when.datetime.empty()) return when;
  // Date-times move by seconds.
  const auto seconds = whole(amount).to_int64();
  // At this limit the milliseconds stay far within 64 bits, and the days, about 2.9 million, fit
  // the 32-bit cast below.
  if (!seconds || *seconds > 250'000'000'000LL || *seconds < -250'000'000'000LL)
    throw Error(condition::numeric_overflow, "Numeric overflow. Data was lost.");
  std::int64_t ms = when.datetime.millisecond + sign * *seconds * 1000;
  std::int64_t days = ms / 86'400'000;
  ms %= 86'400'000;
  // Division cuts toward zero, so a negative remainder borrows a day. Ten seconds past midnight
  // minus 15 seconds gives -5000 ms, which becomes 86,395,000 ms, or 23:59:55, on the day before.
  if (ms < 0) ms += 86'400'000, --days;
  DateTime out;
  out.date = when.datetime.date.plus_days(static_cast<std::int32_t>(days));
  out.millisecond = static_cast<std::int32_t>(ms);
  return Datum::of_datetime(out);
}

// Dates differ in days, date-times in seconds with three decimals: 1500 ms give 1.500. The divisor
// is a constant other than zero, so the quotient can be dereferenced.
Decimal difference(const Datum& a, const Datum& b) {
  if (a.type == Type::date) return Decimal(std::int64_t{a.date.julian()} - b.date.julian());
  const std::int64_t ms =
      (std::int64_t{a.datetime.date.julian()} - b.datetime.date.julian()) * 86'400'000 +
      a.datetime.millisecond - b.datetime.millisecond;
  return *Decimal::divide(Decimal(ms), Decimal(1000), 3);
}

Datum arithmetic(Op op, Datum a, Datum b, const Context& context) {
  switch (op) {
    case Op::add:
      if (a.type == Type::text) {
        a.text += b.text;
        return a;
      }
      if (a.type == Type::number && b.type == Type::number)
        return Datum::of_number(a.number + b.number);
      // The number may stand on either side of a date in an addition; shift() gets the date first
      // in both cases.
      if (a.type == Type::number) return shift(b, a.number, 1);
      return shift(a, b.number, 1);
    case Op::subtract:
      if (a.type == Type::text) {
        // Trailing blanks of the left text move to the end.
        const std::size_t kept = trim_right(a.text).size();
        const std::size_t blanks = a.text.size() - kept;
        a.text.resize(kept);
        a.text += b.text;
        // "AB" with two trailing blanks minus "C" gives "ABC" and two blanks, so the length is
        // still the sum of both operands.
        a.text.append(blanks, ' ');
        return a;
      }
      if (a.type == Type::number) return Datum::of_number(a.number - b.number);
      if (b.type == Type::number) return shift(a, b.number, -1);
      return Datum::of_number(difference(a, b));
    case Op::multiply:
      return Datum::of_number(a.number * b.number);
    case Op::divide: {
      // The quotient has two decimals more than the largest of the setting and both scales, up to
      // the type's limit. With a setting of 2, 10 / 3 is computed to four places.
      const int places = std::max({context.env.decimals, a.number.scale(), b.number.scale()});
      auto q = Decimal::divide(a.number, b.number, std::min(places + 2, Decimal::max_scale));
      if (!q) throw Error(1307, "Division by zero.");
      return Datum::of_number(*q);
    }
    case Op::modulo: {
      if (b.number.is_zero()) throw Error(1307, "Division by zero.");
      auto q = Decimal::divide(a.number, b.number, 0);
      Decimal t = *q;
      // Toward minus infinity, so the remainder takes the divisor's sign.
      Decimal r = a.number - t * b.number;
      // One correction is enough, as the remainder is smaller in size than the divisor. For -7 and
      // 5 the quotient is -1 and the remainder -2; the signs differ, so the result is 3.
      if (!r.is_zero() && (r.negative() != b.number.negative())) r = r + b.number;
      return Datum::of_number(r);
    }
    case Op::power: {
      const double v = std::pow(a.number.to_double(), b.number.to_double());
      // Besides results too large for a double, this catches those that are no number, such as a
      // negative base with a fractional exponent.
      if (!std::isfinite(v))
        throw Error(condition::numeric_overflow, "Numeric overflow. Data was lost.");
      return Datum::of_number(
          Decimal::from_double(v, std::max(context.env.decimals, a.number.scale())));
    }
    default:
      break;
  }
  return {};
}

}  // namespace

Datum evaluate(const Node& node, const Context& context) {
  switch (node.kind) {
    case Node::Kind::literal:
      return node.value;
    case Node::Kind::field:
      return read_field(node, context);
    case Node::Kind::unary: {
      Datum operand = evaluate(node.args[0], context);
      if (node.op == Op::not_) return Datum::of_logical(!operand.logical);
      return Datum::of_number(-operand.number);
    }
    case Node::Kind::call: {
      // IIF() is handled before the arguments are evaluated, so only the chosen branch runs; a
      // division by zero in the other one raises nothing.
      if (node.function->name == "IIF") {
        const bool condition = evaluate(node.args[0], context).logical;
        Datum branch = evaluate(node.args[condition ? 1 : 2], context);
        return branch;
      }
      std::vector<Datum> args;
      args.reserve(node.args.size());
      for (const Node& arg : node.args) args.push_back(evaluate(arg, context));
      return node.function->eval(args, context);
    }
    case Node::Kind::binary:
      break;
  }
  if (node.op == Op::and_) {
    // The right operand is not evaluated once the left one decides, so a left test can guard a
    // right one that would raise an error.
    if (!evaluate(node.args[0], context).logical) return Datum::of_logical(false);
    return Datum::of_logical(evaluate(node.args[1], context).logical);
  }
  if (node.op == Op::or_) {
    if (evaluate(node.args[0], context).logical) return Datum::of_logical(true);
    return Datum::of_logical(evaluate(node.args[1], context).logical);
  }
  Datum a = evaluate(node.args[0], context);
  Datum b = evaluate(node.args[1], context);
  switch (node.op) {
    case Op::equal:
      // "=" and its negation follow the environment's exact setting for texts, while the identical
      // operator below ignores it.
      return Datum::of_logical(equal(a, b, text_match(context.env.exact)));
    case Op::identical:
      return Datum::of_logical(equal(a, b, TextMatch::identical));
    case Op::not_equal:
      return Datum::of_logical(!equal(a, b, text_match(context.env.exact)));
    case Op::less:
      return Datum::of_logical(compare(a, b) < 0);
    case Op::less_equal:
      return Datum::of_logical(compare(a, b) <= 0);
    case Op::greater:
      return Datum::of_logical(compare(a, b) > 0);
    case Op::greater_equal:
      return Datum::of_logical(compare(a, b) >= 0);
    case Op::contained:
      // The left text is searched for inside the right one, byte for byte; an empty left text is
      // found in any text.
      return Datum::of_logical(b.text.find(a.text) != std::string::npos);
    default:
      return arithmetic(node.op, std::move(a), std::move(b), context);
  }
}

}  // namespace xbase::expr
