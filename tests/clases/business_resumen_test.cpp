// The period summary of the report screen.
#include "clases/business_fixture.h"

namespace {

using testsupport::day;
using testsupport::dec;
using testsupport::text_field;

// The range used by most tests, 20 January to 10 February, cuts through two months on purpose: the
// invoice of 700 falls one day after it, and each month has its own salary figure.
class PeriodSummary : public testsupport::BusinessFixture {
 protected:
  void SetUp() override {
    standard_types();
    run_.oconfig.emplace();
    run_.oconfig->agregar_propiedad("mysql_habilitar", xbase::Value(false));
    run_.oconfig->agregar_propiedad("gastos_informe_rubros_excluidos", xbase::Value("G3"));
    // Cost is quantity times realcon: 1 * 20 for the first invoice and 2 * 10 for the second, 40
    // together. The first is printed and numbered, while the second is neither, which is what
    // separates the report kinds.
    tables_.sales({
        {.fecha = day(2027, 1, 20),
         .talon = "FA",
         .codigo = "00000001",
         .total = "100",
         .lineas = {{.articulo = "P1", .importe = "100", .cantidad = "1", .realcon = "20"}},
         .iefectivo = "100",
         .dgi = "A0001-00000001",
         .print = true,
         .cuenta = "C1"},
        {.fecha = day(2027, 1, 25),
         .talon = "FA",
         .codigo = "00000002",
         .total = "50",
         .lineas = {{.articulo = "P2", .importe = "50", .cantidad = "2", .realcon = "10"}},
         .condventa = "2",
         .cuenta = "C1"},
        {.fecha = day(2027, 2, 5), .talon = "RC", .codigo = "00000001", .total = "30"},
        {.fecha = day(2027, 2, 11),
         .talon = "FA",
         .codigo = "00000003",
         .total = "700",
         .iefectivo = "700"},
    });
    tables_.salaries({{"202701", "400"}, {"202702", "999"}, {"202705", "250"}});
    tables_.treasury_types({{"EG", "EGRESO"}});
    tables_.expense_types({{"G1", "ALQUILER"}, {"G3", "IMPUESTOS"}});
    tables_.movements(
        {{.fecha = day(2027, 1, 22), .talon = "EG", .total = "60", .tipogasto = "G1"},
         {.fecha = day(2027, 1, 23), .talon = "EG", .total = "10", .tipogasto = "G3"}});
    // These tables stay without rows but must exist, since the rankings look up names in them.
    // With mysql_habilitar off, products and categories are read from here as well.
    tables_.code_names("ARTICULOS", {}, {text_field("RUBRO", 3)});
    tables_.code_names("RUBROS", {});
    tables_.code_names("CLIENTES", {}, {text_field("DIRECCION", 50), text_field("TELEFO1", 30)});
    tables_.code_names("VENDEDORES", {});
    tables_.code_names("LISTASDEPRECIOS", {}, {testsupport::number_field("UTILIDAD", 6, 2)});
  }

  // Listed in the order in which the summary object holds them, because one test appends this list
  // to the expected names.
  static constexpr const char* kRankings[] = {"xml_top5_productos", "xml_top5_rubros",
                                              "xml_top5_clientes",  "xml_top5_vendedores",
                                              "xml_top5_listas",    "xml_top5_gastos"};

  static std::vector<std::string> names(const velmora::vacio& r) {
    std::vector<std::string> out;
    for (const auto& [name, value] : r.propiedades()) out.push_back(name);
    return out;
  }
  // The 24 payment-form figures: cash, card, cheque, current account, Mercado Pago, transfer.
  static std::vector<std::string> payment_forms() {
    std::vector<std::string> out;
    for (const char* stem : {"fpago_efectivo", "fpago_tarjeta", "fpago_cheque", "fpago_ctacte",
                             "fpago_mpago", "fpago_transferencia"})
      for (const char* part : {"", "_porcentaje", "_promedio", "_operaciones"})
        out.push_back(std::string(stem) + part);
    return out;
  }
};

// Names are compared as ordered lists, so moving, adding or renaming a property fails here. The
// two sales objects are not alike at their ends: calcular_venta puts xml_vta_diaria before
// xml_fpago, and the summary puts them the other way round.
TEST_F(PeriodSummary, ResultObjectsKeepTheirPropertiesInTheOrderGiven) {
  std::vector<std::string> sales = {"entorno", "venta", "nro_ventas", "costo"};
  for (const std::string& name : payment_forms()) sales.push_back(name);
  sales.insert(sales.end(), {"xml_vta_diaria", "xml_fpago"});
  EXPECT_EQ(names(oapp().calcular_venta(day(2027, 1, 20), day(2027, 2, 10), "01")), sales);

  std::vector<std::string> summary = {"entorno", "venta", "nro_ventas", "costo", "ubruta",
                                      "salario", "gasto", "uneta",      "cobros"};
  for (const std::string& name : payment_forms()) summary.push_back(name);
  summary.insert(summary.end(), {"xml_fpago", "xml_vta_diaria"});
  summary.insert(summary.end(), std::begin(kRankings), std::end(kRankings));
  EXPECT_EQ(names(oapp().calcular_informe_venta_costo(day(2027, 1, 20), day(2027, 2, 10), "01")),
            summary);

  EXPECT_EQ(
      names(oapp().obtener_informe_clasificacion_compra(day(2027, 1, 1), day(2027, 1, 31), false)),
      (std::vector<std::string>{"entorno", "compra_total", "compra_mercaderia_total",
                                "compra_mercaderia_porc", "compra_gasto_total",
                                "compra_gasto_porc"}));
}

TEST_F(PeriodSummary, FiguresOfARangeOverTwoMonths) {
  oapp().error_hubo = true;  // cleared at the start
  const velmora::vacio r =
      oapp().calcular_informe_venta_costo(day(2027, 1, 20), day(2027, 2, 10), "01");
  EXPECT_FALSE(oapp().error_hubo) << oapp().error_mensaje.value_or("");
  EXPECT_EQ(number(r, "venta"), dec("150"));
  EXPECT_EQ(number(r, "nro_ventas"), dec("2"));
  EXPECT_EQ(number(r, "costo"), dec("40"));
  EXPECT_EQ(number(r, "ubruta"), dec("110"));
  EXPECT_EQ(number(r, "salario"), dec("400"));  // the start date's month only
  EXPECT_EQ(number(r, "gasto"), dec("60"));     // G3 excluded
  // Net profit is gross profit less salary and expense: 110 - 400 - 60 = -350. The collection of
  // 30 is reported in cobros but does not enter it.
  EXPECT_EQ(number(r, "uneta"), dec("-350"));
  EXPECT_EQ(number(r, "cobros"), dec("30"));
  EXPECT_EQ(number(r, "fpago_efectivo"), dec("100"));
  // The on-account invoice is 50 of the 150 sold. The value is rounded here because the property
  // carries more decimals than the comparison needs.
  EXPECT_EQ(number(r, "fpago_ctacte_porcentaje").rounded(2), dec("33.33"));
  EXPECT_EQ(xml_rows(text_of(r, "xml_vta_diaria")).size(), 3u);
  EXPECT_EQ(xml_rows(text_of(r, "xml_fpago")).size(), 1u);
  // In spite of their xml_ prefix, these properties hold the aliases of cursors left open, so they
  // are read with rows_of and not with xml_rows.
  for (const char* name : kRankings) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(run_.session().used(text_of(r, name)));
  }
  EXPECT_EQ(rows_of(text_of(r, "xml_top5_productos")).size(), 2u);
  EXPECT_EQ(rows_of(text_of(r, "xml_top5_gastos")).size(), 1u);
}

TEST_F(PeriodSummary, TheReportKindReachesOnlyTheSalesFigures) {
  const velmora::vacio todos =
      oapp().calcular_informe_venta_costo(day(2027, 1, 20), day(2027, 2, 10), "01");
  const velmora::vacio facturados =
      oapp().calcular_informe_venta_costo(day(2027, 1, 20), day(2027, 2, 10), "02");
  // Kind "02" keeps the invoice of 100 and drops the one of 50, so gross profit is 100 - 20 = 80.
  EXPECT_EQ(number(facturados, "venta"), dec("100"));
  EXPECT_EQ(number(facturados, "ubruta"), dec("80"));
  for (const char* name : {"salario", "gasto", "cobros"})
    EXPECT_EQ(number(facturados, name), number(todos, name)) << name;
  // The product ranking ignores the kind and still lists both products.
  EXPECT_EQ(rows_of(text_of(facturados, "xml_top5_productos")),
            rows_of(text_of(todos, "xml_top5_productos")));
}

TEST_F(PeriodSummary, ARangeWithoutDocuments) {
  const velmora::vacio r =
      oapp().calcular_informe_venta_costo(day(2027, 5, 1), day(2027, 5, 31), "");
  for (const char* name : {"venta", "costo", "ubruta", "cobros", "gasto"})
    EXPECT_EQ(number(r, name), dec("0")) << name;
  // May has a salary of 250 and nothing else, so the result is 0 - 250 - 0. A period without sales
  // can therefore still show a loss.
  EXPECT_EQ(number(r, "uneta"), dec("-250"));
}

TEST_F(PeriodSummary, WithoutSettingsTheFailureReachesTheCaller) {
  // SetUp has filled the settings, so they are taken away here. The failure leaves as an exception
  // and not through error_hubo, so a caller has to catch it.
  run_.oconfig.reset();
  EXPECT_THROW(oapp().calcular_informe_venta_costo(day(2027, 1, 20), day(2027, 2, 10), "01"),
               host::Error);
  EXPECT_TRUE(run_.session().used("AUXI_FPAGO"));  // the cursors made before stay open
}

}  // namespace
