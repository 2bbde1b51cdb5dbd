#pragma once
// The network class `red`: maps the central machine's data share to a free drive letter, tells
// whether a drive reaches the data folder, removes earlier mappings to the same machine, and
// shares a folder for the current Windows user. No state between calls.
#include <string>

#include "clases/unidades_red.h"

namespace velmora {

struct RunContext;

namespace detail {
// The texts of the two batch files, as they are written (UTF-8 here, code page 1252 on disk).
std::string texto_conectar_red(const std::string& unidad, const std::string& recurso,
                               const std::string& clave, const std::string& usuario);
std::string texto_change_install(const std::string& recurso, const std::string& carpeta,
                                 const std::string& usuario);
}  // namespace detail

class red : public unidades_red {
 public:
  explicit red(RunContext& run) : run_(run) {}

  // The highest free drive from Z down to A, with its colon; "" when every letter is taken.
  std::string averiguar_letra_unidad_disponible();
  // `tcunidad` receives the mapped drive, or "" when the mapping failed; `tcerror` receives
  // the reason when no mapping was tried: no machine name, a value that cannot be passed to
  // NET USE, no free drive letter.
  bool conectar_unidad_red(const std::string& tcservidor, const std::string& tcusuario,
                           const std::string& tcclave, const std::string& tcrecurso,
                           std::string& tcunidad, std::string& tcerror) override;
  bool esta_unidad_conectada(const std::string& tcunidad) override;
  std::string ejecutar_comando(const std::string& tccomando);
  std::string desconectar_servidor(const std::string& tcservidor);
  std::string desconectar_unidad_red(const std::string& tcunidad);
  bool compartir_carpeta(const std::string& tccarpeta, const std::string& tcrecurso);
  bool compartir_carpeta_datos();
  bool carpeta_esta_compartida(const std::string& tccarpeta);

 private:
  RunContext& run_;
};

}  // namespace velmora
