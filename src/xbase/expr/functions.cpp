/*
 * Holds the table of built-in functions and the two halves of each: a check that sets the type and
 * width of a call node, and an evaluation that works on computed arguments. Both halves index
 * their arguments without testing that the required ones exist, so the table's minimum and maximum
 * counts must be enforced before either runs. The checks take widths from literal arguments where
 * they can and otherwise fall back to the argument's width or a default. Evaluations may change or
 * move from the argument vector they are given.
 */
#include "xbase/expr/functions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "xbase/error.h"
#include "xbase/expr/text.h"

namespace xbase::expr {

void throw_type_mismatch() {
  throw Error(condition::data_type_mismatch, "Operator/operand type mismatch.");
}

void throw_invalid_argument() {
  throw Error(invalid_argument, "Function argument value, type, or count is invalid.");
}

namespace {

void need(const Node& arg, Type type) {
  if (arg.type != type) throw_invalid_argument();
}

void need_date_like(const Node& arg) {
  if (arg.type != Type::date && arg.type != Type::datetime) throw_invalid_argument();
}

// A whole-number literal argument, or -1 when the argument is computed.
int constant(const Node& arg) {
  if (arg.kind != Node::Kind::literal || arg.type != Type::number) return -1;
  const auto whole = arg.value.number.to_int64();
  // A literal outside 0 to 65535 also gives -1, so callers treat it just like a computed argument.
  if (!whole || *whole < 0 || *whole > 0xFFFF) return -1;
  return static_cast<int>(*whole);
}

int count(const Datum& d) {
  const auto whole = d.number.to_int64();
  if (!whole) throw_invalid_argument();
  // Clamping before the cast keeps the value within int and bounds the length of padded texts:
  // 5000000 becomes 1048575. Every negative count becomes -1, which the callers turn into zero or
  // an empty text.
  return static_cast<int>(std::clamp<std::int64_t>(*whole, -1, 0xFFFFF));
}

Date date_of(const Datum& d) {
  return d.type == Type::datetime ? d.datetime.date : d.date;
}

// --- checks ------------------------------------------------------------------------------

void text_same_width(Node& call, const Environment&) {
  need(call.args[0], Type::text);
  call.type = Type::text;
  call.width = call.args[0].width;
}

void text_of_count(Node& call, const Environment&) {
  need(call.args[0], Type::text);
  need(call.args[1], Type::number);
  call.type = Type::text;
  const int n = constant(call.args[1]);
  // Neither LEFT nor RIGHT can lengthen its text, so the argument's width is the upper bound: a
  // count of 5 on a text of width 3 gives 3.
  call.width = n >= 0 ? std::min(n, call.args[0].width) : call.args[0].width;
}

void check_substr(Node& call, const Environment&) {
  need(call.args[0], Type::text);
  need(call.args[1], Type::number);
  call.type = Type::text;
  const int start = constant(call.args[1]);
  // From position 4 of a text of width 10 there are 10 - 4 + 1 = 7 characters left, and a literal
  // length of 3 then cuts that to 3. A start past the end gives 0, and a computed start keeps the
  // full width as the bound.
  int width = start >= 1 ? std::max(0, call.args[0].width - start + 1) : call.args[0].width;
  if (call.args.size() == 3) {
    need(call.args[2], Type::number);
    const int length = constant(call.args[2]);
    if (length >= 0) width = std::min(width, length);
  }
  call.type = Type::text;
  call.width = width;
}

void check_pad(Node& call, const Environment&) {
  // The first argument is not checked because as_text() turns a value of each type into text.
  need(call.args[1], Type::number);
  if (call.args.size() == 3) need(call.args[2], Type::text);
  call.type = Type::text;
  const int n = constant(call.args[1]);
  call.width = n >= 0 ? n : std::max(call.args[0].width, 10);
}

void check_str(Node& call, const Environment&) {
  need(call.args[0], Type::number);
  for (std::size_t i = 1; i < call.args.size(); ++i) need(call.args[i], Type::number);
  call.type = Type::text;
  // This default must stay equal to the one in eval_str(), or the declared width would differ from
  // the text produced.
  const int n = call.args.size() > 1 ? constant(call.args[1]) : 10;
  call.width = n >= 0 ? n : 10;
}

void check_val(Node& call, const Environment&) {
  need(call.args[0], Type::text);
  call.type = Type::number;
}

void check_dtos(Node& call, const Environment&) {
  need_date_like(call.args[0]);
  call.type = Type::text;
  call.width = 8;
}

void check_dtoc(Node& call, const Environment& env) {
  need_date_like(call.args[0]);
  if (call.args.size() == 2) need(call.args[1], Type::number);
  call.type = Type::text;
  // The mere presence of a second argument selects the eight-digit form. Its value is not looked
  // at, here or in eval_dtoc().
  call.width = call.args.size() == 2 ? 8 : (env.century ? 10 : 8);
}

void check_ttoc(Node& call, const Environment& env) {
  need_date_like(call.args[0]);
  if (call.args.size() == 2) need(call.args[1], Type::number);
  call.type = Type::text;
  // With a second argument the width is 8 date digits plus 6 clock digits. Otherwise it is
  // measured by formatting a default value under the current settings.
  call.width =
      call.args.size() == 2 ? 14 : static_cast<int>(format_datetime(DateTime{}, env).size());
}

void check_iif(Node& call, const Environment&) {
  need(call.args[0], Type::logical);
  // Both branches must share a type so that the call's type does not vary from row to row. Widths
  // may differ, and the larger is taken: 3 and 8 give 8.
  if (call.args[1].type != call.args[2].type) throw_type_mismatch();
  call.type = call.args[1].type;
  call.width = std::max(call.args[1].width, call.args[2].width);
}

void logical_of_anything(Node& call, const Environment&) {
  call.type = Type::logical;
}
void logical_of_nothing(Node& call, const Environment&) {
  call.type = Type::logical;
}
void number_of_nothing(Node& call, const Environment&) {
  call.type = Type::number;
}

// --- evaluation --------------------------------------------------------------------------

Datum eval_upper(std::vector<Datum>& a, const Context&) {
  // The text is changed in place and then moved out, which spares a copy but leaves the argument
  // moved from.
  to_upper(a[0].text);
  return std::move(a[0]);
}
Datum eval_lower(std::vector<Datum>& a, const Context&) {
  to_lower(a[0].text);
  return std::move(a[0]);
}
Datum eval_alltrim(std::vector<Datum>& a, const Context&) {
  return Datum::of_text(std::string(trim_left(trim_right(a[0].text))));
}
Datum eval_ltrim(std::vector<Datum>& a, const Context&) {
  return Datum::of_text(std::string(trim_left(a[0].text)));
}
Datum eval_rtrim(std::vector<Datum>& a, const Context&) {
  return Datum::of_text(std::string(trim_right(a[0].text)));
}

Datum eval_left(std::vector<Datum>& a, const Context&) {
  const int n = std::max(0, count(a[1]));
  return Datum::of_text(a[0].text.substr(0, static_cast<std::size_t>(n)));
}
Datum eval_right(std::vector<Datum>& a, const Context&) {
  // Capping the count at the text's size keeps the subtraction below from wrapping around. RIGHT
  // of "abc" with 5 uses 3 and returns the whole text.
  const auto n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(0, count(a[1]))), a[0].text.size());
  return Datum::of_text(a[0].text.substr(a[0].text.size() - n));
}
Datum eval_substr(std::vector<Datum>& a, const Context&) {
  const int start = count(a[1]);
  // Besides giving an empty result, this keeps substr() from throwing on a position past the end.
  // With "abcdef", start 3 and length 2, the offset is 2 and the result "cd".
  if (start < 1 || static_cast<std::size_t>(start) > a[0].text.size()) return Datum::of_text({});
  std::size_t length = std::string::npos;
  if (a.size() == 3) length = static_cast<std::size_t>(std::max(0, count(a[2])));
  return Datum::of_text(a[0].text.substr(static_cast<std::size_t>(start - 1), length));
}

std::string as_text(const Datum& d, const Context& context) {
  switch (d.type) {
    case Type::text:
      return d.text;
    case Type::number:
      return d.number.to_string();
    case Type::date:
      return format_date(d.date, context.env);
    case Type::datetime:
      return format_datetime(d.datetime, context.env);
    case Type::logical:
      return d.logical ? ".T." : ".F.";
  }
  return {};
}

Datum pad(std::vector<Datum>& a, const Context& context, bool left) {
  std::string text = as_text(a[0], context);
  const auto n = static_cast<std::size_t>(std::max(0, count(a[1])));
  // Only the first character of the fill text is used, and an empty fill text acts as a blank.
  const char fill = a.size() == 3 && !a[2].text.empty() ? a[2].text[0] : ' ';
  // A text that is too long keeps its left part for PADL as well as PADR: "abcdef" padded to 4 is
  // "abcd".
  if (text.size() >= n) return Datum::of_text(text.substr(0, n));
  const std::string padding(n - text.size(), fill);
  return Datum::of_text(left ? padding + text : text + padding);
}
Datum eval_padl(std::vector<Datum>& a, const Context& c) {
  return pad(a, c, true);
}
Datum eval_padr(std::vector<Datum>& a, const Context& c) {
  return pad(a, c, false);
}

Datum eval_str(std::vector<Datum>& a, const Context&) {
  const int width = a.size() > 1 ? count(a[1]) : 10;
  const int places = a.size() > 2 ? std::max(0, count(a[2])) : 0;
  // write_str() needs a width of at least 1, and the buffer below must have that size before its
  // pointer is passed on.
  if (width <= 0) return Datum::of_text({});
  std::string text(static_cast<std::size_t>(width), ' ');
  write_str(a[0].number, width, places, text.data());
  return Datum::of_text(std::move(text));
}

Datum eval_val(std::vector<Datum>& a, const Context&) {
  // Takes the longest numeric start of the text: an optional sign, digits, then a point and more
  // digits. " -12.5kg" is cut to "-12.5", and whatever the parser rejects counts as zero.
  std::string_view text = trim_left(a[0].text);
  std::size_t n = 0;
  if (n < text.size() && (text[n] == '-' || text[n] == '+')) ++n;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  if (n < text.size() && text[n] == '.') {
    ++n;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  }
  auto parsed = Decimal::parse(text.substr(0, n));
  return Datum::of_number(parsed.value_or(Decimal{}));
}

Datum eval_dtos(std::vector<Datum>& a, const Context&) {
  return Datum::of_text(date_of(a[0]).dtos());
}

Datum eval_dtoc(std::vector<Datum>& a, const Context& context) {
  if (a.size() == 2) return Datum::of_text(date_of(a[0]).dtos());
  return Datum::of_text(format_date(date_of(a[0]), context.env));
}

Datum eval_ttoc(std::vector<Datum>& a, const Context& context) {
  // A plain date is treated as a datetime with a time of 0.
  const DateTime t = a[0].type == Type::datetime ? a[0].datetime : DateTime{a[0].date, 0};
  if (a.size() == 2) {
    // Blanks keep the result at the 14 characters that check_ttoc() declared.
    if (t.empty()) return Datum::of_text(std::string(14, ' '));
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d%02d%02d", t.hour(), t.minute(), t.second());
    return Datum::of_text(t.date.dtos() + clock);
  }
  return Datum::of_text(format_datetime(t, context.env));
}

Datum eval_empty(std::vector<Datum>& a, const Context&) {
  const Datum& d = a[0];
  switch (d.type) {
    case Type::text:
      // A text counts as empty when nothing remains after trimming, not only when its length is
      // zero.
      return Datum::of_logical(trim_right(d.text).empty());
    case Type::number:
      return Datum::of_logical(d.number.is_zero());
    case Type::date:
      return Datum::of_logical(d.date.empty());
    case Type::datetime:
      return Datum::of_logical(d.datetime.empty());
    case Type::logical:
      return Datum::of_logical(!d.logical);
  }
  return Datum::of_logical(true);
}

Datum eval_deleted(std::vector<Datum>&, const Context& context) {
  return Datum::of_logical(context.row.deleted());
}

Datum eval_recno(std::vector<Datum>&, const Context& context) {
  return Datum::of_number(Decimal(static_cast<std::int64_t>(context.row.recno())));
}

// IIF is evaluated by the evaluator itself, which takes only the branch it needs.
Datum eval_none(std::vector<Datum>&, const Context&) {
  return {};
}

// TRIM and RTRIM share both halves. No two entries agree in their first four letters, so each
// longer name can be shortened to four; a new entry that breaks this makes the shared
// abbreviations unknown.
constexpr std::array functions{
    Function{"ALLTRIM", 1, 1, text_same_width, eval_alltrim},
    Function{"DELETED", 0, 0, logical_of_nothing, eval_deleted},
    Function{"DTOC", 1, 2, check_dtoc, eval_dtoc},
    Function{"DTOS", 1, 1, check_dtos, eval_dtos},
    Function{"EMPTY", 1, 1, logical_of_anything, eval_empty},
    Function{"IIF", 3, 3, check_iif, eval_none},
    Function{"LEFT", 2, 2, text_of_count, eval_left},
    Function{"LOWER", 1, 1, text_same_width, eval_lower},
    Function{"LTRIM", 1, 1, text_same_width, eval_ltrim},
    Function{"PADL", 2, 3, check_pad, eval_padl},
    Function{"PADR", 2, 3, check_pad, eval_padr},
    Function{"RECNO", 0, 0, number_of_nothing, eval_recno},
    Function{"RIGHT", 2, 2, text_of_count, eval_right},
    Function{"RTRIM", 1, 1, text_same_width, eval_rtrim},
    Function{"STR", 1, 3, check_str, eval_str},
    Function{"SUBSTR", 2, 3, check_substr, eval_substr},
    Function{"TRIM", 1, 1, text_same_width, eval_rtrim},
    Function{"TTOC", 1, 2, check_ttoc, eval_ttoc},
    Function{"UPPER", 1, 1, text_same_width, eval_upper},
    Function{"VAL", 1, 1, check_val, eval_val},
};

}  // namespace

void write_str(const Decimal& number, int width, int places, char* out) {
  // Fewer decimals before giving up, as the platform does when the whole part fills the width.
  for (int p = std::min(places, width); p >= 0; --p) {
    if (number.write_fixed(out, width, p)) return;
  }
  std::memset(out, '*', static_cast<std::size_t>(width));
}

const Function* find_function(std::string_view name) {
  // Exact names go first, so that short ones such as IIF, STR and VAL are found before the
  // four-letter rule applies, and a full name can never be ambiguous.
  for (const Function& f : functions)
    if (f.name == name) return &f;
  if (name.size() < 4) return nullptr;
  const Function* match = nullptr;
  for (const Function& f : functions) {
    // An entry shorter than the given name compares as a whole and so does not match. ALLT finds
    // ALLTRIM, while ALLTRIMS finds nothing.
    if (f.name.substr(0, name.size()) != name) continue;
    if (match) return nullptr;  // ambiguous
    match = &f;
  }
  return match;
}

}  // namespace xbase::expr
