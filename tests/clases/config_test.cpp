// The machine configuration table: created, written and read back for both roles, every value
// enciphered, and a workstation's link to the central machine kept alive.
#include "clases/config.h"

#include <set>

#include "clases/text.h"
#include "clases/unidades_red.h"
#include "run_fixture.h"

namespace {

using xbase::Value;

constexpr const char* kConfig = "C:\\Velmora\\config.dbf";

// The network as the configuration sees it: drives that reach the data folder and a mapping
// that hands out a drive.
struct FakeNetwork {
  std::set<std::string> connected;
  bool mapping_succeeds = true;
  bool mapped_drive_reaches_data = true;
  int mappings = 0;
  std::string last_share;
};

class FakeRed final : public velmora::unidades_red {
 public:
  explicit FakeRed(FakeNetwork& net) : net_(net) {}
  bool esta_unidad_conectada(const std::string& unidad) override {
    return net_.connected.count(unidad) > 0;
  }
  bool conectar_unidad_red(const std::string&, const std::string&, const std::string&,
                           const std::string& recurso, std::string& unidad, std::string&) override {
    ++net_.mappings;
    net_.last_share = recurso;
    if (!net_.mapping_succeeds) {
      unidad.clear();
      return false;
    }
    unidad = "Y:";
    if (net_.mapped_drive_reaches_data) net_.connected.insert(unidad);
    return true;
  }

 private:
  FakeNetwork& net_;
};

class Config : public testsupport::RunFixture {
 protected:
  void SetUp() override {
    register_cryptor();
    create_globals();
    run_.crear_red = [this](velmora::RunContext&) { return std::make_unique<FakeRed>(net_); };
  }

  velmora::config open_config() {
    velmora::config c(run_);
    c.ubicacionarchivoconfig = kConfig;
    return c;
  }

  // The wizard's configuration step.
  void configure(bool central, const std::string& server, const std::string& user,
                 const std::string& pass) {
    velmora::config c = open_config();
    c.borrar_config_viejo();
    c.crear_archivo_config();
    ASSERT_TRUE(c.obtener_datos());
    c.servername = server;
    c.serveruser = user;
    c.serverpass = pass;
    c.serverip = "";
    c.unidadred = "";
    ASSERT_TRUE(c.actualizar_datos(c.servername, c.serveruser, c.serverpass, c.unidadred));
    ASSERT_TRUE(central ? c.configurar_como_equipo_central() : c.configurar_como_equipo_red());
  }

  std::string stored(const std::string& field) {
    return column_values(kConfig, field).at(0).value.text();
  }

  FakeNetwork net_;
};

TEST_F(Config, AFreshTableHasTheFieldsAndTheCreationValues) {
  velmora::config c = open_config();
  c.crear_archivo_config();
  const xbase::Environment env;
  xbase::Table table = xbase::Table::open(files(), kConfig, xbase::OpenMode::shared, env);
  const std::vector<std::pair<std::string, int>> expected = {
      {"PUESTO", 3},       {"SERVIDOR", 1},    {"SERVERNAME", 20}, {"SERVERIP", 20},
      {"SERVERPASS", 100}, {"SERVERUSER", 35}, {"UNIDADRED", 10},  {"INGRESO", 3}};
  ASSERT_EQ(table.structure().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.structure()[i].name, expected[i].first);
    EXPECT_EQ(table.structure()[i].type, xbase::FieldType::character);
    EXPECT_EQ(table.structure()[i].width, expected[i].second);
  }
  EXPECT_EQ(table.record_count(), 1u);
  table.close();

  EXPECT_FALSE(c.es_equipo_central());
  EXPECT_TRUE(c.es_primer_ingreso());
  EXPECT_FALSE(c.configuro_datos_conexion());
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_EQ(c.puesto, "001");
  EXPECT_EQ(c.ingreso, "0");
  EXPECT_EQ(c.servidor, "");
  EXPECT_NE(velmora::text::trim(stored("PUESTO")), "001");
  EXPECT_EQ(velmora::text::trim(stored("SERVIDOR")), "");
  EXPECT_TRUE(message_texts().empty());
}

TEST_F(Config, WrittenAndReadBackOnTheCentralMachine) {
  configure(true, "", "", "");
  velmora::config c = open_config();
  EXPECT_TRUE(c.es_equipo_central());
  EXPECT_TRUE(c.configuro_datos_conexion());
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_EQ(c.servidor, "1");
  EXPECT_EQ(c.puesto, "001");
  EXPECT_EQ(c.ingreso, "0");
  EXPECT_EQ(velmora::text::trim(stored("SERVERNAME")), "");
  EXPECT_NE(velmora::text::trim(stored("SERVIDOR")), "1");
}

TEST_F(Config, WrittenAndReadBackOnAWorkstation) {
  configure(false, "CENTRAL", "tienda", "cl@ve:de red");
  velmora::config c = open_config();
  EXPECT_FALSE(c.es_equipo_central());
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_EQ(c.servidor, "0");
  EXPECT_EQ(c.servername, "CENTRAL");
  EXPECT_EQ(c.serveruser, "tienda");
  EXPECT_EQ(c.serverpass, "cl@ve:de red");
  EXPECT_NE(velmora::text::trim(stored("SERVERNAME")), "CENTRAL");
  EXPECT_NE(velmora::text::trim(stored("SERVERPASS")), "cl@ve:de red");
  EXPECT_FALSE(c.configuro_datos_conexion());  // no drive yet

  // The link: the share is mapped, reaches the data folder, and the drive is stored.
  EXPECT_TRUE(c.hay_conexion_a_central());
  EXPECT_EQ(net_.last_share, "velm_data");
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_EQ(c.unidadred, "Y:");
  EXPECT_TRUE(c.configuro_datos_conexion());
  // A drive that still reaches the data folder is kept without mapping again.
  EXPECT_TRUE(c.hay_conexion_a_central());
  EXPECT_EQ(net_.mappings, 1);
}

TEST_F(Config, AMappingThatDoesNotReachTheDataFolderIsNoLink) {
  configure(false, "CENTRAL", "tienda", "x");
  net_.mapped_drive_reaches_data = false;
  velmora::config c = open_config();
  EXPECT_FALSE(c.hay_conexion_a_central());
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_EQ(c.unidadred, "");

  net_.mapping_succeeds = false;
  EXPECT_FALSE(c.hay_conexion_a_central());
  run_.crear_red = nullptr;
  EXPECT_FALSE(c.hay_conexion_a_central());
}

TEST_F(Config, AStoredDriveThatNoLongerReachesTheDataFolderIsReplaced) {
  configure(false, "CENTRAL", "tienda", "x");
  velmora::config c = open_config();
  ASSERT_TRUE(c.actualizar_unidad_conexion_server("K:"));
  EXPECT_TRUE(c.hay_conexion_a_central());
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_EQ(c.unidadred, "Y:");
}

TEST_F(Config, WithoutTheTable) {
  velmora::config c = open_config();
  EXPECT_FALSE(c.tiene_archivo_config());
  c.borrar_config_viejo();  // nothing to delete
  EXPECT_FALSE(c.obtener_datos());
  EXPECT_FALSE(c.marcar_ingreso());
  EXPECT_FALSE(c.actualizar_unidad_conexion_server("Z:"));
  EXPECT_FALSE(c.hay_conexion_a_central());
  EXPECT_TRUE(c.tiene_config_viejo());
  EXPECT_TRUE(message_texts().empty());

  EXPECT_FALSE(c.es_equipo_central());
  EXPECT_EQ(message_texts().back(), "No existe el archivo de configuracion");
  dialogs_.clear();
  // A workstation whose table cannot be read has no link data.
  EXPECT_FALSE(c.configuro_datos_conexion());
  ASSERT_EQ(message_texts().size(), 2u);
  EXPECT_EQ(message_texts()[0], "No existe el archivo de configuracion");
  dialogs_.clear();
  EXPECT_FALSE(c.configurar_como_equipo_central());
  EXPECT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].code, 0);
}

TEST_F(Config, FirstLoginOldFormAndCompatibilityGlobals) {
  configure(true, "", "", "");
  velmora::config c = open_config();
  EXPECT_FALSE(c.tiene_config_viejo());
  EXPECT_TRUE(c.marcar_ingreso());
  EXPECT_FALSE(c.es_primer_ingreso());
  c.cargar_variables_compatibilidad();
  EXPECT_EQ(run_.pc_datos_servidor, "1");
  EXPECT_EQ(run_.pc_datos_puesto, "001");

  make_table(kConfig,
             {testsupport::text_column("PUESTO", 3), testsupport::text_column("SERVIDOR", 1)}, {});
  EXPECT_TRUE(c.tiene_config_viejo());
  EXPECT_FALSE(c.existe_campo("INGRESO", kConfig));
  EXPECT_TRUE(c.existe_campo("servidor", kConfig));
}

TEST_F(Config, AValueTooLongForItsFieldIsRefusedAndNothingWritten) {
  configure(false, "CENTRAL", "tienda", "x");
  velmora::config c = open_config();
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_FALSE(c.actualizar_datos(std::string(21, 'S'), "u", "p", ""));
  ASSERT_TRUE(c.obtener_datos());
  EXPECT_EQ(c.servername, "CENTRAL");
  EXPECT_EQ(c.serveruser, "tienda");
}

}  // namespace
