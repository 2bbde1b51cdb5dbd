#include "clases/webservices.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "clases/errores.h"
#include "clases/settings_text.h"
#include "clases/wizard_form.h"
#include "host/host.h"
#include "net/json_reply.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

std::string with_slash(std::string text) {
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

bool member_equals(const std::string& reply, std::string_view name, std::string_view expected) {
  auto value = net::json_member(reply, name);
  return value && *value == expected;
}

}  // namespace

std::int64_t leer_numero(std::string_view texto) {
  std::size_t i = texto.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  std::size_t start = i;
  if (texto[i] == '+' || texto[i] == '-') ++i;
  std::size_t digits = 0;
  for (; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i) ++digits;
  if (i < texto.size() && texto[i] == '.')
    for (++i; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i) ++digits;
  if (digits == 0) return 0;
  if (i < texto.size() && (texto[i] == 'e' || texto[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < texto.size() && (texto[j] == '+' || texto[j] == '-')) ++j;
    if (j < texto.size() && std::isdigit(static_cast<unsigned char>(texto[j]))) {
      for (i = j; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i) {
      }
    }
  }
  std::string number(texto.substr(start, i - start));
  long double value = std::strtold(number.c_str(), nullptr);
  value = std::trunc(value);
  constexpr auto kMax = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
  if (!(std::fabs(value) < kMax)) return 0;
  return static_cast<std::int64_t>(value);
}

webservices::webservices(RunContext& run) : frmprincipal(run), ocryp(run), run_(run) {
  dominio = obtener_servidor_web();
  usuario = obtener_usuario();
  password = obtener_password();
  server_url = dominio;
  server_user = usuario;
  server_pass = password;
}

// --- Settings ---------------------------------------------------------------------------------

std::string webservices::obtener_servidor_web() const {
  auto value = oconfig_text(run_.oconfig, "webservices_dominio");
  return with_slash(value ? *value : run_.settings.web_service_fallback_address);
}

std::string webservices::descifrar(std::string_view key) const {
  try {
    auto value = oconfig_text(run_.oconfig, key);
    if (!value) return {};
    return text::trim(ocryp.desencriptar(*value));
  } catch (const std::exception&) {
    return {};
  }
}

std::string webservices::obtener_usuario() const {
  return descifrar("webservices_user");
}

std::string webservices::obtener_password() const {
  return descifrar("webservices_pass");
}

bool webservices::set_dominio(std::string_view) {
  return true;
}

bool webservices::set_usuario(std::string_view tcvalor) {
  try {
    (void)ocryp.encriptar(text::trim(tcvalor));
  } catch (const std::exception&) {
  }
  return true;
}

bool webservices::set_password(std::string_view tcvalor) {
  return set_usuario(tcvalor);
}

std::optional<net::SoapClient> webservices::obtener_objeto_soap(std::string_view tcpath,
                                                                std::string_view) {
  hubo_error = false;
  if (!run_.host.com().is_registered(progid_soap)) {
    hubo_error = true;
    error_mensaje = "No esta instalado un componente de la aplicacion(1)";
    return std::nullopt;
  }
  net::SoapClient client(net::HttpOptions::from(run_.settings));
  try {
    client.load(obtener_servidor_web() + std::string(tcpath) + "?wsdl");
  } catch (const std::exception&) {
    hubo_error = true;
    error_mensaje = "No se pudo conectar al Servicio web";
    return std::nullopt;
  }
  return client;
}

// --- Release queries --------------------------------------------------------------------------

net::SoapClient webservices::cliente(const std::string& wsdl_url) const {
  run_.host.com().require(progid_soap);
  net::SoapClient client(net::HttpOptions::from(run_.settings));
  client.load(wsdl_url);
  return client;
}

std::optional<std::string> webservices::consultar(std::string_view path,
                                                  const std::string& operation,
                                                  const std::vector<std::string>& args) const {
  try {
    return cliente(server_url + std::string(path)).call(operation, args);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool webservices::test(wizard_form& toform) {
  std::string statement;
  try {
    std::string wsdl = server_url + "sistemas/test.php?wsdl";
    statement = "mssoapinit(\"" + net::redact_url(wsdl) + "\")";
    net::SoapClient client = cliente(wsdl);
    statement = "test(\"AAA\")";
    std::string reply = client.call("test", {"AAA"});
    return !reply.empty() && reply.front() == '1';
  } catch (const std::exception& e) {
    run_.dialogs.message_box(e.what());
    toform.registrar_log(e.what());
    toform.registrar_log(statement);
    return false;
  }
}

std::string webservices::obtener_carpeta_ultima_version(std::string_view tctipo) {
  auto reply =
      consultar("sistemas/obtenerCarpeta.php?wsdl", "obtenerCarpeta", {std::string(tctipo)});
  // An empty reply names no folder and stays empty, so the engine's emptiness test sees it.
  if (!reply || reply->empty()) return {};
  return with_slash(*reply);
}

std::int64_t webservices::obtener_tamanio_archivos(std::string_view tctipo) {
  auto reply = consultar("/sistemas/obtenerTamanioArchivos.php?wsdl", "obtenerTamanioArchivos",
                         {std::string(tctipo)});
  return reply ? leer_numero(*reply) : 0;
}

std::string webservices::obtener_version_web(std::string_view tctipo) {
  return consultar("/sistemas/obtenerUltimaVersion.php?wsdl", "obtenerUltimaVersion",
                   {std::string(tctipo)})
      .value_or("");
}

std::string webservices::obtener_notas_ultima_version(std::string_view tctipo) {
  return consultar("/sistemas/obtenerNotasUltimaVersion.php?wsdl", "obtenerNotasUltimaVersion",
                   {std::string(tctipo)})
      .value_or("");
}

std::int64_t webservices::obtener_nro_partes(std::string_view tctipo) {
  auto reply = consultar("obtenerNroPartes.php?wsdl", "obtenerNroPartes", {std::string(tctipo)});
  return reply ? leer_numero(*reply) : 0;
}

// --- Account and health queries -----------------------------------------------------------------

std::optional<std::string> webservices::consultar_cuenta(std::string_view path,
                                                         const std::string& operation,
                                                         const std::vector<std::string>& args) {
  auto client = obtener_objeto_soap(path);
  if (hubo_error || !client) return std::nullopt;
  try {
    return client->call(operation, args);
  } catch (const std::exception&) {
    hubo_error = true;
    error_mensaje = "Error al conectar con el servicio web";
    return std::nullopt;
  }
}

bool webservices::checkisonline() {
  auto reply = consultar_cuenta("check/checkisonline.php", "checkisonline", {"1"});
  return reply && *reply == "1";
}

bool webservices::checkappdb() {
  auto reply = consultar_cuenta("check/checkappdb.php", "checkappdb", {"1"});
  return reply && member_equals(*reply, "status", "success");
}

bool webservices::checkappuser() {
  auto reply = consultar_cuenta("check/checkappuser.php", "checkappuser",
                                {obtener_usuario(), obtener_password()});
  return reply && member_equals(*reply, "status", "success");
}

bool webservices::checkappuserdb() {
  auto reply = consultar_cuenta("check/checkappuserdb.php", "checkappuserdb",
                                {obtener_usuario(), obtener_password()});
  return reply && member_equals(*reply, "status", "success");
}

bool webservices::check_sistema_online() {
  check_isonline = check_appdb = check_appuser = check_appuserdb = false;
  check_isonline = checkisonline();
  check_appdb = checkappdb();
  check_appuser = checkappuser();
  check_appuserdb = checkappuserdb();
  return check_isonline && check_appdb && check_appuser && check_appuserdb;
}

bool webservices::quitar_lista_servidor(std::string_view tclista) {
  auto reply = consultar_cuenta("listas/quitar_lista_servidor.php", "quitar_lista_servidor",
                                {std::string(tclista), obtener_usuario(), obtener_password()});
  return reply && !reply->empty() && member_equals(*reply, "huboerror", "0");
}

bool webservices::hay_internet() {
  try {
    run_.host.com().require(progid_soap);
    net::SoapClient client(net::HttpOptions::from(run_.settings));
    client.load(obtener_servidor_web() + "check/checkisonline.php?wsdl");
    return true;
  } catch (const std::exception& e) {
    if (oerror) {
      error_capturado caught;
      caught.mensaje = e.what();
      caught.procedimiento = "hay_internet";
      oerror->registrarerror_try(caught, "hay_internet", net::redact_url(obtener_servidor_web()));
    }
    return false;
  }
}

}  // namespace velmora
