// The start and close log LOGS: one row per start ("I"), normal close ("C") and unexpected close
// found afterwards ("X") of the product on each machine.
#include <map>
#include <string>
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

// The machines whose rows at their latest moment include a start, once per such row.
std::vector<std::string> sin_cierre(xbase::Session& sesion) {
  struct ultimo {
    xbase::DateTime momento;
    std::vector<std::string> estados;
  };
  std::map<std::string, ultimo> por_equipo;
  {
    WorkArea logs(sesion, kTablaLogs, std::string(kTablaLogs));
    logs->scan([&](const xbase::RecordView& fila) {
      const xbase::Value cuando = fila.get("FECHAHORA");
      const xbase::DateTime momento = cuando.is_null() ? xbase::DateTime{} : cuando.datetime();
      auto [it, nuevo] =
          por_equipo.try_emplace(text::trim(fila.get("PCNAME").text()), ultimo{momento, {}});
      ultimo& u = it->second;
      if (!nuevo && momento > u.momento) u = ultimo{momento, {}};
      if (momento == u.momento) u.estados.push_back(text::trim(fila.get("ESTADO").text()));
      return true;
    });
  }
  std::vector<std::string> equipos;
  for (const auto& [pcname, u] : por_equipo)
    for (const std::string& estado : u.estados)
      if (estado == "I") equipos.push_back(pcname);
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
