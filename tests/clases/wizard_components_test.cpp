// The wizard's component steps against the FTP server: the download routine and its progress
// line, the component check with its silent installs, the ODBC driver and the cipher component.
#include <gtest/gtest.h>

#include <QLabel>

#include <chrono>
#include <thread>

#include "clases/ftp_transfer.h"
#include "host/codepage.h"
#include "host/odbc/driver_registry.h"
#include "host/state/fonts.h"
#include "host/state/packages.h"
#include "wizard_components_support.h"

namespace {

[[maybe_unused]] testing::Environment* const qt_environment =
    testing::AddGlobalTestEnvironment(new testsupport::QtEnvironment);
[[maybe_unused]] testing::Environment* const ftp_environment =
    testing::AddGlobalTestEnvironment(new testsupport::ComponentServerEnvironment);

using testsupport::kPrograma;

class WizardComponentsTest : public testsupport::ComponentsFixture {
 protected:
  // Installers started by a batch's "start" go on by themselves: wait for their effect.
  template <typename Done>
  static bool eventually(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  // The extraction library that the compression wrapper needs in the program folder.
  void extraction_library() { files().write_file(kPrograma + "aunzip32.dll", "library"); }
  bool installed(const std::string& name) {
    for (const auto& n : host::state::installed_packages(host()))
      if (n == name) return true;
    return false;
  }
};

TEST_F(WizardComponentsTest, DownloadLogsTheFileAndKeepsThePasswordOutOfTheLog) {
  server().put("/ftp/upload/transicion/pieza.dll", "bytes");
  auto form = wizard();
  EXPECT_TRUE(form->descargar_archivo("pieza.dll", kPrograma));
  EXPECT_EQ(files().read_file(kPrograma + "pieza.dll"), "bytes");
  EXPECT_TRUE(logged("Iniciando descarga del archivo pieza.dll"));
  EXPECT_TRUE(logged("Se descargo correctamente el archivo pieza.dll"));
  EXPECT_EQ(log_bytes().find(server().password()), std::string::npos);
}

TEST_F(WizardComponentsTest, AFileMissingOnTheServerIsTriedThreeTimes) {
  auto form = wizard();
  EXPECT_FALSE(form->descargar_archivo("falta.dll", kPrograma));
  std::vector<std::string> failures;
  for (const auto& line : log_lines())
    if (line.starts_with("No se pudo descargar el archivo falta.dll")) failures.push_back(line);
  EXPECT_EQ(failures, (std::vector<std::string>{
                          "No se pudo descargar el archivo falta.dll... intentando nuevamente 1",
                          "No se pudo descargar el archivo falta.dll... intentando nuevamente 2",
                          "No se pudo descargar el archivo falta.dll... intentando nuevamente 3"}));
  EXPECT_FALSE(files().file_exists(kPrograma + "falta.dll"));
}

TEST_F(WizardComponentsTest, ProgressLineRoundsAndLeavesOutAnUnknownTotal) {
  auto form = wizard();
  struct Case {
    std::uint64_t received, total;
    std::string line;
  };
  for (const Case& c :
       {Case{1, 3, "Descargando archivo  33 % completado "},
        Case{2, 3, "Descargando archivo  67 % completado "}, Case{0, 0, "Descargando archivo  "}}) {
    form->actualizar_estado_descarga("Descargando archivo ", {c.received, c.total});
    EXPECT_EQ(log_lines().back(), c.line);
    ASSERT_EQ(dialogs_.calls().back().kind, "status");
    EXPECT_EQ(dialogs_.calls().back().text, c.line);
  }
  // The status page's own text is not the progress line's place.
  const auto* lblmensaje = form->findChild<QLabel*>("lblmensaje");
  ASSERT_NE(lblmensaje, nullptr);
  EXPECT_EQ(lblmensaje->text().toStdString().find("completado"), std::string::npos);
}

TEST_F(WizardComponentsTest, ComponentCheckFetchesRegistersAndInstallsWhatIsMissing) {
  packages_.put_all(server());
  files().make_folders(kPrograma + "tmp");
  files().write_file(kPrograma + "gdiplus.dll", "already here");
  // A control whose class can already be created is not registered again.
  host().com().register_class("COMCTL.ProgCtrl.1", "C:\\Windows\\System32\\comctl32.ocx");
  auto form = wizard();

  EXPECT_TRUE(form->verificar_descargar_componentes());

  for (const auto& name : testsupport::component_file_names())
    EXPECT_TRUE(files().file_exists(kPrograma + name)) << name;
  EXPECT_EQ(files().read_file(kPrograma + "gdiplus.dll"), "already here");
  EXPECT_EQ(retrievals("gdiplus.dll"), 0);
  EXPECT_FALSE(logged("Iniciando descarga del archivo gdiplus.dll"));
  EXPECT_EQ(retrievals("ftptransfer.dll"), 0);

  EXPECT_TRUE(host().com().is_registered("MSComctlLib.SBarCtrl.2"));
  EXPECT_TRUE(host().com().is_registered("HASAR.FISCAL.1"));
  EXPECT_TRUE(logged("Se registro exitosamente mscomctl.ocx"));
  EXPECT_FALSE(logged("Se registro exitosamente comctl32.ocx"));
  EXPECT_TRUE(host().com().classes_of(kPrograma + "comctl32.ocx").empty());

  EXPECT_EQ(host::state::session_fonts(host()).size(), 2u);
  EXPECT_TRUE(logged("Se agrego la fuente velmora_mono.ttf"));
  for (const char* line :
       {"Se descargo el archivo de fuentes", "Se descomprimio el archivo de fuentes",
        "Se instalaron las fuentes ", "Se descomprimio soap"})
    EXPECT_TRUE(logged(line)) << line;
  EXPECT_TRUE(files().list(kPrograma + "tmp\\", "*.ttf").empty());
  EXPECT_FALSE(files().file_exists(kPrograma + "tmp\\fuentes.zip"));

  EXPECT_TRUE(logged("Falta libreria de comunicacion web "));
  EXPECT_TRUE(logged("SOAP Toolkit fue instalado correctamente"));
  EXPECT_TRUE(eventually([&] { return host().com().is_registered("MSSOAP.SoapClient30"); }));

  EXPECT_TRUE(logged("Visual C++ 2010 Redistributable (x86 - 32 bits)instalado correctamente"));
  EXPECT_TRUE(eventually([&] { return installed("vcredist_x86") && installed("vcredist_x64"); }));

  EXPECT_EQ(files().read_file(kPrograma + "vcredist_x64_install.bat"),
            " cd \"C:\\Velmora\\\" \r\n start vcredist_x64.exe /q \r\n");
  EXPECT_EQ(files().read_file(kPrograma + "soap_install.bat"),
            " cd \"C:\\Velmora\\\" \r\n start soapsdk.msi /passive /quiet \r\n");
}

TEST_F(WizardComponentsTest, SoapClientThatCanBeCreatedNeedsNoDownload) {
  packages_.put_soap(server());
  host().com().register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");
  auto form = wizard();
  EXPECT_TRUE(form->verificar_soap());
  EXPECT_EQ(retrievals("soap.zip"), 0);
  EXPECT_FALSE(files().file_exists(kPrograma + "soap_install.bat"));
}

TEST_F(WizardComponentsTest, RuntimeInstallBatchIsWrittenAfreshAndAMissingInstallerGivesTrue) {
  auto form = wizard();
  // No installer in the program folder: the step still answers true. A second run (a retry)
  // finds the first run's batch and does not start the installer twice.
  EXPECT_TRUE(form->vcredist_instalar_silent("x86"));
  EXPECT_TRUE(form->vcredist_instalar_silent("x86"));
  EXPECT_EQ(files().read_file(kPrograma + "vcredist_x86_install.bat"),
            " cd \"C:\\Velmora\\\" \r\n start vcredist_x86.exe /q \r\n");
}

TEST_F(WizardComponentsTest, AnInstallerThatIsNotTheNamedPackageInstallsNothingAndSaysSo) {
  files().write_file(kPrograma + "vcredist_x64.exe", "MZ something else");
  auto form = wizard();
  EXPECT_TRUE(form->vcredist_instalar_silent("x64"));
  EXPECT_FALSE(installed("vcredist_x64"));
  EXPECT_TRUE(logged("Visual C++ 2010 Redistributable (x64 - 32 bits)no se instalo"));
  EXPECT_FALSE(logged("Visual C++ 2010 Redistributable (x64 - 32 bits)instalado correctamente"));
}

TEST_F(WizardComponentsTest, ASoapPackageThatRegistersNothingIsAFailedInstall) {
  // The archive arrives and unpacks, but its installer is not the toolkit's.
  server().put("/ftp/upload/transicion/soap.zip",
               testsupport::zip_bytes({{"soapsdk.msi", "not an installer"}}));
  extraction_library();
  auto form = wizard();
  EXPECT_FALSE(form->verificar_soap());
  EXPECT_FALSE(host().com().is_registered("MSSOAP.SoapClient30"));
  EXPECT_TRUE(logged("Se descomprimio soap"));
  EXPECT_TRUE(logged(host::cp1252::from_utf8("Hubo un error en la instalación. Código: 0")));
  EXPECT_FALSE(logged("SOAP Toolkit fue instalado correctamente"));
}

TEST_F(WizardComponentsTest, FontAndSoapStepsSayWhenNothingArrived) {
  extraction_library();
  files().make_folders(kPrograma + "tmp");
  auto form = wizard();
  form->fuentes_descargar();
  form->fuentes_descomprimir();
  form->fuentes_instalar();
  EXPECT_FALSE(form->soap_descargar());
  form->soap_descomprimir();
  for (const char* line :
       {"No se descargo el archivo de fuentes", "No se descomprimio el archivo de fuentes",
        "No se instalaron las fuentes ", "No se descomprimio soap"})
    EXPECT_TRUE(logged(line)) << line;
  for (const char* line :
       {"Se descargo el archivo de fuentes", "Se descomprimio el archivo de fuentes",
        "Se instalaron las fuentes ", "Se descomprimio soap"})
    EXPECT_FALSE(logged(line)) << line;
}

TEST_F(WizardComponentsTest, OdbcDriverIsInstalledIntoTheHostsDriverRegistration) {
  if (host::odbc::mariadb_driver_library().empty()) GTEST_SKIP() << "odbc-mariadb missing";
  packages_.put_driver(server());
  extraction_library();
  auto form = wizard();
  EXPECT_TRUE(form->instalar_cliente_odbc());
  const auto registry = host::odbc::DriverRegistry::of(host().state());
  EXPECT_TRUE(registry.contains(host::odbc::kMySqlDriverName));
  EXPECT_EQ(registry.library(host::odbc::kMySqlDriverName), host::odbc::mariadb_driver_library());
  EXPECT_TRUE(logged("El cliente ODBC de 32 bits fue instalado correctamente"));
  EXPECT_FALSE(files().file_exists(kPrograma + "mysql-connector-win32.zip"));
  EXPECT_EQ(files().read_file(kPrograma + "mysql-connector-win32\\install.bat"),
            testsupport::driver_install_batch());
  EXPECT_TRUE(files().file_exists(kPrograma + "mysql-connector-win32\\bin\\myodbc5.dll"));
  EXPECT_TRUE(message_texts().empty());

  // A second run uninstalls and installs again.
  EXPECT_TRUE(form->instalar_cliente_odbc());
  EXPECT_TRUE(logged("El cliente ODBC de 32 bits fue desinstalado correctamente"));
}

TEST_F(WizardComponentsTest, OdbcInstallStatusesChooseResultAndMessage) {
  struct Case {
    int status;
    bool result;
    std::string box;
  };
  for (const Case& c :
       {Case{3, true, ""}, Case{4, false, "Could not register the driver."},
        Case{1, false,
             "Could not find Connector/ODBC drivers. Have you run this script from the "
             "installation directory?"},
        Case{7, false, ""}}) {
    packages_.put_driver(server());
    extraction_library();
    server().put("/ftp/upload/transicion/Install.bat",
                 "@echo off\r\nexit /b " + std::to_string(c.status) + "\r\n");
    auto form = wizard();
    const std::size_t before = message_texts().size();
    EXPECT_EQ(form->instalar_cliente_odbc(), c.result) << c.status;
    const auto boxes = message_texts();
    if (c.box.empty())
      EXPECT_EQ(boxes.size(), before) << c.status;
    else
      EXPECT_EQ(boxes.back(), c.box) << c.status;
  }
}

TEST_F(WizardComponentsTest, MissingCipherComponentIsDownloadedAndInstalled) {
  packages_.put_cryptor(server());
  host().com().unregister_class("xitechcryptor.cryptor");
  auto form = wizard();
  EXPECT_TRUE(host().com().is_registered("xitechcryptor.cryptor"));
  EXPECT_TRUE(logged("Se descargo libreria de encriptado correctamente"));
  EXPECT_TRUE(logged("Xitech instalado correctamente"));
  EXPECT_TRUE(logged("Se registro libreria de encriptado correctamente"));
  EXPECT_EQ(files().read_file(kPrograma + "xitech_install.bat"),
            " cd \"C:\\Velmora\\\" \r\n start cryptor.exe /s \r\n");
  EXPECT_TRUE(files().file_exists(kPrograma + "cryptor.xcb"));
}

TEST_F(WizardComponentsTest, CipherComponentMissingOnTheServerIsReported) {
  auto form = wizard();
  host().com().unregister_class("xitechcryptor.cryptor");
  form->verificar_xitech();
  EXPECT_TRUE(logged("Error al descargar libreria de encriptado"));
  EXPECT_FALSE(files().file_exists(kPrograma + "xitech_install.bat"));
}

}  // namespace
