// Every operation of the web-service client against a service made with a real SOAP framework
// (spyne), in document/literal wrapped and bare styles. Spyne refuses a request whose elements
// its schema does not declare, and records the arguments by the names they arrived under.
#include <memory>

#include "clases/webservices.h"
#include "clases/wizard_form.h"
#include "fixtures/spyne_harness.h"
#include "host/cryptor/cryptor.h"
#include "transfers_support.h"

namespace {

using transfers::ClassRun;
using Args = std::map<std::string, std::string>;

struct SilentForm : velmora::wizard_form {
  void registrar_log(const std::string& texto) override { lines.push_back(texto); }
  void mostrar_estado(const std::string&, std::optional<int>) override {}
  std::vector<std::string> lines;
};

class SpyneService : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    if (!server_) server_ = std::make_unique<testsupport::SpyneServer>();
  }
  void SetUp() override {
    server_->reset();
    testsupport::TestHostOptions options;
    options.extra_toml = "[net]\nweb_timeout_seconds = 5\n";
    r_ = std::make_unique<ClassRun>(std::move(options));
    auto& com = r_->host.host().com();
    com.register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
    com.register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");
    velmora::cryp cipher(r_->run);
    auto& config = r_->run.oconfig.emplace();
    config.agregar_propiedad("webservices_dominio", xbase::Value(server_->base(GetParam())));
    config.agregar_propiedad("webservices_user", xbase::Value(cipher.encriptar("tienda01")));
    config.agregar_propiedad("webservices_pass", xbase::Value(cipher.encriptar("p@ss:<w0rd>")));
  }

  static testsupport::SpyneServer& server() { return *server_; }
  ClassRun& r() { return *r_; }

 private:
  static inline std::unique_ptr<testsupport::SpyneServer> server_;
  std::unique_ptr<ClassRun> r_;
};

TEST_P(SpyneService, EveryOperationWorksWithItsArgumentsNamed) {
  velmora::webservices ws(r().run);
  ws.server_url = server().base(GetParam());
  SilentForm form;
  server().reply("obtenerCarpeta", "/ftp/upload/rel_5_2");
  server().reply("obtenerTamanioArchivos", "3000000000");

  EXPECT_TRUE(ws.test(form));
  EXPECT_EQ(ws.obtener_carpeta_ultima_version("lindaros"), "/ftp/upload/rel_5_2/");
  EXPECT_EQ(ws.obtener_tamanio_archivos("lindaros"), 3000000000LL);
  EXPECT_EQ(ws.obtener_version_web("lindaros"), "5.2.1");
  EXPECT_EQ(ws.obtener_notas_ultima_version("lindaros"), "Notas de la version");
  EXPECT_EQ(ws.obtener_nro_partes("lindaros"), 3);
  EXPECT_TRUE(ws.check_sistema_online());
  EXPECT_TRUE(ws.check_isonline && ws.check_appdb && ws.check_appuser && ws.check_appuserdb);
  EXPECT_TRUE(ws.quitar_lista_servidor("LISTA 1"));
  EXPECT_TRUE(ws.hay_internet());
  EXPECT_FALSE(ws.hubo_error) << ws.error_mensaje;
  EXPECT_TRUE(form.lines.empty());
  EXPECT_TRUE(r().boxes().empty());

  const Args sistema{{"sistema", "lindaros"}};
  const Args cuenta{{"usuario", "tienda01"}, {"password", "p@ss:<w0rd>"}};
  Args lista = cuenta;
  lista["lista"] = "LISTA 1";
  const std::vector<std::pair<std::string, Args>> expected{
      {"test", {{"texto", "AAA"}}},
      {"obtenerCarpeta", sistema},
      {"obtenerTamanioArchivos", sistema},
      {"obtenerUltimaVersion", sistema},
      {"obtenerNotasUltimaVersion", sistema},
      {"obtenerNroPartes", sistema},
      {"checkisonline", {{"valor", "1"}}},
      {"checkappdb", {{"valor", "1"}}},
      {"checkappuser", cuenta},
      {"checkappuserdb", cuenta},
      {"quitar_lista_servidor", lista},
  };
  const auto calls = server().calls();
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(calls[i].style, GetParam());
    EXPECT_EQ(calls[i].operation, expected[i].first);
    EXPECT_EQ(calls[i].args, expected[i].second);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, SpyneService, ::testing::Values("wrapped", "bare"));

}  // namespace
