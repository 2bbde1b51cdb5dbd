// Expressions of index keys, filters and routines, evaluated on rows of a cursor.
#include <gtest/gtest.h>

#include <variant>

#include "xbase/error.h"
#include "xbase/expr/expression.h"
#include "xbase/table.h"

namespace xbase {
namespace {

// Compiles expression texts against a table's structure and evaluates them on the row its view()
// gives. ventas() hands most tests the same one-row cursor, so the expected values in the big
// table come from that row, where NOMBRE, TALON and NUMERO are shorter than their fields and carry
// trailing blanks. Compiling takes the structure and the environment; evaluating takes a row and
// the environment again. Later tests cover key widths, the exact-comparison setting and
// unchanged(), which tells from two images of a row whether a result can have changed.
Table ventas(const Environment& env) {
  Table t = Table::cursor("VENTAS",
                          {{"NOMBRE", FieldType::character, 20},
                           {"CODIGO", FieldType::numeric, 5, 0},
                           {"FECHA", FieldType::date},
                           {"TALON", FieldType::character, 3},
                           {"NUMERO", FieldType::character, 12},
                           {"IMPORTE", FieldType::numeric, 10, 2},
                           {"ACTIVO", FieldType::logical}},
                          env);
  t.append({{"NOMBRE", Value("Peña Ñandú")},
            {"CODIGO", Value(Decimal(42))},
            {"FECHA", Value(Date{2026, 3, 9})},
            {"TALON", Value("FA")},
            {"NUMERO", Value("0001-000123")},
            {"IMPORTE", Value(*Decimal::parse("1234.50"))},
            {"ACTIVO", Value(true)}});
  return t;
}

// A bare integer picks the int alternative and means a condition, so a numeric result has to be
// wrapped, as in Value(Decimal(2)).
struct Case {
  const char* text;
  std::variant<Value, int> expected;  // a value, or the condition it raises
};

class ExpressionCase : public testing::TestWithParam<Case> {};

TEST_P(ExpressionCase, EvaluatesOrRaises) {
  const Case& c = GetParam();
  Environment env = Environment::working();
  Table t = ventas(env);
  if (const int* condition = std::get_if<int>(&c.expected)) {
    try {
      Expression::compile(c.text, t.structure(), env).evaluate(t.view(), env);
      FAIL() << c.text << " did not raise " << *condition;
    } catch (const Error& e) {
      EXPECT_EQ(e.condition(), *condition) << c.text << ": " << e.what();
    }
    return;
  }
  const Expression e = Expression::compile(c.text, t.structure(), env);
  EXPECT_EQ(e.text(), c.text);
  EXPECT_EQ(e.evaluate(t.view(), env), std::get<Value>(c.expected)) << c.text;
}

// Widths explain many of the results. NUMERO holds 11 characters in 12, so RIGHT(NUMERO, 3) is "23
// " with the blank. TALON-NUMERO moves TALON's blank to the end: 2 + 11 characters, then 2 blanks.
// STR(IMPORTE, 5, 2) cannot fit 1234.50 or 1234.5 in five places and rounds to " 1235"; in three
// places nothing fits and asterisks come out. FECHA + 30 is 8 April, one day past the constant.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionCase,
    testing::Values(
        Case{"UPPER(NOMBRE)", Value("PEÑA ÑANDÚ          ")}, Case{"LOWER(TALON)", Value("fa ")},
        Case{"STR(CODIGO,5)+DTOS(FECHA)", Value("   4220260309")},
        Case{"TALON+NUMERO", Value("FA 0001-000123 ")},
        Case{"TALON-NUMERO", Value("FA0001-000123  ")}, Case{"!DELETED()", Value(true)},
        Case{".NOT. DELETED() .AND. ACTIVO", Value(true)},
        Case{"IIF(CODIGO > 40, 'alto', 'bajo')", Value("alto")},
        Case{"IIF(EMPTY(TALON), 1, 2)", Value(Decimal(2))},
        Case{"ALLTRIM(NUMERO) + '|'", Value("0001-000123|")},
        Case{"PADL(ALLTRIM(TALON), 5, '0')", Value("000FA")},
        Case{"PADR(CODIGO, 4)", Value("42  ")},
        Case{"LEFT(NUMERO, 4) + RIGHT(NUMERO, 3) + SUBSTR(NUMERO, 6, 3)", Value("000123 000")},
        Case{"STR(IMPORTE, 8, 1)", Value("  1234.5")}, Case{"STR(IMPORTE, 5, 2)", Value(" 1235")},
        Case{"STR(IMPORTE, 3)", Value("***")},
        Case{"VAL('  12.50xyz') * 2", Value(*Decimal::parse("25.00"))},
        Case{"IMPORTE - 34.5 = 1200", Value(true)}, Case{"DTOC(FECHA)", Value("09/03/2026")},
        Case{"FECHA + 30 > {^2026-04-07}", Value(true)},
        Case{"FECHA - {^2026-03-01}", Value(Decimal(8))},
        Case{"TTOC({^2026-03-09 14:05:00}, 1)", Value("20260309140500")},
        Case{"RECNO()", Value(Decimal(1))}, Case{"TALON = 'F'", Value(true)},  // prefix comparison
        Case{"TALON == 'F'", Value(false)}, Case{"'ND' $ UPPER(NOMBRE)", Value(true)},
        Case{"SUBS(NOMBRE, 1, 4)", Value("Peña")},                  // four-letter abbreviation
        Case{"FALTANTE", 12},                                       // a field the table lacks
        Case{"UPPER(FALTANTE)", 12}, Case{"NOEXISTE(NOMBRE)", 12},  // a function nobody has
        Case{"NOMBRE + CODIGO", 107}, Case{"UPPER(CODIGO)", 11}, Case{"STR(CODIGO", 10},
        Case{"CODIGO / 0", 1307}));

TEST(Expression, DocumentKeyOfTextCodes) {
  const Environment env = Environment::working();
  Table body = Table::cursor(
      "BODYVENTAS", {{"TALON", FieldType::character, 3}, {"CODIGO", FieldType::character, 12}},
      env);
  body.append({{"TALON", Value("FA")}, {"CODIGO", Value("0001-000123")}});
  const Expression key = Expression::compile("TALON+CODIGO", body.structure(), env);
  // 3 + 12, the full widths of the fields, though the texts in the row have 2 and 11 characters;
  // the blanks stay in the key.
  EXPECT_EQ(key.width(), 15);
  EXPECT_EQ(key.evaluate(body.view(), env), Value("FA 0001-000123 "));
}

TEST(Expression, ExactComparisonFollowsTheEnvironment) {
  Environment env;
  Table t = ventas(env);
  const Expression e = Expression::compile("TALON = 'F'", t.structure(), env);
  EXPECT_TRUE(e.test(t.view(), env));
  env.exact = true;
  // The compiled expression is the same one as before, so the setting is read when it is
  // evaluated, not fixed when it is compiled.
  EXPECT_FALSE(e.test(t.view(), env));
  // With exact on, the trailing blank of "FA " still does not count against 'FA'.
  EXPECT_TRUE(Expression::compile("TALON = 'FA'", t.structure(), env).test(t.view(), env));
}

TEST(Expression, KeyWidthsFollowTheirParts) {
  Environment env;
  Table t = ventas(env);
  const auto width = [&](const char* text) {
    return Expression::compile(text, t.structure(), env).width();
  };
  EXPECT_EQ(width("UPPER(NOMBRE)"), 20);
  EXPECT_EQ(width("STR(CODIGO,5)+DTOS(FECHA)"), 13);
  EXPECT_EQ(width("TALON+NUMERO"), 15);
  EXPECT_EQ(width("LEFT(NOMBRE, 4)"), 4);
  // IIF takes the width of its wider branch: 3 for TALON, 12 for NUMERO.
  EXPECT_EQ(width("IIF(ACTIVO, TALON, NUMERO)"), 12);
}

}  // namespace
}  // namespace xbase

namespace xbase {
namespace {

// Whether a change of a row can leave an expression's result as it was, told from the bytes.
TEST(Expression, TellsWhenAChangeLeavesItsResultAlone) {
  Environment env = Environment::working();
  Table t = ventas(env);
  const std::string before(t.view().bytes());
  struct Change {
    const char* what;
    std::vector<Assignment> values;
    bool deleted = false;
  };
  // The flags hold what unchanged() must answer, and false means that the result may differ, not
  // that it does. On a row that is not deleted, IIF(DELETED(), NOMBRE, TALON) gives TALON whatever
  // NOMBRE holds, yet its nombre flag is false. This Case hides the outer one within the test.
  struct Case {
    const char* expression;
    bool importe;  // unchanged when IMPORTE changes
    bool nombre;   // when NOMBRE changes
    bool borrado;  // when the row is marked deleted
  } cases[] = {
      {"TALON+NUMERO", true, true, true},
      {"UPPER(NOMBRE)", true, false, true},
      {"STR(IMPORTE,10,2)+TALON", false, true, true},
      {"IIF(DELETED(), NOMBRE, TALON)", true, false, false},
      {"STR(RECNO())", true, true, false},  // the row's own state: not told apart
  };
  for (const Case& c : cases) {
    const Expression e = Expression::compile(c.expression, t.structure(), env);
    const auto after = [&](const std::vector<Assignment>& values, bool deleted) {
      std::string bytes = before;
      // The change is made in a scratch cursor with the same fields in the same order, so t keeps
      // its row and the new bytes can be read through t's structure.
      Table scratch = Table::cursor(
          "S",
          [&] {
            std::vector<FieldSpec> specs;
            for (const Field& f : t.structure().fields()) specs.push_back(f.spec());
            return specs;
          }(),
          env);
      scratch.append({});
      for (std::size_t i = 0; i < t.structure().size(); ++i) scratch.replace(i, t.get(i));
      if (!values.empty()) scratch.replace(values);
      if (deleted) scratch.mark_deleted();
      // Copied into a string because scratch goes away on return.
      return std::string(scratch.view().bytes());
    };
    // Both views carry record number 1, so they differ in their bytes alone.
    const auto unchanged = [&](const std::string& changed) {
      return e.unchanged(RecordView(t.structure(), before, 1, nullptr),
                         RecordView(t.structure(), changed, 1, nullptr));
    };
    EXPECT_TRUE(unchanged(before)) << c.expression;
    EXPECT_EQ(unchanged(after({{"IMPORTE", Value(Decimal(7))}}, false)), c.importe) << c.expression;
    EXPECT_EQ(unchanged(after({{"NOMBRE", Value("Otro")}}, false)), c.nombre) << c.expression;
    EXPECT_EQ(unchanged(after({}, true)), c.borrado) << c.expression;
  }
}

}  // namespace
}  // namespace xbase
