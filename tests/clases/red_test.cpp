// The network class over the batch host: the data folder shared, a drive mapped to this
// machine's share and found connected by its marker, earlier mappings removed.
#include "clases/red.h"

#include "clases/config.h"
#include "host/cryptor/cryptor.h"
#include "host/state/shares.h"
#include "windows_fixture.h"

namespace {

using testsupport::WindowsRun;

class Red : public WindowsRun {
 protected:
  host::state::MappedDrives drives() { return host::state::MappedDrives(host().state()); }

  // The central machine's data folder, with the sales headers, shared as "velm_data".
  void share_data_folder() {
    write("C:\\Velmora\\data\\HEADVENTAS.DBF", "x");
    ASSERT_TRUE(velmora::red(run_).compartir_carpeta_datos());
  }
};

TEST(RedTextos, TheBatchLinesQuoteEveryValueAndDoubleItsPercentSigns) {
  EXPECT_EQ(
      velmora::detail::texto_conectar_red("Z:", "\\\\CENTRAL\\velm_data", "p%s w&rd", "ope rador"),
      "NET USE Z: \"\\\\CENTRAL\\velm_data\" \"p%%s w&rd\" /user:\"ope rador\" "
      "/persistent:yes\r\n");
  EXPECT_EQ(
      velmora::detail::texto_change_install("velm_data", "C:\\Velmora 100%\\data", "operador"),
      "NET SHARE \"velm_data\"=\"C:\\Velmora 100%%\\data\" /grant:\"operador\",CHANGE\r\n"
      "ICACLS \"C:\\Velmora 100%%\\data\" /grant \"operador\":(R,W,AD)");
}

TEST_F(Red, TheFreeDriveIsTheHighestLetterNotInUse) {
  velmora::red net(run_);
  EXPECT_EQ(net.averiguar_letra_unidad_disponible(), "Z:");
  drives().add({'Z', "\\\\OTRO\\x", "u", true});  // a mapping whose server is away still counts
  EXPECT_EQ(net.averiguar_letra_unidad_disponible(), "Y:");
  for (char letter = 'A'; letter <= 'Y'; ++letter) drives().add({letter, "\\\\OTRO\\x", "u", true});
  EXPECT_EQ(net.averiguar_letra_unidad_disponible(), "");
  std::string drive, error;
  EXPECT_FALSE(net.conectar_unidad_red("CENTRAL", "u", "p", "velm_data", drive, error));
  EXPECT_EQ(drive, "");
  EXPECT_EQ(error, "No queda una letra de unidad libre");
}

TEST_F(Red, SharingWritesTheTwoCommandsAndTheShareIsFound) {
  share_data_folder();
  EXPECT_EQ(read("C:\\Velmora\\change_install.bat"),
            "NET SHARE \"velm_data\"=\"C:\\Velmora\\data\" /grant:\"operador\",CHANGE\r\n"
            "ICACLS \"C:\\Velmora\\data\" /grant \"operador\":(R,W,AD)");
  auto share = host::state::Shares(host().state()).find("velm_data");
  ASSERT_TRUE(share);
  EXPECT_EQ(share->path, "C:\\Velmora\\data");
  auto entries = host::state::AccessLists(host().state()).entries("C:\\Velmora\\data");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rights, "(R,W,AD)");

  velmora::red net(run_);
  EXPECT_TRUE(net.carpeta_esta_compartida("c:\\velmora\\DATA\\"));
  EXPECT_TRUE(net.carpeta_esta_compartida("C:\\Velmora\\data"));
  EXPECT_FALSE(net.carpeta_esta_compartida("C:\\Velmora"));  // the parent does not match
  // Shared already under this name: NET SHARE refuses, the check still finds it.
  EXPECT_TRUE(net.compartir_carpeta("C:\\Velmora\\data\\", "otro_nombre"));
}

TEST_F(Red, EmptyFoldersAreRefused) {
  velmora::red net(run_);
  EXPECT_FALSE(net.compartir_carpeta("", "velm_data"));
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\change_install.bat"));
  EXPECT_FALSE(net.carpeta_esta_compartida("  "));
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].text, "Debe indicar la carpeta ");
  EXPECT_EQ(dialogs_.calls()[0].code, 48);
  EXPECT_EQ(dialogs_.calls()[0].title, "Atencion");
  run_.oapp->carpeta_datos_sistema = "";  // a workstation
  EXPECT_FALSE(net.compartir_carpeta_datos());
}

TEST_F(Red, AFolderHoldingAnAmpersandIsSharedAndRunsNothingElse) {
  write("C:\\A&B echo pwned> C:\\pwned.txt\\x.txt", "x");
  velmora::red net(run_);
  EXPECT_TRUE(net.compartir_carpeta("C:\\A&B echo pwned> C:\\pwned.txt", "datos & echo 100%"));
  EXPECT_FALSE(files().file_exists("C:\\pwned.txt"));
  EXPECT_TRUE(host::state::Shares(host().state()).find("datos & echo 100%"));
  // A double quote cannot be carried: refused with a message, nothing written.
  EXPECT_FALSE(net.compartir_carpeta("C:\\A\"B", "x"));
  EXPECT_NE(dialogs_.calls().back().text.find("carácter no permitido: \""), std::string::npos);
}

TEST_F(Red, AMappedShareOfThisMachineIsConnected) {
  share_data_folder();
  velmora::red net(run_);
  std::string drive = "unchanged?";
  std::string error;
  EXPECT_TRUE(
      net.conectar_unidad_red("CENTRAL", "operador", "p%ss w&rd", "velm_data", drive, error));
  EXPECT_EQ(drive, "Z:");
  EXPECT_TRUE(net.esta_unidad_conectada("Z:"));
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\conectar_red.bat"));
  auto mapped = drives().find('Z');
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->remote, "\\\\CENTRAL\\velm_data");
  EXPECT_TRUE(mapped->persistent);

  // A second mapping to the same machine replaces the first.
  EXPECT_TRUE(net.conectar_unidad_red("central", "operador", "x", "velm_data", drive, error));
  EXPECT_EQ(drive, "Z:");
  EXPECT_EQ(drives().list().size(), 1u);
}

TEST_F(Red, UserNamesReachNetUseAsTheyStand) {
  write("C:\\Velmora\\data\\HEADVENTAS.DBF", "x");
  const std::string user = "ope & rador %TEMP% 50%";
  host::state::Shares(host().state()).add({"velm_data", "C:\\Velmora\\data", {{user, "CHANGE"}}});
  velmora::red net(run_);
  std::string drive, error;
  EXPECT_TRUE(net.conectar_unidad_red("CENTRAL", user, "pw", "velm_data", drive, error));
  ASSERT_TRUE(drives().find('Z'));
  EXPECT_EQ(drives().find('Z')->user, user);
  EXPECT_FALSE(net.conectar_unidad_red("CENTRAL", "a\"b", "pw", "velm_data", drive, error));
  EXPECT_EQ(drive, "");
  EXPECT_NE(error.find("carácter no permitido"), std::string::npos);
}

TEST_F(Red, AMappingWithoutAMachineNameIsRefusedAndRemovesNothing) {
  drives().add({'Y', "\\\\CENTRAL\\velm_data", "u", true});
  velmora::red net(run_);
  for (const char* machine : {"", "   "}) {
    std::string drive = "Q:", error;
    EXPECT_FALSE(
        net.conectar_unidad_red(machine, "operador", "secreto", "velm_data", drive, error));
    EXPECT_EQ(drive, "");
    EXPECT_EQ(error, "Debe indicar el nombre del equipo central");
  }
  EXPECT_EQ(drives().list().size(), 1u);
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\conectar_red.bat"));
}

TEST_F(Red, AMappingThatFailsLeavesNoDriveAndNoBatch) {
  velmora::red net(run_);
  std::string drive, error;
  EXPECT_FALSE(net.conectar_unidad_red("OTRO", "operador", "secreto", "velm_data", drive, error));
  EXPECT_EQ(drive, "");
  EXPECT_EQ(error, "");
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\conectar_red.bat"));
  EXPECT_FALSE(net.esta_unidad_conectada("Z:"));
}

TEST_F(Red, ADriveWithoutTheMarkerIsNotConnected) {
  write("C:\\Velmora\\data\\otra.dbf", "x");
  host::state::Shares(host().state()).add({"velm_data", "C:\\Velmora\\data", {}});
  drives().add({'X', "\\\\CENTRAL\\velm_data", "operador", true});
  velmora::red net(run_);
  EXPECT_TRUE(files().folder_exists("X:\\"));
  EXPECT_FALSE(net.esta_unidad_conectada("X:"));
  EXPECT_FALSE(net.esta_unidad_conectada(""));
  EXPECT_FALSE(net.esta_unidad_conectada("Q:"));
}

TEST_F(Red, DisconnectingAMachineRemovesTheDrivesWhoseRemoteBeginsWithItsName) {
  // Every listing line also names the network ("Microsoft Windows Network"): only the remote
  // column counts.
  const struct {
    const char* machine;
    const char* left;  // the drives that stay
  } cases[] = {{"Central", "WV"}, {"C", "WV"},       {"NET", "YXW"},
               {"WORK", "YXWV"},  {"MICRO", "YXWV"}, {"", "YXWV"},
               {"  ", "YXWV"},    {"otro", "YXV"},   {"velm_data", "YXWV"}};
  velmora::red net(run_);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.machine + "\"");
    for (const auto& d : drives().list()) drives().remove(d.letter);
    drives().add({'Y', "\\\\CENTRAL\\velm_data", "u", true});
    drives().add({'X', "\\\\CENTRALITA\\datos", "u", true});
    drives().add({'W', "\\\\OTRO\\datos", "u", true});
    drives().add({'V', "\\\\NETSERVER\\datos", "u", true});
    EXPECT_EQ(net.desconectar_servidor(c.machine),
              std::string("Se eliminaron conexiones activas con ") + c.machine);
    std::string left;
    for (char letter : std::string("YXWV"))
      if (drives().find(letter)) left += letter;
    EXPECT_EQ(left, c.left);
  }
  // The listing went to TEMP, whose path holds a blank.
  EXPECT_TRUE(files().file_exists("C:\\Users\\operador\\Temp Dir\\conexiones.txt"));

  EXPECT_EQ(net.desconectar_unidad_red("W:"), "Unidad W: desconectada exitosamente.");
  EXPECT_EQ(net.desconectar_unidad_red("W:"),
            "No se pudo desconectar W:: This network connection does not exist.");
  EXPECT_EQ(net.ejecutar_comando("echo hola"), "Comando ejecutado: echo hola");
}

TEST_F(Red, TheWorkstationLinkMapsTheCentralShare) {
  host().com().register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
  share_data_folder();
  velmora::config cfg(run_);
  cfg.ubicacionarchivoconfig = "C:\\Velmora\\config.dbf";
  cfg.borrar_config_viejo();
  cfg.crear_archivo_config();
  ASSERT_TRUE(cfg.obtener_datos());
  cfg.servername = "CENTRAL";
  cfg.serveruser = "operador";
  cfg.serverpass = "clave";
  ASSERT_TRUE(cfg.actualizar_datos(cfg.servername, cfg.serveruser, cfg.serverpass, ""));
  ASSERT_TRUE(cfg.configurar_como_equipo_red());
  EXPECT_TRUE(cfg.hay_conexion_a_central());
  ASSERT_TRUE(cfg.obtener_datos());
  EXPECT_EQ(cfg.unidadred, "Z:");
  EXPECT_TRUE(cfg.hay_conexion_a_central());  // the stored drive still reaches the data
  EXPECT_EQ(drives().list().size(), 1u);
}

}  // namespace
