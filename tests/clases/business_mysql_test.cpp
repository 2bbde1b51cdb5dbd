// The product's MySQL-table classes against a private MariaDB server, and the categories
// ranking that reads its products and categories from them.
#include <gtest/gtest.h>

#include "clases/app.h"
#include "clases/app_negocio_clases.h"
#include "clases/text.h"
#include "fixtures/business_builder.h"
#include "fixtures/mariadb_server.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "host/error.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"

namespace {

using testsupport::day;

// Registered while globals are initialised, so the environment is set up before the first test
// runs. GoogleTest takes ownership of the object; it must not be deleted here. The server it holds
// is shared by the tests below.
auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::MariaDbEnvironment));

// Builds its own run instead of using BusinessFixture, because the host needs the server's
// settings when it is constructed. Sales come from tables in the data folder, products and
// categories from the server.
class ProductTables : public ::testing::Test {
 protected:
  ProductTables()
      : test_({.extra_toml = mariadb->server().settings_toml()}),
        run_(test_.host(), dialogs_),
        tables_(test_.host().files(), "C:\\datos") {
    const std::string clave = test_.settings().database_root_password.reveal();
    mariadb->server().use_root_password(clave);
    // The server outlives each test, so the database is dropped and rebuilt to start from known
    // rows. R3 holds a quote and a percent sign for the search test, and P3 has no category for
    // the ranking test.
    mariadb->server().query(
        "DROP DATABASE IF EXISTS velmora_negocio; CREATE DATABASE velmora_negocio;"
        "CREATE TABLE velmora_negocio.rubros (codigo VARCHAR(3), nombre VARCHAR(40));"
        "INSERT INTO velmora_negocio.rubros VALUES ('R1', 'BEBIDAS'), ('R2', 'ALMACEN'),"
        " ('R3', 'O''BRIEN 100%');"
        "CREATE TABLE velmora_negocio.articulos (codigo VARCHAR(7), nombre VARCHAR(40),"
        " rubro VARCHAR(3));"
        "INSERT INTO velmora_negocio.articulos VALUES ('P1', 'AGUA', 'R1'), ('P2', 'PAN', 'R2'),"
        " ('P3', 'SAL', '');");
    run_.tool = std::make_unique<velmora::herramientas>(run_);
    run_.oapp = std::make_unique<velmora::app>(run_);
    run_.tool->seteo();
    run_.session().set_default_folder("C:\\datos");
    run_.oconfig.emplace();
    // The password is the one just set on the server, so the classes can log in. These settings
    // are texts; mysql_habilitar is added apart because it is a logical value.
    for (const auto& [nombre, valor] :
         std::vector<std::pair<std::string, std::string>>{{"mysql_servidor", "localhost"},
                                                          {"mysql_basedatos", "velmora_negocio"},
                                                          {"mysql_usuario", "root"},
                                                          {"mysql_clave", clave},
                                                          {"mysql_driver", ""}})
      run_.oconfig->agregar_propiedad(nombre, xbase::Value(valor));
    run_.oconfig->agregar_propiedad("mysql_habilitar", xbase::Value(true));
  }

  // Reads one field in the cursor's current order and leaves the cursor past its last row.
  std::vector<std::string> column(const std::string& alias, const std::string& field) {
    xbase::Table& t = run_.session().table(alias);
    std::vector<std::string> out;
    for (t.go_top(); !t.eof(); t.skip()) out.push_back(velmora::text::trim(t.get(field).text()));
    return out;
  }

  // Members are built in this order: run_ takes the host and the dialogs, so both must be declared
  // before it.
  testsupport::TestHost test_;
  ui::ScriptedDialogs dialogs_;
  velmora::RunContext run_;
  testsupport::BusinessTables tables_;
};

TEST_F(ProductTables, RowsOfATableInNameOrder) {
  velmora::rubros clase(run_, 1);
  clase.tabla_auxiliar = "rubros_aux";
  clase.orden = "nombre";
  EXPECT_EQ(clase.obtener_condicion_filtro("", "codigo"), "");
  // An empty condition means no filter. The return value is the number of rows, and the rows
  // themselves go to the cursor named in tabla_auxiliar. By name the order is ALMACEN, BEBIDAS,
  // O'BRIEN, hence R2, R1, R3.
  EXPECT_EQ(clase.devolver_registros("", "codigo,nombre"), 3);
  EXPECT_EQ(column("rubros_aux", "codigo"), (std::vector<std::string>{"R2", "R1", "R3"}));
}

TEST_F(ProductTables, ASearchTextIsALiteral) {
  velmora::rubros clase(run_, 1);
  clase.tabla_auxiliar = "rubros_aux";
  clase.orden = "nombre";
  // Quotes, wildcards and a statement's end inside the text find only what they spell.
  for (const auto& [texto, esperado] : std::vector<std::pair<std::string, std::size_t>>{
           {"O'BRIEN", 1}, {"100%", 1}, {"%", 1}, {"_", 0}, {"'; DROP TABLE rubros; --", 0}}) {
    EXPECT_EQ(clase.devolver_registros(clase.obtener_condicion_filtro(texto, "nombre"), ""),
              static_cast<long long>(esperado))
        << texto;
  }
  // The server answers in text, so the count comes with a line end. Three rows prove that the
  // table survived the searches.
  EXPECT_EQ(mariadb->server().query("SELECT COUNT(*) FROM velmora_negocio.rubros"), "3\n");
  // Names that go into the statement must be names.
  EXPECT_THROW(clase.devolver_registros("", "codigo; DROP TABLE rubros"), host::Error);
}

TEST_F(ProductTables, CategoriesRankingFromTheDatabase) {
  tables_.sales_types({{.codigo = "FA", .funcion = "VENTA", .nombre = "FACTURA"}});
  tables_.sales({{.fecha = day(2027, 1, 5),
                  .talon = "FA",
                  .codigo = "00000001",
                  .total = "100",
                  .lineas = {{.articulo = "P1", .importe = "70"},
                             {.articulo = "P2", .importe = "20"},
                             {.articulo = "P3", .importe = "10"}}}});
  // Taken before the call so that the last check measures just what the ranking adds.
  const auto antes = run_.session().aliases();
  const std::string alias = run_.oapp->obtener_top5_rubros(day(2027, 1, 1), day(2027, 1, 31));
  EXPECT_FALSE(run_.oapp->error_hubo) << run_.oapp->error_mensaje.value_or("");
  // Sales per category are 70 for R1, 20 for R2 and 10 for P3, whose blank category is gathered
  // under ZZZ.
  EXPECT_EQ(column(alias, "id"), (std::vector<std::string>{"R1", "R2", "ZZZ"}));
  EXPECT_EQ(column(alias, "nombre"),
            (std::vector<std::string>{"BEBIDAS", "ALMACEN", "PRODUCTOS SIN RUBRO ASIGNADO"}));
  // Only the ranking stays open; the work cursors of the classes are closed.
  EXPECT_EQ(run_.session().aliases().size(), antes.size() + 1);
}

}  // namespace
