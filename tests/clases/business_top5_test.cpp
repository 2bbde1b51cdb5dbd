// The rankings of a period: every group numbered by rank, signs, discounts, ties and names.
#include "clases/business_fixture.h"

namespace {

using testsupport::day;
using testsupport::dec;
using testsupport::number_field;
using testsupport::text_field;
using Rows = std::vector<std::vector<std::string>>;

// The tests call the obtener_top5 methods over one small set of documents and read each cursor
// back through its alias; the ties test puts its own sales in place of that set. The expected rows
// are worked out by hand from SetUp, so changing one amount there shifts the results of several
// tests at once.
class Rankings : public testsupport::BusinessFixture {
 protected:
  void SetUp() override {
    standard_types();
    // The settings must exist before a property can be added to them.
    // WithoutSettingsTheCategoriesAndExpensesFail drops them again to see what depends on them.
    run_.oconfig.emplace();
    run_.oconfig->agregar_propiedad("mysql_habilitar", xbase::Value(false));
    // The code stands between blanks, yet the Expenses test expects G3 to be left out, so the
    // blanks must not take part in the comparison.
    run_.oconfig->agregar_propiedad("gastos_informe_rubros_excluidos", xbase::Value(" G3 "));
    // Seven January documents and one of February. The cancelled 999 and the February 5000 are
    // larger than the total of any group that counts, so letting either in would change the first
    // row of a ranking. The February sale also has codes of its own, which would show up as an
    // extra group.
    tables_.sales({
        {.fecha = day(2027, 1, 5),
         .talon = "FA",
         .codigo = "00000001",
         .total = "350",
         .lineas =
             {{.articulo = "P1",
               .importe = "300",
               .cantidad = "3",
               .nombre = "AGUA",
               .codalter = "779001",
               .lista = "L1"},
              {.articulo = "P2", .importe = "50", .cantidad = "1", .nombre = "PAN", .lista = "L1"}},
         .razon = "ANA",
         .cuenta = "C1",
         .vendedor = "V1"},
        // A plain credit note: in the rankings by line and by seller, not by customer.
        {.fecha = day(2027, 1, 6),
         .talon = "NC",
         .codigo = "00000001",
         .total = "100",
         .lineas = {{.articulo = "P1",
                     .importe = "100",
                     .cantidad = "1",
                     .nombre = "AGUA 2",
                     .lista = "L1"}},
         .razon = "ANA",
         .cuenta = "C1",
         .vendedor = "V1"},
        // 10 % discount, no seller.
        {.fecha = day(2027, 1, 7),
         .talon = "FA",
         .codigo = "00000002",
         .total = "45",
         .lineas = {{.articulo = "P2", .importe = "50", .cantidad = "1", .lista = "L2"}},
         .descuento = true,
         .dr_porc = "10",
         .razon = "BETO",
         .cuenta = "C2"},
        // 10 % surcharge, no customer, no price list.
        {.fecha = day(2027, 1, 8),
         .talon = "FA",
         .codigo = "00000003",
         .total = "55",
         .lineas = {{.articulo = "P3", .importe = "50", .cantidad = "2", .nombre = "SAL"}},
         .recargo = true,
         .dr_porc = "10",
         .vendedor = "V2"},
        {.fecha = day(2027, 1, 9),
         .talon = "FA",
         .codigo = "00000004",
         .total = "999",
         .lineas = {{.articulo = "P1", .importe = "999", .lista = "L1"}},
         .anulado = true,
         .cuenta = "C1",
         .vendedor = "V1"},
        // A debit note: not a customer's purchase.
        {.fecha = day(2027, 1, 10),
         .talon = "ND",
         .codigo = "00000001",
         .total = "20",
         .lineas =
             {{.articulo = "P4", .importe = "20", .cantidad = "1", .nombre = "TE", .lista = "L1"}},
         .razon = "BETO",
         .cuenta = "C2",
         .vendedor = "V2"},
        // A returned ticket.
        {.fecha = day(2027, 1, 11),
         .talon = "TC",
         .codigo = "00000001",
         .total = "10",
         .lineas = {{.articulo = "P2", .importe = "10", .cantidad = "1", .lista = "L2"}},
         .razon = "BETO",
         .cuenta = "C2",
         .vendedor = "V2"},
        {.fecha = day(2027, 2, 1),
         .talon = "FA",
         .codigo = "00000005",
         .total = "5000",
         .lineas = {{.articulo = "P9", .importe = "5000", .lista = "L9"}},
         .cuenta = "C9",
         .vendedor = "V9"},
    });
    // The third value is the product's category. P3 has none and P4 points to R9, which has no row
    // in RUBROS, so the category ranking meets both cases.
    tables_.code_names(
        "ARTICULOS",
        {{"P1", "AGUA", "R1"}, {"P2", "PAN", "R2"}, {"P3", "SAL", ""}, {"P4", "TE", "R9"}},
        {text_field("RUBRO", 3)});
    tables_.code_names("RUBROS", {{"R1", "BEBIDAS"}, {"R2", ""}});
    // C2 has sales but no row here: it still ranks, with address and telephone blank. C1 is ANA SA
    // here and ANA on its documents, and the ranking shows ANA, so the name is taken from the
    // sale.
    tables_.code_names("CLIENTES", {{"C1", "ANA SA", "MITRE 1", "555-1"}},
                       {text_field("DIRECCION", 50), text_field("TELEFO1", 30)});
    tables_.code_names("VENDEDORES", {{"V1", "VERA"}, {"V2", "VICTOR"}});
    // The margin becomes part of the list's name as a whole number: 35.6 is rounded and shown as
    // 36%.
    tables_.code_names("LISTASDEPRECIOS", {{"L1", "MAYORISTA", "35.6"}, {"L2", "MINORISTA", "20"}},
                       {number_field("UTILIDAD", 6, 2)});
  }

  // The named columns of a ranking cursor in its order.
  Rows ranked(const std::string& alias, const std::vector<std::string>& fields) {
    xbase::Table& t = run_.session().table(alias);
    Rows out;
    // The rows are taken in the sequence the cursor yields them and not sorted here, so the
    // expected rows check the position of each group as well as its number in orden.
    for (t.go_top(); !t.eof(); t.skip()) {
      std::vector<std::string> row;
      for (const std::string& f : fields) row.push_back(shown(t.get(f)));
      out.push_back(row);
    }
    return out;
  }

  const xbase::Date desde = day(2027, 1, 1);
  const xbase::Date hasta = day(2027, 1, 31);
};

TEST_F(Rankings, Products) {
  const std::string alias = oapp().obtener_top5_productos(desde, hasta);
  EXPECT_FALSE(oapp().error_hubo);
  // P1 is 300 less the credit note's 100, with 3 - 1 units. P2 is 50, plus 50 less 10 % = 45, less
  // the returned 10, which makes 85; its units are 1 + 1 - 1. P3 is 50 plus 10 % = 55. A return
  // lowers total and unidades but still adds one to operac, hence 3 for P2.
  EXPECT_EQ(ranked(alias, {"orden", "id", "nombre", "codalter", "total", "unidades", "operac"}),
            (Rows{{"1", "P1", "AGUA", "779001", "200.00", "2.000", "2"},
                  {"2", "P2", "PAN", "", "85.00", "1.000", "3"},
                  {"3", "P3", "SAL", "", "55.00", "2.000", "1"},
                  {"4", "P4", "TE", "", "20.00", "1.000", "1"}}));
}

TEST_F(Rankings, Categories) {
  const std::string alias = oapp().obtener_top5_rubros(desde, hasta);
  EXPECT_FALSE(oapp().error_hubo) << oapp().error_mensaje.value_or("");
  // The figures are those of the products, since each category here holds a single product. A
  // blank category goes to the ZZZ group, while R2, whose name is blank, and R9, which has no row,
  // keep their code and get a made-up name.
  EXPECT_EQ(ranked(alias, {"orden", "id", "nombre", "total", "unidades", "operac"}),
            (Rows{{"1", "R1", "BEBIDAS", "200.00", "2.000", "2"},
                  {"2", "R2", "RUBRO: R2  SIN NOMBRE", "85.00", "1.000", "3"},
                  {"3", "ZZZ", "PRODUCTOS SIN RUBRO ASIGNADO", "55.00", "2.000", "1"},
                  {"4", "R9", "RUBRO: R9  SIN NOMBRE", "20.00", "1.000", "1"}}));
}

// In this ranking unidades counts documents, nroprod the different products and uniprod the units
// sold. C1 has one invoice with two products and 3 + 1 units; C2 has an invoice and a return,
// whose units cancel out to 0. The sale without a customer gets no row, but its 55 stays in the
// total that porc is measured against: 350 / 440 = 79.55 %.
TEST_F(Rankings, Customers) {
  const std::string alias = oapp().obtener_top5_clientes(desde, hasta);
  EXPECT_FALSE(oapp().error_hubo);
  // The period's signed sales total is 350 + 45 + 55 - 10 = 440.
  EXPECT_EQ(ranked(alias, {"orden", "id", "nombre", "direccion", "telefo1", "total", "unidades",
                           "nroprod", "porc", "uniprod"}),
            (Rows{{"1", "C1", "ANA", "MITRE 1", "555-1", "350.00", "1", "2", "79.55", "4.00"},
                  {"2", "C2", "BETO", "", "", "35.00", "2", "1", "7.95", "0.00"}}));
  // A total handed in is taken as it is.
  const std::string dado = oapp().obtener_top5_clientes(desde, hasta, dec("700"));
  // 350 of 700 is 50 % and 35 of 700 is 5 %.
  EXPECT_EQ(ranked(dado, {"porc"}), (Rows{{"50.00"}, {"5.00"}}));
}

TEST_F(Rankings, SellersAndPriceLists) {
  // Here unidades counts documents, returns included: V1 has 350 - 100 in two, V2 has 55 + 20 - 10
  // in three. The credit and debit notes that the customer ranking leaves out do count.
  EXPECT_EQ(ranked(oapp().obtener_top5_vendedores(desde, hasta),
                   {"orden", "id", "nombre", "total", "unidades"}),
            (Rows{{"1", "V1", "VERA", "250.00", "2"},
                  {"2", "V2", "VICTOR", "65.00", "3"},
                  {"3", "ZZZ", "VENTAS SIN VENDEDOR ASIGNADO", "45.00", "1"}}));
  // For price lists unidades is the quantity sold again. L1 is 300 + 50 - 100 + 20 = 270 with 3 +
  // 1 - 1 + 1 units; L2 is 45 - 10 = 35, and its units cancel out. Lines without a list form a
  // group with a blank id, not a ZZZ one.
  EXPECT_EQ(ranked(oapp().obtener_top5_listas(desde, hasta),
                   {"orden", "id", "nombre", "total", "unidades"}),
            (Rows{{"1", "L1", "MAYORISTA - 36%", "270.00", "4.000"},
                  {"2", "", "- 0%", "55.00", "2.000"},  // " - 0%", shown trimmed
                  {"3", "L2", "MINORISTA - 20%", "35.00", "0.000"}}));
  EXPECT_FALSE(oapp().error_hubo);
}

TEST_F(Rankings, Expenses) {
  tables_.treasury_types({{"EG", "EGRESO"}, {"IN", "INGRESO"}});
  tables_.expense_types({{"G1", "ALQUILER"}, {"G2", "LUZ"}, {"G3", "IMPUESTOS"}});
  // Only three groups remain: G1 with 100 + 20, G2 with 50 and the movement without a type with
  // 30. The cancelled 999, the income, the excluded G3 and the February movement must add nothing.
  tables_.movements({
      {.fecha = day(2027, 1, 3), .talon = "EG", .total = "100", .tipogasto = "G1"},
      {.fecha = day(2027, 1, 4), .talon = "EG", .total = "50", .tipogasto = "G2"},
      {.fecha = day(2027, 1, 5), .talon = "EG", .total = "30"},
      {.fecha = day(2027, 1, 6), .talon = "EG", .total = "999", .tipogasto = "G1", .anulado = true},
      {.fecha = day(2027, 1, 7), .talon = "IN", .total = "500", .tipogasto = "G1"},
      {.fecha = day(2027, 1, 8), .talon = "EG", .total = "20", .tipogasto = "G1"},
      {.fecha = day(2027, 1, 9), .talon = "EG", .total = "70", .tipogasto = "G3"},
      {.fecha = day(2027, 2, 9), .talon = "EG", .total = "70", .tipogasto = "G2"},
  });
  // Counted before the call, so that the check below catches a table or helper cursor left open by
  // it.
  const auto before = run_.session().aliases().size();
  const std::string alias = oapp().obtener_top5_gastos(desde, hasta);
  EXPECT_FALSE(oapp().error_hubo) << oapp().error_mensaje.value_or("");
  EXPECT_EQ(ranked(alias, {"orden", "id", "nombre", "total", "unidades"}),
            (Rows{{"1", "G1", "ALQUILER", "120.00", "2"},
                  {"2", "G2", "LUZ", "50.00", "1"},
                  {"3", "ZZZ", "GASTO SIN RUBRO ASIGNADO", "30.00", "1"}}));
  EXPECT_EQ(run_.session().aliases().size(), before + 1);  // only the ranking stays open

  const std::string vacio = oapp().obtener_top5_gastos(day(2027, 3, 1), day(2027, 3, 31));
  EXPECT_TRUE(run_.session().used(vacio));
  EXPECT_TRUE(ranked(vacio, {"id"}).empty());
}

TEST_F(Rankings, TiesGoToTheLaterGroupAndNegativeTotalsRankLast) {
  // These sales replace the ones from SetUp; otherwise P1 to P4 would appear among the expected
  // rows.
  tables_.sales({
      {.fecha = day(2027, 1, 5),
       .talon = "NC",
       .codigo = "00000001",
       .total = "5",
       .lineas = {{.articulo = "Z", .importe = "5"}}},
      {.fecha = day(2027, 1, 6),
       .talon = "FA",
       .codigo = "00000001",
       .total = "10",
       .lineas = {{.articulo = "X", .importe = "10"}}},
      {.fecha = day(2027, 1, 7),
       .talon = "FA",
       .codigo = "00000002",
       .total = "10",
       .lineas = {{.articulo = "Y", .importe = "10"}}},
      {.fecha = day(2027, 1, 8),
       .talon = "FA",
       .codigo = "00000003",
       .total = "30",
       .lineas = {{.articulo = "W", .importe = "30"}}},
  });
  // X and Y both total 10, and Y, which is sold a day later, comes first. Z has only a credit
  // note, so its total is -5 and it closes the list instead of being dropped.
  EXPECT_EQ(
      ranked(oapp().obtener_top5_productos(desde, hasta), {"orden", "id", "total"}),
      (Rows{{"1", "W", "30.00"}, {"2", "Y", "10.00"}, {"3", "X", "10.00"}, {"4", "Z", "-5.00"}}));
}

TEST_F(Rankings, AnEmptyPeriodGivesAnEmptyOpenCursor) {
  // The list is built before the loop starts, so all five calls have run by the first check and
  // each cursor must outlive the calls that follow it.
  for (const std::string& alias :
       {oapp().obtener_top5_productos(day(2027, 3, 1), day(2027, 3, 31)),
        oapp().obtener_top5_rubros(day(2027, 3, 1), day(2027, 3, 31)),
        oapp().obtener_top5_clientes(day(2027, 3, 1), day(2027, 3, 31)),
        oapp().obtener_top5_vendedores(day(2027, 3, 1), day(2027, 3, 31)),
        oapp().obtener_top5_listas(day(2027, 3, 1), day(2027, 3, 31))}) {
    EXPECT_TRUE(run_.session().used(alias));
    EXPECT_TRUE(ranked(alias, {"id"}).empty());
  }
  EXPECT_FALSE(oapp().error_hubo);
}

TEST_F(Rankings, WithoutSettingsTheCategoriesAndExpensesFail) {
  run_.oconfig.reset();
  // Both calls return the alias of an open, empty cursor even though they fail, so a caller can
  // read the result without checking the error first.
  for (const std::string& alias :
       {oapp().obtener_top5_rubros(desde, hasta), oapp().obtener_top5_gastos(desde, hasta)}) {
    EXPECT_TRUE(run_.session().used(alias));
    EXPECT_TRUE(ranked(alias, {"id"}).empty());
  }
  EXPECT_TRUE(oapp().error_hubo);
  // One journal row for each failed call.
  EXPECT_EQ(journal().size(), 2u);
}

TEST_F(Rankings, AMissingTableKeepsTheCursorAndReportsTheError) {
  files().remove_file("C:\\datos\\VENDEDORES.dbf");
  const std::string alias = oapp().obtener_top5_vendedores(desde, hasta);
  EXPECT_TRUE(oapp().error_hubo);
  EXPECT_TRUE(run_.session().used(alias));
  // The ranking cursor is the one work area left: the tables opened before the failure have been
  // closed.
  EXPECT_EQ(run_.session().aliases(), std::vector<std::string>{alias});
  // ASSERT stops the test here if the journal is empty, before its first row is read.
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_EQ(journal()[0][0], "app.obtener_top5_vendedores");
}

}  // namespace
