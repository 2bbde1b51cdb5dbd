// The services class over the host's services: a real child process started and stopped, the
// sticky refusal of a blank name, and the switch to manual start through sc.
#include "clases/servicios.h"

#include <filesystem>

#include "host/state/services.h"
#include "windows_fixture.h"

namespace {

using host::state::StartType;
using testsupport::WindowsRun;

class Servicios : public WindowsRun {
 protected:
  // A service whose program is a stand-in executable that runs until it is stopped.
  void install(const std::string& name) {
    if (!files().folder_exists("C:\\svc")) {
      files().make_folders("C:\\svc");
      std::filesystem::copy_file("/bin/sleep", files().native("C:\\svc") + "/svc.exe");
    }
    ASSERT_EQ(services().install(name, "\"C:\\svc\\svc.exe\" 300", StartType::kAuto), 0);
  }
  host::state::Services services() { return host::state::Services(host()); }
};

TEST_F(Servicios, StartsAndStopsARealProcess) {
  install("Redarivorazi");
  velmora::servicios svc(run_);
  EXPECT_FALSE(svc.servicio_esta_ejecutandose("Redarivorazi"));
  EXPECT_TRUE(svc.servicio_sepuede_detener_iniciar("Redarivorazi"));
  EXPECT_TRUE(svc.servicio_iniciar("Redarivorazi"));
  EXPECT_EQ(svc.nombre_servicio, "Redarivorazi");
  EXPECT_TRUE(svc.servicio_esta_ejecutandose("redarivorazi"));  // names ignore case
  EXPECT_FALSE(svc.servicio_iniciar("Redarivorazi"));           // already running

  EXPECT_TRUE(svc.servicio_detener("Redarivorazi"));
  EXPECT_FALSE(svc.servicio_esta_ejecutandose("Redarivorazi"));
  EXPECT_EQ(services().find("Redarivorazi")->start_type, StartType::kDemand);
  EXPECT_FALSE(svc.servicio_detener("Redarivorazi"));

  EXPECT_FALSE(svc.servicio_esta_ejecutandose("nadie"));
  EXPECT_FALSE(svc.servicio_sepuede_detener_iniciar("nadie"));
  EXPECT_FALSE(svc.error_hubo);
}

TEST_F(Servicios, AServiceWhoseProgramEndsAtOnceHasNotStarted) {
  files().make_folders("C:\\svc");
  std::filesystem::copy_file("/bin/false", files().native("C:\\svc") + "/gone.exe");
  ASSERT_EQ(services().install("Caido", "\"C:\\svc\\gone.exe\"", StartType::kAuto), 0);
  velmora::servicios svc(run_);
  EXPECT_FALSE(svc.servicio_iniciar("Caido"));
  EXPECT_FALSE(svc.servicio_esta_ejecutandose("Caido"));
}

TEST_F(Servicios, ABlankNameIsRefusedUntilTheErrorIsCleared) {
  install("mysql");
  velmora::servicios svc(run_);
  EXPECT_FALSE(svc.servicio_detener("   "));
  EXPECT_TRUE(svc.error_hubo);
  EXPECT_EQ(svc.error_mensaje, "Debe indicar el nombre del servicio");
  EXPECT_FALSE(svc.servicio_iniciar("mysql"));  // the refusal sticks
  EXPECT_FALSE(services().is_running("mysql"));
  svc.reiniciar_error();
  EXPECT_TRUE(svc.servicio_iniciar("mysql"));
  EXPECT_TRUE(services().is_running("mysql"));
  EXPECT_TRUE(svc.servicio_detener("mysql"));
}

TEST_F(Servicios, TheSwitchToManualStartRunsOnItsOwn) {
  install("mysql");
  velmora::servicios svc(run_);
  EXPECT_EQ(std::get<bool>(svc.servicio_manual("mysql")), true);
  EXPECT_TRUE(
      eventually([&] { return services().find("mysql")->start_type == StartType::kDemand; }));
  EXPECT_FALSE(svc.error_hubo);
  EXPECT_EQ(svc.nombre_servicio, "");  // the switch does not store the name

  EXPECT_EQ(std::get<std::string>(svc.servicio_manual("  ")),
            "Debe especificar el nombre del servicio");
}

TEST_F(Servicios, AServiceNameHoldingAnAmpersandReachesScWhole) {
  const std::string name = "svc & echo pwned> C:\\pwned.txt";
  install(name);
  velmora::servicios svc(run_);
  EXPECT_EQ(std::get<bool>(svc.servicio_manual(name)), true);
  EXPECT_TRUE(eventually([&] { return services().find(name)->start_type == StartType::kDemand; }));
  EXPECT_FALSE(files().file_exists("C:\\pwned.txt"));

  auto refused = svc.servicio_manual("a\" & echo pwned> C:\\pwned.txt & \"");
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_NE(std::get<std::string>(refused).find("carácter no permitido"), std::string::npos);
  EXPECT_FALSE(svc.servicio_manual("%TEMP%").index() == 0);
}

}  // namespace
