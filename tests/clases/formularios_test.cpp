// The base classes: the run-time properties of the settings object and the base form's own set
// of open tables.
#include "formularios.h"

#include "run_fixture.h"

namespace {

TEST(Vacio, PropertiesFollowTheIdentifierRuleAndIgnoreCase) {
  velmora::vacio o;
  ASSERT_NE(o.propiedad("entorno"), nullptr);
  EXPECT_EQ(o.propiedad("entorno")->logical(), false);
  for (const char* good : {"mysql_servidor", "_x", "Puesto_001_carpeta_sistema"})
    EXPECT_TRUE(o.agregar_propiedad(good, xbase::Value("v"))) << good;
  for (const char* bad : {"", "1x", "con blanco", "a-b", "ñandu"})
    EXPECT_FALSE(o.agregar_propiedad(bad, xbase::Value("v"))) << bad;
  EXPECT_TRUE(o.tiene("MYSQL_SERVIDOR"));
  EXPECT_TRUE(o.tiene("puesto_001_carpeta_sistema"));
  // A second row of a name sets the property again, in its first place.
  EXPECT_TRUE(o.agregar_propiedad("MYSQL_servidor", xbase::Value("otro")));
  EXPECT_EQ(o.propiedad("mysql_servidor")->text(), "otro");
  std::vector<std::string> order;
  for (const auto& [name, value] : o.propiedades()) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"entorno", "mysql_servidor", "_x",
                                             "puesto_001_carpeta_sistema"}));
}

class Frmprincipal : public testsupport::RunFixture {};

TEST_F(Frmprincipal, WorksInItsOwnSetOfOpenTablesUntilClosed) {
  create_globals();
  const int before = run_.sessions.current_number();
  {
    velmora::frmprincipal form(run_);
    EXPECT_EQ(velmora::frmprincipal::caption, "Actualizar Sistema");
    EXPECT_NE(form.datasessionid(), before);
    // The creator's set stays current; the form's own set has the working environment.
    EXPECT_EQ(run_.sessions.current_number(), before);
    EXPECT_TRUE(run_.sessions.find(form.datasessionid())->environment().deleted_hidden);
    const int own = form.datasessionid();
    form.cerrar();
    EXPECT_FALSE(form.abierto());
    EXPECT_EQ(run_.sessions.current_number(), before);
    EXPECT_EQ(run_.sessions.find(own), nullptr);
  }
  EXPECT_EQ(run_.sessions.current_number(), before);
}

TEST_F(Frmprincipal, ItsSalirButtonClosesIt) {
  create_globals();
  velmora::frmprincipal form(run_);
  EXPECT_EQ(form.cmdsalir.caption, "\\<Salir");
  EXPECT_EQ(form.cmdsalir.tecla(), 'S');
  const int own = form.datasessionid();
  form.cmdsalir.Click();
  EXPECT_FALSE(form.abierto());
  EXPECT_EQ(run_.sessions.find(own), nullptr);
}

}  // namespace
