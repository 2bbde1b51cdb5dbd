// The connection test and the category and family lookups against a private MariaDB server.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "clases/app.h"
#include "clases/app_negocio_clases.h"
#include "fixtures/mariadb_server.h"
#include "fixtures/test_host.h"
#include "host/error.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "xbase/cdx/table_index.h"
#include "xbase/cdx/tag_order.h"
#include "xbase/session.h"

namespace {

auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::MariaDbEnvironment));

testsupport::MariaDbServer& server() {
  return mariadb->server();
}

class ProductDatabase : public ::testing::Test {
 protected:
  ProductDatabase()
      : test_({.extra_toml = server().settings_toml()}), run_(test_.host(), dialogs_) {
    server().use_root_password(test_.settings().database_root_password.reveal());
    run_.oapp = std::make_unique<velmora::app>(run_);
    run_.oapp->carpeta_exe = "C:\\Velmora\\";
    server().query(
        "DROP DATABASE IF EXISTS luskix; CREATE DATABASE luskix;"
        "CREATE TABLE luskix.rubros (codigo VARCHAR(3), nombre VARCHAR(30), alta DATE);"
        "INSERT INTO luskix.rubros VALUES ('003', 'Almacén', NULL), ('001', 'Zapatería', NULL),"
        " ('002', 'Bebidas', NULL), ('004', 'O''Brien 50%', NULL);"
        "CREATE TABLE luskix.familias (codigo VARCHAR(3), nombre VARCHAR(30));"
        "INSERT INTO luskix.familias VALUES ('F2', 'Lácteos'), ('F1', 'Congelados');");
    settings("root", test_.settings().database_root_password.reveal());
  }

  void settings(const std::string& user, const std::string& password) {
    run_.oconfig.emplace();
    run_.oconfig->agregar_propiedad("mysql_servidor", xbase::Value(" localhost "));
    run_.oconfig->agregar_propiedad("mysql_basedatos", xbase::Value("luskix"));
    run_.oconfig->agregar_propiedad("mysql_usuario", xbase::Value(user));
    run_.oconfig->agregar_propiedad("mysql_clave", xbase::Value(password + "  "));
    run_.oconfig->agregar_propiedad("mysql_driver", xbase::Value(""));
  }

  // Sessions of the server other than the one asking; a closed one may take a moment to go.
  std::string other_sessions() {
    std::string count;
    for (int i = 0; i < 50; ++i) {
      count = server().query(
          "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
          "AND COMMAND <> 'Daemon'");
      if (count == "0\n") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return count;
  }

  // A column of the cursor in its walk order.
  static std::vector<std::string> walk(xbase::Table& cursor, const char* field) {
    std::vector<std::string> out;
    for (cursor.go_top(); !cursor.eof(); cursor.skip()) {
      std::string v = cursor.get(field).text();
      out.push_back(v.substr(0, v.find_last_not_of(' ') + 1));
    }
    return out;
  }

  static xbase::TableIndex& index_of(xbase::Table& cursor) {
    auto* order = dynamic_cast<xbase::TagOrder*>(cursor.order().get());
    if (!order) throw std::runtime_error("the cursor has no index order");
    return order->index();
  }

  testsupport::TestHost test_;
  ui::ScriptedDialogs dialogs_;
  velmora::RunContext run_;
};

TEST_F(ProductDatabase, ConnectionTestFollowsTheSettingsAndLeavesNoSession) {
  EXPECT_TRUE(run_.oapp->probar_conexion_mysql());
  EXPECT_EQ(other_sessions(), "0\n");

  settings("root", "not-the-password");
  EXPECT_FALSE(run_.oapp->probar_conexion_mysql());
  EXPECT_EQ(other_sessions(), "0\n");

  run_.oconfig.emplace();  // loaded, but without the database settings
  EXPECT_THROW(run_.oapp->probar_conexion_mysql(), host::Error);
  run_.oconfig.reset();
  EXPECT_THROW(run_.oapp->probar_conexion_mysql(), host::Error);
}

TEST_F(ProductDatabase, CategoriesLandInSetOneInNameOrderAndSeekByCode) {
  const int otro = run_.sessions.create();
  run_.sessions.set_current(otro);
  run_.oapp->obtener_rubros();
  EXPECT_EQ(run_.sessions.current_number(), 1);
  EXPECT_FALSE(run_.sessions.find(otro)->used("rubros"));

  xbase::Session& session = run_.session();
  EXPECT_EQ(session.alias_of(session.selected_area()), "RUBROS");
  xbase::Table& rubros = session.table("rubros");
  EXPECT_EQ(walk(rubros, "NOMBRE"),
            (std::vector<std::string>{"Almacén", "Bebidas", "O'Brien 50%", "Zapatería"}));

  xbase::TableIndex& index = index_of(rubros);
  std::vector<std::string> tags;
  for (const auto& tag : index.tags()) tags.push_back(tag.name);
  EXPECT_EQ(tags, (std::vector<std::string>{"CODIGO", "NOMBRE"}));
  index.set_order(rubros, "CODIGO");
  ASSERT_EQ(index.seek(rubros, xbase::Value("002")), xbase::SeekResult::found);
  EXPECT_EQ(rubros.get("NOMBRE").text().rfind("Bebidas", 0), 0u);
  EXPECT_EQ(other_sessions(), "0\n");
}

TEST_F(ProductDatabase, FamiliesLandInTheGivenSetWhichIsLeftCurrent) {
  const int otro = run_.sessions.create();
  run_.oapp->obtener_familias(otro);
  EXPECT_EQ(run_.sessions.current_number(), otro);
  EXPECT_FALSE(run_.sessions.find(1)->used("familias"));
  EXPECT_EQ(walk(run_.session().table("familias"), "CODIGO"),
            (std::vector<std::string>{"F1", "F2"}));
}

TEST_F(ProductDatabase, ARefusedConnectionReachesTheCallerWithTheDriversReason) {
  settings("root", "not-the-password");
  velmora::rubros rubros(run_, 1);
  rubros.tabla_auxiliar = "hallados";
  try {
    rubros.devolver_registros("");
    ADD_FAILURE() << "the refused connection was not raised";
  } catch (const host::Error& e) {
    const std::string message = e.what();
    EXPECT_EQ(e.code(), 1526);
    EXPECT_NE(message.find("Access denied"), std::string::npos) << message;
    EXPECT_EQ(message.find("not-the-password"), std::string::npos) << message;
  }
  EXPECT_FALSE(run_.session().used("hallados"));
}

TEST_F(ProductDatabase, AFailedQueryReachesTheCaller) {
  server().query("DROP TABLE luskix.familias;");
  EXPECT_THROW(run_.oapp->obtener_familias(), host::Error);
  EXPECT_FALSE(run_.session().used("familias"));
}

TEST_F(ProductDatabase, SearchTextsAndNamesCannotChangeTheStatement) {
  velmora::rubros rubros(run_, 1);
  rubros.tabla_auxiliar = "hallados";
  // Quotes and wildcards of the text are searched for literally.
  EXPECT_EQ(rubros.devolver_registros(rubros.obtener_condicion_filtro("'Brien 50%", "nombre"),
                                      "codigo,nombre"),
            1);
  EXPECT_EQ(walk(run_.session().table("hallados"), "CODIGO"), (std::vector<std::string>{"004"}));
  EXPECT_EQ(rubros.devolver_registros(rubros.obtener_condicion_filtro("%", "nombre")), 1);
  EXPECT_EQ(rubros.devolver_registros(rubros.obtener_condicion_filtro("x' OR '1'='1", "nombre")),
            0);

  EXPECT_THROW(rubros.obtener_condicion_filtro("a", "nombre; DROP TABLE rubros"), host::Error);
  EXPECT_THROW(rubros.devolver_registros("", "codigo, (SELECT 1)"), host::Error);
  rubros.orden = "nombre DESC, (SELECT 1)";
  EXPECT_THROW(rubros.devolver_registros(""), host::Error);
  EXPECT_EQ(server().query("SELECT COUNT(*) FROM luskix.rubros"), "4\n");
}

}  // namespace
