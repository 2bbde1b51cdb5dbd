// The Windows integration steps against the host state: the copy of the program folder, the
// temporary folder, file sharing and the data share, the firewall rules, the shortcut and the
// uninstall entry.
#include "clases/wizard_steps_fixture.h"
#include "host/codepage.h"
#include "host/state/firewall.h"
#include "host/state/registry.h"
#include "host/state/shares.h"
#include "host/state/shortcuts.h"
#include "host/win_path.h"

namespace {

using testsupport::kDatos;
using testsupport::kPrograma;

constexpr const char* kDesinstalar =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";
constexpr const char* kEscritorio = "C:\\Users\\operador\\Desktop";

class WizardWindows : public testsupport::WizardSteps {
 protected:
  host::state::Firewall firewall() { return host::state::Firewall(host().state()); }
};

TEST_F(WizardWindows, TheProgramFolderIsCopiedIntoATimeStampedFolderMadeOnTheWay) {
  auto form = wizard("2", true);
  files().make_folders(kPrograma + "data\\vacia");
  files().write_file(kDatos + "CLIENTES.DBF", "rows");
  test_host_.clock().set({2025, 2, 1, 9, 5, 3, 0});
  const std::string destino = "C:\\Luskix\\BACKUP\\nuevo";  // missing, no trailing backslash

  EXPECT_TRUE(form->backup_carpeta(" " + kPrograma + " ", destino));
  const std::string copia = destino + "\\01022025_090503\\";
  EXPECT_EQ(files().read_file(copia + "data\\CLIENTES.DBF"), "rows");
  EXPECT_TRUE(files().folder_exists(copia + "data\\vacia"));
  EXPECT_TRUE(files().file_exists(copia + "setup.dbf"));
  EXPECT_FALSE(files().file_exists(kPrograma + "backup_carpeta.bat"));
  EXPECT_TRUE(logged("Realizado el backup de la instalacion anterior !!!"));
  EXPECT_TRUE(logged("Backup completado en: " + destino + "\\01022025_090503"));
}

TEST_F(WizardWindows, TheBackupPagesFolderNamesCannotChangeTheCopyCommand) {
  auto form = wizard("2", true);
  files().write_file(kPrograma + "velmora.exe", "program");
  // A percent sign is part of the name, not a variable.
  EXPECT_TRUE(form->backup_carpeta(kPrograma, "C:\\Copias %TEMP% & x"));
  EXPECT_EQ(files().read_file("C:\\Copias %TEMP% & x\\01012027_103000\\velmora.exe"), "program");
  // A double quote would end the quotes: refused, nothing copied.
  EXPECT_FALSE(form->backup_carpeta(kPrograma, "C:\\Copias\" & echo x"));
  EXPECT_TRUE(logged("Error al realizar el backup."));
}

TEST_F(WizardWindows, AMissingSourceIsShownAndABlankFolderDoesNothing) {
  auto form = wizard("2", true);
  const std::string before = log_bytes();
  EXPECT_FALSE(form->backup_carpeta("C:\\NoExiste", "C:\\Luskix\\BACKUP"));
  EXPECT_EQ(message_texts().back(), "La carpeta de origen no existe.");
  EXPECT_FALSE(form->backup_carpeta(kPrograma, "  "));
  EXPECT_FALSE(form->backup_carpeta("", "C:\\Luskix\\BACKUP"));
  EXPECT_EQ(log_bytes(), before);
  EXPECT_FALSE(files().folder_exists("C:\\Luskix\\BACKUP\\01012027_103000"));
}

TEST_F(WizardWindows, TheTemporaryFolderAndTheDataShare) {
  auto form = wizard("1", true);
  form->crear_carpeta_temporal();
  form->crear_carpeta_temporal();
  EXPECT_TRUE(files().folder_exists(kPrograma + "tmp"));

  form->carpeta_datos_compartir();
  EXPECT_TRUE(logged("El sistema fue habilitado para los equipos de red"));
  const auto share = host::state::Shares(host().state()).find("velm_data");
  ASSERT_TRUE(share);
  EXPECT_TRUE(host::winpath::iequals(share->path, "C:\\Velmora\\data"));
}

TEST_F(WizardWindows, FileSharingAndTheFirewallRulesAreSwitchedOn) {
  auto form = wizard("1", true);
  form->habilitar_compartir_archivos();
  form->firewall_habilitar_mysql();
  form->firewall_habilitar_velmora();
  EXPECT_TRUE(logged("Se habilito el servicio Compartir archivos e impresoras"));
  EXPECT_TRUE(logged("Se habilito el servidor de datos en el firewall"));
  EXPECT_TRUE(logged("Velmora fue habilitado en el firewall"));
  EXPECT_TRUE(
      eventually([&] { return firewall().group_enabled("File and Printer Sharing") == true; }));
  EXPECT_TRUE(eventually([&] { return !firewall().rules_named("VelmoraServer").empty(); }));
  EXPECT_TRUE(eventually([&] { return !firewall().rules_named("VelmoraApp").empty(); }));
  EXPECT_EQ(firewall().rules_named("VelmoraServer").at(0).local_port, "3306");
}

TEST_F(WizardWindows, AProgramPathTheFirewallCommandCannotCarryIsLoggedWithTheReason) {
  auto form = wizard("1", true);
  const std::string carpeta = "C:\\Velmora & Co\\";
  files().make_folders(carpeta);
  form->carpeta_actual_sistema(carpeta);
  form->firewall_habilitar_velmora();
  const std::string log = host::cp1252::to_utf8(log_bytes(carpeta));
  EXPECT_NE(log.find(" - No se pudo habilitar Velmora en el firewall\r\n"), std::string::npos);
  EXPECT_NE(log.find(" - La ruta del programa contiene un carácter no permitido en un comando: &"),
            std::string::npos)
      << log;
  EXPECT_TRUE(firewall().rules_named("VelmoraApp").empty());
}

TEST_F(WizardWindows, AWorkstationOpensNoDatabasePort) {
  auto form = wizard("1", false);
  const std::string before = log_bytes();
  form->firewall_habilitar_mysql();
  EXPECT_EQ(log_bytes(), before);
  form->firewall_habilitar_velmora();
  EXPECT_TRUE(eventually([&] { return !firewall().rules_named("VelmoraApp").empty(); }));
  EXPECT_TRUE(firewall().rules_named("VelmoraServer").empty());
}

TEST_F(WizardWindows, TheShortcutPointsAtTheProductAndASecondOneReplacesIt) {
  host().facts().desktop_folder = kEscritorio;
  files().make_folders(kEscritorio);
  auto form = wizard("1", true);
  form->crear_acceso_directo_app("C:\\Velmora", "velmora.exe");
  form->crear_acceso_directo_app("C:\\Velmora", "velmora.exe");

  const auto desktop = files().list(kEscritorio);
  ASSERT_EQ(desktop.size(), 1u);
  EXPECT_EQ(desktop[0].name, "velmora.lnk");
  const auto acceso =
      host::state::read_shortcut(files(), std::string(kEscritorio) + "\\velmora.lnk");
  ASSERT_TRUE(acceso);
  EXPECT_EQ(acceso->target, "C:\\Velmora\\velmora.exe");
  EXPECT_EQ(acceso->description, "Velmora App");
  EXPECT_EQ(acceso->working_folder, "C:\\Velmora");
  EXPECT_EQ(acceso->icon, "C:\\Velmora\\velmora.exe,0");
  EXPECT_TRUE(logged("Creando el acceso directo en el escritorio"));
  EXPECT_TRUE(logged("Se creo el acceso directo "));
}

TEST_F(WizardWindows, TheUninstallEntryHoldsSixValues) {
  auto form = wizard("1", true);
  EXPECT_TRUE(form->registrar_app_en_windows(kPrograma, kPrograma + "velmora.exe"));
  const host::state::Registry registry(host().state());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DisplayName", "Velmora"},     {"DisplayVersion", "1.0.0"},
      {"Publisher", "Velmora"},       {"UninstallString", kPrograma + "velmora_uninstall.exe"},
      {"InstallLocation", kPrograma}, {"DisplayIcon", kPrograma + "velmora.exe"}};
  for (const auto& [name, data] : expected) {
    const auto value = registry.get(kDesinstalar, name);
    ASSERT_TRUE(value) << name;
    EXPECT_EQ(value->data, data) << name;
    EXPECT_EQ(value->type, "REG_SZ");
  }
  EXPECT_TRUE(logged("Registro finalizado"));
}

TEST_F(WizardWindows, WithoutAdministratorRightsTheEntryFailsAndTheRunGoesOn) {
  auto form = wizard("1", true);
  host().facts().administrator = false;
  EXPECT_FALSE(form->es_usuario_admin());
  EXPECT_TRUE(form->registrar_app_en_windows(kPrograma, kPrograma + "velmora.exe"));
  EXPECT_TRUE(logged("Error al registrar la app en windows (2)"));
  EXPECT_TRUE(logged("Registro finalizado"));
  EXPECT_TRUE(host::state::Registry(host().state()).values(kDesinstalar).empty());
}

}  // namespace
