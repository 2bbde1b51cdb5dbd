#pragma once
// The machine configuration `config.dbf`: the machine's role, its workstation number, a
// workstation's link to the central machine and the first-login flag, every value enciphered.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct RunContext;
class WorkArea;

class config {
 public:
  explicit config(RunContext& run) : run_(run) {}

  std::string servername;
  std::string serveruser;
  std::string serverpass;
  std::string unidadred;
  std::string ubicacionarchivoconfig;  // full Windows path of config.dbf, set by the caller
  std::string puesto;
  std::string servidor;
  std::string serverip;
  std::optional<std::string> ingreso;  // false until the record is read
  // Why the last rewrite or link was refused: a value that cannot be stored, or what the
  // network class told about the mapping. Empty when nothing was told.
  std::string error_mensaje;

  bool existe_campo(std::string_view tccampo, std::string_view tctabla);
  bool es_equipo_central();
  bool configuro_datos_conexion();
  bool obtener_datos();
  bool actualizar_datos(const std::string& tcservername, const std::string& tcserveruser,
                        const std::string& tcserverpass, const std::string& tcunidadred);
  bool hay_conexion_a_central();
  void cargar_variables_compatibilidad();
  bool es_primer_ingreso();
  bool tiene_config_viejo();
  void borrar_config_viejo();
  void crear_archivo_config();
  bool actualizar_unidad_conexion_server(const std::string& tcunidad);
  bool configurar_como_equipo_central();
  bool configurar_como_equipo_red();
  bool tiene_archivo_config();
  bool marcar_ingreso();
  bool obtener_datos_conexion_server() { return obtener_datos(); }

 private:
  WorkArea abrir();
  void mensaje(const std::string& texto);
  // The role and first-login tests' common start: the file and its record are there.
  bool hay_registro_o_avisa(WorkArea& tabla);
  bool guardar_rol(std::string_view rol);

  RunContext& run_;
};

}  // namespace velmora
