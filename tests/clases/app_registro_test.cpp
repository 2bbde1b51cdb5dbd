#include <set>
#include <stdexcept>
#include <thread>

#include "clases/app.h"
#include "clases/config.h"
#include "journal_fixture.h"
#include "ui/dialogs.h"

namespace {

using testsupport::at;
using testsupport::kLogs;
using testsupport::Row;

Row log_row(const std::string& id, const std::string& pcname, const xbase::DateTime& when,
            const std::string& estado) {
  return {{"ID", xbase::Value(id)},           {"FECHAHORA", xbase::Value(when)},
          {"PUESTO", xbase::Value("009")},    {"USUARIO", xbase::Value("OTRO")},
          {"PCNAME", xbase::Value(pcname)},   {"PCUSER", xbase::Value("jefe")},
          {"ESCENTRAL", xbase::Value(false)}, {"ESTADO", xbase::Value(estado)},
          {"FCREATED", xbase::Value(when)},   {"FUPDATED", xbase::Value(when)}};
}

const std::string kWarning =
    "?? Existen equipos con cierre inesperado del programa. \r\n"
    "Se recomienda una reparacion de base de datos preventiva, puedes hacerlo en \r\n"
    " el menu Mantenimiento -> Reparacion de Base de datos";

class StartCloseLog : public testsupport::JournalRun {
 protected:
  // The product's machine configuration, saying that this machine is the central one.
  void supply_configuration() {
    register_cryptor();
    configuration_ = std::make_unique<velmora::config>(run_);
    configuration_->ubicacionarchivoconfig = "C:\\Velmora\\config.dbf";
    configuration_->crear_archivo_config();
    ASSERT_TRUE(configuration_->configurar_como_equipo_central());
    oapp().oconfigapp = configuration_.get();
  }
  std::unique_ptr<velmora::config> configuration_;
};

TEST_F(StartCloseLog, AStartRowIsNumberOneInAnEmptyLogAndCarriesTheWriter) {
  make_logs({});
  oapp().registrar_ingreso();
  EXPECT_EQ(oapp().fechahora_inicio_sesion, "01/01/2027 10:30:00");
  EXPECT_EQ(texts(kLogs, "ID"), std::vector<std::string>{"0000000001"});
  EXPECT_EQ(texts(kLogs, "PUESTO"), std::vector<std::string>{"002"});
  EXPECT_EQ(texts(kLogs, "USUARIO"), std::vector<std::string>{"ADMIN"});
  EXPECT_EQ(texts(kLogs, "PCNAME"), std::vector<std::string>{"CAJA1"});
  EXPECT_EQ(texts(kLogs, "PCUSER"), std::vector<std::string>{"ana"});
  EXPECT_EQ(texts(kLogs, "ESTADO"), std::vector<std::string>{"I"});
  EXPECT_FALSE(column_values(kLogs, "ESCENTRAL")[0].value.logical());
  for (const char* field : {"FECHAHORA", "FCREATED", "FUPDATED"})
    EXPECT_EQ(column_values(kLogs, field)[0].value.datetime(), at(1, 10, 30)) << field;
}

TEST_F(StartCloseLog, ACloseRowFollowsTheHighestLiveNumberAndLeavesTheSessionStart) {
  make_logs(
      {log_row("0000000041", "CAJA1", at(1, 8), "I"), log_row("0000000007", "CAJA1", at(1, 7), "C"),
       log_row("0000000050", "CAJA1", at(1, 9), "I")},
      {3});
  oapp().fechahora_inicio_sesion = "01/01/2027 08:00:00";
  test_host_.clock().set({2027, 1, 1, 18, 5, 9, 0});
  oapp().registrar_cierre();
  EXPECT_EQ(oapp().fechahora_inicio_sesion, "01/01/2027 08:00:00");
  EXPECT_EQ(texts(kLogs, "ID").back(), "0000000042");
  EXPECT_EQ(texts(kLogs, "ESTADO").back(), "C");
  EXPECT_EQ(column_values(kLogs, "FECHAHORA").back().value.datetime(), at(1, 18, 5, 9));
}

TEST_F(StartCloseLog, WritingWithoutTheLogRaises) {
  EXPECT_THROW(oapp().registrar_ingreso(), std::exception);
  EXPECT_THROW(oapp().registrar_cierre(), std::exception);
  EXPECT_THROW(oapp().hay_cierre_inesperado(), std::exception);
}

TEST_F(StartCloseLog, EveryMachineWhoseLatestRowIsAStartIsReportedOnce) {
  make_logs(
      {
          log_row("0000000001", "CAJA2", at(1, 8), "I"),
          log_row("0000000002", "CAJA2", at(1, 9), "C"),  // closed: not reported
          log_row("0000000003", "CAJA3", at(1, 7), "C"),
          log_row("0000000004", "CAJA3", at(1, 8), "I"),  // open
          log_row("0000000005", "CAJA4", at(1, 6), "I"),
          log_row("0000000006", "CAJA4", at(1, 7), "X"),    // reported before
          log_row("0000000007", "CENTRAL", at(1, 9), "I"),  // open
          log_row("0000000008", "CAJA5", at(1, 11), "I"),   // deleted: does not count
          log_row("0000000009", "CAJA5", at(1, 10), "C"),
      },
      {8});
  supply_configuration();
  dialogs_.clear();
  oapp().registrar_ingreso();  // this machine's own start: reported like any other

  EXPECT_TRUE(oapp().hay_cierre_inesperado());
  EXPECT_EQ(message_texts(), std::vector<std::string>{kWarning});
  EXPECT_EQ(dialogs_.calls()[0].code, ui::kIconExclamation);
  EXPECT_EQ(dialogs_.calls()[0].title, "Alerta");

  const std::vector<std::string> ids = texts(kLogs, "ID");
  const std::vector<std::string> pcnames = texts(kLogs, "PCNAME");
  const std::vector<std::string> estados = texts(kLogs, "ESTADO");
  ASSERT_EQ(ids.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(ids.begin() + 9, ids.end()),
            (std::vector<std::string>{"0000000010", "0000000011", "0000000012", "0000000013"}));
  std::multiset<std::string> reported;
  for (std::size_t i = 10; i < ids.size(); ++i) {
    EXPECT_EQ(estados[i], "X");
    reported.insert(pcnames[i]);
  }
  EXPECT_EQ(reported, (std::multiset<std::string>{"CAJA1", "CAJA3", "CENTRAL"}));
  // The writer's own identity and the role its configuration reports.
  const auto escentral = column_values(kLogs, "ESCENTRAL");
  EXPECT_TRUE(escentral.back().value.logical());
  EXPECT_EQ(texts(kLogs, "PUESTO").back(), "002");
  EXPECT_EQ(texts(kLogs, "PCUSER").back(), "ana");

  dialogs_.clear();
  EXPECT_FALSE(oapp().hay_cierre_inesperado());
  EXPECT_TRUE(message_texts().empty());
  EXPECT_EQ(texts(kLogs, "ID").size(), 13u);
}

TEST_F(StartCloseLog, AnUnexpectedCloseNeedsTheProductsConfiguration) {
  make_logs({log_row("0000000001", "CAJA2", at(1, 8), "I")});
  EXPECT_THROW(oapp().hay_cierre_inesperado(), std::exception);
  EXPECT_THROW(oapp().registrar_cierre_inesperado("CAJA2"), std::exception);
  EXPECT_EQ(texts(kLogs, "ID").size(), 1u);
}

TEST_F(StartCloseLog, MachinesWritingAtOnceDrawDistinctNumbers) {
  make_logs({});
  constexpr int kRows = 40;
  testsupport::Machine a(test_host_.settings(), "CAJA1", "002");
  testsupport::Machine b(test_host_.settings(), "CAJA2", "003");
  auto write = [](velmora::app& oapp) {
    try {
      for (int i = 0; i < kRows; ++i) i % 2 ? oapp.registrar_cierre() : oapp.registrar_ingreso();
    } catch (const std::exception& e) {
      ADD_FAILURE() << oapp.pcname << ": " << e.what();
    }
  };
  std::thread ta([&] { write(*a.run.oapp); });
  std::thread tb([&] { write(*b.run.oapp); });
  ta.join();
  tb.join();
  std::set<std::string> ids;
  for (const std::string& id : texts(kLogs, "ID")) ids.insert(id);
  EXPECT_EQ(ids.size(), 2u * kRows);
  EXPECT_EQ(*ids.rbegin(), "0000000080");
}

}  // namespace
