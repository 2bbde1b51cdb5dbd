// The start and close log LOGS: one row per start ("I"), normal close ("C") and unexpected close
// found afterwards ("X") of the product on each machine.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "clases/app.h"
#include "clases/config.h"
#include "clases/secuencia.h"
#include "clases/text.h"
#include "host/error.h"
#include "host/host.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/environment.h"

namespace velmora {
namespace {

constexpr std::string_view kTablaLogs = "LOGS";

xbase::DateTime a_fechahora(const host::DateTime& t) {
  return xbase::DateTime::from_parts({t.year, t.month, t.day}, t.hour, t.minute, t.second);
}

struct evento {
  xbase::DateTime momento;
  std::string_view estado;
  std::string pcname;
  bool escentral = false;
};

void agregar_evento(const app& oapp, xbase::Session& sesion, const evento& e) {
  tabla_numerada logs(sesion, kTablaLogs, std::string(kTablaLogs));
  const xbase::Value momento(e.momento);
  logs.agregar({{"FECHAHORA", momento},
                {"PUESTO", xbase::Value(oapp.puesto)},
                {"USUARIO", xbase::Value(oapp.usuario)},
                {"PCNAME", xbase::Value(e.pcname)},
                {"PCUSER", xbase::Value(oapp.pcuser)},
                {"ESCENTRAL", xbase::Value(e.escentral)},
                {"ESTADO", xbase::Value(e.estado)},
                {"FCREATED", momento},
                {"FUPDATED", momento}});
}

// The machines whose latest row is a start. Rows of one moment follow their numbers: a start
// and the unexpected close recorded for it within the same second must not leave the machine
// reported again on every check.
std::vector<std::string> sin_cierre(xbase::Session& sesion) {
  struct ultima_fila {
    xbase::DateTime momento;
    std::int64_t id = 0;
    bool es_inicio = false;
  };
  std::map<std::string, ultima_fila> por_equipo;
  WorkArea logs(sesion, kTablaLogs, std::string(kTablaLogs));
  logs->scan([&](const xbase::RecordView& fila) {
    const xbase::Value cuando = fila.get("FECHAHORA");
    const ultima_fila esta{cuando.is_null() ? xbase::DateTime{} : cuando.datetime(),
                           text::val(fila.get("ID").text()),
                           text::trim(fila.get("ESTADO").text()) == "I"};
    auto [it, nueva] = por_equipo.try_emplace(text::trim(fila.get("PCNAME").text()), esta);
    ultima_fila& ultima = it->second;
    if (!nueva && std::tie(esta.momento, esta.id) >= std::tie(ultima.momento, ultima.id))
      ultima = esta;
    return true;
  });
  std::vector<std::string> equipos;
  for (const auto& [pcname, ultima] : por_equipo)
    if (ultima.es_inicio) equipos.push_back(pcname);
  return equipos;
}

}  // namespace

void app::registrar_ingreso() {
  const xbase::DateTime ahora = a_fechahora(run_.host.clock().now());
  fechahora_inicio_sesion = xbase::format_datetime(ahora, xbase::Environment::working());
  agregar_evento(*this, run_.session(), {ahora, "I", pcname, es_equipo_central});
}

void app::registrar_cierre() {
  agregar_evento(*this, run_.session(),
                 {a_fechahora(run_.host.clock().now()), "C", pcname, es_equipo_central});
}

void app::registrar_cierre_inesperado(const std::string& tcpcname) {
  if (oconfigapp == nullptr) throw host::Error("Variable 'oconfigapp' is not found.", 12);
  const bool escentral = oconfigapp->es_equipo_central();
  agregar_evento(*this, run_.session(),
                 {a_fechahora(run_.host.clock().now()), "X", tcpcname, escentral});
}

bool app::hay_cierre_inesperado() {
  const std::vector<std::string> equipos = sin_cierre(run_.session());
  if (equipos.empty()) return false;
  for (const std::string& equipo : equipos) registrar_cierre_inesperado(equipo);
  run_.dialogs.message_box(
      "?? Existen equipos con cierre inesperado del programa. \r\n"
      "Se recomienda una reparacion de base de datos preventiva, puedes hacerlo en \r\n"
      " el menu Mantenimiento -> Reparacion de Base de datos",
      ui::kIconExclamation, "Alerta");
  return true;
}

}  // namespace velmora
