// The program's start: kind of run, machine role, folders, settings object, progress-bar
// control and the closing routine.
#include "temp/main1_start.h"

#include <optional>

#include "fixtures/stopped_at.h"
#include "host/error.h"
#include "host/replacement.h"
#include "host/text_log.h"
#include "host/win_path.h"
#include "run_fixture.h"

namespace {

using testsupport::column;
using testsupport::Row;
using testsupport::text_column;
using xbase::FieldType;
using xbase::Value;

constexpr const char* kQuestion =
    "Es la primer compu o equipo central en el que instala la aplicación ?";

// What the wizard would see when it opens.
struct Seen {
  bool opened = false;
  int tipo = 0;
  bool central = false;
  std::optional<std::string> servidor;
  std::string exe, datos, backup, temporal, default_folder, current_folder;
  std::vector<std::string> search_path;
  bool oconfig = false;
};

class Start : public testsupport::RunFixture {
 protected:
  Seen start() {
    Seen seen;
    exit_code_ = velmora::main1(run_, [&seen](velmora::RunContext& r) {
      seen.opened = true;
      seen.tipo = r.pnsetup_tipo;
      seen.central = r.plesequipocentral;
      seen.servidor = r.pc_datos_servidor;
      seen.exe = r.oapp->carpeta_exe;
      seen.datos = r.oapp->carpeta_datos_sistema;
      seen.backup = r.oapp->carpeta_backup;
      seen.temporal = r.oapp->carpeta_temporal;
      seen.default_folder = r.session().default_folder();
      seen.current_folder = r.host.files().current_folder();
      seen.search_path = r.session().search_path();
      seen.oconfig = r.oconfig.has_value();
    });
    return seen;
  }

  void setup_table(std::optional<Value> tipo, FieldType type = FieldType::numeric) {
    std::vector<Row> rows;
    if (tipo) rows.push_back({{"TIPO", *tipo}});
    make_table("C:\\Velmora\\setup.dbf",
               {column("TIPO", type, 1), text_column("CARPETA", 100),
                text_column("CARPETADBF", 100), text_column("ARCHIVOSQL", 100)},
               rows);
  }

  // SERVIDOR is wider here than in the table the wizard writes, so that two-character roles
  // can be stored as well.
  void config_table(const std::string& servidor) {
    make_table("C:\\Velmora\\config.dbf", {text_column("PUESTO", 3), text_column("SERVIDOR", 2)},
               {{{"PUESTO", Value(encipher("001"))}, {"SERVIDOR", Value(encipher(servidor))}}});
  }

  bool asked() const {
    for (const auto& call : dialogs_.calls())
      if (call.kind == "message_box" && call.text == kQuestion) return true;
    return false;
  }

  int exit_code_ = -1;
};

struct RoleCase {
  const char* name;
  std::optional<int> tipo;  // nullopt: no set-up table; 0: a table without a record
  FieldType tipo_type;
  std::optional<std::string> servidor;  // config.dbf's role; nullopt: no config.dbf
  bool component = true;
  int answer = ui::kYes;
  // Expected:
  bool asks;
  int kind;
  bool central;
};

void PrintTo(const RoleCase& c, std::ostream* out) {
  *out << c.name;
}

class StartRoles : public Start, public testing::WithParamInterface<RoleCase> {};

TEST_P(StartRoles, DecidesTheKindAndTheRole) {
  const RoleCase& c = GetParam();
  if (c.tipo) {
    if (*c.tipo == 0)
      setup_table(std::nullopt);
    else if (c.tipo_type == FieldType::character)
      setup_table(Value(std::to_string(*c.tipo)), FieldType::character);
    else
      setup_table(Value(xbase::Decimal(*c.tipo)));
  }
  if (c.servidor) config_table(*c.servidor);
  if (c.component)
    register_cryptor();
  else
    host().com().unregister_class(host::Cryptor::kProgId);
  dialogs_.answer(c.answer);

  const Seen seen = start();
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(asked(), c.asks);
  EXPECT_EQ(seen.tipo, c.kind);
  EXPECT_EQ(seen.central, c.central);
  EXPECT_EQ(seen.servidor, std::optional<std::string>(c.central ? "1" : "0"));
  if (c.asks) {
    ASSERT_FALSE(dialogs_.calls().empty());
    const auto& call = dialogs_.calls().front();
    EXPECT_EQ(call.code, 292);
    EXPECT_EQ(call.title, "Atención");
  }
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndRoles, StartRoles,
    testing::Values(RoleCase{"NoSetupTableAsksAsANewInstallation", std::nullopt, FieldType::numeric,
                             std::nullopt, true, ui::kYes, true, 1, true},
                    RoleCase{"EmptySetupTableIsANewInstallation", 0, FieldType::numeric,
                             std::nullopt, true, ui::kNo, true, 1, false},
                    RoleCase{"NewInstallationAsks", 1, FieldType::numeric, std::nullopt, true,
                             ui::kNo, true, 1, false},
                    RoleCase{"TransitionStoredAsTextAsks", 3, FieldType::character, std::nullopt,
                             true, ui::kYes, true, 3, true},
                    RoleCase{"UpdateBlanksAroundOneIsCentral", 2, FieldType::numeric, " 1 ", true,
                             ui::kNo, false, 2, true},
                    RoleCase{"UpdateZeroOneIsWorkstation", 2, FieldType::numeric, "01", true,
                             ui::kYes, false, 2, false},
                    RoleCase{"UpdateOneZeroIsWorkstation", 2, FieldType::character, "10", true,
                             ui::kYes, false, 2, false},
                    RoleCase{"UpdateEmptyRoleIsWorkstation", 2, FieldType::numeric, "", true,
                             ui::kYes, false, 2, false},
                    RoleCase{"UpdateWithoutConfigAsks", 2, FieldType::numeric, std::nullopt, true,
                             ui::kNo, true, 2, false},
                    RoleCase{"UpdateWithoutCipherComponentAsks", 2, FieldType::numeric, "1", false,
                             ui::kNo, true, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Start, CentralMachineFoldersAndSearchPath) {
  files().set_current_folder("C:\\");
  dialogs_.answer(ui::kYes);
  const Seen seen = start();
  EXPECT_EQ(seen.exe, "C:\\Velmora\\");
  EXPECT_EQ(seen.datos, "C:\\Velmora\\data\\");
  EXPECT_EQ(seen.backup, "C:\\Velmora\\backup\\");
  EXPECT_EQ(seen.temporal, "C:\\Velmora\\tmp\\");
  EXPECT_EQ(seen.current_folder, "C:\\Velmora\\");
  EXPECT_TRUE(
      host::winpath::iequals(host::winpath::add_backslash(seen.default_folder), "C:\\Velmora\\"));
  EXPECT_EQ(seen.search_path, (std::vector<std::string>{".\\data", ".\\datos"}));
  EXPECT_FALSE(seen.oconfig);  // no PARAMETROS yet
  EXPECT_EQ(exit_code_, 0);
}

TEST_F(Start, CentralMachineLoadsTheSettingsFromTheDataFolder) {
  files().make_folders("C:\\Velmora\\data");
  make_table("C:\\Velmora\\data\\PARAMETROS.DBF",
             {text_column("NOMBRE", 50), text_column("TIPO", 1), text_column("C", 100)},
             {{{"NOMBRE", Value("mysql_servidor")}, {"TIPO", Value("C")}, {"C", Value("srv")}}});
  dialogs_.answer(ui::kYes);
  const Seen seen = start();
  EXPECT_TRUE(seen.oconfig);
}

TEST_F(Start, WorkstationNeverLoadsTheSettingsAndHasNoSearchPath) {
  make_table("C:\\Velmora\\PARAMETROS.DBF",
             {text_column("NOMBRE", 50), text_column("TIPO", 1), text_column("C", 100)},
             {{{"NOMBRE", Value("mysql_servidor")}, {"TIPO", Value("C")}, {"C", Value("srv")}}});
  dialogs_.answer(ui::kNo);
  const Seen seen = start();
  EXPECT_FALSE(seen.oconfig);
  EXPECT_EQ(seen.datos, "");
  EXPECT_TRUE(seen.search_path.empty());
}

TEST_F(Start, DeletesTheWizardLogOfTheCurrentFolderOnly) {
  files().make_folders("C:\\Otra");
  host::append_line(files(), "C:\\Otra\\log_transicion.txt", "previous run");
  host::append_line(files(), "C:\\Velmora\\log_transicion.txt", "previous run");
  files().set_current_folder("C:\\Otra\\");
  start();
  EXPECT_FALSE(files().file_exists("C:\\Otra\\log_transicion.txt"));
  EXPECT_EQ(files().read_file("C:\\Velmora\\log_transicion.txt"), "previous run\r\n");
}

TEST_F(Start, FoldersThatCannotBeSetAreLoggedAndTheWizardStaysClosed) {
  files().set_current_folder("C:\\");
  // The program folder is gone: setting the default folder fails.
  files().remove_folder("C:\\Velmora", true);
  const Seen seen = start();
  EXPECT_FALSE(seen.opened);
  EXPECT_EQ(files().read_file("C:\\log_transicion.txt"),
            "seccion 1 \r\nInvalid path or file name.\r\n");
  EXPECT_EQ(exit_code_, 0);
}

TEST_F(Start, RegistersTheProgressBarControlOnEveryStart) {
  test_host_.put_file("Velmora/comctl32.ocx", "control");
  start();
  EXPECT_TRUE(host().com().is_registered("COMCTL.ProgCtrl.1"));
  start();
  EXPECT_TRUE(host().com().is_registered("COMCTL.ProgCtrl.1"));
}

TEST_F(Start, WithoutTheControlFileNothingIsRegistered) {
  start();
  EXPECT_FALSE(host().com().is_registered("COMCTL.ProgCtrl.1"));
  EXPECT_FALSE(velmora::registrar_ocx(run_, "C:\\Velmora\\comctl32.ocx"));
  test_host_.put_file("Velmora/other.ocx", "control");
  EXPECT_FALSE(velmora::registrar_ocx(run_, "C:\\Velmora\\other.ocx"));
}

TEST_F(Start, TheClosingRoutineReleasesTheGlobals) {
  files().make_folders("C:\\Velmora\\data");
  make_table("C:\\Velmora\\data\\PARAMETROS.DBF",
             {text_column("NOMBRE", 50), text_column("TIPO", 1), text_column("C", 100)}, {});
  dialogs_.answer(ui::kYes);
  start();
  EXPECT_EQ(run_.oapp, nullptr);
  EXPECT_EQ(run_.tool, nullptr);
  EXPECT_FALSE(run_.oconfig.has_value());
  EXPECT_FALSE(run_.pc_datos_servidor.has_value());
}

#if VELMORA_FAULT_INJECTION
// A restore's or a roll-back's swap of the data folder's tables, stopped in a child process
// after its first file went in, as a kill there would.
int swap_cut_off(const host::FileSystem& files, const std::string& base) {
  return testsupport::stopped_at("replace.swapping", [&] {
    host::FileReplacement swap(files, base);
    for (const char* ext : {"DBF", "CDX"})
      files.write_file(swap.stage(std::string("C:\\Velmora\\data\\PRECIOS.") + ext),
                       std::string("new ") + ext);
    swap.commit();
  });
}

TEST_F(Start, CentralMachinePutsBackTablesThatACutOffRestoreOrRollBackHalfSwapped) {
  const std::string datos = "C:\\Velmora\\data\\";
  for (const char* base : {"~restauracion", "~bkp_precios"}) {
    SCOPED_TRACE(base);
    files().make_folders(datos);
    for (const char* ext : {"DBF", "CDX"})
      files().write_file(datos + "PRECIOS." + ext, std::string("old ") + ext);
    ASSERT_EQ(swap_cut_off(files(), datos + base), testsupport::kStopped);
    ASSERT_EQ(files().read_file(datos + "PRECIOS.DBF"), "new DBF");  // half swapped

    dialogs_.answer(ui::kYes);
    start();
    EXPECT_EQ(files().read_file(datos + "PRECIOS.DBF"), "old DBF");
    EXPECT_EQ(files().read_file(datos + "PRECIOS.CDX"), "old CDX");
    EXPECT_FALSE(host::FileReplacement::pending(files(), datos + base));
  }
}
#endif

}  // namespace
