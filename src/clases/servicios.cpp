#include "clases/servicios.h"

#include "clases/text.h"
#include "herramientas.h"
#include "host/batch/quoting.h"
#include "host/batch/shell.h"
#include "host/host.h"
#include "host/state/services.h"
#include "run_context.h"

namespace velmora {

servicios::servicios(RunContext& run) : run_(run) {
  herramientas(run_).seteo();
  reiniciar_error();
}

void servicios::reiniciar_error() {
  error_hubo = false;
  error_mensaje.clear();
  error_objeto.reset();
}

void servicios::verificar_nombre_servicio() {
  if (text::trim(nombre_servicio).empty()) {
    error_hubo = true;
    error_mensaje = "Debe indicar el nombre del servicio";
  }
}

bool servicios::preparar(const std::string& tcservicio) {
  nombre_servicio = tcservicio;
  verificar_nombre_servicio();
  return !error_hubo;
}

bool servicios::servicio_esta_ejecutandose(const std::string& tcservicio) {
  if (!preparar(tcservicio)) return false;
  return host::state::Services(run_.host).is_running(tcservicio);
}

bool servicios::servicio_sepuede_detener_iniciar(const std::string& tcservicio) {
  if (!preparar(tcservicio)) return false;
  // The service control manager lets an administrator start and stop an installed service.
  return run_.host.facts().administrator &&
         host::state::Services(run_.host).find(tcservicio).has_value();
}

bool servicios::servicio_iniciar(const std::string& tcservicio) {
  if (!preparar(tcservicio)) return false;
  if (!run_.host.facts().administrator) return false;
  return host::state::Services(run_.host).start(tcservicio) == 0;
}

bool servicios::servicio_detener(const std::string& tcservicio) {
  if (!preparar(tcservicio)) return false;
  if (!run_.host.facts().administrator) return false;
  host::state::Services services(run_.host);
  if (services.stop(tcservicio) != 0) return false;
  // Stopped persistently: the service starts again only when asked to (manual start).
  services.set_start_type(tcservicio, host::state::StartType::kDemand);
  return true;
}

std::variant<bool, std::string> servicios::servicio_manual(const std::string& tcservicio) {
  if (text::trim(tcservicio).empty()) return std::string("Debe especificar el nombre del servicio");
  if (auto bad = host::batch::unquotable_on_command_line(tcservicio)) {
    return "El nombre del servicio contiene un carácter no permitido: " +
           host::batch::describe(*bad);
  }
  host::batch::Shell shell(run_.host);
  shell.start("cmd.exe /C sc config " + host::batch::quoted(tcservicio) + " start= demand");
  return true;
}

}  // namespace velmora
