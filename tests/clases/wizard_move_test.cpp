// The move of a transition's data files from the program folder into the data folder.
#include <sys/stat.h>

#include "clases/wizard_steps_fixture.h"

namespace {

using testsupport::kDatos;
using testsupport::kPrograma;

class WizardMove : public testsupport::WizardSteps {};

TEST_F(WizardMove, TheEarlierProductsTablesMoveAndTheResourceTableAndConfigurationStay) {
  auto form = wizard("3", true);
  for (const char* name :
       {"CLIENTES.DBF", "clientes.fpt", "Clientes.CDX", "foxuser.dbf", "FOXUSER.FPT", "config.dbf",
        "CONFIG.CDX", "TIPOCONFIG.DBF", "FOXUSER2.DBF"})
    files().write_file(kPrograma + name, std::string("program ") + name);
  files().write_file(kDatos + "CLIENTES.DBF", "older copy in the data folder");
  files().write_file(kPrograma + "notas.txt", "not a table");

  EXPECT_TRUE(form->mover_archivos_a_nueva_carpeta_datos());
  // Product tables whose names merely hold those of the tables that stay move too.
  for (const char* name : {"CLIENTES.DBF", "clientes.fpt", "Clientes.CDX", "setup.dbf",
                           "TIPOCONFIG.DBF", "FOXUSER2.DBF"}) {
    EXPECT_TRUE(files().file_exists(kDatos + name)) << name;
    EXPECT_FALSE(files().file_exists(kPrograma + name)) << name;
  }
  EXPECT_EQ(files().read_file(kDatos + "CLIENTES.DBF"), "program CLIENTES.DBF");
  // A table stays or goes with all its files: the configuration keeps its index beside it.
  for (const char* name : {"foxuser.dbf", "FOXUSER.FPT", "config.dbf", "CONFIG.CDX", "notas.txt"})
    EXPECT_TRUE(files().file_exists(kPrograma + name)) << name;
  EXPECT_EQ(log_bytes().find("No se pudo mover"), std::string::npos);
  // Nothing of the move is left in the data folder.
  for (const auto& entry : files().list(kDatos))
    EXPECT_FALSE(entry.name.starts_with("~")) << entry.name;
}

TEST_F(WizardMove, ATableThatCannotBeCopiedWholeLeavesBothSetsAsTheyWere) {
  auto form = wizard("3", true);
  for (const char* name : {"CLIENTES.DBF", "CLIENTES.CDX", "ARTICULOS.DBF"})
    files().write_file(kPrograma + name, std::string("new ") + name);
  for (const char* name : {"CLIENTES.DBF", "CLIENTES.CDX"})
    files().write_file(kDatos + name, std::string("old ") + name);
  // The data folder's index cannot be replaced (read-only, as Windows keeps it).
  ::chmod(test_host_.native(kDatos + "CLIENTES.CDX").c_str(), 0444);

  EXPECT_FALSE(form->mover_archivos_a_nueva_carpeta_datos());
  for (const char* name : {"CLIENTES.DBF", "CLIENTES.CDX"}) {
    EXPECT_EQ(files().read_file(kDatos + name), std::string("old ") + name);
    EXPECT_EQ(files().read_file(kPrograma + name), std::string("new ") + name);
    EXPECT_TRUE(logged("No se pudo mover el archivo : " + kPrograma + name)) << name;
  }
  // The other tables still move.
  EXPECT_EQ(files().read_file(kDatos + "ARTICULOS.DBF"), "new ARTICULOS.DBF");
  EXPECT_FALSE(files().file_exists(kPrograma + "ARTICULOS.DBF"));
}

TEST_F(WizardMove, AMachineThatTheStartDecidedIsAWorkstationMovesNothing) {
  auto form = wizard("3", true);
  run_.plesequipocentral = false;  // the first page chose the central machine, the start not
  files().write_file(kPrograma + "CLIENTES.DBF", "rows");
  form->mover_archivos_a_nueva_carpeta_datos();
  EXPECT_TRUE(files().file_exists(kPrograma + "CLIENTES.DBF"));
  EXPECT_FALSE(files().file_exists(kDatos + "CLIENTES.DBF"));
}

TEST_F(WizardMove, AMissingDataFolderIsMadeFirst) {
  auto form = wizard("3", false);
  run_.plesequipocentral = true;
  files().write_file(kPrograma + "CLIENTES.DBF", "rows");
  form->mover_archivos_a_nueva_carpeta_datos();
  EXPECT_EQ(files().read_file(kDatos + "CLIENTES.DBF"), "rows");
}

}  // namespace
