// Sales figures of a period: the figures, the payment forms, the daily series, the breakdown by
// invoice kind and the documents whose lines do not add up.
#include "clases/app_negocio_ventas.h"
#include "clases/business_fixture.h"

namespace {

using testsupport::day;
using testsupport::dec;
using Rows = std::vector<std::vector<std::string>>;

class SalesFigures : public testsupport::BusinessFixture {
 protected:
  void SetUp() override {
    standard_types();
    tables_.sales({
        {.fecha = day(2026, 12, 31),
         .talon = "FA",
         .codigo = "00000000",
         .total = "900",
         .iefectivo = "900",
         .dgi = "A0001-00000099",
         .print = true},
        // Cash invoice A: cost 30 x 2.
        {.fecha = day(2027, 1, 5),
         .talon = "FA",
         .codigo = "00000001",
         .total = "100",
         .lineas = {{.articulo = "P1", .importe = "100", .cantidad = "2", .realcon = "30"}},
         .iefectivo = "100",
         .dgi = "A0001-00000001",
         .print = true},
        // Card invoice B: a line without cost and one whose cost exceeds its amount, each a
        // third of the amount.
        {.fecha = day(2027, 1, 6),
         .talon = "FA",
         .codigo = "00000002",
         .total = "90",
         .lineas = {{.articulo = "P2", .importe = "60"},
                    {.articulo = "P3", .importe = "30", .cantidad = "1", .realcon = "50"}},
         .itarjeta = "90",
         .dgi = "B0001-00000002",
         .caenum = "71234567890123"},
        // Cancelled invoice: counted, adds nothing, never unbalanced.
        {.fecha = day(2027, 1, 6),
         .talon = "FA",
         .codigo = "00000003",
         .total = "500",
         .lineas = {{.articulo = "P1", .importe = "1"}},
         .iefectivo = "500",
         .anulado = true,
         .dgi = "A0001-00000003",
         .print = true},
        // Credit note A paid back in cash.
        {.fecha = day(2027, 1, 7),
         .talon = "NC",
         .codigo = "00000001",
         .total = "30",
         .lineas = {{.articulo = "P1", .importe = "30", .cantidad = "1", .realcon = "9"}},
         .iefectivo = "30",
         .dgi = "a0001-00000004",
         .print = true},
        // Current account, not invoiced, lines short of the total.
        {.fecha = day(2027, 1, 8),
         .talon = "FA",
         .codigo = "00000004",
         .total = "200",
         .lineas = {{.articulo = "P4", .importe = "150"}},
         .condventa = "2"},
        // Collections: one counted, one cancelled; a quote is not selected.
        {.fecha = day(2027, 1, 9), .talon = "RC", .codigo = "00000001", .total = "80"},
        {.fecha = day(2027, 1, 9),
         .talon = "RC",
         .codigo = "00000002",
         .total = "999",
         .anulado = true},
        {.fecha = day(2027, 1, 10),
         .talon = "PR",
         .codigo = "00000001",
         .total = "1000",
         .iefectivo = "1000"},
        // A printed sale with a fiscal number whose type is in no VAT book, by bank transfer,
        // with a discount that its lines account for.
        {.fecha = day(2027, 1, 11),
         .talon = "FX",
         .codigo = "00000001",
         .total = "45",
         .lineas = {{.articulo = "P5", .importe = "50", .cantidad = "1", .realcon = "10"}},
         .ibanco = "45",
         .dgi = "A0001-00000005",
         .print = true,
         .descuento = true,
         .dr_importe = "5"},
        // A cash sale whose five amounts are all zero.
        {.fecha = day(2027, 1, 12),
         .talon = "FA",
         .codigo = "00000005",
         .total = "3",
         .lineas = {{.articulo = "P6", .importe = "3"}}},
        {.fecha = day(2027, 2, 1),
         .talon = "FA",
         .codigo = "00000006",
         .total = "700",
         .iefectivo = "700"},
    });
  }

  velmora::vacio venta(const std::string& tipo) {
    return oapp().calcular_venta(day(2027, 1, 1), day(2027, 1, 31), tipo);
  }
};

TEST_F(SalesFigures, AllDocumentsOfThePeriod) {
  const velmora::vacio r = venta("01");
  EXPECT_FALSE(oapp().error_hubo);
  // 100 + 90 + 0 - 30 + 200 + 45 + 3.
  EXPECT_EQ(number(r, "venta"), dec("408"));
  EXPECT_EQ(number(r, "nro_ventas"), dec("7"));
  // 60 + (20 + 10) - 9 + 50 + 10 + 1.
  EXPECT_EQ(number(r, "costo").rounded(4), dec("142"));

  EXPECT_EQ(number(r, "fpago_efectivo"), dec("70"));
  EXPECT_EQ(number(r, "fpago_efectivo_operaciones"), dec("2"));
  EXPECT_EQ(number(r, "fpago_efectivo_promedio"), dec("35"));
  // Each share is the one at the last document that changed the form: 70 of 160.
  EXPECT_EQ(number(r, "fpago_efectivo_porcentaje"), dec("43.75"));
  EXPECT_EQ(number(r, "fpago_tarjeta"), dec("90"));
  EXPECT_EQ(number(r, "fpago_tarjeta_porcentaje"), dec("47.368421052632"));
  EXPECT_EQ(number(r, "fpago_ctacte"), dec("200"));
  EXPECT_EQ(number(r, "fpago_ctacte_operaciones"), dec("1"));
  EXPECT_EQ(number(r, "fpago_ctacte_porcentaje"), dec("55.555555555556"));
  EXPECT_EQ(number(r, "fpago_transferencia"), dec("45"));
  EXPECT_EQ(number(r, "fpago_transferencia_promedio"), dec("45"));
  EXPECT_EQ(number(r, "fpago_cheque"), dec("0"));
  EXPECT_EQ(number(r, "fpago_cheque_operaciones"), dec("0"));
  EXPECT_EQ(number(r, "fpago_mpago"), dec("0"));

  EXPECT_EQ(rows_of("AUXI_VENTA_DIARIA"), (Rows{{"20270105", "100.0000", "0.0000"},
                                                {"20270106", "90.0000", "0.0000"},
                                                {"20270107", "-30.0000", "0.0000"},
                                                {"20270108", "200.0000", "0.0000"},
                                                {"20270109", "0.0000", "80.0000"},
                                                {"20270111", "45.0000", "0.0000"},
                                                {"20270112", "3.0000", "0.0000"}}));
  EXPECT_EQ(rows_of("AUXIMAL"), (Rows{{"20270108", "FA", "00000004", "", "200.00", "150.00"}}));
  EXPECT_TRUE(rows_of("AUXITA").empty());
  // ef_a, ef_b, ef_o, ta_a, ta_b, ta_o, ch_*, tr_a, tr_b, tr_o, mp_*, cta_a, cta_b, cta_o.
  const Rows fpago{{"70.00", "0.00", "0.00", "0.00", "90.00", "0.00", "0.00", "0.00", "0.00",
                    "45.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "200.00"}};
  EXPECT_EQ(rows_of("AUXI_FPAGO"), fpago);
  EXPECT_EQ(xml_rows(text_of(r, "xml_fpago")), fpago);
  EXPECT_EQ(xml_rows(text_of(r, "xml_vta_diaria")).size(), 7u);
}

TEST_F(SalesFigures, ReportKindsSelectTheSalesDocuments) {
  struct Case {
    std::string tipo;
    std::string venta;
    std::string nro_ventas;
  };
  for (const Case& c : {
           Case{"", "408", "7"},
           Case{"02", "160", "4"},  // full invoiced test: 100, 90, cancelled, -30
           Case{"03", "248", "3"},  // 200, 45 (no VAT book), 3
           Case{"04", "70", "3"},   // letter A, a lower-case one included
           Case{"05", "90", "1"},
           Case{"06", "0", "0"},
       }) {
    SCOPED_TRACE("kind " + c.tipo);
    const velmora::vacio r = venta(c.tipo);
    EXPECT_EQ(number(r, "venta"), dec(c.venta));
    EXPECT_EQ(number(r, "nro_ventas"), dec(c.nro_ventas));
    // Collections fill the daily series whatever the kind.
    bool cobranza = false;
    for (const auto& row : rows_of("AUXI_VENTA_DIARIA"))
      cobranza = cobranza || (row[0] == "20270109" && row[2] == "80.0000");
    EXPECT_TRUE(cobranza);
  }
  // Kind 03: the sale outside the VAT books is not invoiced, yet its transfer goes to the
  // letter columns, which use the short test.
  venta("03");
  EXPECT_EQ(rows_of("AUXI_FPAGO")[0][9], "45.00");
  EXPECT_EQ(rows_of("AUXI_FPAGO")[0][11], "0.00");
}

TEST_F(SalesFigures, ARangeWithoutDocuments) {
  const velmora::vacio r = oapp().calcular_venta(day(2027, 3, 1), day(2027, 3, 31), "01");
  EXPECT_EQ(number(r, "venta"), dec("0"));
  EXPECT_EQ(number(r, "nro_ventas"), dec("0"));
  EXPECT_EQ(number(r, "costo"), dec("0"));
  EXPECT_TRUE(rows_of("AUXI_VENTA_DIARIA").empty());
  EXPECT_TRUE(rows_of("AUXIMAL").empty());
  EXPECT_EQ(rows_of("AUXI_FPAGO"), (Rows{std::vector<std::string>(18, "0.00")}));
  EXPECT_TRUE(xml_rows(text_of(r, "xml_vta_diaria")).empty());

  // A start date without documents starts at the next one; a start after the end gives none.
  EXPECT_EQ(number(oapp().calcular_venta(day(2027, 1, 10), day(2027, 1, 11), "01"), "venta"),
            dec("45"));
  EXPECT_EQ(number(oapp().calcular_venta(day(2027, 1, 11), day(2027, 1, 5), "01"), "nro_ventas"),
            dec("0"));
}

TEST_F(SalesFigures, ALaterCallReplacesTheCursorsAndTheTablesAreClosed) {
  venta("01");
  venta("05");
  const auto aliases = run_.session().aliases();
  EXPECT_EQ(aliases.size(), 4u);
  EXPECT_EQ(rows_of("AUXI_VENTA_DIARIA").size(), 2u);  // the invoice B and the collection
}

TEST_F(SalesFigures, AMissingTableReachesTheErrorState) {
  files().remove_file("C:\\datos\\BODYVENTAS.dbf");
  const velmora::vacio r = venta("01");
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_EQ(number(r, "venta"), dec("0"));
  EXPECT_EQ(number(r, "costo"), dec("0"));
  EXPECT_TRUE(r.tiene("xml_fpago"));
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_EQ(journal()[0][0], "app.calcular_venta");
  EXPECT_TRUE(run_.session().used("AUXI_FPAGO"));
  EXPECT_EQ(run_.session().aliases().size(), 4u);
}

class InvoicedSales : public testsupport::BusinessFixture {
 protected:
  void SetUp() override {
    standard_types();
    tables_.sales({
        {.fecha = day(2027, 1, 5),
         .talon = "FA",
         .codigo = "00000001",
         .total = "100",
         .iefectivo = "100",
         .dgi = "A0001-00000001",
         .print = true},
        // A debit note of the VAT book counts as a sales document.
        {.fecha = day(2027, 1, 6),
         .talon = "ND",
         .codigo = "00000001",
         .total = "10",
         .iefectivo = "10",
         .dgi = "B0001-00000002",
         .print = true},
        // Dated in January, booked in February: outside the walk.
        {.fecha = day(2027, 1, 7),
         .talon = "FA",
         .codigo = "00000002",
         .total = "300",
         .iefectivo = "300",
         .dgi = "A0001-00000003",
         .print = true,
         .fechaiva = day(2027, 2, 1)},
        // Dated in December, booked in January: kept on its document date.
        {.fecha = day(2026, 12, 30),
         .talon = "FA",
         .codigo = "00000003",
         .total = "7",
         .iefectivo = "7",
         .dgi = "B0001-00000004",
         .print = true,
         .fechaiva = day(2027, 1, 2)},
        // Not printed and no manual book: not in the VAT book.
        {.fecha = day(2027, 1, 8),
         .talon = "FA",
         .codigo = "00000004",
         .total = "55",
         .iefectivo = "55",
         .dgi = "A0001-00000005"},
        // Collections: with a fiscal number it is taken, without one it is skipped.
        {.fecha = day(2027, 1, 9),
         .talon = "RC",
         .codigo = "00000001",
         .total = "80",
         .dgi = "X0001-00000006",
         .print = true},
        {.fecha = day(2027, 1, 9), .talon = "RC", .codigo = "00000002", .total = "40"},
    });
  }
};

TEST_F(InvoicedSales, TheVatBookDecides) {
  const velmora::vacio r = oapp().calcular_venta_facturado(day(2027, 1, 1), day(2027, 1, 31), "02");
  EXPECT_FALSE(oapp().error_hubo);
  EXPECT_EQ(number(r, "venta"), dec("117"));
  EXPECT_EQ(number(r, "nro_ventas"), dec("3"));
  EXPECT_EQ(rows_of("AUXITA"), (Rows{{"FA", "FACTURA"}, {"ND", "NOTA DE DEBITO"}}));
  EXPECT_EQ(rows_of("AUXI_VENTA_DIARIA"), (Rows{{"20261230", "7.0000", "0.0000"},
                                                {"20270105", "100.0000", "0.0000"},
                                                {"20270106", "10.0000", "0.0000"},
                                                {"20270109", "0.0000", "80.0000"}}));

  EXPECT_EQ(
      number(oapp().calcular_venta_facturado(day(2027, 1, 1), day(2027, 1, 31), "04"), "venta"),
      dec("100"));
  EXPECT_EQ(
      number(oapp().calcular_venta_facturado(day(2027, 1, 1), day(2027, 1, 31), "05"), "venta"),
      dec("17"));
}

TEST_F(InvoicedSales, KindsWithoutInvoicesHoldCollectionsOnly) {
  for (const std::string tipo : {"01", "", "03"}) {
    const velmora::vacio r =
        oapp().calcular_venta_facturado(day(2027, 1, 1), day(2027, 1, 31), tipo);
    EXPECT_EQ(number(r, "venta"), dec("0"));
    EXPECT_EQ(number(r, "nro_ventas"), dec("0"));
    EXPECT_EQ(rows_of("AUXI_VENTA_DIARIA"), (Rows{{"20270109", "0.0000", "80.0000"}}));
    EXPECT_TRUE(rows_of("AUXITA").empty());
  }
}

}  // namespace

namespace {

// The per-document step on a walk that the caller holds.
TEST_F(SalesFigures, ThePerDocumentStepUsesTheShortTestAndTheCallersKind) {
  struct Case {
    std::string tipo;
    std::string venta;
    std::vector<std::string> tipos;
  };
  for (const Case& c : {Case{"03", "203", {"FA"}},  // the uninvoiced 200 and 3
                        Case{"02", "205", {"FA", "FX", "NC"}}, Case{"", "0", {}}}) {
    SCOPED_TRACE("kind " + c.tipo);
    velmora::negocio::venta_en_curso v;
    v.tipo = c.tipo;
    velmora::negocio::crear_cursores_venta(run_.session(), v);
    velmora::negocio::tabla tipos(run_, "VENTAS_COMPROBANTES", "CODIGO");
    velmora::negocio::tabla lineas(run_, "BODYVENTAS", "CODIGO");
    velmora::negocio::tabla cabeceras(run_, "HEADVENTAS", "FECHA");
    v.tipos = &tipos;
    v.lineas = &lineas;
    v.cabeceras = &cabeceras;
    velmora::negocio::recorrer_periodo(cabeceras, "FECHA", day(2027, 1, 1), day(2027, 1, 31),
                                       [&] { oapp().calcular_venta_analizar_registro(v); });
    EXPECT_EQ(v.venta, dec(c.venta));
    std::vector<std::string> tipos_vistos;
    for (const auto& row : rows_of("AUXITA")) tipos_vistos.push_back(row[0]);
    EXPECT_EQ(tipos_vistos, c.tipos);
    // The collection reaches the daily series whatever the kind.
    bool cobranza = false;
    for (const auto& row : rows_of("AUXI_VENTA_DIARIA")) cobranza = cobranza || row[2] == "80.0000";
    EXPECT_TRUE(cobranza);
  }
}

}  // namespace

namespace {

// Sums gathered over a walk end as adding document by document ends, also where a sum no
// longer fits its column with all its decimals.
TEST_F(SalesFigures, GatheredSumsEndAsSumsWrittenOneByOne) {
  using velmora::negocio::cursor_resultado;
  const std::vector<xbase::FieldSpec> columnas = {velmora::negocio::columna_numero("n", 6, 2),
                                                  velmora::negocio::columna_numero("m", 6, 2)};
  cursor_resultado uno_a_uno(run_.session(), "UNO", columnas);
  cursor_resultado juntos(run_.session(), "JUNTOS", columnas);
  for (cursor_resultado* c : {&uno_a_uno, &juntos}) {
    (*c)->append({{"n", xbase::Value(dec("0"))}, {"m", xbase::Value(dec("0"))}});
    (*c)->append({{"n", xbase::Value(dec("0"))}, {"m", xbase::Value(dec("0"))}});
  }
  // Row 1's n and row 2's m: past 999.99 the column keeps one decimal, past 9999.9 none, and
  // each sum goes on from what the column kept.
  const char* const importes[] = {"999.98", "0.01", "0.07", "0.04", "-0.05", "9000.01", "0.5"};
  for (const char* importe : importes)
    for (const std::uint32_t fila : {1u, 2u}) {
      uno_a_uno->go_to(fila);
      uno_a_uno.sumar(fila == 1 ? "n" : "m", dec(importe));
      juntos->go_to(fila);
      juntos.acumular(fila == 1 ? "n" : "m", dec(importe));
    }
  juntos.volcar();
  EXPECT_EQ(juntos->recno(), 2u);  // where it was
  EXPECT_EQ(rows_of("JUNTOS"), rows_of("UNO"));
  EXPECT_EQ(rows_of("JUNTOS"), (Rows{{"10001.00", "0.00"}, {"0.00", "10001.00"}}));
}

// The same below zero, where the sign takes a place of the column, and for sums that stay
// under a unit or reach the column's width exactly.
TEST_F(SalesFigures, GatheredSumsBelowZeroEndAsSumsWrittenOneByOne) {
  using velmora::negocio::cursor_resultado;
  const std::vector<std::vector<const char*>> casos = {
      {"-99.98", "-0.01", "-0.01", "0.02", "-0.5", "-0.125"},
      {"0.05", "-0.1", "0.04", "0.01"},
      {"-999.9", "0.9", "-0.01", "-8999.99", "-0.5"},
      {"999.99", "-1999.98", "0.01", "1000"},
  };
  for (std::size_t caso = 0; caso < casos.size(); ++caso) {
    const std::vector<xbase::FieldSpec> columnas = {velmora::negocio::columna_numero("n", 6, 2)};
    const std::string uno = "UNO" + std::to_string(caso);
    const std::string juntos_alias = "JUNTOS" + std::to_string(caso);
    cursor_resultado uno_a_uno(run_.session(), uno, columnas);
    cursor_resultado juntos(run_.session(), juntos_alias, columnas);
    for (cursor_resultado* c : {&uno_a_uno, &juntos}) (*c)->append({{"n", xbase::Value(dec("0"))}});
    for (const char* importe : casos[caso]) {
      uno_a_uno.sumar("n", dec(importe));
      juntos.acumular("n", dec(importe));
    }
    juntos.volcar();
    EXPECT_EQ(rows_of(juntos_alias), rows_of(uno)) << caso;
  }
}

}  // namespace
