// The runs that stop: each logs its lines, downloads nothing it should not, leaves the installed
// executable alone and removes its work folder.
#include "update_fixture.h"

namespace updatetest {
namespace {

class UpdateFailure : public UpdateRun {
 protected:
  void SetUp() override {
    UpdateRun::SetUp();
    publish();
    files().make_folders(kDatos);
  }
  // Nothing was fetched and nothing replaced.
  void expect_nothing_installed() {
    EXPECT_EQ(ftp().count("RETR"), 0);
    EXPECT_EQ(read(kExe), "old executable");
    EXPECT_TRUE(work_folders().empty());
    EXPECT_FALSE(form_.logged("Descargando las actualizaciones ... "));
  }
};

TEST_F(UpdateFailure, WebServiceDownStillAsksItAndLeavesWhatOthersKeepInTheTemporaryFolder) {
  files().write_file(std::string(kTmp) + "resto.tmp", "x");
  files().make_folders(std::string(kTmp) + "otra\\");
  soap().drop_connection("test");
  auto e = engine();
  EXPECT_FALSE(e->actualizar_sistema(form_, true, 1));
  EXPECT_EQ(form_.lines.front(), "check conexion al webserv");
  const std::vector<std::string> tail(form_.lines.end() - 2, form_.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"No se puede acceder al sistema web de actualizacion",
                                            "no conexion al webserv"}));
  EXPECT_FALSE(form_.logged("check ftp "));
  EXPECT_EQ(ftp().count("RETR"), 0);
  EXPECT_EQ(read(kExe), "old executable");
  // A run that stopped before its work folder made nothing there, so it removes nothing.
  EXPECT_EQ(read(std::string(kTmp) + "resto.tmp"), "x");
  EXPECT_TRUE(files().folder_exists(std::string(kTmp) + "otra\\"));
  EXPECT_EQ(work_folders(), std::vector<std::string>{"otra"});
}

TEST_F(UpdateFailure, AnUpdateWhoseWebServiceFailsStillTakesTheLock) {
  soap().reply_text("test", "0");
  installed_shop();
  auto e = engine("");  // no system type either: the box, the test, the lock, nothing else
  EXPECT_FALSE(e->actualizar_sistema(form_, true, 2));
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes()[0].text, "No esta definido el tipo de aplicacion a actualizar");
  EXPECT_EQ(boxes()[0].code, 48);
  EXPECT_EQ(boxes()[0].title, "Contacte a Soporte");
  EXPECT_EQ(form_.lines,
            (std::vector<std::string>{
                "Error de configuraciòn , el tipo de sistema no esta definido",
                "check conexion al webserv", "No se puede acceder al sistema web de actualizacion",
                "no conexion al webserv"}));
  EXPECT_EQ(soap().calls("test").size(), 1u);
  expect_nothing_installed();
  EXPECT_EQ(locks().back(), (std::pair<std::string, std::string>{
                                "ACTIVO", "Actualizando sistema : 01/01/2027 00:00:00"}));
}

TEST_F(UpdateFailure, DownloadServerUnreachable) {
  auto e = engine("lindaros", "127.0.0.2");  // nothing listens there
  EXPECT_FALSE(e->actualizar_sistema(form_, true, 1));
  const std::vector<std::string> tail(form_.lines.end() - 2, form_.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"No se puede acceder al servidor de actualizaciones",
                                            "No se puede acceder al servidor de actualizaciones"}));
  EXPECT_FALSE(form_.logged("chequeo tablas abiertas"));
  EXPECT_TRUE(soap().calls("obtenerCarpeta").empty());
  expect_nothing_installed();
}

TEST_F(UpdateFailure, ATableInUseStopsTheRunAndRefusesTheLock) {
  installed_shop();
  testsupport::write_table(files(), std::string(kDatos) + "VENTAS.DBF",
                           testsupport::sample_release().specs_of("ARTICULOS.DBF"), {});
  const xbase::Environment env;
  xbase::Table held =
      xbase::Table::open(files(), std::string(kDatos) + "VENTAS.DBF", xbase::OpenMode::shared, env);
  auto e = engine();
  EXPECT_FALSE(e->actualizar_sistema(form_, true, 2));
  const std::vector<std::string> tail(form_.lines.end() - 4, form_.lines.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                "Comprobando si el programa sigue abierto en la red", "chequeo tablas abiertas",
                "El programa esta abierto en alguna de las computadoras de la red, cierre el "
                "sistema en todos las computadoras",
                "programa abierto, cierrelo"}));
  expect_nothing_installed();
  EXPECT_EQ(locks(), (std::vector<std::pair<std::string, std::string>>{{"INACTIVO", ""}}));
  held.close();
}

TEST_F(UpdateFailure, NotEnoughFreeSpace) {
  soap().reply_text("obtenerTamanioArchivos", "4000000000000000000");
  auto e = engine();
  EXPECT_FALSE(e->actualizar_sistema(form_, true, 1));
  EXPECT_EQ(form_.lines.back(), "Verificando el espacio disponible en disco ...");
  EXPECT_EQ(form_.estados.back(), "No hay espacio disponible en el disco ... contacte a Soporte");
  expect_nothing_installed();
}

TEST_F(UpdateFailure, AReleaseFolderThatCannotBeFoundOrWouldRedirectTheAccount) {
  for (const char* reply : {"", "releases@127.0.0.2/v260"}) {
    SCOPED_TRACE(reply);
    form_.lines.clear();
    soap().reply_text("obtenerCarpeta", reply);
    auto e = engine();
    EXPECT_FALSE(e->actualizar_sistema(form_, true, 1));
    EXPECT_EQ(form_.lines.back(), "Error al detectar la carpeta del servidor de actualizaciones");
    EXPECT_TRUE(soap().calls("obtenerTamanioArchivos").empty());
    expect_nothing_installed();
  }
}

TEST_F(UpdateFailure, AWorkstationNeedsAllThreeTransfers) {
  central(false);
  ftp().cut_downloads_of({"infover.fpt"});
  auto e = engine();
  EXPECT_FALSE(e->actualizar_sistema(form_, false, 2));
  const std::vector<std::string> tail(form_.lines.end() - 3, form_.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "Descargando las actualizaciones ... ",
                      "Ocurrio un error al descargar las actualizaciones, no se actualizara su "
                      "sistema. Contacte a Soporte",
                      "Archivos descargados ... "}));
  EXPECT_EQ(read(kExe), "old executable");
  EXPECT_TRUE(work_folders().empty());
}

TEST_F(UpdateFailure, AMissingTransferLibraryReachesTheCallerAfterTheWorkFolderIsGone) {
  files().remove_file(std::string(kPrograma) + "ftptransfer.dll");
  auto e = engine();
  EXPECT_THROW(e->actualizar_sistema(form_, true, 1), std::exception);
  EXPECT_TRUE(work_folders().empty());
  EXPECT_EQ(read(kExe), "old executable");
}

}  // namespace
}  // namespace updatetest
