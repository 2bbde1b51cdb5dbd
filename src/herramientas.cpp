#include "herramientas.h"

#include "clases/text.h"
#include "clases/work_area.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/error.h"

namespace velmora {

void herramientas::seteo(std::optional<int> lnsesion) {
  if (lnsesion) run_.sessions.set_current(*lnsesion);  // an unknown set keeps the current one
  run_.session().environment() = xbase::Environment::working();
}

std::string herramientas::generar_alias() {
  const std::string unique = run_.host.names().next();  // "_" and nine characters
  return "A002_" + unique.substr(unique.size() - 8);
}

std::string herramientas::obtener_carpeta_temporal() const {
  return host::winpath::strip_backslash(run_.host.facts().temp_folder);
}

std::string herramientas::get_exe_folder() const {
  return host::winpath::add_backslash(run_.settings.host.program_folder);
}

bool herramientas::parametro_escribir(std::string_view tcnombre, const xbase::Value& levalor,
                                      std::string_view tabla) {
  const std::string nombre = host::winpath::upper(text::trim(tcnombre));
  if (nombre.empty()) {
    run_.dialogs.status("ERROR DE PARAMETROS ", 2);
    return false;
  }
  xbase::Session& session = run_.session();
  WorkArea parametros(session, tabla, session.used("parametros") ? generar_alias() : "parametros");
  for (parametros->go_top(); !parametros->eof(); parametros->skip()) {
    if (parametros->deleted()) continue;
    if (host::winpath::upper(text::trim(parametros->get("NOMBRE").text())) != nombre) continue;
    const std::string tipo = host::winpath::upper(text::trim(parametros->get("TIPO").text()));
    if (tipo.size() != 1 || std::string_view("HCNDTLB").find(tipo) == std::string_view::npos ||
        !parametros->structure().find(tipo))
      return false;
    try {
      parametros->replace(tipo, levalor);
    } catch (const xbase::Error&) {
      return false;  // a value that the column cannot hold
    }
    return true;
  }
  return false;
}

}  // namespace velmora
