#pragma once
// What the machine configuration needs from the network class: the test that a mapped drive
// reaches the central machine's data folder, and the mapping of its share to a free drive.
#include <string>

namespace velmora {

class unidades_red {
 public:
  virtual ~unidades_red() = default;

  // The drive exists and shows the data folder's marker file at its root.
  virtual bool esta_unidad_conectada(const std::string& tcunidad) = 0;
  // Maps the share to a free drive; `tcunidad` receives the drive, "" when the mapping failed.
  virtual bool conectar_unidad_red(const std::string& tcservidor, const std::string& tcusuario,
                                   const std::string& tcclave, const std::string& tcrecurso,
                                   std::string& tcunidad, std::string& tcerror) = 0;
};

}  // namespace velmora
