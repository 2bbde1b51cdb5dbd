// Collections and payments detail by payment form and invoice kind.
#include "clases/business_fixture.h"

namespace {

using testsupport::day;
using Rows = std::vector<std::vector<std::string>>;

// Starts from a row of "0.00" texts and overwrites the listed positions, so a test names just the
// figures that differ from zero. Positions count from 0 and are not checked, so each must be below
// size; a position given twice keeps its last text.
std::vector<std::string> zeros_but(std::size_t size,
                                   const std::vector<std::pair<std::size_t, std::string>>& set) {
  std::vector<std::string> row(size, "0.00");
  for (const auto& [at, value] : set) row[at] = value;
  return row;
}

// The tests compare whole rows, so changing one document in SetUp can move several expected
// figures. They ask for January 2027; the February documents carry large amounts, which makes a
// wrong upper bound easy to see.
class PaymentDetails : public testsupport::BusinessFixture {
 protected:
  void SetUp() override {
    standard_types();
    // The letter that opens dgi picks the _a or _b column. Cash under A is 60 + 100 = 160, the
    // second part coming from the lower-case letter. Invoice 00000002 has condventa 2, no payment
    // amounts and no dgi, so its whole 500 goes to the current account under _o.
    tables_.sales({
        {.fecha = day(2027, 1, 5),
         .talon = "FA",
         .codigo = "00000001",
         .total = "100",
         .lineas = {{.articulo = "P1", .importe = "100"}},
         .iefectivo = "60",
         .itarjeta = "40",
         .dgi = "A0001-00000001",
         .print = true},
        {.fecha = day(2027, 1, 6),
         .talon = "TC",
         .codigo = "00000001",
         .total = "30",
         .lineas = {{.articulo = "P1", .importe = "30"}},
         .iefectivo = "30"},
        {.fecha = day(2027, 1, 7),
         .talon = "FA",
         .codigo = "00000002",
         .total = "500",
         .lineas = {{.articulo = "P1", .importe = "500"}},
         .condventa = "2"},
        // Lines of 110 less a discount of 10; a lower-case letter a.
        {.fecha = day(2027, 1, 8),
         .talon = "FA",
         .codigo = "00000003",
         .total = "100",
         .lineas = {{.articulo = "P1", .importe = "60"}, {.articulo = "P2", .importe = "50"}},
         .iefectivo = "100",
         .dgi = "a0001-00000002",
         .print = true,
         .descuento = true,
         .dr_importe = "10"},
        // Lines of 99.99 for a total of 100: left out.
        {.fecha = day(2027, 1, 9),
         .talon = "FA",
         .codigo = "00000004",
         .total = "100",
         .lineas = {{.articulo = "P1", .importe = "99.99"}},
         .iefectivo = "100"},
        {.fecha = day(2027, 1, 10),
         .talon = "NC",
         .codigo = "00000001",
         .total = "10",
         .lineas = {{.articulo = "P1", .importe = "10"}},
         .iefectivo = "10"},
        {.fecha = day(2027, 1, 10),
         .talon = "ND",
         .codigo = "00000001",
         .total = "10",
         .lineas = {{.articulo = "P1", .importe = "10"}},
         .iefectivo = "10"},
        {.fecha = day(2027, 1, 10),
         .talon = "RC",
         .codigo = "00000001",
         .total = "10",
         .iefectivo = "10"},
        {.fecha = day(2027, 1, 11),
         .talon = "FA",
         .codigo = "00000005",
         .total = "10",
         .lineas = {{.articulo = "P1", .importe = "10"}},
         .iefectivo = "10",
         .anulado = true},
        // Invoiced by its electronic authorisation; every amount is added as it stands.
        {.fecha = day(2027, 1, 12),
         .talon = "FA",
         .codigo = "00000006",
         .total = "20",
         .lineas = {{.articulo = "P1", .importe = "20"}},
         .iefectivo = "-5",
         .ibanco = "25",
         .dgi = "B0001-00000003",
         .caenum = "712345"},
        {.fecha = day(2027, 2, 1),
         .talon = "FA",
         .codigo = "00000007",
         .total = "900",
         .lineas = {{.articulo = "P1", .importe = "900"}},
         .iefectivo = "900"},
    });
    tables_.purchase_types({{"CO", "COMPRA"}, {"NC", "CREDITO"}, {"ND", "DEBITO"}});
    // The first purchase splits its 100 over six forms (60 + 10 + 20 + 5 + 3 + 2) with no amount
    // repeated, so two swapped columns would show up. The second has an A number but libroiva
    // false, and its 40 is expected under _o.
    tables_.purchases({
        {.fecfact = day(2027, 1, 5),
         .talon = "CO",
         .total = "100",
         .dgi = "A0001-1",
         .iefectivo = "60",
         .itarjeta = "10",
         .ichequet = "20",
         .ichequep = "5",
         .imercado = "3",
         .ibanco = "2"},
        {.fecfact = day(2027, 1, 6),
         .talon = "CO",
         .total = "40",
         .libroiva = false,
         .dgi = "A0001-2",
         .iefectivo = "40"},
        {.fecfact = day(2027, 1, 7),
         .talon = "CO",
         .total = "300",
         .dgi = "B0001-3",
         .contado = false},
        {.fecfact = day(2027, 1, 8), .talon = "CO", .total = "7", .iefectivo = "7"},
        {.fecfact = day(2027, 1, 9),
         .talon = "NC",
         .total = "999",
         .dgi = "A0001-4",
         .iefectivo = "999"},
        {.fecfact = day(2027, 1, 10),
         .talon = "CO",
         .total = "50",
         .anulado = true,
         .dgi = "A0001-5",
         .iefectivo = "50"},
        {.fecfact = day(2027, 2, 1), .talon = "CO", .total = "1000", .iefectivo = "1000"},
    });
  }
};

TEST_F(PaymentDetails, Collections) {
  // Columns: ef, ta, ch, tr, mp, cta, each _a, _b, _o.
  const std::string xml = oapp().obtener_detalle_cobranzas(day(2027, 1, 1), day(2027, 1, 31));
  EXPECT_FALSE(oapp().error_hubo) << oapp().error_mensaje.value_or("");
  // A position is three times the place of the form plus 0, 1 or 2 for _a, _b, _o. So 10 = 3 * 3 +
  // 1 is tr_b, the 25 of ibanco in invoice 00000006, and 17 = 5 * 3 + 2 is cta_o. The -5.00 is
  // that same invoice's negative cash, kept with its sign. The -30.00 is the net cash of the
  // documents without dgi.
  const Rows expected{zeros_but(
      18,
      {{0, "160.00"}, {1, "-5.00"}, {2, "-30.00"}, {3, "40.00"}, {10, "25.00"}, {17, "500.00"}})};
  EXPECT_EQ(xml_rows(xml), expected);
  EXPECT_EQ(rows_of("AUXI_FPAGO"), expected);
  // Comparing the full list also proves that the work areas opened to read the sales were closed
  // again.
  EXPECT_EQ(run_.session().aliases(), std::vector<std::string>{"AUXI_FPAGO"});
}

TEST_F(PaymentDetails, Payments) {
  // Columns: ef, ta, cht, chp, tr, mp, cta, each _a, _b, _o.
  const std::string xml = oapp().obtener_detalle_pagos(day(2027, 1, 1), day(2027, 1, 31));
  EXPECT_FALSE(oapp().error_hubo) << oapp().error_mensaje.value_or("");
  // Cheques take two forms here, so tr, mp and cta sit three positions later than in the
  // collections row. Position 2 is 40 + 7 = 47, the purchase outside the VAT book plus the one
  // without dgi. Position 19 = 6 * 3 + 1 is cta_b, the purchase with contado false. The credit
  // note's 999 is left out, not subtracted.
  EXPECT_EQ(xml_rows(xml), (Rows{zeros_but(21, {{0, "60.00"},
                                                {2, "47.00"},
                                                {3, "10.00"},
                                                {6, "20.00"},
                                                {9, "5.00"},
                                                {12, "2.00"},
                                                {15, "3.00"},
                                                {19, "300.00"}})}));
  EXPECT_EQ(run_.session().aliases(), std::vector<std::string>{"AUXI_FPAGO"});
}

// The calls share the alias AUXI_FPAGO but not its columns, so each one has to replace the cursor
// it finds instead of failing on a name in use or adding to old rows.
TEST_F(PaymentDetails, AnEmptyPeriodReplacesTheSalesCursor) {
  oapp().calcular_venta(day(2027, 1, 1), day(2027, 1, 31), "01");
  EXPECT_EQ(xml_rows(oapp().obtener_detalle_cobranzas(day(2027, 3, 1), day(2027, 3, 31))),
            (Rows{zeros_but(18, {})}));
  EXPECT_EQ(xml_rows(oapp().obtener_detalle_pagos(day(2027, 3, 1), day(2027, 3, 31))),
            (Rows{zeros_but(21, {})}));
  // 21 columns is the payments layout; 18 would mean that the collections cursor had survived.
  EXPECT_EQ(run_.session().table("AUXI_FPAGO").structure().size(), 21u);
}

TEST_F(PaymentDetails, AMissingTableStillGivesTheXml) {
  // Removed after SetUp has built the tables, so the failure happens while the figures are being
  // gathered. The caller still gets one complete row of zeros, and the error is told apart from an
  // empty period by error_hubo and the journal entry.
  files().remove_file("C:\\datos\\BODYVENTAS.dbf");
  EXPECT_EQ(xml_rows(oapp().obtener_detalle_cobranzas(day(2027, 1, 1), day(2027, 1, 31))),
            (Rows{zeros_but(18, {})}));
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_EQ(journal().size(), 1u);
  EXPECT_EQ(run_.session().aliases(), std::vector<std::string>{"AUXI_FPAGO"});
}

}  // namespace
