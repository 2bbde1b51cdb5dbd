// The engine's services for the product's screens, its creation, its status texts and the
// product's start.
#include <chrono>
#include <filesystem>
#include <thread>

#include "clases/cryp.h"
#include "host/error.h"
#include "update_fixture.h"

namespace updatetest {
namespace {

class UpdateServices : public UpdateRun {
 protected:
  // A key under which the enciphered phrase holds a blank and a backslash before a double
  // quote: what a command line splits or unescapes unless the phrase is handed over whole.
  UpdateServices() {
    cipher_key_ =
        "upLavMlYTbYDe4aLogmV6F2RqAMMrxxzQ5gIq2hSZMxED7B0oDQn20gHr1yD3KOayC9ZBOaJRuJQD7ij";
  }

  // The installed version record, as the product's production run reads it.
  void installed_version(const std::string& version) {
    run_->plModoProduccion = true;
    testsupport::write_table(
        files(), std::string(kPrograma) + "INFOVER.DBF",
        {xbase::FieldSpec{.name = "FECHA", .type = xbase::FieldType::date, .width = 8},
         xbase::FieldSpec{.name = "HORA", .type = xbase::FieldType::character, .width = 8},
         xbase::FieldSpec{.name = "VERSION", .type = xbase::FieldType::character, .width = 20},
         xbase::FieldSpec{.name = "NRO", .type = xbase::FieldType::numeric, .width = 10},
         xbase::FieldSpec{.name = "SISTEMA", .type = xbase::FieldType::character, .width = 20}},
        {{{"VERSION", xbase::Value(version)}, {"SISTEMA", xbase::Value("lindaros")}}});
  }
  // A program that records where it ran and with what, in the folder it ran in.
  void stand_in(const std::string& windows_path) {
    files().write_file(
        windows_path,
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > started.tmp\n"
        "mv started.tmp started.txt\n");
    std::filesystem::permissions(host_->native(windows_path), std::filesystem::perms::owner_all);
  }
  std::string started() {
    const std::string path = std::string(kPrograma) + "started.txt";
    for (int i = 0; i < 100 && !files().file_exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return files().file_exists(path) ? read(path) : std::string();
  }
};

TEST_F(UpdateServices, CreationTracesTheFoldersAndTakesTheAccountAndTheServiceAddress) {
  const int session = run_->sessions.current_number();
  auto e = engine("lindaros", "descargas.example");
  EXPECT_EQ(run_->sessions.current_number(), session);
  EXPECT_EQ(trace(),
            "C:\\Velmora\\data\\\r\nC:\\Velmora\\\r\nC:\\Velmora\\backup\\\r\n"
            "C:\\Velmora\\tmp\\\r\n");
  EXPECT_EQ(e->oftp.servidor_direccion, "descargas.example");
  EXPECT_EQ(e->oftp.servidor_clave, ftp().password());
  EXPECT_EQ(e->ows.server_url, soap().base());
  EXPECT_EQ(e->app_file, "velmora.exe");
  EXPECT_EQ(e->app_auxiliar, "velmupdate.exe");
  EXPECT_TRUE(e->es_equipo_servidor);

  // A blank host keeps the account of the settings; a blank system type takes the record's.
  installed_version("2.5.13");
  run_->pc_datos_servidor.reset();
  auto other = std::make_unique<velmora::update>(*run_, "  ", " ", "u", "p");
  EXPECT_EQ(other->oftp.servidor_direccion, "127.0.0.1");
  EXPECT_EQ(other->sistema, "lindaros");
  EXPECT_FALSE(other->es_equipo_servidor);

  host_->host().com().unregister_class(host::Cryptor::kProgId);
  EXPECT_THROW(engine(), std::exception);
}

TEST_F(UpdateServices, StatusTextsGoToTheActiveWindowElseToTheContainer) {
  auto e = engine();
  RecordingForm activa;
  e->actualizar_estado_actualizacion("paso", 40);
  e->ventana_activa = [&activa] { return &activa; };
  e->actualizar_estado_actualizacion("otro paso");
  EXPECT_EQ(form_.estados, std::vector<std::string>{"paso"});
  EXPECT_EQ(form_.porcentajes, std::vector<std::optional<int>>{40});
  EXPECT_EQ(activa.estados, std::vector<std::string>{"otro paso"});

  // Transfer progress: truncated percentages, each text once; a total of 0 shows the bare text
  // to the container.
  e->actualizar_estado_descargar("Descargando la aplicacion", {1, 3});
  e->actualizar_estado_descargar("Descargando la aplicacion", {1, 3});
  e->actualizar_estado_descargar("Descargando la aplicacion", {3, 3});
  EXPECT_EQ(activa.estados,
            (std::vector<std::string>{"otro paso", "Descargando la aplicacion 33 % completado ",
                                      "Descargando la aplicacion 100 % completado "}));
  e->actualizar_estado_descargar("Descargando la base de datos", {10, 0});
  EXPECT_EQ(form_.estados.back(), "Descargando la base de datos");
}

TEST_F(UpdateServices, ReleaseComparisonByVersionPartsWithTheNumbersInTheTrace) {
  struct Case {
    const char* installed;
    const char* released;
    bool required;
    const char* web_line;
  } cases[] = {{"2.5.13", "2.6.1", true, "version exe: 2513\r\nversion web: 261"},
               {"2.6.1", "2.5.13", false, "version exe: 261\r\nversion web: 2513"},
               {"2.5.13", "3.0", true, "version exe: 2513\r\nversion web: 30"},
               {"2.5", "2.6", true, "version exe: 25\r\nversion web: 26"},
               {"2.6", "2.6.0", false, "version exe: 26\r\nversion web: 260"},
               {"2.6", "2.6", false, "version exe: 26\r\nversion web: 26"}};
  auto e = engine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    installed_version(c.installed);
    e->oversion.obtener_datos_sistema();
    soap().reply_text("obtenerUltimaVersion", c.released);
    EXPECT_EQ(e->requiere_actualizar_sistema(), c.required);
    EXPECT_NE(trace().find(c.web_line), std::string::npos);
  }
  soap().drop_connection("obtenerUltimaVersion");
  EXPECT_FALSE(e->requiere_actualizar_sistema());
  EXPECT_NE(trace().find("version exe: 26\r\nversion web: 0\r\n"), std::string::npos);
}

TEST_F(UpdateServices, ReleaseNotesOrTheEmptyText) {
  auto e = engine();
  soap().reply_text("obtenerNotasUltimaVersion", "Mejoras en facturacion");
  EXPECT_EQ(e->obtener_notas_ultima_version(), "Mejoras en facturacion");
  soap().reply_fault("obtenerNotasUltimaVersion", "SOAP-ENV:Server", "caido");
  EXPECT_EQ(e->obtener_notas_ultima_version(), "");
}

TEST_F(UpdateServices, TheAuxiliaryUpdaterIsFetchedFromTheReleaseFolderAndStartedWithItsPhrase) {
  soap().reply_text("obtenerCarpeta", "/" + std::string(kRelease));
  ftp().put("/" + std::string(kRelease) + "/velmupdate.exe", "updater");
  auto e = engine();
  EXPECT_TRUE(e->descargar_app_auxiliar());
  EXPECT_EQ(read(std::string(kPrograma) + "velmupdate.exe"), "updater");
  EXPECT_TRUE(form_.shown("Descargando archivos auxiliares 100 % completado "));
  soap().reply_text("obtenerCarpeta", "x@127.0.0.2/");
  EXPECT_FALSE(e->descargar_app_auxiliar());

  const std::string cifrada = velmora::cryp(*run_).encriptar(kFrase);
  ASSERT_NE(cifrada.find(' '), std::string::npos);
  ASSERT_NE(cifrada.find("\\\""), std::string::npos);
  // Two blanks before the phrase, one after it; the phrase quoted, as one word.
  const std::string linea = e->linea_actualizador();
  EXPECT_EQ(linea,
            "C:\\Velmora\\velmupdate.exe lindaros  " + velmora::argumento_de_linea(cifrada) + " ");
  EXPECT_EQ(velmora::partir_argumentos(linea),
            (std::vector<std::string>{"C:\\Velmora\\velmupdate.exe", "lindaros", cifrada}));
  stand_in(std::string(kPrograma) + "velmupdate.exe");
  e->abrir_actualizador();
  std::string expected = host_->native(kPrograma);
  if (expected.back() == '/') expected.pop_back();
  EXPECT_EQ(started(), expected + "\n[lindaros]\n[" + cifrada + "]\n");
}

TEST_F(UpdateServices, TheUpdaterNeedsItsPhraseSetting) {
  auto e = engine();
  EXPECT_NO_THROW(e->linea_actualizador());
  // Another host whose settings lack the phrase.
  testsupport::TestHost bare;
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run(bare.host(), dialogs);
  bare.host().com().register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
  run.oapp = std::make_unique<velmora::app>(run);
  velmora::update sin_frase(run, "lindaros", "", "", "");
  EXPECT_THROW(sin_frase.abrir_actualizador(), host::Error);
}

TEST_F(UpdateServices, TheProductStartsInTheProgramFolderWithoutWaiting) {
  auto e = engine();
  stand_in(kExe);
  e->abrir_aplicacion();
  std::string expected = host_->native(kPrograma);
  if (expected.back() == '/') expected.pop_back();
  EXPECT_EQ(started(), expected + "\n");
  files().remove_file(kExe);
  EXPECT_THROW(e->abrir_aplicacion(), host::Error);
}

TEST_F(UpdateServices, PlainCopyOfTheNewExecutableTracesAndReportsItsOutcome) {
  auto e = engine();
  e->carpeta_temporal = std::string(kTmp) + "20270101abcdef\\";
  files().make_folders(e->carpeta_temporal);
  files().write_file(e->carpeta_temporal + "velmora.exe", "fresh");
  e->copiar_nuevo_exe();
  EXPECT_EQ(read(kExe), "fresh");
  EXPECT_NE(trace().find("en metodo copiar_nuevo_exe\r\narchivo origen: C:\\Velmora\\tmp\\"
                         "20270101abcdef\\velmora.exe\r\narchivo destino: C:\\Velmora\\velmora.exe"
                         "\r\nANTES DEL TRY\r\nintentemos copiar el archivo exe\r\n"),
            std::string::npos);
  EXPECT_EQ(form_.estados.back(),
            "Tu sistema fue actualizado , en breves se abrira la nueva version del programa");

  files().remove_file(e->carpeta_temporal + "velmora.exe");
  e->copiar_nuevo_exe();
  EXPECT_EQ(read(kExe), "fresh");
  EXPECT_EQ(form_.estados.back(),
            "No se pudo instalar la nueva version, posiblemente el sistema estuvo abierto durante "
            "la actualizacion");
}

}  // namespace
}  // namespace updatetest
