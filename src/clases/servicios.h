#pragma once
// Windows services `servicios`: whether a service runs, whether it can be started and stopped,
// start, stop and the switch to manual start, by service name. A refused blank name sets the
// error state, which stays until `reiniciar_error`.
#include <optional>
#include <string>
#include <variant>

#include "clases/errores.h"

namespace velmora {

struct RunContext;

class servicios {
 public:
  // Applies the working environment to the current set of open tables.
  explicit servicios(RunContext& run);

  std::string nombre_servicio;
  bool error_hubo = false;
  std::string error_mensaje;
  std::optional<error_capturado> error_objeto;  // false when unset

  bool servicio_esta_ejecutandose(const std::string& tcservicio);
  bool servicio_sepuede_detener_iniciar(const std::string& tcservicio);
  bool servicio_iniciar(const std::string& tcservicio);
  bool servicio_detener(const std::string& tcservicio);
  // True once the switch is started (it finishes on its own); the refusal's text otherwise.
  std::variant<bool, std::string> servicio_manual(const std::string& tcservicio);
  void reiniciar_error();
  void verificar_nombre_servicio();

 private:
  // Stores the name and checks it; true when the operation may go on.
  bool preparar(const std::string& tcservicio);

  RunContext& run_;
};

}  // namespace velmora
