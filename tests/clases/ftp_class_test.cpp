#include "clases/ftp.h"

#include "formularios.h"
#include "ftp_class_support.h"

namespace {

using transfers::FtpClassTest;

constexpr const char* kNoConnection =
    "Error.No se ha establecido conexión con el servidor ftp o ésta se perdio";

TEST_F(FtpClassTest, InitTakesTheSettingsObjectElseTheToolSettings) {
  {
    velmora::ftp f(r().run);  // no settings object
    EXPECT_EQ(f.ftp_servidor_direccion, server().host());
    EXPECT_EQ(f.ftp_servidor_usuario, server().user());
    EXPECT_EQ(f.ftp_servidor_password, server().password());
    EXPECT_EQ(f.servidor_clave, server().password());
    EXPECT_EQ(f.ftp_servidor_carpeta_central, "");
    EXPECT_EQ(f.conexionhandle, 0);
    EXPECT_TRUE(f.ofile);
  }
  auto& config = r().run.oconfig.emplace();
  config.agregar_propiedad("ftp_servidor_direccion", xbase::Value("   "));
  config.agregar_propiedad("ftp_servidor_usuario", xbase::Value(" otro "));
  config.agregar_propiedad("ftp_servidor_carpeta_central", xbase::Value("  "));
  config.agregar_propiedad("ftp_servidor_carpeta_sucursal", xbase::Value(" /suc "));
  velmora::ftp f(r().run);
  EXPECT_EQ(f.ftp_servidor_direccion, server().host());  // blank falls back
  EXPECT_EQ(f.ftp_servidor_usuario, "otro");
  EXPECT_EQ(f.servidor_usuario, "otro");
  EXPECT_EQ(f.ftp_servidor_carpeta_central, "");  // blank stays blank
  EXPECT_EQ(f.ftp_servidor_carpeta_sucursal, "/suc");
  EXPECT_EQ(f.ftp_servidor_carpeta_envioprecios, "");
}

TEST_F(FtpClassTest, ConnectionOpensAndClosesWithoutMessagesOnFailure) {
  velmora::ftp f(r().run);
  EXPECT_TRUE(f.conexion_abrir());
  EXPECT_NE(f.conexionhandle, 0);
  EXPECT_NE(f.handleopen, 0);
  f.conexion_cerrar();
  EXPECT_EQ(f.conexionhandle, 0);
  EXPECT_EQ(f.handleopen, 0);

  f.servidor_direccion = "127.0.0.2";  // nothing listens there
  EXPECT_FALSE(f.conexion_abrir());
  EXPECT_EQ(f.conexionhandle, 0);
  f.servidor_direccion = server().host();
  f.servidor_clave = "wrong";
  EXPECT_FALSE(f.conexion_abrir());
  EXPECT_TRUE(r().boxes().empty());

  r().host.host().facts().internet = false;
  EXPECT_FALSE(f.conexion_abrir());
  ASSERT_EQ(r().boxes().size(), 1u);
  EXPECT_EQ(r().boxes()[0].text, "No se puede detectar la conexión a Internet");
  EXPECT_EQ(r().boxes()[0].code, 0);
}

TEST_F(FtpClassTest, FileuploadWritesInPiecesAndRecordsTheUpload) {
  velmora::ftp f(r().run);
  r().put("C:\\tmp\\precios.zip", std::string(70000, 'p'));
  EXPECT_EQ(f.fileupload("C:\\tmp\\precios.zip", "/ftp/upload"),
            velmora::ftp::sin_envio);  // no connection
  EXPECT_EQ(f.fileupload("C:\\tmp\\falta.zip", "/ftp/upload"), velmora::ftp::sin_envio);
  ASSERT_EQ(r().boxes().size(), 2u);
  EXPECT_EQ(r().boxes()[0].text, kNoConnection);
  EXPECT_EQ(r().boxes()[0].code, 48);
  EXPECT_EQ(r().boxes()[0].title, "Atención");
  EXPECT_EQ(r().boxes()[1].text, "Error.No se encuentra el archivo que intenta subir");

  ASSERT_TRUE(f.conexion_abrir());
  EXPECT_EQ(f.fileupload("C:\\tmp\\precios.zip", " /ftp/upload "), 70000);
  EXPECT_EQ(server().read("/ftp/upload/precios.zip"), std::string(70000, 'p'));
  EXPECT_EQ(f.ultimo_upload_folder, "/ftp/upload/");
  EXPECT_EQ(f.ultimo_upload_file, "precios.zip");
  EXPECT_EQ(f.ultimo_upload_size, 70000);
  EXPECT_TRUE(f.verificar_ultimo_upload());
  server().put("/ftp/upload/precios.zip", "changed");
  EXPECT_FALSE(f.verificar_ultimo_upload());
  EXPECT_EQ(f.conexionhandle, 0);  // the check closes its connection
  EXPECT_TRUE(r().host.host().files().list("C:\\Velmora\\", "_*").empty());

  ASSERT_TRUE(f.conexion_abrir());
  r().put("C:\\tmp\\vacio.txt", "");
  EXPECT_EQ(f.fileupload("C:\\tmp\\vacio.txt", "/ftp/upload/"), 0);
  EXPECT_TRUE(server().exists("/ftp/upload/vacio.txt"));
  EXPECT_EQ(f.ultimo_upload_size, 0);

  // Relative folders are taken from the folder the client entered.
  f.fijardirectorio("/ftp/upload");
  EXPECT_EQ(f.fileupload("C:\\tmp\\vacio.txt", "backups"), 0);
  EXPECT_TRUE(server().exists("/ftp/upload/backups/vacio.txt"));
}

TEST_F(FtpClassTest, FiledownloadJoinsTheFolderAndNeverReplaces) {
  server().put("/ftp/upload/transicion/tabla.dbf", "tabla");
  velmora::ftp f(r().run);
  ASSERT_TRUE(f.conexion_abrir());
  EXPECT_TRUE(f.filedownload("/ftp/upload/transicion/tabla.dbf", "C:\\tmp"));
  EXPECT_EQ(r().read("C:\\tmp\\tabla.dbf"), "tabla");
  EXPECT_FALSE(
      f.filedownload("/ftp/upload/transicion/tabla.dbf", "C:\\tmp\\otra\\/"));  // no such folder

  EXPECT_FALSE(f.filedownload("/ftp/upload/transicion/tabla.dbf", "C:\\tmp\\"));
  auto boxes = r().boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(
      boxes.back().text,
      "System error has occurred.\rSystem Error code: 80\rSystem Error message: The file exists.");
  EXPECT_EQ(boxes.back().code, 64);
  EXPECT_EQ(boxes.back().title, "ERROR");

  EXPECT_FALSE(f.filedownload("/ftp/upload/transicion/falta.dbf", "C:\\tmp\\"));
  EXPECT_FALSE(r().exists("C:\\tmp\\falta.dbf"));
  EXPECT_FALSE(
      f.filedownload("/ftp/upload/x\r\nDELE /ftp/upload/transicion/tabla.dbf", "C:\\tmp\\"));
  EXPECT_TRUE(server().exists("/ftp/upload/transicion/tabla.dbf"));
  for (const auto& box : r().boxes())
    EXPECT_EQ(box.text.find(server().password()), std::string::npos);
}

TEST_F(FtpClassTest, DeleteAndFolderOperations) {
  server().put("/ftp/upload/borrar.txt", "x");
  velmora::ftp f(r().run);
  EXPECT_FALSE(f.filedelete("/ftp/upload/borrar.txt"));
  EXPECT_EQ(r().boxes().at(0).text, kNoConnection);
  EXPECT_FALSE(f.crear_carpeta("/ftp/upload/nueva"));  // no connection, no message
  EXPECT_EQ(r().boxes().size(), 1u);

  ASSERT_TRUE(f.conexion_abrir());
  EXPECT_FALSE(f.filedelete(""));
  EXPECT_TRUE(f.filedelete("/ftp/upload/borrar.txt"));
  EXPECT_FALSE(server().exists("/ftp/upload/borrar.txt"));
  EXPECT_FALSE(f.filedelete("/ftp/upload/borrar.txt"));

  EXPECT_FALSE(f.crear_carpeta("   "));
  EXPECT_TRUE(f.crear_carpeta("/ftp/upload/nueva\\"));
  EXPECT_TRUE(server().exists("/ftp/upload/nueva"));
  EXPECT_FALSE(f.crear_carpeta("/ftp/upload/nueva"));
  EXPECT_FALSE(f.folderdelete(""));
  EXPECT_TRUE(f.folderdelete("/ftp/upload/nueva\\"));
  EXPECT_FALSE(server().exists("/ftp/upload/nueva"));
  EXPECT_FALSE(f.folderdelete("/ftp/upload/nueva"));
  f.conexion_cerrar();
  EXPECT_FALSE(f.folderdelete("/ftp/upload"));
}

TEST_F(FtpClassTest, SubirArchivoSendsTheNameInLowerCaseWithTheSettingsAccount) {
  r().put("C:\\tmp\\Backup_X.CAB", "respaldo");
  velmora::ftp f(r().run);
  f.servidor_clave = "not used for uploads";
  int reports = 0;
  EXPECT_TRUE(f.subir_archivo("C:\\tmp\\Backup_X.CAB", "/ftp/upload/backups/",
                              [&](const velmora::ftp_progreso&) { ++reports; }));
  EXPECT_EQ(server().read("/ftp/upload/backups/backup_x.cab"), "respaldo");
  EXPECT_GT(reports, 0);
  EXPECT_TRUE(r().boxes().empty());
}

TEST(FtpUploadUrl, TheFolderGoesInAsGivenAndTheNameInLowerCase) {
  transfers::ClassRun r;  // the tool's default port, 21
  velmora::ftp f(r.run);
  const auto& tool = r.host.settings().download_server;
  std::string account = "FTP://" + tool.user + ":" + tool.password.reveal() + "@" + tool.host;
  EXPECT_EQ(f.url_subida("C:\\tmp\\Backup_X.CAB", "backups"), account + ":21/backups/backup_x.cab");
  EXPECT_EQ(f.url_subida("C:\\tmp\\Backup_X.CAB", "/ftp/upload/backups/"),
            account + ":21//ftp/upload/backups//backup_x.cab");
}

// Neither the folder nor the file's name can become the host, the port or the account.
TEST(FtpUploadUrl, AnAtSignInTheFolderOrNameIsEncoded) {
  transfers::ClassRun r;
  velmora::ftp f(r.run);
  const auto& tool = r.host.settings().download_server;
  std::string account = "FTP://" + tool.user + ":" + tool.password.reveal() + "@" + tool.host;
  EXPECT_EQ(f.url_subida("C:\\tmp\\Copia@v5.CAB", "rel@127.0.0.1:2121"),
            account + ":21/rel%40127.0.0.1:2121/copia%40v5.cab");
}

TEST_F(FtpClassTest, APathHoldingAnAtSignReachesTheServerWithItsAccount) {
  server().put("/ftp/upload/rel@v5/.keep", "");
  r().put("C:\\tmp\\Copia@v5.CAB", "respaldo");
  velmora::ftp f(r().run);
  EXPECT_TRUE(f.subir_archivo("C:\\tmp\\Copia@v5.CAB", "/ftp/upload/rel@v5"));
  EXPECT_EQ(server().read("/ftp/upload/rel@v5/copia@v5.cab"), "respaldo");
  EXPECT_EQ(server().count("PASS"), 1);  // one login, accepted: the account went whole
}

TEST_F(FtpClassTest, SubirArchivoTriesThreeTimesThenSaysSo) {
  r().put("C:\\tmp\\Backup_X.CAB", "respaldo");
  server().refuse_uploads_of({"backup_x.cab"});
  velmora::ftp f(r().run);
  EXPECT_FALSE(f.subir_archivo("C:\\tmp\\Backup_X.CAB", "/ftp/upload/backups/"));
  EXPECT_EQ(server().count("STOR"), 3);
  ASSERT_EQ(r().boxes().size(), 1u);
  EXPECT_EQ(r().boxes()[0].text,
            "Ocurrio un error y no se pudo subir el archivo C:\\tmp\\Backup_X.CAB");
  EXPECT_EQ(r().boxes()[0].code, 0);
}

TEST_F(FtpClassTest, SubirArchivoWithoutANameOrLibrary) {
  velmora::ftp f(r().run);
  EXPECT_FALSE(f.subir_archivo("", "/ftp/upload/backups/"));
  r().host.host().files().remove_file("C:\\Velmora\\ftptransfer.dll");
  r().put("C:\\tmp\\a.cab", "a");
  EXPECT_FALSE(f.subir_archivo("C:\\tmp\\a.cab", "/ftp/upload/backups/"));
  auto boxes = r().boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "No indico el nombre del archivo");
  EXPECT_EQ(boxes[1].text, "File 'ftptransfer.dll' does not exist.");
  EXPECT_EQ(server().count("STOR"), 0);
}

}  // namespace
