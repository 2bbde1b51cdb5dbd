// The maintenance lock: a row of BLOQUEOS in the state "ACTIVO" keeps the product on the shop's
// other machines out while a task needs the tables to itself.
#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "clases/app.h"
#include "clases/dbf.h"
#include "clases/secuencia.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/host.h"
#include "host/process.h"
#include "host/settings.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/date.h"

namespace velmora {
namespace {

constexpr std::string_view kTablaBloqueos = "bloqueos";
constexpr std::string_view kActivo = "ACTIVO";
constexpr std::string_view kInactivo = "INACTIVO";
constexpr std::string_view kAtencion = "Atención";
// Windows path of the product's start program, run after an interactive release.
constexpr std::string_view kProgramaInicio = "product.start_program";

bool existe_tabla_bloqueos(const xbase::Session& sesion) {
  try {
    sesion.resolve(kTablaBloqueos);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A lock is in force while a row's trimmed, upper-cased state is exactly "ACTIVO".
bool es_activo(const xbase::RecordView& fila) {
  std::string estado = text::trim(fila.get("ESTADO").text());
  std::transform(estado.begin(), estado.end(), estado.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return estado == kActivo;
}

bool hay_fila_activa(xbase::Table& tabla) {
  bool activa = false;
  tabla.scan([&](const xbase::RecordView& fila) {
    activa = es_activo(fila);
    return !activa;
  });
  return activa;
}

// The record numbers of the rows that a walk shows and `quiere` takes, read before any write.
template <class Pred>
std::vector<std::uint32_t> filas(xbase::Table& tabla, Pred quiere) {
  std::vector<std::uint32_t> salida;
  tabla.scan([&](const xbase::RecordView& fila) {
    if (quiere(fila)) salida.push_back(fila.recno());
    return true;
  });
  return salida;
}

xbase::DateTime a_fechahora(const host::DateTime& t) {
  return xbase::DateTime::from_parts({t.year, t.month, t.day}, t.hour, t.minute, t.second);
}

std::string hora_de(const host::DateTime& t) {
  const std::string hhmmss = host::format_hhmmss(t);
  return hhmmss.substr(0, 2) + ":" + hhmmss.substr(2, 2) + ":" + hhmmss.substr(4, 2);
}

// The product runs on by itself after the release, so its start program is not waited for.
void iniciar_programa_producto(RunContext& run, const std::string& carpeta_exe) {
  const std::optional<std::string> programa = run.settings.text(kProgramaInicio);
  bool iniciado = false;
  if (programa && !text::trim(*programa).empty()) {
    try {
      host::ProcessOptions opciones;
      if (!carpeta_exe.empty()) opciones.working_dir = run.host.files().native(carpeta_exe);
      iniciado = run.host.processes().start({run.host.files().native(*programa)}, opciones);
    } catch (const std::exception&) {
      iniciado = false;
    }
  }
  if (!iniciado) run.dialogs.message_box("No se pudo iniciar el programa " + programa.value_or(""));
}

}  // namespace

bool app::app_esta_bloqueada() {
  try {
    WorkArea tabla(run_.session(), kTablaBloqueos, herramientas(run_).generar_alias());
    app_bloqueada = hay_fila_activa(*tabla);
    return app_bloqueada;
  } catch (const std::exception& e) {
    run_.dialogs.message_box(e.what());
    return false;
  }
}

bool app::app_bloquear(std::string_view tcmotivo) {
  xbase::Session& sesion = run_.session();
  if (!existe_tabla_bloqueos(sesion)) return false;
  const std::string motivo =
      text::trim(tcmotivo).empty() ? std::string("No especificado") : std::string(tcmotivo);
  if (app_esta_bloqueada()) return false;
  if (dbf(run_).hay_tablas_abiertas(carpeta_datos_sistema)) {
    run_.dialogs.message_box("Hay tablas abiertas, cierre el programa en todos los dispositivos",
                             ui::kIconExclamation, std::string(kAtencion));
    return false;
  }
  try {
    tabla_numerada tabla(sesion, kTablaBloqueos, herramientas(run_).generar_alias());
    bool tomado = false;
    tabla.con_tabla_bloqueada([&] {
      // Another machine may have taken the lock since the test above; under the table lock
      // only one of them finds no "ACTIVO" row.
      if (hay_fila_activa(*tabla)) return;
      for (std::uint32_t recno : filas(*tabla, [](const xbase::RecordView& fila) {
             return text::trim(fila.get("ESTADO").text()) != kInactivo;
           })) {
        tabla->go_to(recno);
        tabla->replace("ESTADO", xbase::Value(kInactivo));
      }
      const host::DateTime ahora = run_.host.clock().now();
      tabla->append({{"ID", xbase::Value(tabla.siguiente_id())},
                     {"FECHA", xbase::Value(xbase::Date{ahora.year, ahora.month, ahora.day})},
                     {"HORA", xbase::Value(hora_de(ahora))},
                     {"MOTIVO", xbase::Value(motivo)},
                     {"USUARIO", xbase::Value(usuario)},
                     {"ESTADO", xbase::Value(kActivo)},
                     {"PCNAME", xbase::Value(pcname)},
                     {"PCUSER", xbase::Value(pcuser)}});
      tomado = true;
    });
    if (tomado) app_bloqueada = true;
    return tomado;
  } catch (const std::exception&) {
    return false;
  }
}

bool app::app_desbloquear(bool tlinteractivo) {
  const xbase::DateTime inicio = a_fechahora(run_.host.clock().now());
  xbase::Session& sesion = run_.session();
  if (!existe_tabla_bloqueos(sesion)) return false;
  const bool bloqueada = app_esta_bloqueada();
  if (tlinteractivo) {
    if (!bloqueada) {
      run_.dialogs.message_box("La App no se encuentra bloqueada!", ui::kIconExclamation,
                               std::string(kAtencion));
      return false;
    }
    if (run_.dialogs.message_box("¿Confirmas el desbloqueo de la App?", ui::kAskYesNo,
                                 std::string(kAtencion)) != ui::kYes)
      return false;
  }
  try {
    tabla_numerada tabla(sesion, kTablaBloqueos, herramientas(run_).generar_alias());
    tabla.con_tabla_bloqueada([&] {
      for (std::uint32_t recno : filas(*tabla, es_activo)) {
        tabla->go_to(recno);
        tabla->replace({{"FECDESBLO", xbase::Value(inicio)},
                        {"USERDESBLO", xbase::Value(usuario)},
                        {"ESTADO", xbase::Value(kInactivo)}});
      }
    });
    app_bloqueada = false;
  } catch (const std::exception& e) {
    run_.dialogs.message_box(e.what());
    return false;
  }
  if (tlinteractivo) {
    run_.dialogs.message_box("Haz desbloqueado exitosamente la App!", ui::kIconInformation,
                             "Felicitaciones");
    iniciar_programa_producto(run_, carpeta_exe);
  }
  return true;
}

}  // namespace velmora
