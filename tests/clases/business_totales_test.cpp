// The period totals and error helpers that the business figures share.
#include "clases/business_fixture.h"

namespace {

using testsupport::day;
using testsupport::dec;
using testsupport::Sale;

// HEADVENTAS holds documents of several types on both sides of January 2027, some of them
// cancelled. Each total has to pick its own types and dates from this shared set, so a new
// document here can alter the expected sums of several tests.
class PeriodTotals : public testsupport::BusinessFixture {
 protected:
  void SetUp() override {
    standard_types();
    tables_.sales({
        {.fecha = day(2026, 12, 31), .talon = "FA", .codigo = "00000001", .total = "900"},
        {.fecha = day(2027, 1, 5), .talon = "FA", .codigo = "00000002", .total = "300"},
        {.fecha = day(2027, 1, 6), .talon = "TC", .codigo = "00000001", .total = "30"},
        {.fecha = day(2027, 1, 6), .talon = "NC", .codigo = "00000001", .total = "50"},
        {.fecha = day(2027, 1, 7), .talon = "ND", .codigo = "00000001", .total = "20"},
        {.fecha = day(2027, 1, 7),
         .talon = "FA",
         .codigo = "00000003",
         .total = "100",
         .anulado = true},
        {.fecha = day(2027, 1, 8),
         .talon = "TC",
         .codigo = "00000002",
         .total = "40",
         .anulado = true},
        {.fecha = day(2027, 1, 8), .talon = "RC", .codigo = "00000001", .total = "80"},
        {.fecha = day(2027, 1, 9),
         .talon = "RC",
         .codigo = "00000002",
         .total = "999",
         .anulado = true},
        {.fecha = day(2027, 1, 9), .talon = "TK", .codigo = "00000001", .total = "12.5"},
        {.fecha = day(2027, 1, 10), .talon = "ZZ", .codigo = "00000001", .total = "70"},
        {.fecha = day(2027, 2, 1), .talon = "RC", .codigo = "00000003", .total = "5"},
    });
  }
};

TEST_F(PeriodTotals, SignedSalesTotalTakesSalesAndReturnedTickets) {
  // 300 + 12.50 - 30: a plain credit note, a debit note, cancelled documents, a collection and
  // a document of unknown type do not count.
  EXPECT_EQ(oapp().calcular_venta_total(day(2027, 1, 1), day(2027, 1, 31)), dec("282.50"));
  // Both ends of the period count: 900 dated on the first day plus 300 dated on the last.
  EXPECT_EQ(oapp().calcular_venta_total(day(2026, 12, 31), day(2027, 1, 5)), dec("1200"));
  EXPECT_FALSE(oapp().error_hubo);
}

TEST_F(PeriodTotals, CollectionsLeaveCancelledOnesOut) {
  EXPECT_EQ(oapp().obtener_total_cobros(day(2027, 1, 1), day(2027, 1, 31)), dec("80"));
  // Moving the end to 1 February takes in the collection of 5 dated that very day: 80 + 5.
  EXPECT_EQ(oapp().obtener_total_cobros(day(2027, 1, 1), day(2027, 2, 1)), dec("85"));
}

TEST_F(PeriodTotals, EmptyPeriodsGiveZero) {
  struct Range {
    xbase::Date desde, hasta;
  };
  // The last range has documents between its two dates, so its zero comes from the order of the
  // dates and not from a lack of data.
  for (const Range& r : {Range{day(2027, 3, 1), day(2027, 3, 31)},     // after the last document
                         Range{day(2026, 1, 1), day(2026, 1, 31)},     // no document dated
                         Range{day(2027, 1, 31), day(2027, 1, 1)}}) {  // start after end
    EXPECT_EQ(oapp().calcular_venta_total(r.desde, r.hasta), xbase::Decimal());
    EXPECT_EQ(oapp().obtener_total_cobros(r.desde, r.hasta), xbase::Decimal());
  }
  EXPECT_FALSE(oapp().error_hubo);
}

TEST_F(PeriodTotals, TheWorkAreasAreClosedAgain) {
  // The whole list of aliases is compared, not just its length, so a work area swapped for another
  // would also be noticed.
  const auto before = run_.session().aliases();
  oapp().calcular_venta_total(day(2027, 1, 1), day(2027, 1, 31));
  oapp().obtener_total_cobros(day(2027, 1, 1), day(2027, 1, 31));
  EXPECT_EQ(run_.session().aliases(), before);
}

TEST_F(PeriodTotals, SalariesOfOneMonth) {
  tables_.salaries({{"202612", "10"}, {"202701", "100"}, {"202701", "50.25"}, {"202702", "70"}});
  // Year and month together select the rows of 202701, and both are added: 100 + 50.25. The rows
  // of the months before and after stay out.
  EXPECT_EQ(oapp().calcular_salario("2027", "01"), dec("150.25"));
  EXPECT_EQ(oapp().calcular_salario("2027", "02"), dec("70"));
  EXPECT_EQ(oapp().calcular_salario("2027", "03"), xbase::Decimal());
}

TEST_F(PeriodTotals, MissingTablesReachTheCallerOrTheErrorState) {
  // SetUp creates no salaries table, so this call fails without any file being removed.
  EXPECT_THROW(oapp().calcular_salario("2027", "01"), host::Error);
  files().remove_file("C:\\datos\\HEADVENTAS.dbf");
  EXPECT_THROW(oapp().obtener_total_cobros(day(2027, 1, 1), day(2027, 1, 31)), host::Error);

  // With the same table missing, calcular_venta_total does not throw: it gives zero and sets the
  // error state. Its caller has to look at error_hubo to tell a failure from a period without
  // sales.
  EXPECT_EQ(oapp().calcular_venta_total(day(2027, 1, 1), day(2027, 1, 31)), xbase::Decimal());
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_FALSE(oapp().error_mensaje.value_or("").empty());
  EXPECT_TRUE(oapp().error_objeto.has_value());
  // This covers the two calls that threw as well: none of the three leaves a work area open.
  EXPECT_TRUE(run_.session().aliases().empty());

  oapp().reiniciar_error();
  EXPECT_FALSE(oapp().error_hubo);
  // After the reset error_mensaje still holds a value, while error_objeto holds none.
  EXPECT_EQ(oapp().error_mensaje, "");
  EXPECT_FALSE(oapp().error_objeto.has_value());
}

TEST_F(PeriodTotals, AFailedWalkIsJournaled) {
  // Headers without their cancelled flag: the walk fails on the first one.
  tables_.table("HEADVENTAS",
                {testsupport::date_field("FECHA"), testsupport::text_field("TALON", 3),
                 testsupport::text_field("CODIGO", 8), testsupport::number_field("TOTAL", 13, 2)},
                {{{"FECHA", xbase::Value(day(2027, 1, 5))}, {"TALON", xbase::Value("FA")}}},
                {{"FECHA", "DTOS(FECHA)+TALON+CODIGO"}});
  // The one header is dated inside the period, so the walk has to read it.
  EXPECT_EQ(oapp().calcular_venta_total(day(2027, 1, 1), day(2027, 1, 31)), xbase::Decimal());
  EXPECT_TRUE(oapp().error_hubo);
  const auto rows = journal();
  // ASSERT ends the test here when the count is wrong, because the lines below index the first
  // row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "app.calcular_venta_total");
  EXPECT_EQ(rows[0][1], oapp().error_mensaje.value_or(""));
}

TEST_F(PeriodTotals, ErrorsAreJournaledThroughTheProductsJournal) {
  velmora::error_capturado e;
  e.numero = 12;
  e.procedimiento = "app.prueba";
  e.mensaje = "Variable 'X' is not found.";
  oapp().registrar_error(e, "app.prueba", "X");
  ASSERT_EQ(journal().size(), 1u);
  // The error's procedure and the second argument are the same text here, so this row does not
  // tell which of them fills the first column and which the third.
  EXPECT_EQ(journal()[0], (std::vector<std::string>{"app.prueba", e.mensaje, "app.prueba"}));

  // The journal is dropped last because the checks above need it. With a null pointer the call
  // must return quietly, and the count stays at the one row written before.
  oapp().oerror = nullptr;  // a program without the product's journal
  oapp().registrar_error(e, "app.prueba", "X");
  EXPECT_EQ(journal().size(), 1u);
}

}  // namespace
