// The company configuration: its company data and MySQL connection enciphered field by field,
// a value that cannot be stored refused whole, and the earlier layout's globals.
#include "clases/empresa.h"

#include "clases/cryp.h"
#include "clases/text.h"
#include "run_fixture.h"

namespace {

using testsupport::text_column;
using xbase::Value;

constexpr const char* kTabla = "C:\\Velmora\\config.dbf";

class Empresa : public testsupport::RunFixture {
 protected:
  void SetUp() override {
    register_cryptor();
    create_globals();
  }

  // The table's whole layout, with one record of enciphered values.
  void table(const testsupport::Row& values) {
    const std::pair<const char*, int> fields[] = {
        {"PUESTO", 3},       {"SERVIDOR", 1},    {"SERVERNAME", 20}, {"SERVERIP", 20},
        {"SERVERPASS", 100}, {"SERVERUSER", 35}, {"UNIDADRED", 10},  {"INGRESO", 10},
        {"EMPRESA", 150},    {"RAZON", 150},     {"CUIT", 25},       {"DIRECCION", 80},
        {"LOCALIDAD", 60},   {"PROVINCIA", 60},  {"PAIS", 60},       {"TIPORES", 50},
        {"INGBRUTO", 25},    {"CODPOS", 10},     {"FINICIO", 20},    {"TELEFONO", 40},
        {"LOGO", 150},       {"MYSERVER", 100},  {"MYBASE", 100},    {"MYUSER", 100},
        {"MYPASS", 100},     {"MYDRIVER", 200},  {"MYRUTA", 200},    {"PVFISCAL", 3},
        {"DEFAULT", 100},    {"PATH", 100},      {"NROPV", 3},       {"SUCURSAL", 3}};
    std::vector<xbase::FieldSpec> columns;
    for (const auto& [name, width] : fields) columns.push_back(text_column(name, width));
    testsupport::Row row;
    for (const auto& [name, value] : values) row.emplace_back(name, Value(encipher(value.text())));
    make_table(kTabla, columns, {row});
  }

  velmora::empresa open() {
    velmora::empresa e(run_);
    e.ubicacionarchivoconfig = kTabla;
    return e;
  }
  std::string stored(const std::string& field) {
    return velmora::text::trim(column_values(kTabla, field).at(0).value.text());
  }
};

TEST_F(Empresa, CompanyAndDatabaseDataAreWrittenEncipheredAndReadBack) {
  table({{"PUESTO", Value("001")}});
  velmora::empresa e = open();
  ASSERT_TRUE(e.obtener_datos());
  EXPECT_EQ(e.empresa_nombre, "");
  e.empresa_nombre = "Almacén Don José";
  e.empresa_cuit = "20-12345678-9";
  e.empresa_logo = "C:\\Velmora\\logo.png";
  e.mysql_servidor = "CENTRAL";
  e.mysql_clave = "clave secreta";
  e.mysql_ruta_mysqlexe = "C:\\Velmora\\mysql-server\\bin\\";
  ASSERT_TRUE(e.actualizar_datos_empresa());
  EXPECT_EQ(stored("MYSERVER"), "");  // each write keeps to its own group
  ASSERT_TRUE(e.actualizar_datos_mysql());
  EXPECT_NE(stored("CUIT"), "20-12345678-9");
  EXPECT_NE(stored("MYPASS"), "clave secreta");

  velmora::empresa leida = open();
  ASSERT_TRUE(leida.obtener_datos());
  EXPECT_EQ(leida.empresa_nombre, "Almacén Don José");
  EXPECT_EQ(leida.empresa_cuit, "20-12345678-9");
  EXPECT_EQ(leida.empresa_logo, "C:\\Velmora\\logo.png");
  EXPECT_EQ(leida.mysql_servidor, "CENTRAL");
  EXPECT_EQ(leida.mysql_clave, "clave secreta");
  EXPECT_EQ(leida.mysql_ruta_mysqlexe, "C:\\Velmora\\mysql-server\\bin\\");
  EXPECT_EQ(velmora::cryp(run_).desencriptar(stored("PUESTO")), "001");
  EXPECT_TRUE(run_.session().aliases().empty());
}

TEST_F(Empresa, AValueThatCannotBeStoredIsRefusedWholeAndSaysWhy) {
  table({{"CODPOS", Value("1000")}});
  velmora::empresa e = open();
  ASSERT_TRUE(e.obtener_datos());
  e.empresa_nombre = "Nueva";
  e.empresa_codpos = std::string(11, '9');  // ten characters wide
  EXPECT_FALSE(e.actualizar_datos_empresa());
  EXPECT_NE(e.error_mensaje.find("CODPOS"), std::string::npos);
  e.empresa_codpos = "1000";
  e.empresa_telefono = "tel\x01";  // the cipher takes printable characters only
  EXPECT_FALSE(e.actualizar_datos_empresa());
  EXPECT_NE(e.error_mensaje.find("TELEFONO"), std::string::npos);
  ASSERT_TRUE(e.obtener_datos());
  EXPECT_EQ(e.empresa_nombre, "");
  EXPECT_EQ(e.empresa_codpos, "1000");

  velmora::empresa sin_tabla(run_);
  sin_tabla.ubicacionarchivoconfig = "C:\\Velmora\\otra.dbf";
  EXPECT_FALSE(sin_tabla.obtener_datos());
  EXPECT_FALSE(sin_tabla.actualizar_datos_mysql());
}

TEST_F(Empresa, TheEarlierLayoutsGlobalsNeedDefaultAndPath) {
  const testsupport::Row earlier = {{"PUESTO", Value("002")},
                                    {"SERVIDOR", Value("0")},
                                    {"PVFISCAL", Value("3")},
                                    {"NROPV", Value("7")},
                                    {"SUCURSAL", Value("12")}};
  table(earlier);
  EXPECT_FALSE(open().cargar_variables_compatibilidad());
  EXPECT_FALSE(run_.pc_datos_pvfiscal);

  testsupport::Row full = earlier;
  full.emplace_back("DEFAULT", Value("C:\\Luskix"));
  full.emplace_back("PATH", Value("C:\\Luskix\\datos"));
  table(full);
  EXPECT_TRUE(open().cargar_variables_compatibilidad());
  EXPECT_EQ(run_.pc_datos_puesto, "002");
  EXPECT_EQ(run_.pc_datos_servidor, "0");
  EXPECT_EQ(run_.pc_datos_pvfiscal, "3");
  EXPECT_EQ(run_.pc_datos_nropv, "7");
  EXPECT_EQ(run_.pc_datos_sucursal, "12");
}

}  // namespace
