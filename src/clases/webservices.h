#pragma once
// The maker's web service `webservices`: release queries under `server_url`, account and
// health queries under the settings' base address, each over a SOAP client
// ("MSSOAP.SoapClient30") loaded from the operation's own WSDL.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clases/cryp.h"
#include "formularios.h"
#include "net/soap_client.h"

namespace velmora {

class errores;
class wizard_form;
struct RunContext;

class webservices : public frmprincipal {
 public:
  static constexpr std::string_view caption = "Webservices";
  static constexpr std::string_view progid_soap = "MSSOAP.SoapClient30";

  // Throws host::Error when the encryption component is not there.
  explicit webservices(RunContext& run);

  bool hubo_error = false;
  std::string error_mensaje;
  cryp ocryp;
  bool check_isonline = false;
  bool check_appdb = false;
  bool check_appuser = false;
  bool check_appuserdb = false;
  std::string dominio;
  std::string usuario;
  std::string password;
  std::string server_url;
  std::string server_user;
  std::string server_pass;
  errores* oerror = nullptr;  // supplied by the creating screen

  // --- Settings --------------------------------------------------------------------------
  std::string obtener_servidor_web() const;
  std::string obtener_usuario() const;
  std::string obtener_password() const;
  // A client loaded from obtener_servidor_web() + path + "?wsdl"; nullopt (with the error
  // state set) when it cannot be made or loaded. Clears `hubo_error` first.
  std::optional<net::SoapClient> obtener_objeto_soap(std::string_view tcpath,
                                                     std::string_view = {});
  bool set_dominio(std::string_view tcvalor);
  bool set_usuario(std::string_view tcvalor);
  bool set_password(std::string_view tcvalor);

  // --- Release queries (never raise) ---------------------------------------------------------
  bool test(wizard_form& toform);
  std::string obtener_carpeta_ultima_version(std::string_view tctipo);
  std::int64_t obtener_tamanio_archivos(std::string_view tctipo);
  std::string obtener_version_web(std::string_view tctipo);
  std::string obtener_notas_ultima_version(std::string_view tctipo);
  std::int64_t obtener_nro_partes(std::string_view tctipo);

  // --- Account and health queries ------------------------------------------------------------
  bool checkisonline();
  bool checkappdb();
  bool checkappuser();
  bool checkappuserdb();
  bool check_sistema_online();
  bool quitar_lista_servidor(std::string_view tclista);
  bool hay_internet();

 private:
  // A loaded client for a release query; throws on any failure.
  net::SoapClient cliente(const std::string& wsdl_url) const;
  // The reply of a release query, nullopt on any failure.
  std::optional<std::string> consultar(std::string_view path, const std::string& operation,
                                       const std::vector<std::string>& args) const;
  // An account or health query; nullopt when it failed (the error state tells why).
  std::optional<std::string> consultar_cuenta(std::string_view path, const std::string& operation,
                                              const std::vector<std::string>& args);
  std::string descifrar(std::string_view key) const;

  RunContext& run_;
};

// A number read from the start of a text as the system reads one: blanks skipped, reading
// stopped at the first character that cannot belong to a number, truncated to an integer.
std::int64_t leer_numero(std::string_view texto);

}  // namespace velmora
