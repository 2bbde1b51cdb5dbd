// Purchase classification and cost centres.
#include "clases/business_fixture.h"

namespace {

using testsupport::day;
using testsupport::dec;
using Rows = std::vector<std::vector<std::string>>;

// The classification and the cost centres read the same treasury movements, purchases and salaries
// but select them differently, so an amount added here usually needs both sets of expected figures
// worked out again.
class Purchases : public testsupport::BusinessFixture {
 protected:
  void SetUp() override {
    run_.oconfig.emplace();
    // Each code is padded to three characters and closed by a comma. These two codes count as
    // merchandise; the other amounts, including those with no expense type, count as expense.
    run_.oconfig->agregar_propiedad("cuenta_mercaderia_tipogasto_incluidos",
                                    xbase::Value("M1 ,M2 ,"));
    tables_.treasury_types({{"EG", "EGRESO"}, {"EX", "EGRESO VARIOS"}, {"IN", "INGRESO"}});
    tables_.expense_types({{"M1", "MERCADERIA"}, {"M2", "MERCADERIA 2"}, {"G1", "SERVICIOS"}});
    tables_.movements({
        {.fecha = day(2027, 2, 28), .talon = "EG", .total = "77", .tipogasto = "M1"},
        {.fecha = day(2027, 3, 2), .talon = "EG", .total = "100", .tipogasto = "M1"},
        {.fecha = day(2027, 3, 3), .talon = "EG", .total = "40", .tipogasto = "G1"},
        // Holds EGRESO with more words: a cost centre, not a cash-out of the classification.
        {.fecha = day(2027, 3, 4), .talon = "EX", .total = "25", .tipogasto = "G1"},
        {.fecha = day(2027, 3, 5), .talon = "EG", .total = "15"},
        {.fecha = day(2027, 3, 6),
         .talon = "EG",
         .total = "999",
         .tipogasto = "M1",
         .anulado = true},
        {.fecha = day(2027, 3, 7), .talon = "IN", .total = "500", .tipogasto = "M1"},
    });
    tables_.purchase_types(
        {{"CO", "COMPRA"}, {"NC", "CREDITO"}, {"ND", "DEBITO"}, {"OT", "ORDEN"}});
    // The purchases with anoiva and mesiva set the two date rules apart. The 60 is invoiced in
    // February but booked in March, and the 70 is invoiced in March but booked in April, so a
    // March report takes one or the other depending on its last argument.
    tables_.purchases({
        {.fecfact = day(2027, 1, 15), .talon = "CO", .total = "5", .tipogasto = "M1"},
        {.fecfact = day(2027, 2, 20),
         .talon = "CO",
         .total = "60",
         .tipogasto = "M2",
         .anoiva = "2027",
         .mesiva = "03"},
        {.fecfact = day(2027, 3, 10), .talon = "CO", .total = "200", .tipogasto = "M1"},
        {.fecfact = day(2027, 3, 11), .talon = "NC", .total = "50", .tipogasto = "M1"},
        {.fecfact = day(2027, 3, 12), .talon = "ND", .total = "10", .tipogasto = "G1"},
        {.fecfact = day(2027, 3, 13), .talon = "CO", .total = "30"},
        {.fecfact = day(2027, 3, 14), .talon = "OT", .total = "1000", .tipogasto = "G1"},
        {.fecfact = day(2027, 3, 15),
         .talon = "CO",
         .total = "888",
         .tipogasto = "M1",
         .anulado = true},
        {.fecfact = day(2027, 3, 20),
         .talon = "CO",
         .total = "70",
         .tipogasto = "M2",
         .anoiva = "2027",
         .mesiva = "04"},
    });
    // The reports add the salaries of the whole year, not just of the months asked for: March 2027
    // gets 300 + 100 = 400. The 999 belongs to 2026 and must stay out.
    tables_.salaries({{"202601", "999"}, {"202701", "300"}, {"202702", "100"}});
  }

  // Pairs each figure with its property name, so a failed comparison shows which one differs. The
  // numbers are compared as text, which makes their decimals count too: "0" and "0.00" are not
  // equal here.
  Rows classification(const velmora::vacio& r) {
    Rows out;
    for (const char* name : {"compra_total", "compra_mercaderia_total", "compra_mercaderia_porc",
                             "compra_gasto_total", "compra_gasto_porc"})
      out.push_back({name, number(r, name).to_string()});
    return out;
  }
  static Rows figures(const std::string& total, const std::string& merc, const std::string& pm,
                      const std::string& gasto, const std::string& pg) {
    return {{"compra_total", total},
            {"compra_mercaderia_total", merc},
            {"compra_mercaderia_porc", pm},
            {"compra_gasto_total", gasto},
            {"compra_gasto_porc", pg}};
  }
};

TEST_F(Purchases, ClassificationByInvoiceDate) {
  const velmora::vacio r =
      oapp().obtener_informe_clasificacion_compra(day(2027, 3, 1), day(2027, 3, 31), false);
  EXPECT_FALSE(oapp().error_hubo) << oapp().error_mensaje.value_or("");
  // Merchandise 100 + 200 - 50 + 70; expense 40 + 15 + 10 + 30 and the year's salaries 400.
  EXPECT_EQ(classification(r), figures("815.00", "320.00", "39.26", "495.00", "60.74"));
  EXPECT_TRUE(run_.session().aliases().empty());
}

TEST_F(Purchases, ClassificationByVatBook) {
  // Against the invoice-date result, merchandise loses the 70 booked in April and gains the 60
  // booked in March: 320 - 70 + 60 = 310. The expense part stays at 495.
  EXPECT_EQ(classification(oapp().obtener_informe_clasificacion_compra(day(2027, 3, 1),
                                                                       day(2027, 3, 31), true)),
            figures("805.00", "310.00", "38.51", "495.00", "61.49"));
  // From January the walk meets a purchase booked in January first and takes none.
  EXPECT_EQ(classification(oapp().obtener_informe_clasificacion_compra(day(2027, 1, 1),
                                                                       day(2027, 3, 31), true)),
            figures("632.00", "177.00", "28.01", "455.00", "71.99"));
}

TEST_F(Purchases, Percentages) {
  // With purchases and salaries emptied, the movements written in the loop are the sole source of
  // amounts, so each case controls both sides of the division.
  tables_.purchases({});
  tables_.salaries({});
  struct Case {
    std::string merc, gasto, pm, pg;
  };
  // The second case checks rounding in both directions, 1 / 3 to 33.33 and 2 / 3 to 66.67. The
  // last one has a total of zero and must give zero shares instead of a division error.
  for (const Case& c : {Case{"300", "100", "75.00", "25.00"}, Case{"1", "2", "33.33", "66.67"},
                        Case{"0", "0", "0", "0"}}) {
    std::vector<testsupport::TreasuryMovement> rows;
    if (c.merc != "0")
      rows.push_back({.fecha = day(2027, 3, 2), .talon = "EG", .total = c.merc, .tipogasto = "M1"});
    if (c.gasto != "0")
      rows.push_back(
          {.fecha = day(2027, 3, 3), .talon = "EG", .total = c.gasto, .tipogasto = "G1"});
    // Each pass relies on this replacing the rows of the pass before; if they piled up, the second
    // case would divide 301 by 403.
    tables_.movements(rows);
    const velmora::vacio r =
        oapp().obtener_informe_clasificacion_compra(day(2027, 3, 1), day(2027, 3, 31), false);
    EXPECT_EQ(number(r, "compra_mercaderia_porc"), dec(c.pm)) << c.merc << "/" << c.gasto;
    EXPECT_EQ(number(r, "compra_gasto_porc"), dec(c.pg)) << c.merc << "/" << c.gasto;
  }
}

TEST_F(Purchases, ClassificationRefusals) {
  // An empty start date is refused before anything is added up, yet the result object still
  // carries its five figures at zero, so a caller can read them without testing for their
  // presence.
  velmora::vacio r = oapp().obtener_informe_clasificacion_compra({}, day(2027, 3, 31), false);
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_EQ(oapp().error_mensaje, "No indico el periodo a informar");
  EXPECT_EQ(classification(r), figures("0", "0", "0", "0", "0"));

  // A fixed work-area name in use stops the step; the later steps are skipped.
  xbase::OpenOptions opciones;
  opciones.alias = "GASTOS";
  // The alias GASTOS is taken by opening an unrelated table under it, which forces a failure
  // inside the report rather than in its arguments.
  run_.session().use("SUELDOS", opciones);
  r = oapp().obtener_informe_clasificacion_compra(day(2027, 3, 1), day(2027, 3, 31), false);
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_EQ(number(r, "compra_total"), dec("0"));
  // The count covers both calls of this test, so the refused period and the name conflict together
  // leave a single entry.
  EXPECT_EQ(journal().size(), 1u);
  // The work area that caused the conflict belongs to the caller and has to stay open.
  EXPECT_EQ(run_.session().aliases(), std::vector<std::string>{"GASTOS"});
}

TEST_F(Purchases, CostCentres) {
  const std::string alias =
      oapp().obtener_compras_por_centro_costo(day(2027, 3, 1), day(2027, 3, 31), false);
  EXPECT_FALSE(oapp().error_hubo) << oapp().error_mensaje.value_or("");
  // G1 is 40 + 25 + 10 = 75, with the 25 from type EX; the 1000 of type OT is not a purchase here.
  // M1 is 100 + 200 - 50 = 250. ZZZ collects amounts without an expense type, 15 + 30 = 45, and
  // YYY holds the year's salaries. The rows add up to 840, the 815 of the classification plus
  // those 25.
  EXPECT_EQ(rows_of(alias), (Rows{{"G1", "SERVICIOS", "75.00"},
                                  {"M1", "MERCADERIA", "250.00"},
                                  {"M2", "MERCADERIA 2", "70.00"},
                                  {"YYY", "SUELDOS", "400.00"},
                                  {"ZZZ", "SIN RUBRO ASIGNADO", "45.00"}}));
  EXPECT_EQ(run_.session().aliases(), std::vector<std::string>{alias});

  // A year without salaries has no row for them.
  tables_.salaries({});
  EXPECT_EQ(
      rows_of(oapp().obtener_compras_por_centro_costo(day(2027, 3, 1), day(2027, 3, 31), false))
          .size(),
      4u);
}

TEST_F(Purchases, CostCentresRefuseAPeriodWithoutBounds) {
  const std::string alias = oapp().obtener_compras_por_centro_costo(day(2027, 3, 1), {}, false);
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_EQ(oapp().error_mensaje, "No indico el periodo a informar");
  // Even a refused call returns the alias of an open, empty cursor, so the caller can read it and
  // must close it as usual.
  EXPECT_TRUE(run_.session().used(alias));
  EXPECT_TRUE(rows_of(alias).empty());
}

TEST_F(Purchases, CostCentresKeepWhatWasGatheredBeforeAFailure) {
  files().remove_file("C:\\datos\\SUELDOS.dbf");
  const std::string alias =
      oapp().obtener_compras_por_centro_costo(day(2027, 3, 1), day(2027, 3, 31), false);
  EXPECT_TRUE(oapp().error_hubo);
  // The four rows are the ones other than salaries. The failure does not undo them, so a caller
  // has to look at error_hubo to know that the result is partial.
  EXPECT_EQ(rows_of(alias).size(), 4u);
  EXPECT_EQ(run_.session().aliases(), std::vector<std::string>{alias});
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_EQ(journal()[0][0], "app.obtener_compras_por_centro_costo");
}

TEST_F(Purchases, CostCentresJournalTheErrorThatOpeningATableMet) {
  // Salaries without the PERIODO tag: the order cannot be set (condition 1683).
  tables_.table("SUELDOS",
                {testsupport::text_field("PERIODO", 6), testsupport::number_field("TOTAL", 13, 2)},
                {}, {{"TOTAL", "STR(TOTAL,13,2)"}});
  oapp().obtener_compras_por_centro_costo(day(2027, 3, 1), day(2027, 3, 31), false);
  ASSERT_TRUE(oapp().error_objeto);
  EXPECT_EQ(oapp().error_objeto->numero, 1683);
  // The number is read from the table directly because journal() returns text columns only.
  const auto numbers = column_values(std::string(kDatos) + "\\ERRORES.DBF", "nroerror");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].value.as_decimal(), dec("1683"));
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_EQ(journal()[0][1], oapp().error_mensaje.value_or(""));
  EXPECT_FALSE(journal()[0][1].empty());
}

TEST_F(Purchases, OpeningAndClosingWorkAreas) {
  // A blank table name counts as nothing to do: it gives a blank alias without an error. A name
  // whose table does not exist, tried at the end, gives the same blank alias but sets error_hubo,
  // so the alias alone does not tell the two apart.
  EXPECT_EQ(oapp().abrir_tabla("", "CODIGO"), "");
  EXPECT_FALSE(oapp().error_hubo);
  const std::string alias = oapp().abrir_tabla("TIPOGASTO", "CODIGO");
  ASSERT_FALSE(alias.empty());
  xbase::Table& t = run_.session().table(alias);
  t.go_top();
  // M1 was stored first, so finding G1 at the top proves that the CODIGO order is active.
  EXPECT_EQ(velmora::text::trim(t.get("CODIGO").text()), "G1");
  oapp().cerrar_tabla(alias);
  EXPECT_FALSE(run_.session().used(alias));
  oapp().cerrar_tabla(alias);  // nothing left to close

  EXPECT_EQ(oapp().abrir_tabla("NOEXISTE", ""), "");
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_TRUE(run_.session().aliases().empty());
}

}  // namespace
