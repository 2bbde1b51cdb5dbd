#pragma once
// The base classes: `vacio`, the plain object that receives properties at run time (the
// settings object), and `frmprincipal`, the base form.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/value.h"

namespace velmora {

struct RunContext;

class vacio {
 public:
  vacio();

  // Adds a property, or sets it when the object has it already. False when the name cannot
  // be a property: empty, or not a letter or underscore followed by letters, digits and
  // underscores.
  bool agregar_propiedad(std::string_view nombre, xbase::Value valor);
  bool tiene(std::string_view nombre) const;
  // Null when the object has no such property. Names are matched without regard to case.
  const xbase::Value* propiedad(std::string_view nombre) const;
  // The properties in the order they were added (a result's figures in the order its callers
  // read them); setting a property again keeps its place.
  const std::vector<std::pair<std::string, xbase::Value>>& propiedades() const {
    return propiedades_;
  }

  static bool es_nombre_valido(std::string_view nombre);

 private:
  std::vector<std::pair<std::string, xbase::Value>> propiedades_;  // lower-case names
  std::map<std::string, std::size_t, std::less<>> posicion_;       // name -> index above
};

// A button of a form without a window: its caption, with "\\<" before the hot key, and what a
// click on it does.
struct boton_comando {
  std::string_view caption;
  std::function<void()> Click;
  // The hot key, upper case; '\0' when the caption marks none.
  char tecla() const;
};

// The base form: its own set of open tables with the working environment applied. It has no
// window of its own here; the wizard is the system's only window.
class frmprincipal {
 public:
  static constexpr std::string_view caption = "Actualizar Sistema";
  static constexpr std::string_view boton_salir = "\\<Salir";

  explicit frmprincipal(RunContext& run);
  frmprincipal(const frmprincipal&) = delete;
  frmprincipal& operator=(const frmprincipal&) = delete;
  ~frmprincipal();

  int datasessionid() const { return datasessionid_; }
  bool abierto() const { return datasessionid_ != 0; }
  // Releases the form and its set of open tables.
  void cerrar();

  // "Salir" (hot key S): closes the form.
  const boton_comando cmdsalir{boton_salir, [this] { cerrar(); }};

 private:
  RunContext& run_;
  int anterior_;  // the set in force before the form loaded
  int datasessionid_ = 0;
};

}  // namespace velmora
