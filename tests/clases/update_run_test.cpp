// Whole engine runs against the download server, the web service and real tables.
#include "update_fixture.h"

#include "fixtures/release_builder.h"

namespace updatetest {
namespace {

using testsupport::Row;

const std::vector<std::string> kChecks = {
    "check conexion al webserv",
    "check ftp ",
    "Verificando las conexiones con el servidor de actualizaciones",
};
const std::vector<std::string> kInUse = {
    "Comprobando si el programa sigue abierto en la red",
    "chequeo tablas abiertas",
};
const std::vector<std::string> kBackup = {
    "Comprobando si la carpeta para el backup esta presente",
};
const std::vector<std::string> kRelease = {
    "Comprobando la carpeta temporal ",
    "Consultando los datos de la version ",
    "Verificando el espacio disponible en disco ...",
    "Descargando las actualizaciones ... ",
    "Archivos descargados ... ",
};
const std::vector<std::string> kTables = {
    "Preparando la actualizacion de la base de datos",
    "Teminadas las tareas asociadas a las base de datos",
};
const std::vector<std::string> kExecutable = {
    "Falta muy poco para finalizar la actualizacion del programa ...",
    "por copiar el exe...",
    "intentemos copiar el archivo exe",
    "Tu sistema fue actualizado , en breves se abrira la nueva version del programa",
    "Aplicación actualizada",
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class UpdateWholeRun : public UpdateRun {
 protected:
  int downloads() { return ftp().count("RETR"); }
};

TEST_F(UpdateWholeRun, NewInstallationOnTheCentralMachine) {
  publish();
  files().make_folders(kDatos);
  auto e = engine();
  EXPECT_EQ(trace(),
            "C:\\Velmora\\data\\\r\nC:\\Velmora\\\r\nC:\\Velmora\\backup\\\r\n"
            "C:\\Velmora\\tmp\\\r\n");

  ASSERT_TRUE(e->actualizar_sistema(form_, true, 1));

  EXPECT_EQ(form_.lines, joined({kChecks, kInUse, kBackup, kRelease, kTables, kExecutable}));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(downloads(), 4);
  EXPECT_EQ(read(kExe), "new executable " + std::string(4000, 'x'));
  // Every listed table was created from the release's structures, the special file excepted.
  EXPECT_EQ(fields_of(std::string(kDatos) + "CLIENTES.DBF"),
            (std::vector<std::string>{"CODIGO", "NOMBRE", "SALDO", "ALTA", "ACTIVO", "NOTAS"}));
  EXPECT_TRUE(files().file_exists(std::string(kDatos) + "ARTICULOS.DBF"));
  EXPECT_FALSE(files().file_exists(std::string(kDatos) + "FUNCIONES.DBF"));
  EXPECT_TRUE(files().folder_exists(std::string(kPrograma) + "backup\\"));
  EXPECT_TRUE(work_folders().empty());
  EXPECT_TRUE(files().folder_exists(kTmp));
  EXPECT_EQ(e->ftp_carpeta_version, std::string(::updatetest::kRelease) + "/");
  EXPECT_EQ(e->filestodownloadsize, 2048);
  // The work folder was the program's tmp folder, the date and six characters.
  EXPECT_EQ(e->carpeta_temporal.substr(0, 23), "C:\\Velmora\\tmp\\20270101");
  EXPECT_EQ(e->carpeta_temporal.size(), 30u);
  // Progress of each transfer, ending at 100, and the table steps' status texts.
  EXPECT_TRUE(form_.shown("Descargando la aplicacion 100 % completado "));
  EXPECT_TRUE(form_.shown("Descargando la base de datos 100 % completado "));
  EXPECT_TRUE(form_.shown("Comenzando la creacion de las bases de datos... "));
  EXPECT_TRUE(form_.shown("Finalizo la creacion de las base de datos ..."));
  EXPECT_FALSE(form_.shown("Iniciando reindexacion de bases ..."));
  // The service was asked with the system type, in the road's order.
  std::vector<std::string> asked;
  for (const auto& call : soap().requests())
    if (call.method == "POST") asked.push_back(call.operation + "(" + call.args.at(0) + ")");
  EXPECT_EQ(asked, (std::vector<std::string>{"test(AAA)", "obtenerCarpeta(lindaros)",
                                             "obtenerTamanioArchivos(lindaros)"}));
}

TEST_F(UpdateWholeRun, UpdateOnTheCentralMachineUpgradesTakesTheLockAndKeepsIt) {
  publish();
  installed_shop();
  auto e = engine();
  ASSERT_TRUE(e->actualizar_sistema(form_, true, 2));

  EXPECT_EQ(form_.lines, joined({kChecks, kInUse, kBackup, kRelease, kTables, kExecutable}));
  EXPECT_EQ(fields_of(std::string(kDatos) + "CLIENTES.DBF"),
            (std::vector<std::string>{"CODIGO", "NOMBRE", "SALDO", "ALTA", "ACTIVO", "NOTAS"}));
  EXPECT_TRUE(form_.shown("Finalizo la actualizacion de las base de datos ..."));
  EXPECT_TRUE(form_.shown("Finalizo la reindexacion de tablas ..."));
  EXPECT_EQ(locks().back(), (std::pair<std::string, std::string>{
                                "ACTIVO", "Actualizando sistema : 01/01/2027 00:00:00"}));
  EXPECT_EQ(read(kExe).substr(0, 14), "new executable");
  EXPECT_TRUE(work_folders().empty());
}

TEST_F(UpdateWholeRun, UpdateOnAWorkstationFetchesThreeFilesAndTouchesNoTable) {
  central(false);
  publish();
  auto e = engine();
  ASSERT_FALSE(e->es_equipo_servidor);
  ASSERT_TRUE(e->actualizar_sistema(form_, false, 2));

  EXPECT_EQ(form_.lines, joined({kChecks, kRelease, kExecutable}));
  EXPECT_EQ(downloads(), 3);
  EXPECT_FALSE(files().folder_exists(kDatos));
  EXPECT_EQ(read(kExe).substr(0, 14), "new executable");
  EXPECT_TRUE(work_folders().empty());
  EXPECT_TRUE(boxes().empty());
}

// A structures step that fails leaves the installed executable in place, so the old program
// keeps working over its old tables; the run says why and returns false.
TEST_F(UpdateWholeRun, AFailedStructuresStepKeepsTheOldExecutableAndFailsTheRun) {
  struct Case {
    const char* name;
    std::function<void()> publish_structures;
    bool tables_untouched;
    std::string reason;
  };
  const std::string good = structures_archive(testsupport::sample_release());
  testsupport::ReleaseStructures bad_column = testsupport::sample_release();
  bad_column.columns.push_back({"CLIENTES.DBF", "ROTA", "Z", 10});
  const std::string missing_table = "No se encuentran las estructuras de la nueva version (";
  const std::string archive = "/" + std::string(::updatetest::kRelease) + "/estructuras.zip";
  const std::vector<Case> cases = {
      {"no archive", [&] { std::filesystem::remove(ftp().native(archive)); }, true, missing_table},
      {"truncated archive", [&] { publish_structures(good.substr(0, good.size() / 2)); }, true,
       missing_table},
      {"damaged entry",
       [&] {
         std::string bytes = good;
         for (std::size_t i = 200; i < 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
         publish_structures(bytes);
       },
       true, missing_table},
      {"a column the engine cannot add",
       [&] { publish_structures(structures_archive(bad_column)); }, false,
       "Las tablas no quedaron con la estructura de la nueva version: CLIENTES.DBF (ROTA)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_.lines.clear();
    publish();
    c.publish_structures();
    files().write_file(kExe, "old executable");
    installed_shop();
    const std::string clientes = read(std::string(kDatos) + "CLIENTES.DBF");
    auto e = engine();
    EXPECT_FALSE(e->actualizar_sistema(form_, true, 2));
    EXPECT_EQ(read(kExe), "old executable");
    if (c.tables_untouched) {
      EXPECT_EQ(read(std::string(kDatos) + "CLIENTES.DBF"), clientes);
    }
    const auto& lines = form_.lines;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with(c.reason)) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(),
              "No se instalo la nueva version del programa porque la base de datos no se pudo "
              "actualizar. Contacte a Soporte");
    EXPECT_FALSE(form_.logged("Aplicación actualizada"));
    EXPECT_TRUE(work_folders().empty());
  }
}

TEST_F(UpdateWholeRun, AnExecutableThatDidNotArriveIsNotReportedAsInstalled) {
  publish({"velmora.exe"});
  installed_shop();
  auto e = engine();
  EXPECT_FALSE(e->actualizar_sistema(form_, true, 2));
  EXPECT_EQ(read(kExe), "old executable");
  // The copy's error in two lines, then the line that says the release was not installed.
  const auto& lines = form_.lines;
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 5], "intentemos copiar el archivo exe");
  EXPECT_EQ(lines[lines.size() - 3].substr(0, 6), "Error ");
  EXPECT_EQ(lines[lines.size() - 2],
            "No se pudo instalar la nueva version, posiblemente el sistema estuvo abierto durante "
            "la actualizacion");
  EXPECT_EQ(lines.back(), "Aplicación actualizada");
  EXPECT_FALSE(form_.logged(
      "Tu sistema fue actualizado , en breves se abrira la nueva version del programa"));
  EXPECT_TRUE(work_folders().empty());
}

}  // namespace
}  // namespace updatetest
