// Keys and filters read straight from the record bytes give what the evaluator gives, over a
// table of shapes and of rows: blanks, negatives, values too wide for STR(), nulls, deleted
// rows, and bytes that only the evaluator reads (where it gives the result or the error).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xbase/cdx/key_writer.h"
#include "xbase/error.h"
#include "xbase/expr/direct.h"
#include "xbase/expr/expression.h"
#include "xbase/expr/text.h"
#include "xbase/field_codec.h"

namespace xbase {
namespace {

// Compares two ways of reading the same record bytes: an expression's direct form, which works on
// the raw bytes, and the evaluator. rows() encodes records over structure() and then patches in
// odd bytes; evaluate() turns a raised Error into a value that can be compared. The rule is
// one-sided: a direct form may decline a row, but an answer must equal the evaluator's and may not
// appear where the evaluator raised. The last test runs the same rows through cdx::KeyWriter,
// which has to come to a key, a left-out row or the same condition.
Structure structure() {
  return Structure::from_specs(
      {{.name = "ID", .type = FieldType::integer, .width = 4},
       {.name = "NOMBRE", .type = FieldType::character, .width = 12},
       {.name = "MONTO", .type = FieldType::numeric, .width = 9, .decimals = 2},
       {.name = "CHICO", .type = FieldType::numeric, .width = 4},
       {.name = "FECHA", .type = FieldType::date, .width = 8},
       {.name = "ACTIVO", .type = FieldType::logical, .width = 1},
       {.name = "NULO", .type = FieldType::numeric, .width = 6, .decimals = 1, .nullable = true},
       {.name = "NULOC", .type = FieldType::character, .width = 5, .nullable = true},
       {.name = "NULOF", .type = FieldType::date, .width = 8, .nullable = true},
       {.name = "FLOTA", .type = FieldType::floating, .width = 10, .decimals = 3}});
}

// One record image: bytes[0] is the deletion mark and each field lies at its offset in the
// structure. The label names the row in failure messages.
struct Row {
  std::string label;
  std::string bytes;
  bool plain = true;  // bytes every writer stores: the direct forms read them themselves
};

// Rows as the table would hold them, then a few with bytes a writer does not leave.
std::vector<Row> rows(const Structure& s) {
  std::vector<Row> out;
  const auto row = [&](std::string label, std::vector<std::pair<const char*, Value>> values,
                       bool deleted = false) {
    std::string bytes = detail::blank_record(s);
    for (const auto& [name, value] : values)
      detail::encode(s, s[s.index_of(name)], value, bytes.data(), nullptr);
    if (deleted) bytes[0] = '*';
    out.push_back({std::move(label), std::move(bytes)});
  };
  const auto amount = [](std::int64_t units, int scale) {
    return Value(Decimal::from_parts(units, scale));
  };
  row("blank", {});
  // Has to stay second in the list, since raw below copies out[1] and patches one field of it.
  row("plain", {{"ID", Value(7)},
                {"NOMBRE", Value("Cliente 7")},
                {"MONTO", amount(12345, 2)},
                {"CHICO", amount(12, 0)},
                {"FECHA", Value(Date{2026, 3, 9})},
                {"ACTIVO", Value(true)},
                {"NULO", amount(55, 1)},
                {"NULOC", Value("abc")},
                {"NULOF", Value(Date{1999, 12, 31})},
                {"FLOTA", amount(-1500, 3)}});
  // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit in an
  // int.
  row("negatives", {{"ID", Value(-2147483647 - 1)},
                    {"MONTO", amount(-5, 2)},
                    {"CHICO", amount(-999, 0)},
                    {"NULO", amount(-99999, 1)},
                    {"FLOTA", amount(-999999, 3)}});
  // The ten digits in ID fill STR(ID,10) exactly and overflow STR(ID,5) and STR(ID,3).
  row("too wide for STR",
      {{"ID", Value(2147483647)}, {"MONTO", amount(999999999, 2)}, {"CHICO", amount(9999, 0)}});
  row("accents", {{"NOMBRE", Value("ñandú Ýþÿ")}, {"NULOC", Value("Ñá")}});
  row("nulls", {{"NULO", Value::null()}, {"NULOC", Value::null()}, {"NULOF", Value::null()}});
  // The one row with a deletion mark, so the DELETED() shapes see true here; its ID also satisfies
  // ID = 3.
  row("deleted", {{"ID", Value(3)}, {"MONTO", amount(100, 2)}, {"ACTIVO", Value(false)}}, true);
  row("zero", {{"MONTO", amount(0, 2)}, {"NULO", amount(0, 1)}, {"ID", Value(0)}});
  row("round", {{"MONTO", amount(100000, 2)},
                {"CHICO", amount(10, 0)},
                {"ID", Value(100)},
                {"NULO", amount(-100, 1)},
                {"FLOTA", amount(10000, 3)}});
  // Bytes that only the evaluator reads: it rounds, reads them as blank, or calls them damaged.
  const auto raw = [&](std::string label, const char* field, std::string bytes) {
    Row r = out[1];
    r.label = std::move(label);
    // As many bytes are replaced as are given, so the text has to match the field's width: nine
    // for MONTO, four for CHICO. A longer one would run into the next field, and a shorter one
    // would leave digits of the plain row behind.
    r.bytes.replace(s[s.index_of(field)].offset, bytes.size(), bytes);
    r.plain = false;
    out.push_back(std::move(r));
  };
  raw("whole number in a field with decimals", "MONTO", "       12");
  raw("one decimal of two", "MONTO", "     12.5");
  raw("leading point", "MONTO", "      .50");
  raw("plus sign", "MONTO", "    +1.00");
  raw("trailing blank", "MONTO", "   12.50 ");
  raw("letters", "MONTO", "    12a.0");
  raw("asterisks", "MONTO", "*********");
  raw("lone minus", "CHICO", "   -");
  raw("zeros as a date", "FECHA", "00000000");
  raw("no such day", "FECHA", "20260230");
  raw("half a date", "FECHA", "2026    ");
  // Built with a count, because a literal would end at its first NUL.
  raw("NULs as a date", "FECHA", std::string(8, '\0'));
  raw("NULs as a number", "MONTO", std::string(9, '\0'));
  raw("unknown logical", "ACTIVO", "X");
  raw("question mark", "ACTIVO", "?");
  return out;
}

// What the evaluator gives for a row: its result, or the condition it raises.
struct Outcome {
  std::optional<expr::Datum> datum;
  int condition = 0;
};

Outcome evaluate(const Expression& e, const RecordView& view, const Environment& env) {
  try {
    return {e.evaluate_datum(view, env), 0};
  } catch (const Error& error) {
    return {std::nullopt, error.condition()};
  }
}

struct Shape {
  const char* expression;
  bool direct;  // whether it has a direct form
};

class DirectShape : public testing::TestWithParam<Shape> {};

TEST_P(DirectShape, GivesWhatTheEvaluatorGives) {
  const Structure s = structure();
  const Environment env;
  const Expression e = Expression::compile(GetParam().expression, s, env);
  // An expression has a direct form when one of the three accessors gives a pointer: text for
  // strings, value for numbers and dates, test for logicals.
  const bool has_direct = e.direct_text() || e.direct_value() || e.direct_test();
  // Checked both ways: a shape listed as the evaluator's alone that gains a direct form fails too.
  ASSERT_EQ(has_direct, GetParam().direct);
  if (!has_direct) return;
  for (const Row& row : rows(s)) {
    SCOPED_TRACE(row.label);
    const RecordView view(s, row.bytes, 1, nullptr);
    const Outcome expected = evaluate(e, view, env);
    bool answered = false;
    if (const auto* text = e.direct_text()) {
      // Filled with question marks so that a byte write() leaves untouched shows up in the
      // comparison.
      std::string out(text->width(), '?');
      // Maps each of the 256 byte values through expr::to_upper; the casts to char and back carry
      // values above 127 through unchanged in their bits.
      const expr::ByteMap upper = [] {
        expr::ByteMap m{};
        for (unsigned b = 0; b < 256; ++b)
          m[b] = static_cast<unsigned char>(expr::to_upper(static_cast<char>(b)));
        return m;
      }();
      answered = text->write(row.bytes.data(), out.data(), nullptr, upper);
      if (answered) {
        // An answer where the evaluator raised would hide the error, so it fails the test.
        ASSERT_TRUE(expected.datum) << "the evaluator raised " << expected.condition;
        EXPECT_EQ(out, expected.datum->text);
      }
    } else if (const auto* value = e.direct_value()) {
      Decimal number;
      Date date;
      answered = value->is_date() ? value->date(row.bytes.data(), date)
                                  : value->number(row.bytes.data(), number);
      if (answered) {
        ASSERT_TRUE(expected.datum) << "the evaluator raised " << expected.condition;
        if (value->is_date()) {
          EXPECT_EQ(date, expected.datum->date);
        } else {
          EXPECT_EQ(number, expected.datum->number);
          // Two decimals that compare equal must also convert to the same double.
          EXPECT_EQ(number.to_double(), expected.datum->number.to_double());
        }
      }
    } else {
      bool result = false;
      answered = e.direct_test()->test(row.bytes.data(), result);
      if (answered) {
        ASSERT_TRUE(expected.datum) << "the evaluator raised " << expected.condition;
        EXPECT_EQ(result, expected.datum->logical);
      }
    }
    // What every writer stores is read directly; the rest may be left to the evaluator.
    if (row.plain) {
      EXPECT_TRUE(answered);
    }
  }
}

// The direct shapes cover text, plain values and logical tests, and some are picked for their
// limits. STR(MONTO,4,3) has no room for 123.45 with three decimals, 0 < ID has the constant on
// the left, and the 30-digit constant exceeds 64 bits. The second group includes arithmetic, a
// text comparison, two fields compared with each other, and a width taken from a field.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DirectShape,
    testing::Values(
        Shape{"NOMBRE", true}, Shape{"UPPER(NOMBRE)", true}, Shape{"upper(nuloc)", true},
        Shape{"STR(ID,10)", true}, Shape{"STR(ID)", true}, Shape{"STR(ID,3)", true},
        Shape{"STR(MONTO,12,2)", true}, Shape{"STR(MONTO,6,1)", true},
        Shape{"STR(MONTO,4,3)", true}, Shape{"STR(CHICO,2)", true}, Shape{"STR(NULO,8,2)", true},
        Shape{"STR(FLOTA,12,1)", true}, Shape{"DTOS(FECHA)", true}, Shape{"DTOS(NULOF)", true},
        Shape{"NOMBRE+STR(ID,5)+DTOS(FECHA)", true}, Shape{"UPPER(NULOC)+STR(MONTO,9,2)", true},
        Shape{"ID", true}, Shape{"MONTO", true}, Shape{"NULO", true}, Shape{"FLOTA", true},
        Shape{"FECHA", true}, Shape{"NULOF", true}, Shape{"MONTO > 0", true},
        Shape{"MONTO <= -0.05", true}, Shape{"0 < ID", true}, Shape{"ID = 7", true},
        Shape{"ID == 3", true}, Shape{"CHICO <> 12", true}, Shape{"CHICO >= 9999", true},
        Shape{"MONTO < 1234.5", true}, Shape{"NULO > -1", true}, Shape{"FLOTA >= -1.5", true},
        Shape{"MONTO > 123456789012345678901234567890", true}, Shape{"ACTIVO", true},
        Shape{"DELETED()", true}, Shape{".NOT. DELETED()", true}, Shape{"!ACTIVO", true},
        Shape{"ACTIVO .AND. MONTO <> 0", true}, Shape{"DELETED() .OR. ID = 3", true},
        Shape{"MONTO > 0 .AND. (CHICO < 0 .OR. !DELETED())", true},
        // Shapes the evaluator alone gives.
        Shape{"ALLTRIM(NOMBRE)", false}, Shape{"STR(ID,CHICO)", false}, Shape{"MONTO*2 > 0", false},
        Shape{"NOMBRE = 'C'", false}, Shape{"NOMBRE-NULOC", false}, Shape{"ID + 1", false},
        Shape{"MONTO > CHICO", false}, Shape{"STR(-ID,5)", false}));

// Through a tag's key writer: the same key bytes as from the evaluator's value, in every
// collation, and the same rows left out by a filter.
TEST(DirectKeys, KeyWriterMatchesTheEvaluatorInEveryCollation) {
  const Structure s = structure();
  const Environment env;
  // ALLTRIM(NOMBRE) here and NOMBRE = 'C' below have no direct form, so the writer is also tried
  // where the evaluator has to do the work, mixed with direct keys and filters.
  const char* keys[] = {"UPPER(NOMBRE)", "NOMBRE+STR(MONTO,9,2)", "STR(ID,10)", "MONTO",
                        "FECHA",         "ALLTRIM(NOMBRE)"};
  const char* filters[] = {"", "MONTO > 0", ".NOT. DELETED()", "NOMBRE = 'C'"};
  for (const char* key_text : keys) {
    const Expression key = Expression::compile(key_text, s, env);
    const cdx::KeyType type = key.type() == Expression::Type::text   ? cdx::KeyType::text
                              : key.type() == Expression::Type::date ? cdx::KeyType::date
                                                                     : cdx::KeyType::number;
    // Text keys take the expression's width, 12 + 9 = 21 for NOMBRE+STR(MONTO,9,2); numbers and
    // dates take 8 bytes.
    const auto length = static_cast<std::uint16_t>(type == cdx::KeyType::text ? key.width() : 8);
    for (const char* filter_text : filters) {
      // An empty filter text leaves this unset, and the writer then gets a null pointer for no
      // filter.
      std::optional<Expression> filter;
      if (*filter_text) filter = Expression::compile(filter_text, s, env);
      for (const auto collation :
           {cdx::Collation::machine, cdx::Collation::general, cdx::Collation::spanish}) {
        const cdx::KeyWriter writer(type, length, collation, key, filter ? &*filter : nullptr);
        for (const Row& row : rows(s)) {
          SCOPED_TRACE(std::string(key_text) + " FOR " + filter_text + " / " + row.label);
          const RecordView view(s, row.bytes, 1, nullptr);
          std::optional<std::string> expected;
          int raised = 0;
          try {
            // The filter goes first: the key of a left-out row is not evaluated, so an error that
            // key would raise is not expected either.
            if (!filter || filter->test(view, env))
              expected = cdx::key_bytes(type, length, collation, key.evaluate_datum(view, env));
            else
              expected = std::string("<left out>");
          } catch (const Error& error) {
            raised = error.condition();
          }
          // The writer reports its own length and the buffer follows it; the comparison below also
          // fails if the expected key has another length.
          std::string got(writer.length(), '?');
          try {
            if (!writer.write(key, filter ? &*filter : nullptr, view, env, got.data()))
              got = "<left out>";
          } catch (const Error& error) {
            // When the evaluator raised nothing, raised is still 0 and this fails, so the writer
            // may not raise on its own.
            EXPECT_EQ(error.condition(), raised);
            continue;
          }
          ASSERT_TRUE(expected) << "only the writer read the row";
          EXPECT_EQ(got, *expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace xbase
