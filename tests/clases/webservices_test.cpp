#include "clases/webservices.h"

#include <memory>

#include "clases/errores.h"
#include "clases/text.h"
#include "clases/wizard_form.h"
#include "fixtures/soap_harness.h"
#include "host/cryptor/cryptor.h"
#include "run_fixture.h"
#include "transfers_support.h"

namespace {

using transfers::ClassRun;

struct LogForm : velmora::wizard_form {
  void registrar_log(const std::string& texto) override { lines.push_back(texto); }
  void mostrar_estado(const std::string&, std::optional<int>) override {}
  std::vector<std::string> lines;
};

class WebservicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!server_) server_ = std::make_unique<testsupport::SoapServer>();
  }
  void SetUp() override {
    server_->reset();
    testsupport::TestHostOptions options;
    options.web_service_toml =
        "address = \"" + server_->base() + "\"\nfallback_address = \"" + server_->base("fb") + "\"";
    options.extra_toml = "[net]\nweb_timeout_seconds = 2\n";
    r_ = std::make_unique<ClassRun>(std::move(options));
    auto& com = r_->host.host().com();
    com.register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
    com.register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");
  }

  // A settings object with the service's address and an enciphered account.
  void settings(const std::string& user = "tienda01", const std::string& pass = "p@ss:w0rd") {
    velmora::cryp cipher(r().run);
    auto& config = r().run.oconfig.emplace();
    config.agregar_propiedad("webservices_dominio", xbase::Value(" " + server().base("ws") + " "));
    config.agregar_propiedad("webservices_user", xbase::Value(cipher.encriptar(user)));
    config.agregar_propiedad("webservices_pass", xbase::Value(cipher.encriptar(pass)));
  }
  // A client whose release queries go to the service's root.
  std::unique_ptr<velmora::webservices> client() {
    auto ws = std::make_unique<velmora::webservices>(r().run);
    ws->server_url = server().base();
    return ws;
  }

  static testsupport::SoapServer& server() { return *server_; }
  ClassRun& r() { return *r_; }

 private:
  static inline std::unique_ptr<testsupport::SoapServer> server_;
  std::unique_ptr<ClassRun> r_;
};

TEST_F(WebservicesTest, CreationReadsTheSettingsAndNeedsTheCipher) {
  settings();
  auto ws = client();
  EXPECT_EQ(ws->dominio, server().base("ws/"));
  EXPECT_EQ(ws->usuario, "tienda01");
  EXPECT_EQ(ws->password, "p@ss:w0rd");
  EXPECT_EQ(ws->server_user, "tienda01");
  EXPECT_TRUE(ws->set_usuario("x") && ws->set_password("y") && ws->set_dominio("z"));
  EXPECT_EQ(ws->obtener_usuario(), "tienda01");

  r().run.oconfig.reset();
  EXPECT_EQ(ws->obtener_servidor_web(), server().base("fb/"));  // the fallback, "/" added
  EXPECT_EQ(ws->obtener_usuario(), "");
  EXPECT_EQ(ws->obtener_password(), "");
  r().run.oconfig.emplace().agregar_propiedad("webservices_dominio", xbase::Value("  "));
  EXPECT_EQ(ws->obtener_servidor_web(), "/");

  r().host.host().com().unregister_class(host::Cryptor::kProgId);
  EXPECT_THROW(velmora::webservices{r().run}, std::exception);
}

TEST_F(WebservicesTest, TestPassesOnARepliesFirstDigitOne) {
  auto ws = client();
  LogForm form;
  struct Case {
    const char* reply;
    bool expected;
  } cases[] = {{"1", true}, {"10", true}, {"01", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    server().reply_text("test", c.reply);
    EXPECT_EQ(ws->test(form), c.expected);
  }
  EXPECT_TRUE(r().boxes().empty());
  EXPECT_TRUE(form.lines.empty());
  auto calls = server().calls("test");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"AAA"});
  EXPECT_EQ(calls[0].path, "/sistemas/test.php");
}

TEST_F(WebservicesTest, TestShowsAndLogsItsFailures) {
  auto ws = client();
  LogForm form;
  server().reply_fault("test", "SOAP-ENV:Server", "Servicio en mantenimiento");
  EXPECT_FALSE(ws->test(form));
  ASSERT_EQ(r().boxes().size(), 1u);
  EXPECT_EQ(r().boxes()[0].text, "Servicio en mantenimiento");
  EXPECT_EQ(r().boxes()[0].code, 0);
  EXPECT_EQ(r().boxes()[0].title, "");
  ASSERT_EQ(form.lines.size(), 2u);
  EXPECT_EQ(form.lines[0], "Servicio en mantenimiento");
  EXPECT_EQ(form.lines[1], "test(\"AAA\")");

  server().hide_wsdl("test");
  EXPECT_FALSE(ws->test(form));
  EXPECT_EQ(form.lines.size(), 4u);

  r().host.host().com().unregister_class("MSSOAP.SoapClient30");
  EXPECT_FALSE(ws->test(form));
  EXPECT_EQ(r().boxes().size(), 3u);
  EXPECT_EQ(form.lines.size(), 6u);
}

// An HTTP 500 is no answer, whatever envelope it carries: nothing is read from it.
TEST_F(WebservicesTest, A500WithAnOrdinaryEnvelopeIsAFailure) {
  settings();
  auto ws = client();
  LogForm form;
  server().reply_text_as("test", "1", 500);
  server().reply_text_as("obtenerCarpeta", "rel/v5", 500);
  server().reply_text_as("obtenerTamanioArchivos", "512", 500);
  server().reply_text_as("checkisonline", "1", 500);
  EXPECT_FALSE(ws->test(form));
  EXPECT_EQ(ws->obtener_carpeta_ultima_version("lindaros"), "");
  EXPECT_EQ(ws->obtener_tamanio_archivos("lindaros"), 0);
  EXPECT_FALSE(ws->checkisonline());
  EXPECT_EQ(ws->error_mensaje, "Error al conectar con el servicio web");
  ASSERT_EQ(form.lines.size(), 2u);
  EXPECT_NE(form.lines[0].find("answered HTTP 500"), std::string::npos) << form.lines[0];
}

TEST_F(WebservicesTest, TheReplyLimitIsASetting) {
  testsupport::TestHostOptions options;
  options.extra_toml = "[net]\nweb_timeout_seconds = 2\nweb_reply_limit_bytes = 2500\n";
  ClassRun small(std::move(options));
  small.host.host().com().register_class(host::Cryptor::kProgId, "C:\\cryptor.dll");
  small.host.host().com().register_class("MSSOAP.SoapClient30", "C:\\mssoap30.dll");
  velmora::webservices ws(small.run);
  ws.server_url = server().base();
  server().reply_text("obtenerNotasUltimaVersion", std::string(3000, 'n'));
  EXPECT_EQ(ws.obtener_notas_ultima_version("lindaros"), "");
  EXPECT_EQ(client()->obtener_notas_ultima_version("lindaros"), std::string(3000, 'n'));
}

TEST_F(WebservicesTest, ReleaseFolderReplies) {
  auto ws = client();
  struct Case {
    const char* reply;
    const char* expected;
  } cases[] = {{"rel/v5", "rel/v5/"}, {"rel/v5/", "rel/v5/"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    server().reply_text("obtenerCarpeta", c.reply);
    EXPECT_EQ(ws->obtener_carpeta_ultima_version("lindaros"), c.expected);
  }
  server().reply_fault("obtenerCarpeta", "SOAP-ENV:Server", "x");
  EXPECT_EQ(ws->obtener_carpeta_ultima_version("lindaros"), "");
  server().drop_connection("obtenerCarpeta");
  EXPECT_EQ(ws->obtener_carpeta_ultima_version("lindaros"), "");
  EXPECT_EQ(server().calls("obtenerCarpeta").at(0).args, std::vector<std::string>{"lindaros"});
  EXPECT_FALSE(ws->hubo_error);
  EXPECT_TRUE(r().boxes().empty());
}

TEST_F(WebservicesTest, SizeRepliesAreSixtyFourBitNumbers) {
  auto ws = client();
  struct Case {
    const char* reply;
    std::int64_t expected;
  } cases[] = {{"512", 512}, {"12.9", 12}, {"  42x", 42}, {"x42", 0}, {"3000000000", 3000000000LL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    server().reply_text("obtenerTamanioArchivos", c.reply);
    EXPECT_EQ(ws->obtener_tamanio_archivos("lindaros"), c.expected);
  }
  server().reply_fault("obtenerTamanioArchivos", "SOAP-ENV:Server", "x");
  EXPECT_EQ(ws->obtener_tamanio_archivos("lindaros"), 0);
  // The description's path after the base keeps its leading slash.
  bool doubled = false;
  for (const auto& req : server().requests())
    if (req.method == "GET" && req.path == "//sistemas/obtenerTamanioArchivos.php?wsdl")
      doubled = true;
  EXPECT_TRUE(doubled);
}

TEST_F(WebservicesTest, VersionNotesAndParts) {
  auto ws = client();
  server().reply_text("obtenerUltimaVersion", "5.2.1");
  server().reply_text("obtenerNotasUltimaVersion", "Notas <b>&</b>");
  server().reply_text("obtenerNroPartes", "3");
  EXPECT_EQ(ws->obtener_version_web("lindaros"), "5.2.1");
  EXPECT_EQ(ws->obtener_notas_ultima_version("lindaros"), "Notas <b>&</b>");
  EXPECT_EQ(ws->obtener_nro_partes("lindaros"), 3);
  server().hide_wsdl("obtenerUltimaVersion");
  EXPECT_EQ(ws->obtener_version_web("lindaros"), "");
  ws->server_url = "http://127.0.0.1:1/";
  EXPECT_EQ(ws->obtener_nro_partes("lindaros"), 0);
}

TEST_F(WebservicesTest, AccountQueriesAndTheirErrorState) {
  settings();
  auto ws = client();
  server().reply_text("checkisonline", "1");
  server().reply_fault("checkappdb", "SOAP-ENV:Server", "sin base");
  server().reply_text("checkappuser", R"({"status":"success"})");
  server().reply_text("checkappuserdb", R"({"status":"error"})");

  EXPECT_TRUE(ws->checkisonline());
  EXPECT_FALSE(ws->checkappdb());
  EXPECT_TRUE(ws->hubo_error);
  EXPECT_EQ(ws->error_mensaje, "Error al conectar con el servicio web");
  EXPECT_TRUE(ws->checkappuser());
  EXPECT_FALSE(ws->hubo_error);
  EXPECT_EQ(ws->error_mensaje, "Error al conectar con el servicio web");
  EXPECT_EQ(server().calls("checkappuser").at(0).args,
            (std::vector<std::string>{"tienda01", "p@ss:w0rd"}));
  EXPECT_EQ(server().calls("checkappuser").at(0).path, "/ws/check/checkappuser.php");

  EXPECT_FALSE(ws->check_sistema_online());
  EXPECT_TRUE(ws->check_isonline);
  EXPECT_FALSE(ws->check_appdb);
  EXPECT_TRUE(ws->check_appuser);
  EXPECT_FALSE(ws->check_appuserdb);
  for (const char* op : {"checkisonline", "checkappdb", "checkappuser"})
    EXPECT_EQ(server().calls(op).size(), 2u) << op;
  EXPECT_EQ(server().calls("checkappuserdb").size(), 1u);
  EXPECT_TRUE(r().boxes().empty());
}

TEST_F(WebservicesTest, CheckSistemaOnlineCallsAllFourEvenWhenTheFirstFails) {
  settings();
  auto ws = client();
  server().reply_text("checkisonline", "0");
  for (const char* op : {"checkappdb", "checkappuser", "checkappuserdb"})
    server().reply_text(op, R"({"status":"success"})");
  EXPECT_FALSE(ws->check_sistema_online());
  for (const char* op : {"checkappdb", "checkappuser", "checkappuserdb"})
    EXPECT_EQ(server().calls(op).size(), 1u) << op;
  server().reply_text("checkisonline", "1");
  EXPECT_TRUE(ws->check_sistema_online());
}

TEST_F(WebservicesTest, MissingToolkitUnreachableServiceAndNoSettings) {
  auto ws = client();  // no settings object: empty account, fallback address
  server().reply_text("checkappuser", R"({"status":"success"})");
  EXPECT_TRUE(ws->checkappuser());
  auto call = server().calls("checkappuser").at(0);
  EXPECT_EQ(call.path, "/fb/check/checkappuser.php");
  EXPECT_EQ(call.args, (std::vector<std::string>{"", ""}));

  server().hide_wsdl("checkisonline");
  EXPECT_FALSE(ws->checkisonline());
  EXPECT_EQ(ws->error_mensaje, "No se pudo conectar al Servicio web");
  EXPECT_FALSE(ws->hay_internet());

  r().host.host().com().unregister_class("MSSOAP.SoapClient30");
  EXPECT_FALSE(ws->checkappuser());
  EXPECT_TRUE(ws->hubo_error);
  EXPECT_EQ(ws->error_mensaje, "No esta instalado un componente de la aplicacion(1)");
}

TEST_F(WebservicesTest, NonJsonRepliesAndTheListRemoval) {
  settings();
  auto ws = client();
  server().reply_text("checkappdb", "success");
  EXPECT_FALSE(ws->checkappdb());
  EXPECT_FALSE(ws->hubo_error);
  struct Case {
    const char* reply;
    bool expected;
  } cases[] = {{R"({"huboerror":0})", true},
               {R"({"huboerror":"0","mensaje":"ok"})", true},
               {R"({"huboerror":"1"})", false},
               {"", false},
               {"[0]", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    server().reply_text("quitar_lista_servidor", c.reply);
    EXPECT_EQ(ws->quitar_lista_servidor("LISTA 3"), c.expected);
  }
  EXPECT_EQ(server().calls("quitar_lista_servidor").at(0).args,
            (std::vector<std::string>{"LISTA 3", "tienda01", "p@ss:w0rd"}));
  EXPECT_TRUE(ws->hay_internet());
}

}  // namespace

namespace {

using testsupport::text_column;

// The probe journals its failure through the error-journal object its creator supplies.
class HayInternetJournal : public testsupport::RunFixture {};

TEST_F(HayInternetJournal, AFailedProbeIsJournaled) {
  create_globals();
  register_cryptor();
  host().com().register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");
  make_table(
      "C:\\Velmora\\ERRORES.DBF",
      {testsupport::column("fecha", xbase::FieldType::datetime),
       testsupport::column("nrolinea", xbase::FieldType::numeric, 6),
       testsupport::column("nroerror", xbase::FieldType::numeric, 6), text_column("metodo", 60),
       text_column("mensaje", 200), text_column("lineacod", 200), text_column("coments", 200),
       text_column("lineconten", 200), text_column("programa", 60), text_column("parametro", 60)},
      {});
  run_.oconfig.emplace().agregar_propiedad("webservices_dominio",
                                           xbase::Value("http://127.0.0.1:1/ws"));
  velmora::webservices ws(run_);
  EXPECT_FALSE(ws.hay_internet());  // no journal supplied: nothing written
  EXPECT_TRUE(column_values("C:\\Velmora\\ERRORES.DBF", "programa").empty());

  velmora::errores journal(run_);
  ws.oerror = &journal;
  EXPECT_FALSE(ws.hay_internet());
  auto programs = column_values("C:\\Velmora\\ERRORES.DBF", "programa");
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(velmora::text::trim(programs[0].value.text()), "hay_internet");
  EXPECT_EQ(
      velmora::text::trim(column_values("C:\\Velmora\\ERRORES.DBF", "parametro")[0].value.text()),
      "http://127.0.0.1:1/ws/");
  EXPECT_TRUE(message_texts().empty());
}

}  // namespace
