#include "clases/usuario.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "clases/cryp.h"
#include "clases/text.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

constexpr std::string_view kSoporte = "LUSKWORK";

std::string nombre_clave(xbase::Table& tabla) {
  return host::winpath::upper(text::trim(tabla.get("NOMBRE").text()));
}

// The row of a typed name. An exact match of the trimmed, upper-case name wins, so "ANA" finds
// ANA even when ADRIANA comes first; otherwise the first row in name order whose name contains
// it. Rows marked deleted are never seen.
std::optional<std::uint32_t> buscar(xbase::Table& tabla, std::string_view nombre) {
  const std::string buscado = host::winpath::upper(text::trim(nombre));
  if (buscado.empty()) return std::nullopt;
  std::vector<std::pair<std::string, std::uint32_t>> filas;
  for (std::uint32_t fila = 1; fila <= tabla.record_count(); ++fila) {
    tabla.go_to(fila);
    if (!tabla.deleted()) filas.emplace_back(nombre_clave(tabla), fila);
  }
  std::stable_sort(filas.begin(), filas.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [clave, fila] : filas)
    if (clave == buscado) return fila;
  for (const auto& [clave, fila] : filas)
    if (clave.find(buscado) != std::string::npos) return fila;
  return std::nullopt;
}

// The next free code: one above the highest of every row, deleted rows included, so a
// deleted user's code is never handed out again.
std::string siguiente_codigo(xbase::Table& tabla) {
  std::int64_t mayor = 0;
  for (std::uint32_t fila = 1; fila <= tabla.record_count(); ++fila) {
    tabla.go_to(fila);
    mayor = std::max(mayor, text::val(tabla.get("CODIGO").text()));
  }
  if (mayor >= 999) throw host::Error("USUARIOS: no quedan códigos de usuario libres");
  std::string codigo = std::to_string(mayor + 1);
  return std::string(3 - codigo.size(), '0') + codigo;
}

}  // namespace

WorkArea usuario::abrir() {
  return WorkArea(run_.session(), "USUARIOS", herramientas(run_).generar_alias());
}

bool usuario::es_programador(std::string_view tcusuario_nombre) {
  const std::string nombre = host::winpath::upper(text::trim(tcusuario_nombre));
  if (nombre.empty()) {
    run_.dialogs.message_box("Debe indicar el nombre de usuario", 0);
    return false;
  }
  return nombre == "LUSKIX" || nombre == "LUSKWORK";
}

bool usuario::validar_usuario(std::string_view tcUserName, std::string_view tcUserPass) {
  usuario_id.clear();
  usuario_nombre.clear();
  usuario_nivel = 0;
  WorkArea tabla = abrir();
  const auto fila = buscar(*tabla, tcUserName);
  if (!fila) {
    run_.dialogs.message_box("El usuario ingresado no existe ", ui::kIconExclamation,
                             "Acceso denegado");
    return false;
  }
  tabla->go_to(*fila);
  usuario_id = tabla->get("CODIGO").text();
  usuario_nombre = tabla->get("NOMBRE").text();
  usuario_nivel = 0;
  const std::string clave =
      text::trim(cryp(run_).desencriptar(text::trim(tabla->get("CLAVE").text())));
  if (clave != tcUserPass) {
    run_.dialogs.message_box("La clave no es correcta ", ui::kIconExclamation, "Acceso denegado");
    return false;
  }
  return true;
}

bool usuario::obtener_datos_usuario(std::string_view tcUserName) {
  WorkArea tabla = abrir();
  const auto fila = buscar(*tabla, tcUserName);
  if (!fila) return false;
  tabla->go_to(*fila);
  usuario_id = tabla->get("CODIGO").text();
  usuario_nombre = tabla->get("NOMBRE").text();
  usuario_nivel = 0;
  return true;
}

void usuario::crear_usuario(std::string_view nombre, const std::string& clave) {
  WorkArea tabla = abrir();
  const std::string cifrada = cryp(run_).encriptar(clave);
  // The name first: a user who is there needs no code, even when none is left.
  if (buscar(*tabla, nombre)) return;
  const std::string codigo = siguiente_codigo(*tabla);
  tabla->append({{"CODIGO", xbase::Value(codigo)},
                 {"NOMBRE", xbase::Value(host::winpath::upper(nombre))},
                 {"CLAVE", xbase::Value(cifrada)}});
}

void usuario::crear_usuario_luskwork() {
  crear_usuario(kSoporte, run_.settings.support_password.reveal());
}

void usuario::crear_usuario_admin() {
  crear_usuario("ADMIN", run_.settings.initial_user_password.reveal());
}

void usuario::crear_usuario_operador() {
  crear_usuario("OPERADOR", run_.settings.initial_user_password.reveal());
}

void usuario::reset_pass_luskwork() {
  WorkArea tabla = abrir();
  const auto fila = buscar(*tabla, kSoporte);
  if (!fila) return;
  tabla->go_to(*fila);
  tabla->replace("CLAVE",
                 xbase::Value(cryp(run_).encriptar(run_.settings.support_password.reveal())));
}

void usuario::reset_pass_all_users() {
  WorkArea tabla = abrir();
  const std::string cifrada = cryp(run_).encriptar(run_.settings.initial_user_password.reveal());
  for (std::uint32_t fila = 1; fila <= tabla->record_count(); ++fila) {
    tabla->go_to(fila);
    if (tabla->deleted() || nombre_clave(*tabla).starts_with(kSoporte)) continue;
    tabla->replace("CLAVE", xbase::Value(cifrada));
  }
}

}  // namespace velmora
