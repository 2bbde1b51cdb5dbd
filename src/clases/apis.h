#pragma once
// Win32 helpers `apis`: the internet connection state, the system and program files folders,
// the 64-bit test and the drive that holds Windows. No state between calls.
#include <string>

namespace velmora {

struct RunContext;

class apis {
 public:
  explicit apis(RunContext& run) : run_(run) {}

  bool hay_conexion_internet() const;
  // Without a trailing backslash; empty when Windows cannot give the folder.
  std::string obtener_carpeta_system() const;
  std::string obtener_carpeta_programas() const;
  bool sistema_operativo_64_bits() const;
  // "C:"; empty on any failure.
  std::string sistema_operativo_unidad() const;
  void reproducir_wav() const {}
  void reproducir_campana() const {}

 private:
  RunContext& run_;
};

}  // namespace velmora
