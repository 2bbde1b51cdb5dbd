// The application object: its creation values, the settings object built from PARAMETROS,
// dated work folders, folder getters and picker, and the working environment.
#include "clases/app.h"

#include "host/clock.h"
#include "host/error.h"
#include "run_fixture.h"
#include "xbase/session.h"

namespace {

using testsupport::column;
using testsupport::Row;
using testsupport::text_column;
using xbase::FieldType;
using xbase::Value;

class App : public testsupport::RunFixture {
 protected:
  void SetUp() override { create_globals(); }

  velmora::app& oapp() { return *run_.oapp; }

  // PARAMETROS in the program folder (the default folder) with the seven value columns.
  void parametros(const std::vector<Row>& rows, const std::vector<std::uint32_t>& deleted = {}) {
    make_table(kParametros,
               {text_column("NOMBRE", 50), text_column("TIPO", 1), text_column("H", 20),
                text_column("C", 100), column("N", FieldType::numeric, 12, 2),
                column("D", FieldType::date), column("T", FieldType::datetime),
                column("L", FieldType::logical), column("B", FieldType::double_, 8, 4)},
               rows, deleted);
  }
  const xbase::Value* property(const std::string& name) {
    return run_.oconfig ? run_.oconfig->propiedad(name) : nullptr;
  }

  static constexpr const char* kParametros = "C:\\Velmora\\PARAMETROS.DBF";
};

TEST_F(App, CreationValues) {
  host().facts().environment["USERNAME"] = "cajero";
  host().facts().environment["COMPUTERNAME"] = "CAJA-1";
  const velmora::app a(run_);
  EXPECT_FALSE(a.error_objeto.has_value());
  EXPECT_FALSE(a.error_hubo);
  EXPECT_FALSE(a.error_mensaje.has_value());
  EXPECT_EQ(a.datasessionid, 1);
  EXPECT_EQ(a.nrosesion, 1);
  EXPECT_EQ(a.oerror, nullptr);
  for (const std::string* folder :
       {&a.carpeta_exe, &a.carpeta_datos_sistema, &a.carpeta_backup, &a.carpeta_temporal,
        &a.usuario, &a.usuario_nombre, &a.puesto, &a.fechahora_inicio_sesion})
    EXPECT_EQ(*folder, "");
  EXPECT_EQ(a.pcuser, "cajero");
  EXPECT_EQ(a.pcname, "CAJA-1");
  EXPECT_FALSE(a.app_bloqueada);
  EXPECT_EQ(a.recurso_compartido_datos_server, "velm_data");
  EXPECT_TRUE(a.es_equipo_central);
  EXPECT_EQ(a.resolucion_ancho_minimo, 1024);
  EXPECT_EQ(a.resolucion_alto_minimo, 625);
  EXPECT_EQ(a.aplicacion_exe_file_name, "velmora.exe");
}

TEST_F(App, CreationMakesTheGivenSetCurrent) {
  const int second = run_.sessions.create();
  run_.sessions.set_current(1);
  const velmora::app a(run_, second);
  EXPECT_EQ(a.datasessionid, second);
  EXPECT_EQ(a.nrosesion, second);
  EXPECT_EQ(run_.sessions.current_number(), second);
}

TEST_F(App, LoadsTrimmedNamesAndValuesAndMarksBadNamesDeleted) {
  parametros(
      {
          {{"NOMBRE", Value("  MySQL_Servidor ")}, {"TIPO", Value("C")}, {"C", Value("  srv01  ")}},
          {{"NOMBRE", Value("sin_tipo")}, {"TIPO", Value("")}, {"C", Value("x")}},
          {{"NOMBRE", Value("con blanco")}, {"TIPO", Value("C")}, {"C", Value("x")}},
          {{"NOMBRE", Value("1digito")}, {"TIPO", Value("N")}, {"N", Value(xbase::Decimal(1))}},
          {{"NOMBRE", Value("mysql_habilitar")}, {"TIPO", Value("l")}, {"L", Value(true)}},
          {{"NOMBRE", Value("importe")},
           {"TIPO", Value("N")},
           {"N", Value(*xbase::Decimal::parse("42.50"))}},
          {{"NOMBRE", Value("borrada")}, {"TIPO", Value("C")}, {"C", Value("x")}},
          {{"NOMBRE", Value("")}, {"TIPO", Value("C")}, {"C", Value("x")}},
          {{"NOMBRE", Value("ultima")}, {"TIPO", Value("C")}, {"C", Value("z")}},
      },
      {7});
  EXPECT_TRUE(oapp().cargar_parametros());
  ASSERT_TRUE(run_.oconfig);
  ASSERT_NE(property("mysql_servidor"), nullptr);
  EXPECT_EQ(property("mysql_servidor")->text(), "srv01");
  EXPECT_EQ(property("mysql_habilitar")->logical(), true);
  EXPECT_EQ(property("importe")->number(), *xbase::Decimal::parse("42.50"));
  EXPECT_EQ(property("ultima")->text(), "z");
  EXPECT_EQ(property("sin_tipo"), nullptr);
  EXPECT_EQ(property("borrada"), nullptr);
  EXPECT_NE(property("entorno"), nullptr);  // the one declared property

  std::vector<bool> deleted;
  for (const auto& row : column_values(kParametros, "NOMBRE")) deleted.push_back(row.deleted);
  EXPECT_EQ(deleted,
            (std::vector<bool>{false, false, true, true, false, false, true, true, false}));
  EXPECT_TRUE(message_texts().empty());
}

TEST_F(App, AnUnknownTypeLetterStopsTheLoadWithItsMessage) {
  parametros({
      {{"NOMBRE", Value("antes")}, {"TIPO", Value("C")}, {"C", Value("a")}},
      {{"NOMBRE", Value("rara")}, {"TIPO", Value("Z")}},
      {{"NOMBRE", Value("despues")}, {"TIPO", Value("C")}, {"C", Value("d")}},
  });
  EXPECT_FALSE(oapp().cargar_parametros());
  ASSERT_TRUE(run_.oconfig);
  EXPECT_NE(property("antes"), nullptr);
  EXPECT_EQ(property("despues"), nullptr);
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].text,
            "Error al cargar configuraciones de la app: Variable 'Z' is not found.");
  EXPECT_EQ(dialogs_.calls()[0].code, 48);
  EXPECT_EQ(dialogs_.calls()[0].title, "Error");
}

TEST_F(App, AMissingTableFailsTheLoadAndLeavesAnEmptyObject) {
  EXPECT_FALSE(oapp().cargar_parametros());
  ASSERT_TRUE(run_.oconfig);
  EXPECT_EQ(run_.oconfig->propiedades().size(), 1u);  // entorno only
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(message_texts()[0].rfind("Error al cargar configuraciones de la app: ", 0), 0u);
}

TEST_F(App, ASecondLoadDropsARemovedRowAndKeepsTheCallersOpening) {
  parametros({{{"NOMBRE", Value("uno")}, {"TIPO", Value("C")}, {"C", Value("1")}},
              {{"NOMBRE", Value("dos")}, {"TIPO", Value("C")}, {"C", Value("2")}}});
  ASSERT_TRUE(oapp().cargar_parametros());
  EXPECT_NE(property("dos"), nullptr);

  xbase::Session& session = run_.session();
  xbase::OpenOptions shared;
  shared.exclusive = false;
  xbase::Table& held = session.use("PARAMETROS", shared);
  held.go_to(2);
  held.mark_deleted();
  ASSERT_TRUE(oapp().cargar_parametros());
  EXPECT_NE(property("uno"), nullptr);
  EXPECT_EQ(property("dos"), nullptr);
  EXPECT_TRUE(session.used("PARAMETROS"));
  EXPECT_EQ(session.aliases().size(), 1u);
}

TEST_F(App, WorkFoldersAreNewDatedFoldersUnderTheTemporaryFolder) {
  oapp().carpeta_temporal = "C:\\Velmora\\tmp\\";
  const std::string first = oapp().crear_carpeta_temporal();
  const std::string second = oapp().crear_carpeta_temporal();
  EXPECT_EQ(first.rfind("C:\\Velmora\\tmp\\20270101", 0), 0u);
  EXPECT_EQ(first.size(), std::string("C:\\Velmora\\tmp\\20270101").size() + 7);
  EXPECT_EQ(first.back(), '\\');
  EXPECT_NE(first, second);
  EXPECT_TRUE(files().folder_exists(first));
  EXPECT_TRUE(files().folder_exists(second));

  oapp().carpeta_temporal = "tmp2";  // relative: from the default folder
  EXPECT_EQ(oapp().crear_carpeta_temporal().rfind("C:\\Velmora\\tmp2\\20270101", 0), 0u);
  EXPECT_TRUE(message_texts().empty());
}

TEST_F(App, AWorkFolderThatExistsAlreadyIsNotReused) {
  // The names come from the clock: a second generator on the same clock foretells the first.
  host::UniqueNames foretold(host().clock());
  const std::string name = foretold.next();
  const std::string taken = "C:\\Velmora\\tmp\\20270101" + name.substr(name.size() - 6) + "\\";
  files().make_folders(taken);
  files().write_file(taken + "otro.txt", "another process's work");

  oapp().carpeta_temporal = "C:\\Velmora\\tmp\\";
  const std::string folder = oapp().crear_carpeta_temporal();
  EXPECT_NE(folder, taken);
  EXPECT_TRUE(files().folder_exists(folder));
  EXPECT_TRUE(files().list(folder).empty());
}

TEST_F(App, WorkFolderFailuresAreToldAndGiveNothing) {
  EXPECT_EQ(oapp().crear_carpeta_temporal(), "");
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(message_texts()[0],
            "Error: La variable 'cCarpetaTemporal' no está definida o está vacía.");
  EXPECT_EQ(dialogs_.calls()[0].code, 16);
  EXPECT_EQ(dialogs_.calls()[0].title, "Error");
  EXPECT_FALSE(files().folder_exists("C:\\Velmora\\tmp"));

  dialogs_.clear();
  oapp().carpeta_temporal = "Q:\\tmp\\";  // a drive the machine lacks
  EXPECT_EQ(oapp().crear_carpeta_temporal(), "");
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(message_texts()[0].rfind("No se pudo crear la carpeta temporal base: Q:\\tmp\\\r", 0),
            0u);
}

TEST_F(App, FolderGetters) {
  oapp().carpeta_exe = "C:\\Velmora\\";
  EXPECT_EQ(oapp().obtener_carpeta_backup(), "C:\\Velmora\\backup\\");
  EXPECT_EQ(oapp().obtener_carpeta_temporal(), "C:\\Velmora\\tmp\\");
  EXPECT_TRUE(oapp().obtener_carpeta_datos());
  EXPECT_EQ(oapp().obtener_carpeta_padre("C:\\uno\\dos\\"), "C:\\uno\\");
  EXPECT_EQ(oapp().obtener_carpeta_padre("C:\\uno\\dos"), "C:\\uno\\");
  EXPECT_EQ(oapp().obtener_carpeta_padre("sub"), "C:\\Velmora\\");
}

TEST_F(App, TheProductsFolderGetterNeedsTheProductsGlobals) {
  EXPECT_THROW(oapp().obtener_carpeta_exe(), host::Error);
  run_.plModoProduccion = true;
  run_.plSimularModoProduccion = false;
  EXPECT_EQ(oapp().obtener_carpeta_exe(), "C:\\Velmora\\");
  run_.plSimularModoProduccion = true;
  EXPECT_THROW(oapp().obtener_carpeta_exe(), host::Error);
  run_.pcCarpetaExeCliente = "C:\\Cliente\\";
  EXPECT_EQ(oapp().obtener_carpeta_exe(), "C:\\Cliente\\");
}

TEST_F(App, FolderPicker) {
  dialogs_.answer_text("C:\\Datos\\");
  EXPECT_EQ(oapp().seleccionar_carpeta(), "C:\\Datos");
  EXPECT_EQ(dialogs_.calls().back().text, "Seleccione la carpeta");
  EXPECT_EQ(oapp().seleccionar_carpeta(), "");  // cancelled
}

TEST_F(App, WorkingEnvironment) {
  const int second = run_.sessions.create();
  oapp().seteo(second);
  EXPECT_EQ(run_.sessions.current_number(), second);
  EXPECT_TRUE(run_.session().environment().deleted_hidden);
  EXPECT_FALSE(run_.session().environment().exclusive);
  EXPECT_THROW(oapp().seteo(99), host::Error);
}

}  // namespace
