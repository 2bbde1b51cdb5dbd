#pragma once
// The product's users table USUARIOS: the built-in users, the login check, the user lookup and
// the password resets.
#include <string>
#include <string_view>

namespace velmora {

struct RunContext;
class WorkArea;

class usuario {
 public:
  explicit usuario(RunContext& run) : run_(run) {}

  std::string usuario_id;
  std::string usuario_nombre;
  int usuario_nivel = 0;

  bool es_programador(std::string_view tcusuario_nombre);
  bool validar_usuario(std::string_view tcUserName, std::string_view tcUserPass);
  bool obtener_datos_usuario(std::string_view tcUserName);
  void crear_usuario_luskwork();
  void crear_usuario_admin();
  void crear_usuario_operador();
  void reset_pass_luskwork();
  void reset_pass_all_users();

 private:
  WorkArea abrir();
  void crear_usuario(std::string_view nombre, const std::string& clave);
  RunContext& run_;
};

}  // namespace velmora
